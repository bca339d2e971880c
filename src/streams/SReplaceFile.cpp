#include "streams/SReplaceFile.h"

#include "diagnostics/log_line.h"
#include "shared/string/utf_conversion.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NReplaceFile {

bool SSystemPath(const std::u16string &path, std::string &out) {
    if (path.empty() || path.find(u'\0') != std::u16string::npos || !zorvant::string::is_valid_utf16(path))
        return false;
    out = zorvant::string::utf16_to_utf8(path);
    return true;
}

namespace {

bool IsLinkUnsupported(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV;
}

} // namespace

TResult SReplaceSteps(const std::string &target, const std::string &replacement, const std::string &backup,
                      bool replaceBackup) {
    struct stat targetStat {};
    if (::stat(target.c_str(), &targetStat) != 0)
        return {TStep::kReplace, errno};
    bool haveBackup = false;
    if (!backup.empty()) {
        if (::link(target.c_str(), backup.c_str()) == 0) {
            haveBackup = true;
        } else if (errno == EEXIST && replaceBackup) {
            // The caller named the backup, so an old backup of that name is meant to go.
            if (::unlink(backup.c_str()) != 0 && errno != ENOENT)
                return {TStep::kBackup, errno};
            if (::link(target.c_str(), backup.c_str()) == 0)
                haveBackup = true;
            else if (!IsLinkUnsupported(errno))
                return {TStep::kBackup, errno};
        } else if (!IsLinkUnsupported(errno)) {
            return {TStep::kBackup, errno};
        }
    }
    // The new file takes the old one's mode; a failure here costs the mode, never the data.
    (void)::chmod(replacement.c_str(), targetStat.st_mode & 07777);
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        const int error = errno;
        // rename leaves the target untouched when it fails, so the backup link is not needed.
        if (haveBackup)
            (void)::unlink(backup.c_str());
        return {TStep::kReplace, error};
    }
    const auto slash = target.rfind('/');
    SSyncFolder(slash == std::string::npos ? std::string(".")
                                           : (slash == 0 ? std::string("/") : target.substr(0, slash)));
    return {};
}

void SLogReplaceFailure(int error) {
    zorvant::logging::openInfoLine() << "SReplaceFile: SReplaceFile failed with error code " << error;
}

void SSyncFolder(const std::string &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace NReplaceFile

bool SReplaceFile(const std::u16string &target, const std::u16string &replacement, const std::u16string &backup) {
    using namespace NReplaceFile;
    std::string targetText, replacementText, backupText;
    if (!SSystemPath(target, targetText) || !SSystemPath(replacement, replacementText) ||
        (!backup.empty() && !SSystemPath(backup, backupText))) {
        SLogReplaceFailure(EINVAL);
        return false;
    }
    const TResult result = SReplaceSteps(targetText, replacementText, backupText, true);
    if (result.mFailedStep == TStep::kDone)
        return true;
    SLogReplaceFailure(result.mError);
    return false;
}
