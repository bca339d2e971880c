#include "platform/record_file.h"

#include "platform/dump_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

std::int64_t nanoseconds(const timespec &time) noexcept {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool names(const char *path, const file_identity &identity) noexcept {
    struct stat status {};
    return ::lstat(path, &status) == 0 && S_ISREG(status.st_mode) && identity_of(status) == identity;
}

// Opened without waiting for a FIFO's other end and without following a link; -1 unless the
// descriptor is of a regular file.
int open_regular(const char *path, int flags, struct stat &status) noexcept {
    const int descriptor = ::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return -1;
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// The descriptor's file held, when no other open of it holds it, and still under the name: a run
// that removed or replaced the file between the open and the lock had taken it first.
held_record_file hold(int descriptor, const char *path, const struct stat &opened) noexcept {
    if (descriptor < 0) {
        return {};
    }
    int locked = -1;
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    const held_record_file file{descriptor, identity_of(opened), nanoseconds(opened.st_mtim)};
    if (locked != 0 || !names(path, file.identity)) {
        ::close(descriptor);
        return {};
    }
    return file;
}

// A number above the soft descriptor limit is free of every descriptor plug-in code opens and of the
// loops that close all descriptors up to the limit, and dup2 cannot put another file there. Where the
// hard limit leaves no room, or the soft one is so high that the kernel's table of descriptors would grow
// large, high below it, as far above the numbers programs use as the copies of standard output and error.
int out_of_reach(int descriptor) noexcept {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return descriptor;
    }
    constexpr rlim_t kRoom = 16;
    constexpr rlim_t kHighest = 4096;
    int moved = -1;
    if (limit.rlim_cur < limit.rlim_max && limit.rlim_cur <= kHighest) {
        rlimit raised = limit;
        raised.rlim_cur = std::min(limit.rlim_max, limit.rlim_cur + kRoom);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, static_cast<int>(limit.rlim_cur));
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    }
    if (moved < 0) {
        const rlim_t soft = std::min(limit.rlim_cur, kHighest);
        moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, static_cast<int>(soft < kHighest ? soft * 3 / 4 : 3072));
    }
    if (moved < 0) {
        return descriptor;
    }
    ::close(descriptor);
    return moved;
}

} // namespace

record_file record_file_kind(const char *path) noexcept {
    struct stat status {};
    if (::lstat(path, &status) != 0) {
        // A folder that may no longer be searched says nothing about the file: no name to use.
        return errno == ENOENT ? record_file::missing : record_file::other;
    }
    if (!S_ISREG(status.st_mode)) {
        return record_file::other;
    }
    return status.st_size > 0 ? record_file::written : record_file::empty;
}

held_record_file hold_record_file_for_appending(const char *path, record_open how) noexcept {
    const int flags = O_WRONLY | O_APPEND | O_CREAT | (how == record_open::new_only ? O_EXCL : 0);
    struct stat status {};
    held_record_file file = hold(open_regular(path, flags, status), path, status);
    // Another run's records, left for the settling: only an empty file is a run's own.
    if (file.held() && status.st_size != 0) {
        give_up_record_file(file);
    }
    if (file.held()) {
        file.descriptor = out_of_reach(file.descriptor);
    }
    return file;
}

held_record_file create_record_file(const char *path) noexcept {
    struct stat status {};
    return hold(open_regular(path, O_WRONLY | O_CREAT | O_EXCL, status), path, status);
}

held_record_file take_record_file(const char *path) noexcept {
    struct stat status {};
    return hold(open_regular(path, O_RDONLY, status), path, status);
}

bool append_record(const held_record_file &file, std::string_view text) noexcept {
    struct stat status {};
    if (file.descriptor < 0 || ::fstat(file.descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        identity_of(status) != file.identity) {
        return false;
    }
    // One write call, so that the line lands whole.
    return ::write(file.descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool write_records(const held_record_file &file, std::string_view text, std::int64_t written_at) noexcept {
    if (file.descriptor < 0 || !write_dump_text(file.descriptor, text)) {
        return false;
    }
    if (written_at > 0) {
        const timespec times[2] = {
            {0, UTIME_OMIT},
            {static_cast<time_t>(written_at / 1'000'000'000), static_cast<long>(written_at % 1'000'000'000)}};
        ::futimens(file.descriptor, times);
    }
    return ::fdatasync(file.descriptor) == 0;
}

bool read_record_file_end(const held_record_file &file, std::size_t limit, std::string &text) {
    text.clear();
    struct stat status {};
    if (file.descriptor < 0 || ::fstat(file.descriptor, &status) != 0) {
        return false;
    }
    const std::size_t size = status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
    // One byte before the limit too, to tell whether the first line read is whole.
    const std::size_t start = size > limit ? size - limit - 1 : 0;
    const std::size_t wanted = std::min(size - start, limit + 1);
    text.assign(wanted, '\0');
    std::size_t got = 0;
    bool failed = false;
    while (got < wanted) {
        const ssize_t read = ::pread(file.descriptor, text.data() + got, wanted - got, static_cast<off_t>(start + got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            failed = read < 0;
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    text.resize(got);
    if (start > 0) {
        const std::size_t lineEnd = text.find('\n');
        text.erase(0, lineEnd == std::string::npos ? text.size() : lineEnd + 1);
    }
    return !failed;
}

void remove_record_file(const char *path, const held_record_file &file) noexcept {
    if (file.descriptor >= 0 && names(path, file.identity)) {
        ::unlink(path);
    }
}

void give_up_record_file(held_record_file &file) noexcept {
    struct stat status {};
    // Plug-in code may have closed it and opened a file of its own under the number.
    if (file.descriptor >= 0 && ::fstat(file.descriptor, &status) == 0 && identity_of(status) == file.identity) {
        ::close(file.descriptor);
    }
    file = {};
}

} // namespace zorvant::platform
