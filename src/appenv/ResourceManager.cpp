/*
 * Turns resource names into paths below a root folder, and offers views of a subfolder under the
 * same interface. The file-based manager tests a name for ".." elements before it uses the joined
 * path: existence queries then answer false, while listing and opening throw. A nested manager
 * touches no files itself; it puts its sub-path before the name and hands the call to its parent,
 * so nested managers can be stacked. GetRelativeName goes the opposite way, from a full path back
 * to a name. The default manager is one object shared by the whole process.
 */
#include "appenv/ResourceManager.h"

#include "appenv/Messages.h"
#include "diagnostics/log_line.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"
#include "shared/filesystem/list_directory.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "streams/FileUtilities.h"
#include "streams/LFile.h"

#include <strings.h>

namespace fs = zorvant::filesystem;

namespace {

// Built on the first call, so it can be used whatever the order of static initialisation. It holds
// no manager until SSetDefault has been called.
TPtr<AResourceManager> &defaultManager() {
    static TPtr<AResourceManager> manager;
    return manager;
}

bool isRootName(const TString &name) { return name.View() == u"/"; }

constexpr auto kFollowLinks = fs::directory_options::follow_directory_symlink | fs::directory_options::follow_shortcuts;

// A failed scan is logged and gives an empty list, which the caller cannot tell from an empty
// folder.
std::vector<fs::directory_entry> listed(const fs::path &folder, fs::list_options flags, const fs::ListFilter &filter) {
    std::error_code ec;
    auto entries = fs::list_directory(folder, flags, kFollowLinks, filter, ec);
    if (ec) {
        zorvant::logging::openErrorLine() << "Failed to scan folder " << folder << " (" << ec.message() << ")";
        return {};
    }
    return entries;
}

} // namespace

// Whole elements are compared: "a/../b" is split into "a", ".." and "b" and refused, while "a..b"
// is one element and passes. At the last element the end is the text's size, so the next start
// lies beyond it and the loop stops.
bool SIsSafeResourceName(const TString &name) {
    const auto text = name.View();
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(u'/', start), text.size());
        if (text.substr(start, end - start) == u"..")
            return false;
        start = end + 1;
    }
    return true;
}

TText AResourceManager::GetMissingResourceText(const TString &name) {
    return TText(NTexts::AResourceManager::sErrorMissingResource, name);
}

TPtr<AResourceManager> AResourceManager::SCreateNested(const TPtr<AResourceManager> &manager, const TString &subPath) {
    if (isRootName(subPath))
        return manager;
    return TPtr<AResourceManager>(new ANestedResourceManager(manager, subPath));
}

TPtr<AResourceManager> AResourceManager::SGetDefault() { return defaultManager(); }

void AResourceManager::SSetDefault(const TPtr<AResourceManager> &manager) { defaultManager() = manager; }

AFileBasedResourceManager::AFileBasedResourceManager(const fs::path &rootFolder) : mRootFolder(rootFolder) {}

fs::path AFileBasedResourceManager::Joined(const TString &name) {
    if (!SIsSafeResourceName(name))
        throw TException(GetMissingResourceText(name));
    return mRootFolder / fs::path(name.View());
}

// The exception for a missing folder carries no text because the message box has already told the
// user. A name with ".." does not get that far: Joined throws with the text and no box is shown.
fs::path AFileBasedResourceManager::FolderOf(const TString &name) {
    fs::path folder = Joined(name);
    std::error_code ec;
    if (!fs::is_directory(fs::status(folder, ec))) {
        SMessageBox(kPlainMessage, GetMissingResourceText(name), TString());
        throw TException();
    }
    return folder;
}

// Even a yes-or-no query throws for a name such as "a/"; only "/" itself may end in a slash. The
// empty name is let through and means the root. The folder flag is cleared first, so it is defined
// on each return.
bool AFileBasedResourceManager::Exists(const TString &name, bool &isFolder) {
    isFolder = false;
    if (!isRootName(name) && name.Length() > 0 && name.View().back() == u'/') {
        SMessageBox(kPlainMessage, NTexts::AResourceManager::sErrorResourcePathCannotEndWithSlash, name);
        throw TException();
    }
    // Asked before Joined, which would throw for such a name where a query should answer false.
    if (!SIsSafeResourceName(name))
        return false;
    std::error_code ec;
    const auto status = fs::status(Joined(name), ec);
    if (ec || !fs::exists(status))
        return false;
    isFolder = fs::is_directory(status);
    return true;
}

bool AFileBasedResourceManager::FileExists(const TString &name) {
    bool isFolder = false;
    return Exists(name, isFolder) && !isFolder;
}

bool AFileBasedResourceManager::FolderExists(const TString &name) {
    bool isFolder = false;
    return Exists(name, isFolder) && isFolder;
}

std::vector<TString> AFileBasedResourceManager::ListFolders(const TString &folderName) {
    std::vector<TString> names;
    for (const auto &entry : listed(FolderOf(folderName), fs::list_options::none, {})) {
        std::error_code ec;
        if (fs::is_directory(entry.status(ec)))
            names.emplace_back(fs::filename_of(entry.path()).native());
    }
    return names;
}

