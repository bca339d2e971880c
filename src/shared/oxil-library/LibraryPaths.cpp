/*
 * Decides from a path's elements, its file type and its state on disk whether the library keeps
 * it. SIsLibraryPath reads the status and splits the path; an existing path goes on to
 * SAreLibraryPathComponents, while a missing one is judged by its names alone. Both rest on the
 * same element tests, which compare single names with the fixed folder names. A caller that
 * already has the elements and knows whether the path is a folder can use the second function
 * directly.
 */
#include "shared/oxil-library/LibraryPaths.h"

#include "shared/filesystem/operations.h"
#include "streams/FileUtilities.h"

#include <system_error>

namespace fs = zorvant::filesystem;

namespace {

// The file types accepted below a folder info element; other library types are refused there.
bool IsFolderInfoType(AFileTypes::TFileType type) { return type == 10 || type == 51 || type == 67; }

AFileTypes::TFileType TypeOfName(const TString &name) { return AFileTypes::FileTypeFromPathAllTypes(name.View()); }

bool HasFolderInfo(const std::vector<TString> &elements) {
    return SFindFolderInfoElement(elements.rbegin(), elements.rend()) != elements.rend();
}

// The root "/" is no hidden element.
bool HasHiddenOrInfoElement(const std::vector<TString> &elements) {
    const auto first = elements.begin() + (!elements.empty() && elements[0] == "/" ? 1 : 0);
    return SContainsHiddenOrInfoFolder(first, elements.end());
}

} // namespace

const fs::path &SFolderInfoFolderName() {
    // Built at the first call and kept until exit, so the returned reference stays valid and
    // static initialisers in other sources may use it.
    static const fs::path name(u"Zorvant Folder Info");
    return name;
}

const fs::path &SPresetInfoFolderName() {
    static const fs::path name(u".ZorvantPresetInfo");
    return name;
}

const fs::path &SProjectInfoFolderName() {
    static const fs::path name(u"Zorvant Project Info");
    return name;
}

bool SIsFolderInfoElement(const fs::path &element) { return element == SFolderInfoFolderName(); }

bool SIsFolderInfoElement(const TString &element) { return SIsFolderInfoElement(fs::path(element.View())); }

bool SIsHiddenOrInfoElement(const fs::path &element) {
    const std::u16string &text = element.native();
    return text.empty() || text.front() == u'.' || element == SPresetInfoFolderName() ||
           element == SProjectInfoFolderName();
}

bool SIsHiddenOrInfoElement(const TString &element) { return SIsHiddenOrInfoElement(fs::path(element.View())); }

bool SHasFolderInfoElement(const fs::path &path) {
    return SFindFolderInfoElement(path.rbegin(), path.rend()) != path.rend();
}

bool SIsInRecycleBin(const std::vector<TString> &elements) {
    if (elements.size() < 2)
        return false;
    TString joined;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // The root element already is a separator, so none is added after it: "/", "home", "x"
        // gives "/home/x" and not "//home/x", while "a", "b" gives "a/b".
        if (i > 0 && !(i == 1 && elements[0] == "/"))
            joined += "/";
        joined += elements[i];
    }
    return ::SIsInRecycleBin(std::u16string(joined.View()));
}

bool SAreLibraryPathComponents(const std::vector<TString> &elements, bool isDirectory, const fs::path &path) {
    if (elements.empty() || SIsInRecycleBin(elements))
        return false;
    if (HasHiddenOrInfoElement(elements))
        return false;
    // Folders skip the type tests, so a folder's name may carry an extension of any kind.
    if (!isDirectory) {
        const AFileTypes::TFileType type = TypeOfName(elements.back());
        if (!kLibraryFileTypes.Contains(type))
            return false;
        if (elements.size() >= 2 && HasFolderInfo(elements) && !IsFolderInfoType(type))
            return false;
    }
    std::error_code error;
    // Asks about the link itself, where fs::status would follow it to its target. Only the last
    // element is tested this way; a link further up the path is not noticed here.
    return !fs::is_symlink(fs::symlink_status(path, error));
}

bool SIsLibraryPath(const fs::path &path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing file is no failure here, since a path may be asked about before it exists or after
    // it is gone. Other errors refuse the path.
    if (error && error != std::errc::no_such_file_or_directory)
        return false;
    const std::vector<TString> elements = SPathComponents(path);
    if (!error)
        return SAreLibraryPathComponents(elements, fs::is_directory(status), path);
    if (HasHiddenOrInfoElement(elements))
        return false;
    // Nothing on disk tells whether a missing path is a file or a folder. Without an extension it
    // may be a folder and passes: "/a/Take 1" is accepted, while "/a/x.wav" goes on to the type
    // test.
    if (!path.has_extension())
        return true;
    const AFileTypes::TFileType type = TypeOfName(elements.empty() ? TString() : elements.back());
    if (!kLibraryFileTypes.Contains(type))
        return false;
    if (elements.size() <= 1 || !HasFolderInfo(elements))
        return true;
    return IsFolderInfoType(type);
}
