#include "platform/file_move.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

int CopyThenRemove(const std::string &from, const std::string &to) {
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return errno;
    struct stat info {};
    fstat(source, &info);
    const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (target < 0) {
        const int error = errno;
        close(source);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < got && error == 0;) {
            const ssize_t put = write(target, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR)
                error = errno;
            else if (put > 0)
                done += put;
        }
        if (error != 0)
            break;
    }
    if (error == 0 && fsync(target) != 0)
        error = errno;
    close(source);
    if (close(target) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        unlink(to.c_str()); // never leave half a copy under the target's name
        return error;
    }
    return unlink(from.c_str()) == 0 ? 0 : errno;
}

} // namespace

int delete_file(const std::string &path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

int move_file_no_replace(const std::string &from, const std::string &to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EXDEV)
        return errno;
    return CopyThenRemove(from, to);
}

} // namespace zorvant::platform
