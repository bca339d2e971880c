// The disk side of the file updates: deleting, moving and copying files with their sound-data
// companions. On Linux a move stays a rename while source and target lie on one volume: the
// filesystem's device number of the source and of the target (of the target's parent when the target
// does not exist) are the same. A virtual filesystem is a volume of its own, so moves between it and
// the real filesystem copy. A rename that still meets two mounts (EXDEV) copies as well.

#include "shared/oxil-library/LFileSystem.h"

#include "platform/file_volume.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/filesystem/copy.h"
#include "shared/filesystem/cross_filesystem_copy.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "streams/FileUtilities.h"
#include "streams/LFile.h"

#include <cerrno>
#include <system_error>

namespace fs = zorvant::filesystem;

namespace {

// The registry's sound-data companion file type.
constexpr std::int32_t kSoundDataFileType = 18;

bool SIsVirtual(const fs::path &path) { return fs::detail::is_vfs_root_name(fs::root_name_string(path)); }

// The path with the companion extension appended; empty for a path that is itself a companion, whose
// companion would be the file itself.
fs::path SCompanionPath(const fs::path &path) {
    fs::path companion = SWithFileTypeExtension(path, kSoundDataFileType);
    return companion.compare(path) == 0 ? fs::path() : companion;
}

// An unreadable status counts as none.
fs::file_type SStatusType(const fs::path &path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return error ? fs::file_type::none : status.type;
}

bool SExists(const fs::path &path) {
    const fs::file_type type = SStatusType(path);
    return type != fs::file_type::none && type != fs::file_type::not_found;
}

// Whether the target lies on the source's volume: the target itself when it exists, else its parent.
bool SOnOneVolume(const fs::path &source, const fs::path &target, bool targetExists) {
    const fs::path &where = targetExists ? target : fs::parent_of(target);
    if (SIsVirtual(source) || SIsVirtual(where))
        return SIsVirtual(source) && SIsVirtual(where) && fs::root_name_string(source) == fs::root_name_string(where);
    const std::optional<std::uint64_t> sourceDevice = zorvant::platform::device_of(source.u8string());
    return sourceDevice && sourceDevice == zorvant::platform::device_of(where.u8string());
}

enum class ERenameResult { kRenamed, kOtherVolume, kFailed };

// A virtual path renames inside its filesystem; a real one with rename(2).
ERenameResult SRename(const fs::path &source, const fs::path &target) {
    if (SIsVirtual(source)) {
        std::error_code error;
        fs::rename(source, target, error);
        return error ? ERenameResult::kFailed : ERenameResult::kRenamed;
    }
    const int error = zorvant::platform::rename_replacing(source.u8string(), target.u8string());
    if (error == 0)
        return ERenameResult::kRenamed;
    return error == EXDEV ? ERenameResult::kOtherVolume : ERenameResult::kFailed;
}

const fs::PathFilter &SAcceptEveryPath() {
    static const fs::PathFilter filter = [](const fs::path &) { return true; };
    return filter;
}

void SDeleteOrTrash(const fs::path &path, bool toTrash, bool clearReadOnly) {
    if (clearReadOnly)
        SClearReadOnly(path);
    if (toTrash)
        SMoveToTrash(path);
    else
        SDeleteFileOrFolder(path);
}

// A copy between the real and a virtual filesystem streams the bytes; any other copies there.
void SCopyFile(const fs::path &source, const fs::path &target) {
    if (!fs::on_different_filesystems(source, target)) {
        SCopyFileOrFolder(source, target);
        return;
    }
    std::error_code error;
    if (!fs::copy_file_across_filesystems(source, target, fs::copy_options::none, error))
        throw TException(NTexts::NFileSystem::sErrorCantCopyFile, SPathToString(source));
}

// The file is copied first; the target's old companion goes, and the source's companion, when there
// is one, is copied to its name. Only the copy of the file itself can fail the operation.
void SCopyWithCompanion(const fs::path &source, const fs::path &target) {
    SCopyFile(source, target);
    const fs::path targetCompanion = SCompanionPath(target);
    if (targetCompanion.empty())
        return;
    if (SIsRegularFile(targetCompanion)) {
        std::error_code error;
        fs::remove(targetCompanion, error);
        if (error)
            return;
    }
    const fs::path sourceCompanion = LFileSystem::ExistingCompanion(source);
    if (!sourceCompanion.empty()) {
        std::error_code ignored;
        if (fs::on_different_filesystems(sourceCompanion, targetCompanion))
            fs::copy_file_across_filesystems(sourceCompanion, targetCompanion, fs::copy_options::none, ignored);
        else
            fs::copy(sourceCompanion, targetCompanion, fs::copy_options::none, SAcceptEveryPath(), ignored);
    }
}

} // namespace

