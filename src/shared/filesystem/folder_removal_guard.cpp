/*
 * Removes the guarded tree at most once: clearing the folder makes the destructor's call return
 * early.
 */
#include "shared/filesystem/folder_removal_guard.h"

#include "shared/filesystem/operations.h"

namespace zorvant::filesystem {

void FolderRemovalGuard::remove_now() {
    if (mKeep || mFolder.empty()) {
        return;
    }
    std::error_code ignored;
    remove_all(mFolder, ignored);
    mFolder.clear();
}

} // namespace zorvant::filesystem
