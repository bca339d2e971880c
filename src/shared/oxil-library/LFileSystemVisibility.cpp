// The visibility interface: the browser's visibility bits (1 and 2) of library entries.

#include "library/TFileDatabase.h"
#include "shared/oxil-library/LFileSystem.h"

#include "shared/filesystem/file_status.h"
#include "shared/filesystem/operations.h"

namespace fs = zorvant::filesystem;

void LFileSystem::ResetDeviceFolderVisibilityFlags(const std::vector<std::string> &deviceIds, std::int32_t visibility,
                                                   std::optional<std::int32_t> productId) {
    // The lambda holds the arguments by reference, so it must run before this call returns and
    // must not be stored.
    OnOpenDatabase(
        [&](TFileDatabase &database) { database.ResetDeviceFolderVisibilityFlags(deviceIds, visibility, productId); });
}

void LFileSystem::ResetDeviceFolderVisibilityFlagsAsync(const std::vector<std::string> &deviceIds,
                                                        std::int32_t visibility,
                                                        std::optional<std::int32_t> productId) {
    // With a register linked, the request goes to it and this call does not touch the database
    // itself. Without one the blocking variant does the work, so the request is not lost.
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->ResetDeviceFolderVisibilityFlags(deviceIds, visibility, productId);
    else
        ResetDeviceFolderVisibilityFlags(deviceIds, visibility, productId);
}

void LFileSystem::SetVisibilityFlagsForPath(const fs::path &path, std::int32_t visibility) {
    // An entry whose file is gone keeps its bits until the rescan drops it.
    std::error_code error;
    // A failure to read the status, not just a missing file, leaves the bits as they are.
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return;
    const std::int32_t fileId = FindFileIdByPath(path);
    // The guard matters because 0 has a use of its own: SetVisibilityFlags below passes it to the
    // same database method to name no single entry. A path that is not found must not turn into
    // that call.
    if (fileId > 0)
        OnOpenDatabase([&](TFileDatabase &database) { database.SetVisibilityFlags(fileId, visibility); });
}

void LFileSystem::HideUnbrowsableFolders() {
    OnOpenDatabase([](TFileDatabase &database) { database.SetVisibilityForUnbrowsableFolders(); });
}

void LFileSystem::SetVisibilityFlags(std::int32_t visibility) {
    OnOpenDatabase([&](TFileDatabase &database) { database.SetVisibilityFlags(0, visibility); });
}

void LFileSystem::ResetFolderInfoVisibility() {
    OnOpenDatabase([](TFileDatabase &database) { database.SetVisibilityFlagsForFolderInfo(); });
}
