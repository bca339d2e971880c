#pragma once
// Reading the kernel's /proc texts without allocating, for code that must not (a guard that runs after
// every call into foreign code): a whole file through a descriptor kept open, in one read, and the
// fields and numbers of a status text.

#include <cstddef>
#include <cstdint>

namespace zorvant::platform {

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
