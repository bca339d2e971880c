/*
 * Wraps the POSIX file calls so that callers get a descriptor, an optional, a bool or an errno
 * value. The two general openers pass their descriptor through RejectFolder, which closes it again
 * if it names a folder. Nothing is kept between calls: whoever receives a descriptor owns it and
 * gives it back through close_descriptor, and where -1 is returned the reason is still in errno.
 */
#include "platform/file_access.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

// A folder opens for reading here, but it is no file to stream.
int RejectFolder(int fd) {
    if (fd < 0)
        return fd;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || S_ISDIR(opened.st_mode)) {
        // Saved before close, which may overwrite errno. A folder sets no errno of its own,
        // because fstat succeeded.
        const int error = S_ISDIR(opened.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

int open_for_reading(const std::string &path) { return RejectFolder(::open(path.c_str(), O_RDONLY | O_CLOEXEC)); }

int open_for_update(const std::string &path) {
    return RejectFolder(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
}

int create_new_file(const std::string &path, unsigned mode, bool exact_mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    // open applies the umask, fchmod does not: 0666 under umask 022 is created as 0644 and becomes
    // 0666 here. A refusal is ignored and leaves the narrower mode.
    if (fd >= 0 && exact_mode)
        (void)::fchmod(fd, static_cast<mode_t>(mode));
    return fd;
}

void close_descriptor(int fd) {
    if (fd >= 0)
        ::close(fd);
}

int duplicate_descriptor(int fd) { return ::dup(fd); }

std::optional<unsigned> file_mode(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<unsigned>(info.st_mode & 07777);
}

SaveTarget save_target_state(const std::string &path) {
    struct stat info {};
    // Looks at the owner's write bit, not at the caller's rights: 0444 is read_only even for root,
    // who could write to it.
    if (::stat(path.c_str(), &info) == 0)
        return (info.st_mode & S_IWUSR) == 0 ? SaveTarget::read_only : SaveTarget::writable;
    // stat follows symbolic links, so a link whose target is gone also counts as missing.
    return errno == ENOENT ? SaveTarget::missing : SaveTarget::unknown;
}

bool exists_as_file(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

int sync_descriptor(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

int truncate_descriptor(int fd, std::int64_t length) {
    return ::ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

std::optional<std::int64_t> descriptor_size(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
}

std::optional<std::int64_t> file_size(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
}

std::optional<std::int64_t> modification_seconds(const std::string &path, bool flush) {
    struct stat info {};
    bool ok = false;
    if (flush) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The order matters: the time is read from the same descriptor after fsync. errno is not
        // kept, so a failed open, flush or fstat all end as nullopt.
        ok = fd >= 0 && ::fsync(fd) == 0 && ::fstat(fd, &info) == 0;
        if (fd >= 0)
            ::close(fd);
    } else {
        ok = ::stat(path.c_str(), &info) == 0;
    }
    if (!ok)
        return std::nullopt;
    std::int64_t seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    // The system rounds down, with tv_nsec counting forward: 1.5 s before 1970 is stored as -2 s
    // and 500'000'000 ns, and the increment makes it -1.
    if (seconds < 0 && info.st_mtim.tv_nsec > 0)
        ++seconds;
    return seconds;
}

void set_modification_seconds(const std::string &path, std::int64_t seconds) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return;
    struct timespec times[2] = {};
    // Leaves the access time as it is; the write time's nanoseconds stay zero, so it lands on a
    // whole second.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    (void)::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

bool set_byte_lock(int fd, ByteLock kind) {
    // Moving by 0 from the current place only reports the offset. A pipe has none, so locking
    // fails there.
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0)
        return false;
    struct flock lock {};
    lock.l_type = kind == ByteLock::shared ? F_RDLCK : kind == ByteLock::exclusive ? F_WRLCK : F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = position;
    lock.l_len = 1;
    // F_OFD_SETLK does not wait: a conflicting lock gives false at once. It also requires l_pid to
    // be 0, which the initialiser of lock provides.
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool can_open_for_appending(const std::string &path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    return fd >= 0 && ::close(fd) == 0;
}

} // namespace zorvant::platform
