/*
 * Converts filesystem paths, plugins, keyword paths and packs into one form, a root, a list of
 * folder components and a leaf, and converts that form back to a path, a filesystem item or text.
 * Locations that are not on disk get a root name in angle brackets and a kind of their own, which
 * keeps them from being turned into filesystem items. The last functions classify a path by file
 * type; for folders they ask a replaceable function held in an atomic variable shared by all
 * callers.
 */
#include "library/TLibraryLocation.h"

#include "library/KeywordPaths.h"
#include "library/TFileData.h"
#include "library/TPluginEntry.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"

#include <atomic>
#include <system_error>

namespace fs = zorvant::filesystem;

namespace {

constexpr AFileTypes::TFileType kPlainFolderFileType = 71;

// The name is built on first use and lives on afterwards, so the returned reference stays valid
// and does not depend on the initialization order of other globals. The next two functions work
// alike.
const TString &PluginsRootName() {
    static const TString name("<plugins>");
    return name;
}

const TString &KeywordsRootName() {
    static const TString name("<keywords>");
    return name;
}

const TString &PacksRootName() {
    static const TString name("<packs>");
    return name;
}

std::atomic<TFolderFileTypeFunction> sFolderFileTypeFunction{nullptr};

// A path that is missing or cannot be examined counts as not a folder; the error code form keeps
// such a failure from throwing.
bool SIsFolderPath(const fs::path &path) {
    std::error_code error;
    const bool isFolder = fs::is_directory(path, error);
    return isFolder && !error;
}

// "/" for an absolute path, the root name and "/" for a "//name" root, empty for a relative path.
TString RootOf(const fs::path &path) {
    if (path.has_root_name())
        return TString(path.root_name().native() + u"/");
    return path.has_root_directory() ? TString(u"/") : TString();
}

} // namespace

void TLibraryLocation::Clear() { *this = TLibraryLocation(); }

// A folder has no leaf, so its name is its last component: "b" for "/a/b", and the root "/" when
// there are no components.
TString TLibraryLocation::GetName() const {
    if (!mIsFolder)
        return mLeaf;
    return mComponents.empty() ? mRoot : mComponents.back();
}

TLibraryLocation TLibraryLocation::FromPath(const fs::path &path, AFileTypes::TFileType fileType) {
    TLibraryLocation location;
    if (path.empty())
        return location;
    // The disk decides this first, because it determines whether the last element becomes the
    // leaf. "/a/b" gives the components a and b if b is a folder, otherwise the component a and
    // the leaf b. A path that does not exist is treated as a file.
    location.mIsFolder = SIsFolderPath(path);

    std::vector<TString> elements;
    bool first = true;
    for (const fs::path &element : path) {
        const std::u16string &text = element.native();
        const bool isRoot = first && (path.has_root_name() || text == u"/");
        first = false;
        if (isRoot) {
            location.mRoot = RootOf(path);
            continue;
        }
        // After a "//name" root the iteration yields a separate "/" element, which RootOf has
        // already included in the root.
        if (text == u"/" || text == u".")
            continue;
        elements.emplace_back(text);
    }
    // A bare root such as "/" returns here with its root and folder flag set, but without file
    // type or modification time.
    if (elements.empty())
        return location;

    // A trailing separator names the element before it: its "." element was skipped above, so the
    // leaf of a file is always a real name.
    if (!location.mIsFolder) {
        location.mLeaf = elements.back();
        elements.pop_back();
    }
    location.mComponents = std::move(elements);
    const std::uint32_t typeId = AFileTypes::GetTypeId(fileType);
    location.mFileType = static_cast<std::int32_t>(typeId != 0 ? typeId : KNoFileTypeId);

    // A time or size that cannot be read is stored as 0 and does not make the location fail.
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    location.mModTime = error ? 0 : time / fs::kTicksPerSecond;
    if (!location.mIsFolder) {
        const std::uint64_t size = fs::file_size(path, error);
        location.mSize = error ? 0 : static_cast<std::int64_t>(size);
    }
    return location;
}

