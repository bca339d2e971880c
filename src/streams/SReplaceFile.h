#pragma once
// SReplaceFile: replaces a file by another one and keeps the old file under a backup name. The
// replacement takes the target's name by an atomic rename and the target's mode, so at every moment
// the target's name holds either the complete old file or the complete new one.

#include <cstdint>
#include <string>

// Hard-links the target to the backup name (an existing backup is replaced; an empty backup name
// keeps none), renames the replacement over the target and leaves the backup. True when the target
// was replaced. On failure logs "SReplaceFile: SReplaceFile failed with error code " with the errno
// value, undoes the backup link (the target still holds the old file) and returns false. Never throws.
bool SReplaceFile(const std::u16string &target, const std::u16string &replacement, const std::u16string &backup);

namespace NReplaceFile {

// How far a replacement got: which step failed, and the errno value of the failure.
enum class TStep : std::int32_t { kDone, kBackup, kReplace };
struct TResult {
    TStep mFailedStep = TStep::kDone;
    int mError = 0;
};

// The steps of SReplaceFile on UTF-8 system paths, without the log line. With replaceBackup false an
// existing backup name fails the backup step with EEXIST, so that a caller choosing free names can
// take the next one. A filesystem without hard links makes no backup and still replaces.
TResult SReplaceSteps(const std::string &target, const std::string &replacement, const std::string &backup,
                      bool replaceBackup);
// The failure line of SReplaceFile.
void SLogReplaceFailure(int error);
// Flushes a folder's entries to the disk, so that a rename in it survives a crash. Best effort.
void SSyncFolder(const std::string &folder);
// The UTF-8 text for system calls; false for text that names no file (invalid UTF-16, a 0 unit).
bool SSystemPath(const std::u16string &path, std::string &out);

} // namespace NReplaceFile
