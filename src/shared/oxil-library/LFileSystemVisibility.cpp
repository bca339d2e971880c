// The visibility interface: the browser's visibility bits (1 and 2) of library entries.

#include "shared/oxil-library/LFileSystem.h"

#include "shared/filesystem/file_status.h"
#include "shared/filesystem/operations.h"

namespace fs = zorvant::filesystem;

void LFileSystem::ResetDeviceFolderVisibilityFlags(const std::vector<std::string> &deviceIds, std::int32_t visibility,
                                                   std::optional<std::int32_t> productId) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->ResetDeviceFolderVisibilityFlags(deviceIds, visibility, productId);
}

void LFileSystem::ResetDeviceFolderVisibilityFlagsAsync(const std::vector<std::string> &deviceIds,
                                                        std::int32_t visibility,
                                                        std::optional<std::int32_t> productId) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->ResetDeviceFolderVisibilityFlags(deviceIds, visibility, productId);
    else
        ResetDeviceFolderVisibilityFlags(deviceIds, visibility, productId);
}

void LFileSystem::SetVisibilityFlagsForPath(const fs::path &path, std::int32_t visibility) {
    // An entry whose file is gone keeps its bits until the rescan drops it.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return;
    const std::int32_t fileId = FindFileIdByPath(path);
    TFileDatabase *database = GetOpenDatabase();
    if (database != nullptr && fileId > 0)
        database->SetVisibilityFlags(fileId, visibility);
}

void LFileSystem::HideUnbrowsableFolders() {
    if (TFileDatabase *database = GetOpenDatabase())
        database->SetVisibilityForUnbrowsableFolders();
}

void LFileSystem::SetVisibilityFlags(std::int32_t visibility) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->SetVisibilityFlags(0, visibility);
}

void LFileSystem::ResetFolderInfoVisibility() {
    if (TFileDatabase *database = GetOpenDatabase())
        database->SetVisibilityFlagsForFolderInfo();
}
