#include "platform/dump_file.h"

#include <cerrno>
#include <cstdio>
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

// What the path names now, the name itself examined.
enum class named { none, regular, other, unknown };
named what_is_named(const char *path, struct stat &status) noexcept {
    if (::lstat(path, &status) != 0) {
        // A folder that may no longer be searched says nothing about the file.
        return errno == ENOENT ? named::none : named::unknown;
    }
    return S_ISREG(status.st_mode) ? named::regular : named::other;
}

bool same_file(const struct stat &status, const record_descriptor &opened) noexcept {
    return static_cast<std::uint64_t>(status.st_dev) == opened.device &&
           static_cast<std::uint64_t>(status.st_ino) == opened.inode;
}

// The file the descriptor names; none when it names no regular file.
record_descriptor described(int descriptor) noexcept {
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    return {descriptor, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace

record_descriptor open_record_file(const char *path) noexcept {
    // Refused before the open too: opening a device can have effects of its own.
    if (record_file_kind(path) == record_file::other) {
        return {};
    }
    const int descriptor = open_regular(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    return descriptor < 0 ? record_descriptor{} : described(descriptor);
}

void close_record_file(const record_descriptor &opened) noexcept {
    struct stat status {};
    // Plug-in code may have closed it and opened a file of its own under the number.
    if (opened.descriptor >= 0 && ::fstat(opened.descriptor, &status) == 0 && same_file(status, opened)) {
        ::close(opened.descriptor);
    }
}

bool append_record(const char *path, const record_descriptor &opened, std::string_view text) noexcept {
    struct stat status {};
    const named before = what_is_named(path, status);
    if (before == named::other) {
        return false;
    }
    const bool pathNamesOpened = before == named::unknown || (before == named::regular && same_file(status, opened));
    record_descriptor target = described(opened.descriptor);
    const bool throughOpened = opened.descriptor >= 0 && pathNamesOpened && target.descriptor >= 0 &&
                               target.device == opened.device && target.inode == opened.inode;
    if (!throughOpened) {
        target = described(open_regular(path, O_WRONLY | O_CREAT | O_APPEND, 0644));
    }
    bool whole = false;
    // Compared after each write, with the file still open so that its inode cannot be taken by another
    // file meanwhile: a settling renames the file before it reads it, so a text written into a file
    // that still has the name afterwards is read by a settling in any case. A few rounds: each
    // settling that claims the file meanwhile costs one.
    for (int round = 0; round < 8 && target.descriptor >= 0; ++round) {
        // One write call, so that the line lands whole.
        const bool written = ::write(target.descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        whole = whole || written;
        const named after = what_is_named(path, status);
        const bool kept = after != named::none && (after != named::regular || same_file(status, target));
        if (round > 0 || !throughOpened) {
            ::close(target.descriptor);
        }
        if (kept || !written) {
            break;
        }
        target = described(open_regular(path, O_WRONLY | O_CREAT | O_APPEND, 0644));
    }
    return whole;
}

record_file record_file_kind(const char *path) noexcept {
    struct stat status {};
    if (::lstat(path, &status) != 0) {
        return errno == ENOENT ? record_file::missing : record_file::other;
    }
    return S_ISREG(status.st_mode) ? record_file::regular : record_file::other;
}

bool read_regular_file_end(const char *path, std::size_t limit, std::string &text) {
    text.clear();
    const int descriptor = open_regular(path, O_RDONLY, 0);
    if (descriptor < 0) {
        return false;
    }
    struct stat status {};
    const std::size_t size =
        ::fstat(descriptor, &status) == 0 && status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
    // One byte before the limit too, to tell whether the first line read is whole.
    const std::size_t start = size > limit ? size - limit - 1 : 0;
    const std::size_t wanted = size > limit ? limit + 1 : limit;
    text.assign(wanted, '\0');
    std::size_t got = 0;
    bool failed = false;
    while (got < wanted) {
        const ssize_t read = ::pread(descriptor, text.data() + got, wanted - got, static_cast<off_t>(start + got));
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
    if (start > 0) {
        const std::size_t lineEnd = text.find('\n');
        text.erase(0, lineEnd == std::string::npos ? text.size() : lineEnd + 1);
    }
    return !failed;
}

bool write_new_file(const char *path, std::string_view text) noexcept {
    const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return false;
    }
    bool written = write_dump_text(descriptor, text) && ::fdatasync(descriptor) == 0;
    written = ::close(descriptor) == 0 && written;
    return written;
}

rename_result rename_without_replacing(const char *from, const char *to) noexcept {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return rename_result::done;
    }
    if (errno == EEXIST) {
        return rename_result::name_taken;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return rename_result::failed;
    }
    // A file system without the flag: a link is made only where the name is free.
    if (::link(from, to) != 0) {
        return errno == EEXIST ? rename_result::name_taken : rename_result::failed;
    }
    ::unlink(from);
    return rename_result::done;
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
