#pragma once
// Writing a crash report from inside a fault handler: plain file descriptors and the unwinder's
// backtrace, nothing that needs the heap once prepared.

#include <string_view>

namespace zorvant::platform {

// Creates or truncates the file for reading and writing; -1 on failure.
int create_dump_file(const char *path) noexcept;
void close_dump_file(int descriptor) noexcept;
// Writes all bytes, retrying after interruptions; false on an error.
bool write_dump_text(int descriptor, std::string_view text) noexcept;
// Loads the unwinder ahead of time, as its first use may allocate.
void prepare_backtrace() noexcept;
// One line per frame of the calling thread's stack.
void write_backtrace(int descriptor) noexcept;

} // namespace zorvant::platform
