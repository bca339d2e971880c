/*
 * Carries out file jobs on top of the filesystem layer, turning its error codes into TException,
 * and applies the framework's naming and path-splitting rules. Deleting and trashing ask the
 * virtual file system first and go to the real one only when it gives no value. Creating, deleting
 * and trashing log the system's message before they throw, while copying and clearing read-only
 * pick among several texts and log nothing here. STouchFile works through LFile, whose own
 * exceptions pass on to the caller.
 */
#include "streams/FileUtilities.h"

#include "diagnostics/log_line.h"
#include "shared/base/AFileTypes.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/filesystem/copy.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/filesystem/trash.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "streams/LFile.h"

#include <chrono>
#include <system_error>

namespace fs = zorvant::filesystem;

namespace {

[[noreturn]] void LogAndThrow(const char *what, const fs::path &path, const std::error_code &ec, const TText &text) {
    zorvant::logging::openErrorLine() << what << path << ": " << ec.message();
    throw TException(text, SPathToString(path));
}

bool IsInvalidFileNameUnit(char16_t unit) {
    switch (unit) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return unit < 0x20;
    }
}

// Replaces unit by unit, so the length stays and an empty name stays empty. Only a dot at index 0
// is replaced: "..a:b" becomes "_.a_b". Different names can meet in one result, as "a:b" and "a?b"
// both give "a_b".
std::u16string ValidFileName(std::u16string name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (IsInvalidFileNameUnit(name[i]) || (i == 0 && name[i] == u'.'))
            name[i] = u'_';
    }
    return name;
}

// Accepts ".Trash", or ".Trash-" followed by digits and nothing else: ".Trash-1000" passes,
// ".Trash-" fails the size test and ".Trash-1a" fails at the "a".
bool IsVolumeTrashName(std::u16string_view name) {
    if (name == u".Trash")
        return true;
    constexpr std::u16string_view prefix = u".Trash-";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return false;
    for (const char16_t unit : name.substr(prefix.size())) {
        if (unit < u'0' || unit > u'9')
            return false;
    }
    return true;
}

} // namespace

fs::path SCreateDirectories(const fs::path &path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        LogAndThrow("failed to create directories ", path, ec, NTexts::NFileSystem::sErrorCantCreateDirectory);
    return path;
}

void SDeleteFileOrFolder(const fs::path &path) {
    std::error_code ec;
    // An answer with a value is final, even when ec is set, so the real removal does not run after
    // a virtual one has failed. The check below sees the ec of the last call made.
    if (!fs::detail::vfs_remove_all(path, ec).has_value())
        fs::detail::remove_all_real(path, ec);
    if (ec)
        LogAndThrow("failed to delete file/folder ", path, ec, NTexts::NFileSystem::sErrorCantDeleteFile);
}

void SMoveToTrash(const fs::path &path) {
    std::error_code ec;
    std::optional<bool> moved = fs::detail::vfs_move_to_trash(path, ec);
    if (!moved.has_value())
        moved = fs::detail::move_to_trash_shell(path, ec);
    // A move that reports no error but did not happen is a failure as well.
    if (!ec && !*moved)
        ec = std::make_error_code(std::errc::io_error);
    if (ec)
        LogAndThrow("failed to move to trash ", path, ec, NTexts::NFileSystem::sErrorCantDeleteFile);
}

void SCopyFileOrFolder(const fs::path &source, const fs::path &destination) {
    std::error_code ec;
    fs::copy(
        source, destination, fs::copy_options::none, [](const fs::path &) { return true; }, ec);
    if (!ec)
        return;
    if (ec == std::errc::no_space_on_device)
        throw TException(NTexts::NFileSystem::sErrorDiskFull);
    throw TException(NTexts::NFileSystem::sErrorCantCopyFile, SPathToString(source));
}

void SClearReadOnly(const fs::path &path) {
    std::error_code ec;
    fs::clear_read_only(path, ec);
    if (!ec)
        return;
    if (ec == std::errc::no_such_file_or_directory)
        throw TException(NTexts::NFileSystem::sErrorFileNotFound, SPathToString(path));
    throw TException(NTexts::NFileSystem::sErrorCantRemoveReadOnlyAtrribute, SPathToString(path));
}

