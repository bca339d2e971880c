#pragma once
// Copies a file between two filesystems: the real one and a virtual one, or two virtual ones. The
// file operations dispatch on their first path alone, so copy_file cannot reach the other side: the
// bytes are streamed through the two files instead.

#include "shared/filesystem/file_status.h"
#include "shared/filesystem/path.h"

#include <system_error>

namespace zorvant::filesystem {

// Whether the two paths lie in different filesystems: their root names differ and one of them is a
// virtual root.
bool on_different_filesystems(const path &a, const path &b);
// A regular file only; an existing target is replaced with overwrite_existing, else file_exists. A
// failure removes what was written of the target.
bool copy_file_across_filesystems(const path &from, const path &to, copy_options options, std::error_code &ec);

} // namespace zorvant::filesystem
