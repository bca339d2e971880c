#pragma once
// Writing a crash report from inside a fault handler: plain file descriptors and the unwinder's
// backtrace, nothing that needs the heap once prepared.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvant::platform {

// Creates or truncates the file for reading and writing; -1 on failure.
int create_dump_file(const char *path) noexcept;
void close_dump_file(int descriptor) noexcept;
// Writes all bytes, retrying after interruptions; false on an error.
bool write_dump_text(int descriptor, std::string_view text) noexcept;
// A record file opened before plug-in code runs, and the file it named then: writing through it
// needs no permission that plug-in code may take away later (a change of user, a folder made
// read-only).
struct record_descriptor {
    int descriptor = -1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
// Opens the file for appending, creating it; only a regular file (see append_record). -1 on failure.
record_descriptor open_record_file(const char *path) noexcept;
// Closes it when the descriptor still names the file opened.
void close_record_file(const record_descriptor &opened) noexcept;

// Appends the text to the file, creating it, in one write: a text of at most PIPE_BUF bytes lands
// whole even when several processes append at once. Written through the descriptor opened when it
// still names that file and the path names it too (plug-in code may have closed or replaced it, a
// settling renamed it away), else by path. While the path names another file after the write (a
// settling claimed the file meanwhile and may have read it already), the text is written again by
// path, a few times at most: a record twice is better than none. Only a regular file takes it: a FIFO (which would hold
// the fault handler until a reader comes), a folder, a device or a symbolic link under the name is
// left alone and gives false.
bool append_record(const char *path, const record_descriptor &opened, std::string_view text) noexcept;

// What is under a record file's name, the name itself examined (a symbolic link is no regular file).
enum class record_file { missing, regular, other };
record_file record_file_kind(const char *path) noexcept;
// The end of the file when it is a regular one, opened without waiting and without following a
// symbolic link: the last lines within limit bytes, a line cut by the limit left out (the newest
// lines are the ones that count). False when it is not or cannot be read.
bool read_regular_file_end(const char *path, std::size_t limit, std::string &text);
// A new regular file with the text, on disk before it is given a name by a rename; false when the
// name is taken or a step fails.
bool write_new_file(const char *path, std::string_view text) noexcept;
// Renames unless the new name is taken: a rename over it would drop what was appended there.
enum class rename_result { done, name_taken, failed };
rename_result rename_without_replacing(const char *from, const char *to) noexcept;
// Loads the unwinder ahead of time, as its first use may allocate.
void prepare_backtrace() noexcept;
// One line per frame of the calling thread's stack.
void write_backtrace(int descriptor) noexcept;

} // namespace zorvant::platform