void STouchFile(const fs::path &path, std::int64_t size) {
    const std::int32_t fileType = AFileTypes::FileTypeFromPath(path.native(), AFileTypes::TFileTypeMask::All());
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(path);
    file->SetPathWithFileType(fileType);
    if (status.type == fs::file_type::not_found || status.type == fs::file_type::none) {
        file->Open(AStreamDevice::kOpenReadWrite);
        if (size > 0) {
            // One zero byte at the last position gives the whole size: for 5 the position is 4,
            // and the gap before it reads as zeros. A size of 0 or less leaves the new file empty.
            file->SetPosition(size - 1);
            const std::uint8_t zero = 0;
            file->Write(&zero, 1);
        }
        file->Close();
        return;
    }
    // Opening for update neither truncates nor writes. It makes a file that can't be opened for
    // writing fail with an exception here, because SetModificationTime reports no failure.
    file->Open(AStreamDevice::kOpenReadWrite);
    file->Close();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    file->SetModificationTime(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

fs::path SMakeValidFileName(const std::u16string &name) { return fs::path(ValidFileName(name)); }

TString SMakeValidFileName(const TString &name) { return TString(ValidFileName(std::u16string(name.View()))); }

TString SPathToGenericString(const fs::path &path) { return SPathToString(fs::generic_form(fs::native_form(path))); }

TString SFileNameOf(const fs::path &path) { return SPathToString(fs::filename_of(path)); }

// The elements "/", "a", ".", "b" give "/", "a", "b". The elements "//name", "/", "x" give
// "//name", "x", because a root directory that follows another element is dropped.
std::vector<TString> SPathComponents(const fs::path &path) {
    std::vector<TString> components;
    bool first = true;
    for (const fs::path &element : path) {
        const std::u16string &text = element.native();
        // The root directory stands for the whole root only when no root name precedes it (a
        // virtual root "//<name>" stays one component, like a network root).
        const bool isRootDirectory = text == u"/";
        if (text == u"." || (isRootDirectory && !first)) {
            first = false;
            continue;
        }
        first = false;
        components.emplace_back(text);
    }
    return components;
}

// {"/", "a", "b"} gives "/a/b", and {"/"} alone gives "/". A list that begins with "//name", which
// SPathComponents can produce, is refused like a relative one.
fs::path SPathFromComponents(const std::vector<TString> &components) {
    fs::path result;
    if (components.empty() || !components.front().Equals(u"/"))
        return result;
    result = fs::path(u"/");
    for (std::size_t i = 1; i < components.size(); ++i)
        result /= fs::path(std::u16string(components[i].View()));
    return result;
}

bool SIsInRecycleBin(const std::u16string &text) {
    const fs::path path = fs::native_form(fs::path(text));
    if (!path.is_absolute())
        return false;
    const fs::path homeTrash = fs::native_form(fs::detail::home_trash_folder());
    // The trash folder itself counts as inside. An empty home trash path is skipped, as it names
    // no folder to compare with.
    if (!homeTrash.empty() && (path == homeTrash || fs::is_inside(path, homeTrash)))
        return true;
    // The name may stand at any depth, so "/media/disk/.Trash-1000/files/a" is found without
    // knowing where volumes are mounted.
    for (const fs::path &element : path) {
        if (IsVolumeTrashName(element.native()))
            return true;
    }
    return false;
}

TString SPathToString(const fs::path &path) { return TString(path.native()); }

fs::path SPathFromString(const TString &text) { return fs::path(std::u16string(text.View())); }

fs::path SPathFromCString(const TString &text) { return fs::path(text.Data()); }

bool SIsRegularFile(const fs::path &path) {
    std::error_code ec;
    return fs::status(path, ec).type == fs::file_type::regular;
}

// The number goes behind the whole name, after an extension if there is one: "a.txt" with 2 gives
// "a.txt-2".
fs::path SNumberedName(const fs::path &base, std::int32_t n) {
    if (n < 1)
        return base;
    std::u16string text = base.native();
    text += u'-';
    for (const char c : std::to_string(n))
        text += static_cast<char16_t>(c);
    return fs::path(text);
}
