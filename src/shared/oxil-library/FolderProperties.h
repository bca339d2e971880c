#pragma once
// How the library types a folder (plain, project, device, pack, project backup, templates) and the
// folder's properties, read from its folder-info files through an installable parser or from the
// metadata stored for it.

#include "library/metadata.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <compare>
#include <cstdint>

class LFileSystem;

struct TVersionTriple {
    std::int32_t mMajor = 0;
    std::int32_t mMinor = 0;
    std::int32_t mPatch = 0;
    friend auto operator<=>(const TVersionTriple &, const TVersionTriple &) = default;
};

// A folder's properties as they travel between its folder-info file, the metadata stored for it and
// the folder-properties interface of the front end.
struct TFolderProperties {
    TFolderProperties() = default;
    TFolderProperties(const TFolderProperties &) = default;
    // Takes over the texts, leaving the source's empty; flags and version are copied.
    TFolderProperties(TFolderProperties &&) noexcept = default;
    TFolderProperties &operator=(const TFolderProperties &) = default;
    TFolderProperties &operator=(TFolderProperties &&) noexcept = default;
    ~TFolderProperties() = default;

    bool mIsProtected = false;
    bool mIsHiddenInBrowser = false;
    bool mIsTemplatesFolder = false;
    bool mIsBuiltinContent = false;
    TString mDeviceId;
    TString mDeviceFolderEquivalent;
    // "Instrument", "Audio Effect" or "Midi Effect".
    TString mDeviceType;
    TString mPackId;
    TString mPackName;
    TVersionTriple mPackVersion;
    TString mSourceVendor;
};

// The folder file types.
enum : std::int32_t {
    kFolderFileType = 71,
    kProjectFolderFileType = 72,
    kDeviceFolderFileType = 73,
    kPackFolderFileType = 74,
    kProjectBackupFolderFileType = 75,
    kTemplatesFolderFileType = 76,
};

// Parses a folder's "Properties.cfg"; installed by an application that reads them (the scanner
// installs none).
class IFolderPropertiesParser {
public:
    virtual ~IFolderPropertiesParser() = default;
    virtual bool Parse(const zorvant::filesystem::path &file, TFolderProperties &properties) = 0;
};
// The parser is not owned; null removes it. Returns the one installed before.
IFolderPropertiesParser *SSetFolderPropertiesParser(IFolderPropertiesParser *parser);
// The installed parser, null for none.
IFolderPropertiesParser *SFolderPropertiesParser();

// "Instrument" 1, "Midi Effect" 4, "Audio Effect" 2, else 0.
std::int32_t SDeviceTypeFromDisplayName(const TString &name);
zorvant::filesystem::path SFolderInfoFilePath(const zorvant::filesystem::path &folder);
zorvant::filesystem::path SFolderMetadataFilePath(const zorvant::filesystem::path &folder);
bool SHasFolderInfoFiles(const zorvant::filesystem::path &folder);
bool SIsProjectFolder(const zorvant::filesystem::path &folder);
bool SIsProjectBackupFolder(const zorvant::filesystem::path &folder);
bool SIsTemplatesFolder(const zorvant::filesystem::path &folder);
// True when the properties file could be read; out stays untouched otherwise.
bool SReadFolderProperties(const zorvant::filesystem::path &folder, TFolderProperties &out);
std::int32_t SFolderFileType(const zorvant::filesystem::path &folder);
std::int32_t SFolderFileTypeOf(const zorvant::filesystem::path &folder, const TFolderProperties &properties);
TFolderProperties SFolderPropertiesFromMetadata(const zorvant::oxil_library::Metadata &metadata);
// With a parser installed: the properties from the folder's stored metadata while the library's record
// of the folder's info file has the file's current modification time, else the parser's; a default
// record without a parser or without a usable database.
TFolderProperties SCachedFolderProperties(LFileSystem &fileSystem, const zorvant::filesystem::path &folder);
bool SHasFolderPropertyKeys(const zorvant::oxil_library::Metadata &metadata);
TVersionTriple SParseVersionTriple(const TString &text);
TString SFormatVersionTriple(const TVersionTriple &version);