std::vector<TString> AFileBasedResourceManager::ListFiles(const TString &folderName,
                                                          const AFileTypes::TFileTypeMask &types) {
    // The type is judged from the file name alone. The mask is held by reference, which is enough
    // because the filter is used only during the listing below.
    const auto filter = [&types](const fs::path &p) {
        return types.Contains(AFileTypes::FileTypeFromPathAllTypes(fs::filename_of(p).native()));
    };
    std::vector<TString> names;
    for (const auto &entry : listed(FolderOf(folderName), fs::list_options::skip_folders, filter))
        names.emplace_back(fs::filename_of(entry.path()).native());
    return names;
}

// Splits the name at its last slash: "a/b.txt" gives folder "a" and file "b.txt", while "/b.txt"
// and "b.txt" both give an empty folder part, which stands for the root. A missing folder is
// therefore reported by FolderOf, and a missing file is left to Open.
TPtr<AStreamDevice> AFileBasedResourceManager::OpenResource(const TString &name) {
    if (name.Length() == 0 || FolderExists(name))
        throw TException(NTexts::AFileBasedResourceManager::sErrorCannotOpenResourceDirectoryForReading);
    const auto text = name.View();
    const auto slash = text.rfind(u'/');
    const TString folderPart(slash == std::u16string_view::npos || slash == 0 ? std::u16string_view()
                                                                              : text.substr(0, slash));
    const TString filePart(slash == std::u16string_view::npos ? text : text.substr(slash + 1));
    // FolderOf sees only the part before the last slash, so a name such as "a/.." has to be
    // refused here.
    if (!SIsSafeResourceName(name))
        throw TException(GetMissingResourceText(name));
    auto file = LFile::Create();
    file->SetPath(FolderOf(folderPart) / fs::path(filePart.View()));
    file->Open(AStreamDevice::kOpenRead);
    return TPtr<AStreamDevice>(file.Get());
}

// Whether anything exists at the path is not checked.
TString AFileBasedResourceManager::GetFullPath(const TString &name) {
    if (!SIsSafeResourceName(name))
        return {};
    return TString(fs::native_form(mRootFolder / fs::path(name.View())).native());
}

// The empty text means that the path lies outside the root; the root itself gives "/".
TString AFileBasedResourceManager::GetRelativeName(const TString &fullPath) {
    const fs::path p(fullPath.View());
    if (fs::native_form(p).compare(fs::native_form(mRootFolder)) != 0 && !fs::is_inside(p, mRootFolder))
        return {};
    const fs::path relative = fs::relative_native(p, mRootFolder);
    if (relative.empty() || relative.native() == u".")
        return TString(u"/");
    return SPathToGenericString(relative);
}

ANestedResourceManager::ANestedResourceManager(const TPtr<AResourceManager> &parent, const TString &subPath)
    : mParent(parent), mSubPath(subPath) {}

// With the sub-path "a", both "b" and "/b" become "a/b", and "" and "/" become "a". A sub-path of
// "/" already ends in the separator and gets no second one.
TString ANestedResourceManager::Prefixed(const TString &name) const {
    if (name.Length() == 0 || isRootName(name))
        return mSubPath;
    TString result = mSubPath;
    if (name.View().front() != u'/' && !isRootName(mSubPath))
        result += u"/";
    result += name;
    return result;
}

bool ANestedResourceManager::FileExists(const TString &name) { return mParent->FileExists(Prefixed(name)); }

bool ANestedResourceManager::FolderExists(const TString &name) { return mParent->FolderExists(Prefixed(name)); }

std::vector<TString> ANestedResourceManager::ListFiles(const TString &folderName,
                                                       const AFileTypes::TFileTypeMask &types) {
    return mParent->ListFiles(Prefixed(folderName), types);
}

std::vector<TString> ANestedResourceManager::ListFolders(const TString &folderName) {
    return mParent->ListFolders(Prefixed(folderName));
}

TPtr<AStreamDevice> ANestedResourceManager::OpenResource(const TString &name) {
    return mParent->OpenResource(Prefixed(name));
}

TString ANestedResourceManager::GetFullPath(const TString &name) { return mParent->GetFullPath(Prefixed(name)); }

// Case is ignored in the comparison but kept in the result: for the sub-path "Textures", the
// parent's "textures/wood.png" is cut after 8 + 1 characters to "wood.png". The slash in the
// prefix keeps "Textures2/wood.png" from matching. A path outside the sub-path gives the empty
// text.
TString ANestedResourceManager::GetRelativeName(const TString &fullPath) {
    const TString relative = mParent->GetRelativeName(fullPath);
    if (strcasecmp(relative.ToUtf8().Data(), mSubPath.ToUtf8().Data()) == 0)
        return TString(u"/");
    if (isRootName(mSubPath))
        return relative;
    TString prefix = mSubPath.ToLower();
    prefix += u"/";
    if (relative.ToLower().View().starts_with(prefix.View()))
        return TString(relative.View().substr(static_cast<std::size_t>(mSubPath.Length()) + 1));
    return {};
}
