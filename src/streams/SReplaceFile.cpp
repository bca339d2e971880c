/*
 * Converts UTF-16 names to UTF-8, lets the platform layer replace the file and translates its
 * outcome into TResult. SReplaceFile adds the name checks and the failure log line; SReplaceSteps
 * does the same replacement silently, for callers that handle the error themselves.
 */
#include "streams/SReplaceFile.h"

#include "diagnostics/log_line.h"
#include "platform/safe_replace.h"
#include "shared/string/utf_conversion.h"

#include <cerrno>

namespace NReplaceFile {

// A 0 unit is refused because a system call would end the name there and act on another file. On
// false, out is left untouched.
bool SSystemPath(const std::u16string &path, std::string &out) {
    if (path.empty() || path.find(u'\0') != std::u16string::npos || !zorvant::string::is_valid_utf16(path))
        return false;
    out = zorvant::string::utf16_to_utf8(path);
    return true;
}

TResult SReplaceSteps(const std::string &target, const std::string &replacement, const std::string &backup,
                      bool replaceBackup) {
    const auto result = zorvant::platform::replace_file(target, replacement, backup, replaceBackup);
    switch (result.failed_step) {
    case zorvant::platform::ReplaceStep::done:
        return {};
    case zorvant::platform::ReplaceStep::backup:
        return {TStep::kBackup, result.error};
    case zorvant::platform::ReplaceStep::replace:
        // Leaves the switch for the final return, so a step value not listed here also counts as a
        // failure.
        break;
    }
    return {TStep::kReplace, result.error};
}

void SLogReplaceFailure(int error) {
    zorvant::logging::openInfoLine() << "SReplaceFile: SReplaceFile failed with error code " << error;
}

void SSyncFolder(const std::string &folder) { zorvant::platform::sync_folder(folder); }

} // namespace NReplaceFile

bool SReplaceFile(const std::u16string &target, const std::u16string &replacement, const std::u16string &backup) {
    using namespace NReplaceFile;
    std::string targetText, replacementText, backupText;
    // An empty backup name skips the check and stays empty, which asks for no backup.
    if (!SSystemPath(target, targetText) || !SSystemPath(replacement, replacementText) ||
        (!backup.empty() && !SSystemPath(backup, backupText))) {
        // No system call has run yet, so the error code is supplied here.
        SLogReplaceFailure(EINVAL);
        return false;
    }
    const TResult result = SReplaceSteps(targetText, replacementText, backupText, true);
    if (result.mFailedStep == TStep::kDone)
        return true;
    SLogReplaceFailure(result.mError);
    return false;
}