// Takes the path to be a folder without checking, and leaves the modification time at its default.
// A trailing separator adds no component, because empty elements are skipped.
TLibraryLocation TLibraryLocation::FromFolderPath(const fs::path &path) {
    TLibraryLocation location;
    if (path.empty())
        return location;
    location.mRoot = RootOf(path);
    for (const fs::path &element : fs::native_form(path).relative_path()) {
        // The normal form of a path that cancels itself out is "." alone.
        if (!element.empty() && element.native() != u".")
            location.mComponents.emplace_back(element.native());
    }
    location.mFileType = static_cast<std::int32_t>(KFolderTypeId);
    location.mIsFolder = true;
    return location;
}

TLibraryLocation TLibraryLocation::FromPlugin(const TPluginEntry &plugin) {
    TLibraryLocation location;
    location.mKind = KPluginLocation;
    location.mRoot = PluginsRootName();
    location.mComponents = plugin.mPath.Split(SPluginPathSeparator());
    location.mLeaf = plugin.mName;
    location.mFileType = static_cast<std::int32_t>(KPluginTypeId);
    return location;
}

TLibraryLocation TLibraryLocation::FromKeywordPath(const TString &keywordPath) {
    TLibraryLocation location;
    std::vector<TString> levels = SSplitKeywordPath(keywordPath);
    // A location without a leaf would stand for the "<keywords>" root itself.
    if (levels.empty())
        return location;
    location.mKind = KKeywordLocation;
    location.mRoot = KeywordsRootName();
    // Levels a, b, c become the components a and b with the leaf c; a single level becomes a leaf
    // without components.
    location.mLeaf = std::move(levels.back());
    levels.pop_back();
    location.mComponents = std::move(levels);
    location.mFileType = static_cast<std::int32_t>(KKeywordTypeId);
    return location;
}

TLibraryLocation TLibraryLocation::FromPack(const TPackRecord &pack) {
    TLibraryLocation location;
    location.mKind = KPackLocation;
    location.mRoot = PacksRootName();
    location.mLeaf = pack.mName;
    location.mFileType = pack.mFileType;
    return location;
}

// Leaves out the leaf, so a caller that wants the full path of a file has to append it.
fs::path TLibraryLocation::JoinPath() const {
    fs::path joined(mRoot.View());
    for (const TString &component : mComponents)
        joined /= fs::path(component.View());
    return joined;
}

TFileSystemItem TLibraryLocation::ToFileSystemItem(bool checkExistence) const {
    if (mKind != KPathLocation)
        return {};
    fs::path path = JoinPath();
    // Appending an empty name would add a separator.
    if (!mLeaf.IsEmpty())
        path /= fs::path(mLeaf.View());
    // With the check on, the path must also still be of the stored kind: a folder location whose
    // path is now a file gives an empty item.
    if (path.empty() || (checkExistence && !SIsPathOfFolderKind(path, mIsFolder)))
        return {};
    TFileSystemItem item;
    item.mPath = std::move(path);
    // Time, size and type come from the location as it was built and are not read from disk again.
    item.mModificationTime = static_cast<std::int32_t>(mModTime);
    item.mSize = mSize;
    item.mFileType = AFileTypes::FileTypeFromTypeId(static_cast<std::uint32_t>(mFileType));
    return item;
}

// A file gives "/" + "a/b" + "/" + "c.wav", which is "/a/b/c.wav". A folder has no leaf, so its
// text ends with the separator, as in "/a/b/".
TString TLibraryLocation::ToPathString() const {
    TString text = mRoot;
    text += TString::Join(mComponents, TString(u"/"));
    // The root already ends with its separator.
    if (!mComponents.empty())
        text += u"/";
    text += mLeaf;
    return text;
}

bool SIsPathOfFolderKind(const fs::path &path, bool isFolder) {
    std::error_code error;
    const bool matches = isFolder ? fs::is_directory(path, error) : fs::is_regular_file(path, error);
    return matches && !error;
}

// Returns the function set before, so that a caller can put it back later. A null pointer restores
// the plain folder type.
TFolderFileTypeFunction SSetFolderFileTypeFunction(TFolderFileTypeFunction function) noexcept {
    return sFolderFileTypeFunction.exchange(function);
}

AFileTypes::TFileType SLibraryFileTypeOfPath(const fs::path &path) {
    if (!SIsFolderPath(path))
        return AFileTypes::FileTypeFromPathAllTypes(path.native());
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread replaces it in between.
    const TFolderFileTypeFunction function = sFolderFileTypeFunction.load();
    return function != nullptr ? function(path) : kPlainFolderFileType;
}
