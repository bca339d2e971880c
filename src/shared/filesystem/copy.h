#pragma once
// Operations on whole trees and file creation: copy of files, symbolic links and folders with a
// filter and a callback, touch, and the quiet folder removal. Like every operation they offer their
// first path to the virtual-filesystem dispatch, report through a trailing error code and do not throw.

#include "shared/filesystem/file_status.h"
#include "shared/filesystem/path.h"

#include <functional>
#include <system_error>

namespace zorvant::filesystem {

// Takes a path, answers whether it is copied. Must not be empty: an empty one throws
// std::bad_function_call from the first step that consults it.
using PathFilter = std::function<bool(const path &)>;
// Told of each file, link and created folder with its source and destination; may be empty.
using CopiedCallback = std::function<void(const path &, const path &)>;

// Accepts only overwrite_existing, recursive and directories_only (others end the program through the
// assertion). A file copied onto an existing folder goes into it under its own name. A folder is
// copied with its files and links, its sub-folders only with recursive; directories_only copies the
// folder tree alone. Stops at the first failure, keeping what was copied: a missing source gives
// no_such_file_or_directory, a source that is no file, link or folder not_supported.
void copy(const path &from, const path &to, copy_options options, const PathFilter &filter,
          const CopiedCallback &copied, std::error_code &ec);
void copy(const path &from, const path &to, copy_options options, const PathFilter &filter, std::error_code &ec);
void copy(const path &from, const path &to, copy_options options, std::error_code &ec);
void copy(const path &from, const path &to, std::error_code &ec);

// Creates a missing file empty; sets the time of an existing one to now.
void touch(const path &p, std::error_code &ec);

// Removes what p names (a file too), quietly: a warning "could not delete folder '<path>'" when that
// fails or removes nothing; a missing or empty path does nothing.
void remove_folder_logged(path p) noexcept;

namespace detail {
void copy_directory(const path &from, const path &to, copy_options options, const PathFilter &filter,
                    const CopiedCallback &copied, std::error_code &ec);
} // namespace detail

} // namespace zorvant::filesystem
