/*
 * Creates a report file and sends text and stack frames to its descriptor by direct system calls,
 * with no stdio buffer between. write_backtrace relies on backtrace_symbols_fd, which unlike
 * backtrace_symbols does not call malloc; in a fault handler it needs prepare_backtrace to have
 * run earlier.
 */
#include "platform/dump_file.h"

#include <cerrno>
#include <execinfo.h>
#include <fcntl.h>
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
        // write may accept only a part: 4 of 10 bytes leave 6 for the next round.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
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
