#pragma once
// Reading the kernel's /proc texts without allocating, for code that must not (a guard that runs after
// every call into foreign code): a whole file through a descriptor kept open, in one read, and the
// fields and numbers of a status text.

#include "platform/file_identity.h"

#include <cstddef>
#include <cstdint>

namespace zorvant::platform {

// A /proc file read again and again through a descriptor kept open, which is one of the program's own
// (own_descriptors.h): closed in a copy of the process that foreign code forks. Before each read it is
// checked by the file system and inode it names, which no file that foreign code could put in its place
// with dup2 has (a copy of the text in a file of its own would tell the state as it was): one that no
// longer names it is opened anew. Opened and read on one thread, for /proc/thread-self.
class kept_proc_file {
public:
    explicit kept_proc_file(const char *path) noexcept;
    ~kept_proc_file();
    kept_proc_file(const kept_proc_file &) = delete;
    kept_proc_file &operator=(const kept_proc_file &) = delete;

    // The whole file in one read, ended; 0 when it could not be read or did not fit. reopened is set
    // when the descriptor no longer named the file and it was opened anew.
    std::size_t read(char *buffer, std::size_t size, bool &reopened) noexcept;

private:
    void open() noexcept;

    const char *mPath;
    int mDescriptor = -1;
    file_identity mFile;
};

// -1 when the file cannot be opened.
int open_proc_file(const char *path) noexcept;

// The whole file in one read, ended; 0 when it could not be read or did not fit.
std::size_t read_proc_file(int descriptor, char *buffer, std::size_t size) noexcept;

// The text after "\n<name>:" and the blanks that follow it, or null.
const char *proc_field(const char *text, const char *name) noexcept;

// A number in the base (8, 10 or 16) at text, which moves past it and the blanks after it; false
// when there is no digit or the value overflows.
bool parse_proc_number(const char *&text, unsigned base, std::uint64_t &value) noexcept;

} // namespace zorvant::platform
