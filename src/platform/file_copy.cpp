/*
 * Copies a regular file through a 64 KiB buffer, then sets the mode, the times if wanted, flushes
 * if wanted, and closes. With replace, the bytes go to a temporary file beside the target that is
 * renamed over it last; without it, they go straight to a newly created target. The first step
 * that fails skips the remaining ones, its errno is returned, and the file being written is
 * removed.
 */
#include "platform/file_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

bool writeAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write is no error; the loop goes on behind the bytes already taken.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool copyContent(int in, int out) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(out, buffer, static_cast<size_t>(got)))
            return false;
    }
}

// The folder a new file of this path goes into: "." for a bare name.
std::string folderOf(const std::string &path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/a" needs "/" itself, since substr(0, 0) would be empty; "/srv/a" gives "/srv".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

bool crosses_devices(const std::string &from, const std::string &folder) {
    struct stat source {};
    struct stat target {};
    return ::stat(from.c_str(), &source) == 0 && S_ISREG(source.st_mode) && ::stat(folder.c_str(), &target) == 0 &&
           source.st_dev != target.st_dev;
}

void copy_file_times(const std::string &from, const std::string &to) {
    struct stat source {};
    if (::stat(from.c_str(), &source) == 0) {
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        (void)::utimensat(AT_FDCWD, to.c_str(), times, 0);
    }
}

int copy_file_bytes(const std::string &from, const std::string &to, const FileCopyOptions &options) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat source {};
    if (::fstat(in, &source) != 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    if (!S_ISREG(source.st_mode)) {
        ::close(in);
        return EINVAL;
    }
    std::string written;
    int out = -1;
    if (options.replace) {
        // In the target's own folder, so that the final rename stays on one filesystem. mkostemp
        // writes the chosen name over the X's in this string, which rename and unlink use later.
        written = folderOf(to) + "/.zrv-copy-XXXXXX";
        out = ::mkostemp(written.data(), O_CLOEXEC);
    } else {
        written = to;
        out = ::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    }
    // Returns before the unlink below is reached: with EEXIST the name belongs to somebody else's
    // file, which must stay.
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    // The file is created for its owner alone and gets the source's mode only once complete.
    // fchmod ignores the umask, and coming after the writes it keeps set-user-ID bits that a write
    // may clear.
    bool ok = copyContent(in, out) && ::fchmod(out, source.st_mode & 07777) == 0;
    if (ok && options.keepTimes) {
        // Must follow the last write, which would set the modification time to now. The values
        // come from the fstat made before reading, as reading can move the access time.
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        ok = ::futimens(out, times) == 0;
    }
    if (ok && options.flush)
        ok = ::fsync(out) == 0;
    // Taken before close and unlink can change errno.
    int error = ok ? 0 : errno;
    // Some filesystems report a failed write only at close, so this must succeed before the rename
    // puts the copy in place.
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && options.replace && ::rename(written.c_str(), to.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    ::close(in);
    if (!ok) {
        ::unlink(written.c_str()); // never leave half a copy under the target's name
        return error;
    }
    return 0;
}

} // namespace zorvant::platform
