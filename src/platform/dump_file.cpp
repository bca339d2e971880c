#include "platform/dump_file.h"

#include <cerrno>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvant::platform {

int create_dump_file(const char *path) noexcept { return ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

void close_dump_file(int descriptor) noexcept {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

bool write_dump_text(int descriptor, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

namespace {

// Opened without waiting for a FIFO's other end and without following a link; -1 unless the
// descriptor is of a regular file.
int open_regular(const char *path, int flags, mode_t mode) noexcept {
    const int descriptor = ::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

bool append_record(const char *path, std::string_view text) noexcept {
    // Also refused before the open: opening a device can have effects of its own.
    if (record_file_kind(path) == record_file::other) {
        return false;
    }
    const int descriptor = open_regular(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (descriptor < 0) {
        return false;
    }
    // One write call, so that the line lands whole.
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(descriptor);
    return written;
}

record_file record_file_kind(const char *path) noexcept {
    struct stat status {};
    if (::lstat(path, &status) != 0) {
        return errno == ENOENT ? record_file::missing : record_file::other;
    }
    return S_ISREG(status.st_mode) ? record_file::regular : record_file::other;
}

bool read_regular_file(const char *path, std::size_t limit, std::string &text) {
    const int descriptor = open_regular(path, O_RDONLY, 0);
    if (descriptor < 0) {
        return false;
    }
    text.assign(limit, '\0');
    std::size_t got = 0;
    bool failed = false;
    while (got < limit) {
        const ssize_t read = ::read(descriptor, text.data() + got, limit - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            failed = read < 0;
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    ::close(descriptor);
    text.resize(got);
    return !failed;
}

void prepare_backtrace() noexcept {
    void *frames[4];
    backtrace(frames, 4);
}

void write_backtrace(int descriptor) noexcept {
    void *frames[128];
    const int count = backtrace(frames, 128);
    backtrace_symbols_fd(frames, count, descriptor);
}

} // namespace zorvant::platform
