#include "platform/safe_replace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

bool IsLinkUnsupported(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV;
}

} // namespace

ReplaceResult replace_file(const std::string &target, const std::string &replacement, const std::string &backup,
                           bool replace_backup) {
    struct stat targetStat {};
    if (::stat(target.c_str(), &targetStat) != 0)
        return {ReplaceStep::replace, errno};
    bool haveBackup = false;
    if (!backup.empty()) {
        if (::link(target.c_str(), backup.c_str()) == 0) {
            haveBackup = true;
        } else if (errno == EEXIST && replace_backup) {
            // The caller named the backup, so an old backup of that name is meant to go.
            if (::unlink(backup.c_str()) != 0 && errno != ENOENT)
                return {ReplaceStep::backup, errno};
            if (::link(target.c_str(), backup.c_str()) == 0)
                haveBackup = true;
            else if (!IsLinkUnsupported(errno))
                return {ReplaceStep::backup, errno};
        } else if (!IsLinkUnsupported(errno)) {
            return {ReplaceStep::backup, errno};
        }
    }
    // The new file takes the old one's mode; a failure here costs the mode, never the data.
    (void)::chmod(replacement.c_str(), targetStat.st_mode & 07777);
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        const int error = errno;
        // rename leaves the target untouched when it fails, so the backup link is not needed.
        if (haveBackup)
            (void)::unlink(backup.c_str());
        return {ReplaceStep::replace, error};
    }
    const auto slash = target.rfind('/');
    sync_folder(slash == std::string::npos ? std::string(".")
                                           : (slash == 0 ? std::string("/") : target.substr(0, slash)));
    return {};
}

int rename_no_replace(const std::string &from, const std::string &to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    (void)::unlink(from.c_str());
    return 0;
}

void sync_folder(const std::string &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace zorvant::platform
