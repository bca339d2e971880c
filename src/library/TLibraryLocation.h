#pragma once
// TLibraryLocation: the parsed address of one entry of the library tree, whatever it came from: the
// name of its root entry, the folder levels below the root and the entry's own name, with the few file
// facts the database stores with a new entry. The database resolves it level by level (root by name,
// then each component by parent and name, then the leaf).
//
// Paths follow the POSIX grammar: an absolute path has the root "/", a "//name" root (a network or
// virtual filesystem root) the root "//name/".

#include "library/LibraryTypeIds.h"
#include "library/TFileSystemItem.h"
#include "shared/base/AFileTypes.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <vector>

inline constexpr std::int32_t KPathLocation = 0;
inline constexpr std::int32_t KPluginLocation = 1;
inline constexpr std::int32_t KKeywordLocation = 2;
inline constexpr std::int32_t KPackLocation = 3;

struct TPackRecord;
struct TPluginEntry;

struct TLibraryLocation {
    std::int32_t mKind = KPathLocation;
    TString mRoot;
    std::vector<TString> mComponents;
    // Empty for a folder location, which names its last component (or the root itself).
    TString mLeaf;
    std::int32_t mFileType = static_cast<std::int32_t>(KNoFileTypeId);
    bool mIsFolder = false;
    // Seconds; 0 when it cannot be read.
    std::int64_t mModTime = 0;
    // 0 for folders and when it cannot be read.
    std::int64_t mSize = 0;

    // The location of a path on disk, with the file facts read from it. An empty path gives a cleared
    // location. fileType is an AFileTypes enumerator; a type the registry does not know is stored as
    // "----".
    static TLibraryLocation FromPath(const zorvant::filesystem::path &path, AFileTypes::TFileType fileType);
    // A folder by its text alone, without touching the file system: the path's normal form (no "."
    // elements, ".." taken back, no trailing separator) below its root.
    static TLibraryLocation FromFolderPath(const zorvant::filesystem::path &path);
    // Below "<plugins>", at the entry's place in the plug-in tree.
    static TLibraryLocation FromPlugin(const TPluginEntry &plugin);
    // Below "<keywords>": all levels but the last are components. A text without levels gives a
    // cleared location.
    static TLibraryLocation FromKeywordPath(const TString &keywordPath);
    // Directly below "<packs>".
    static TLibraryLocation FromPack(const TPackRecord &pack);

    void Clear();
    // The folder's last component (the root when it has none), else the leaf.
    TString GetName() const;
    // The root with every component appended; the leaf is not included.
    zorvant::filesystem::path JoinPath() const;
    // The path entry on disk with the location's facts; the empty item for other kinds and, when
    // asked to check, for a path that does not exist or is not of the location's kind (folder or file).
    TFileSystemItem ToFileSystemItem(bool checkExistence) const;
    // The root, the components and the leaf as one text, separated by "/".
    TString ToPathString() const;
};

// The path exists and is a folder when isFolder is set, a regular file otherwise.
bool SIsPathOfFolderKind(const zorvant::filesystem::path &path, bool isFolder);

// The file type the library gives a path: a folder's type by the folder typing installed by the front
// end (the plain folder type without one), anything else by its name.
using TFolderFileTypeFunction = std::int32_t (*)(const zorvant::filesystem::path &folder);
// Set during start-up by the layer that knows folder types; returns the one installed before.
TFolderFileTypeFunction SSetFolderFileTypeFunction(TFolderFileTypeFunction function) noexcept;
AFileTypes::TFileType SLibraryFileTypeOfPath(const zorvant::filesystem::path &path);
