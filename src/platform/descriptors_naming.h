#pragma once
// The descriptors of the process that name a file, as /proc/self/fd lists them: for a program that
// must find the descriptors a library opened for itself (SQLite's of a database and its companions).

namespace zorvant::platform {

// Every descriptor the process has open that names the file at the path, into the array, at most
// `most` of them; their number. 0 when the path names no file.
int descriptors_naming(const char *path, int *descriptors, int most) noexcept;

} // namespace zorvant::platform
