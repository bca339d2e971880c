#pragma once
// The last steps of a safe save on UTF-8 system paths: the old file is hard-linked to a backup name,
// the new one takes the old one's mode and is renamed over it, and the folder's entries are flushed,
// so that at every moment the target's name holds either the complete old file or the complete new one.

#include <string>

namespace zorvant::platform {

enum class ReplaceStep { done, backup, replace };

// Which step failed, and its errno value.
struct ReplaceResult {
    ReplaceStep failed_step = ReplaceStep::done;
    int error = 0;
};

// An empty backup name keeps none; a filesystem without hard links makes no backup and still
// replaces. An existing backup is replaced when replace_backup is set, else the backup step fails
// with EEXIST. A failed rename leaves the target untouched and removes the backup link again.
ReplaceResult replace_file(const std::string &target, const std::string &replacement, const std::string &backup,
                           bool replace_backup);

// Gives a file a new name in the same filesystem, but never over a file that has that name: 0, or
// the errno value (EEXIST when the name is taken). Where the filesystem cannot rename without
// replacing, a hard link and the removal of the old name do the same.
int rename_no_replace(const std::string &from, const std::string &to);

// Flushes a folder's entries to the disk, so that a rename in it survives a crash. Best effort.
void sync_folder(const std::string &folder);

} // namespace zorvant::platform
