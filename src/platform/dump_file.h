#pragma once
// Writing a crash report from inside a fault handler: plain file descriptors and the unwinder's
// backtrace, nothing that needs the heap once prepared.

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvant::platform {

// Creates or truncates the file for reading and writing; -1 on failure.
int create_dump_file(const char *path) noexcept;
void close_dump_file(int descriptor) noexcept;
// Writes all bytes, retrying after interruptions; false on an error.
bool write_dump_text(int descriptor, std::string_view text) noexcept;
// Appends the text to the file, creating it; the file is opened and closed here, so that no
// descriptor needs to stay open (a plug-in may have closed it) until a fault comes. A text of at most
// PIPE_BUF bytes is appended whole even when several processes append at once. Only a regular file
// takes it: a FIFO (which would hold the fault handler until a reader comes), a folder, a device or a
// symbolic link under the name is left alone and gives false.
bool append_record(const char *path, std::string_view text) noexcept;

// What is under a record file's name, the name itself examined (a symbolic link is no regular file).
enum class record_file { missing, regular, other };
record_file record_file_kind(const char *path) noexcept;
// Up to limit bytes of the file when it is a regular one, opened without waiting and without
// following a symbolic link; false when it is not or cannot be read.
bool read_regular_file(const char *path, std::size_t limit, std::string &text);
// Loads the unwinder ahead of time, as its first use may allocate.
void prepare_backtrace() noexcept;
// One line per frame of the calling thread's stack.
void write_backtrace(int descriptor) noexcept;

} // namespace zorvant::platform
