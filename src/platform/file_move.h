#pragma once
// The two plain file operations of the shell layer: deleting a file, and moving one without replacing
// an existing target, copying across filesystems and flushing the copy to disk.

#include <string>

namespace zorvant::platform {

// 0 or the errno value.
int delete_file(const std::string &path);
// EEXIST when the target exists; a move across filesystems copies (keeping the times), fsyncs and
// removes the source.
int move_file_no_replace(const std::string &from, const std::string &to);

} // namespace zorvant::platform