fs::path LFileSystem::ExistingCompanion(const fs::path &path) {
    fs::path companion = SCompanionPath(path);
    return !companion.empty() && SIsRegularFile(companion) ? companion : fs::path();
}

void LFileSystem::DeleteOnDisk(const fs::path &path, bool toTrash, bool clearReadOnly) {
    if (SStatusType(path) == fs::file_type::directory) {
        SDeleteOrTrash(path, toTrash, false);
        return;
    }
    DeleteFileWithCompanion(path, toTrash, clearReadOnly);
}

void LFileSystem::DeleteFileWithCompanion(const fs::path &path, bool toTrash, bool clearReadOnly) {
    const fs::path companion = ExistingCompanion(path);
    SDeleteOrTrash(path, toTrash, clearReadOnly);
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->FileRemoved(path, 0);
    if (companion.empty())
        return;
    try {
        SDeleteOrTrash(companion, toTrash, clearReadOnly);
    } catch (const TException &) {
        // The file itself is gone; a companion left behind is harmless.
    }
}

void LFileSystem::MoveFolderOnDisk(const fs::path &source, const fs::path &target) {
    const bool targetExists = SExists(target);
    const bool targetIsFolder = SStatusType(target) == fs::file_type::directory;
    if ((targetIsFolder || !targetExists) && SOnOneVolume(source, target, targetExists)) {
        const ERenameResult renamed = SRename(source, target);
        if (renamed == ERenameResult::kRenamed)
            return;
        if (renamed == ERenameResult::kFailed)
            throw TException(NTexts::NFileSystem::sErrorCantMoveDirectory, SPathToString(source),
                             SPathToString(target));
    }
    std::error_code error;
    fs::copy(source, target, fs::copy_options::recursive, SAcceptEveryPath(), error);
    if (error)
        throw TException(NTexts::NFileSystem::sErrorCantCopyFile, SPathToString(source));
    SDeleteFileOrFolder(source);
}

void LFileSystem::MoveFileOnDisk(const fs::path &sourcePath, std::int32_t fileId, const fs::path &targetPath) {
    const fs::path source = fs::native_form(sourcePath);
    const fs::path target = fs::native_form(targetPath);
    const ERenameResult renamed =
        SOnOneVolume(source, target, SExists(target)) ? SRename(source, target) : ERenameResult::kOtherVolume;
    if (renamed == ERenameResult::kOtherVolume) {
        SCopyWithCompanion(source, target);
        DeleteFileWithCompanion(source, false, false);
        return;
    }
    if (renamed == ERenameResult::kFailed)
        throw TException(NTexts::NFileSystem::sErrorCantMoveFile, SPathToString(source));
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->FileRemoved(source, fileId);

    const fs::path targetCompanion = SCompanionPath(target);
    if (targetCompanion.empty())
        return;
    bool removalFailed = false;
    if (SIsRegularFile(targetCompanion)) {
        std::error_code error;
        fs::remove(targetCompanion, error);
        removalFailed = static_cast<bool>(error);
    }
    const fs::path sourceCompanion = ExistingCompanion(source);
    if (sourceCompanion.empty())
        return;
    std::error_code ignored;
    if (removalFailed)
        fs::remove(sourceCompanion, ignored);
    else
        SRename(sourceCompanion, targetCompanion);
}

void LFileSystem::CopyOnDisk(const fs::path &source, const fs::path &target, bool recursive, bool withCompanion) {
    if (SStatusType(source) != fs::file_type::directory) {
        if (withCompanion)
            SCopyWithCompanion(source, target);
        else
            SCopyFileOrFolder(source, target);
        return;
    }
    std::error_code error;
    if (SExists(target) && SStatusType(target) != fs::file_type::directory)
        error = std::make_error_code(std::errc::not_a_directory);
    else
        fs::copy(source, target, recursive ? fs::copy_options::recursive : fs::copy_options::none, SAcceptEveryPath(),
                 error);
    if (error)
        throw TException(NTexts::NFileSystem::sErrorCantCopyFile, SPathToString(source));
}
