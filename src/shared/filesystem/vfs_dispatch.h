#pragma once
// Every file operation first offers its path here. A path whose root name has the virtual form
// ("//<name>") goes to the filesystem registered under that root name; the answer is then the
// operation's result and the real filesystem is never consulted. Any other path gets an empty
// optional and the caller runs the operation on the real filesystem.
//
// A virtual root that nothing registered is refused: the error line "unhandled virtual filesystem: "
// with the root name, a neutral result, and the error code set to no_such_device so that the caller
// cannot take the refusal for success.

#include "shared/filesystem/file_status.h"
#include "shared/filesystem/ifilesystem.h"
#include "shared/filesystem/path.h"

#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <variant>

namespace zorvant::filesystem {

// Registers a filesystem under a virtual root name, replacing one registered there before. Refused
// (false) for a name that is not of the virtual form. Register before operations run on other threads.
bool register_filesystem(const path &rootName, std::unique_ptr<IFilesystem> filesystem);
// Removes the filesystem of a root name; false when there was none.
bool unregister_filesystem(const path &rootName);

namespace detail {

using VfsRegistry = std::unordered_map<path, std::unique_ptr<IFilesystem>, path_hasher, path_equal_to>;
// The process-wide registry, made on first use, destroyed with every filesystem at process exit.
// No lock: it is written during start-up only.
VfsRegistry &vfs_registry();

// More than two units, the first two separators, the third '<'.
bool is_vfs_root_name(std::u16string_view rootName);
// The path without its root name: "//<mem>/a/b" gives "/a/b", "//<mem>" the empty path.
path vfs_inner_path(const path &p);
IFilesystem *find_vfs(const path &rootName);

// The value of an operation without a result that was handled here.
using handled = std::monostate;

std::optional<file_status> vfs_status(const path &p, std::error_code &ec);
std::optional<file_status> vfs_symlink_status(const path &p, std::error_code &ec);
std::optional<uint64_t> vfs_file_size(const path &p, std::error_code &ec);
std::optional<uint64_t> vfs_hard_link_count(const path &p, std::error_code &ec);
std::optional<file_time_type> vfs_last_write_time(const path &p, std::error_code &ec);
std::optional<handled> vfs_last_write_time_set(const path &p, file_time_type time, std::error_code &ec);
std::optional<handled> vfs_permissions(const path &p, perms prms, std::error_code &ec);
std::optional<bool> vfs_create_directory(const path &p, const path &templateFolder, std::error_code &ec);
std::optional<bool> vfs_create_directories(const path &p, std::error_code &ec);
std::optional<bool> vfs_copy_file(const path &from, const path &to, copy_options options, std::error_code &ec);
std::optional<handled> vfs_copy_symlink(const path &from, const path &to, std::error_code &ec);
std::optional<bool> vfs_equivalent(const path &p1, const path &p2, std::error_code &ec);
std::optional<bool> vfs_remove(const path &p, std::error_code &ec);
std::optional<uint64_t> vfs_remove_all(const path &p, std::error_code &ec);
std::optional<handled> vfs_rename(const path &from, const path &to, std::error_code &ec);
std::optional<bool> vfs_move_to_trash(const path &p, std::error_code &ec);
std::optional<path> vfs_read_symlink(const path &p, std::error_code &ec);
std::optional<handled> vfs_resize_file(const path &p, uint64_t size, std::error_code &ec);
std::optional<bool> vfs_is_hidden(const path &p, std::error_code &ec);
std::optional<bool> vfs_set_hidden(const path &p, bool hidden, std::error_code &ec);
// Engaged with no implementation for an unregistered root (logged; File then reports no_such_device).
std::optional<std::unique_ptr<IFileImpl>> vfs_open_file(const path &p);
std::optional<std::unique_ptr<IDirIterImpl>> vfs_make_dir_iter(const path &p, std::error_code &ec);

// The refusal of an unregistered root: the error code of every operation on it.
std::error_code unhandled_vfs_error();

} // namespace detail
} // namespace zorvant::filesystem
