#pragma once
// The canonical form of a path: absolute, without "." and ".." elements, and with every symbolic
// link on the way replaced by its target. Each element is queried through the operations, so virtual
// paths resolve inside their filesystem as real ones do on disk.

#include "shared/filesystem/path.h"

#include <system_error>

namespace zorvant::filesystem {

// The empty path with the error on failure: a missing element gives no_such_file_or_directory, more
// than 31 link resolutions too_many_symbolic_link_levels.
path canonical(const path &p, std::error_code &ec);

namespace detail {

// The base argument is not used; it keeps the shape of the filesystem interface's canonical.
path vfs_canonical(const path &p, const path &base, std::error_code &ec);

// Steps past the element at position, then appends every later element to base, "." included.
path append_remaining(path base, path::iterator position, path::iterator last);

} // namespace detail
} // namespace zorvant::filesystem
