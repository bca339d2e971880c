/*
 * Reads /proc texts into buffers of the caller and picks fields and numbers out of them, without
 * allocating. A kept_proc_file verifies its descriptor, reopens it if needed and hands it to
 * read_proc_file; proc_field then finds a value in that text, and parse_proc_number steps through
 * it.
 */
#include "platform/proc_text.h"

#include "platform/own_descriptors.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zorvant::platform {

int open_proc_file(const char *path) noexcept { return ::open(path, O_RDONLY | O_CLOEXEC); }

kept_proc_file::kept_proc_file(const char *path) noexcept : mPath(path) {
    close_own_descriptors_in_forked_children();
    open();
}

kept_proc_file::~kept_proc_file() {
    if (mDescriptor >= 0) {
        // Forgotten before it is closed, because the number can be given to another file as soon
        // as it is free.
        forget_own_descriptor(mDescriptor);
        ::close(mDescriptor);
    }
}

void kept_proc_file::open() noexcept {
    mDescriptor = open_proc_file(mPath);
    const std::optional<file_identity> file = identity_of_descriptor(mDescriptor);
    if (!file) {
        if (mDescriptor >= 0) {
            ::close(mDescriptor);
        }
        mDescriptor = -1;
        return;
    }
    mFile = *file;
    // Checked here before each read rather than with the rest of the program's own.
    note_own_descriptor(mDescriptor, false);
}

std::size_t kept_proc_file::read(char *buffer, std::size_t size, bool &reopened) noexcept {
    if (mDescriptor < 0) {
        return 0;
    }
    if (!descriptor_names(mDescriptor, mFile)) {
        // The number is no longer this file's: whatever it names now is left as it is.
        forget_own_descriptor(mDescriptor);
        open();
        // Set even when the reopening failed; the descriptor is then -1 and the read below returns
        // 0.
        reopened = true;
    }
    return read_proc_file(mDescriptor, buffer, size);
}

std::size_t read_proc_file(int descriptor, char *buffer, std::size_t size) noexcept {
    if (descriptor < 0) {
        return 0;
    }
    // Reading at offset 0 lets a kept descriptor deliver the text anew each time. One byte is held
    // back for the terminator, so size must not be 0.
    const ssize_t length = ::pread(descriptor, buffer, size - 1, 0);
    // A read that fills the space may have been cut: of a buffer of 8192 bytes, at most 8190 are
    // accepted.
    if (length <= 0 || static_cast<std::size_t>(length) >= size - 1) {
        return 0;
    }
    buffer[length] = '\0';
    return static_cast<std::size_t>(length);
}

const char *proc_field(const char *text, const char *name) noexcept {
    const std::size_t nameLength = std::strlen(name);
    for (const char *line = text; line != nullptr && *line != '\0';) {
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
            const char *value = line + nameLength + 1;
            while (*value == ' ' || *value == '\t') {
                ++value;
            }
            return value;
        }
        line = std::strchr(line, '\n');
        if (line != nullptr) {
            ++line;
        }
    }
    return nullptr;
}

bool parse_proc_number(const char *&text, unsigned base, std::uint64_t &value) noexcept {
    value = 0;
    const char *start = text;
    for (;; ++text) {
        unsigned digit = 0;
        if (*text >= '0' && *text <= '9') {
            digit = static_cast<unsigned>(*text - '0');
        } else if (base == 16 && *text >= 'a' && *text <= 'f') {
            digit = static_cast<unsigned>(*text - 'a' + 10);
        } else {
            break;
        }
        // Tests for overflow before it happens: in base 10, 1844674407370955161 can still take a 5
        // but not a 6. A digit too large for the base, such as 8 in octal, is a failure and not
        // the end of the number.
        if (digit >= base || value > (UINT64_MAX - digit) / base) {
            return false;
        }
        value = value * base + digit;
    }
    const bool any = text != start;
    // Skipping blanks lets repeated calls walk a list. A line end is not skipped, so the walk
    // cannot run into the next field.
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    return any;
}

} // namespace zorvant::platform
