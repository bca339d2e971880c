#pragma once
// The filesystem operations, in the manner of the standard filesystem library. Each offers its first
// path to the virtual-filesystem dispatch; any other path is served by Boost.Filesystem on the path's
// UTF-8 text. Each reports through a trailing error code and does not throw: success is value 0 in
// the system category, errors of the system arrive as errno values in the system category, and
// conditions found here are std::errc values. A path that is not valid UTF-16 names no file and gives
// illegal_byte_sequence.

#include "shared/filesystem/file_status.h"
#include "shared/filesystem/path.h"

#include <system_error>

namespace boost::filesystem {
class path;
class file_status;
} // namespace boost::filesystem
namespace boost::system {
class error_code;
}

namespace zorvant::filesystem {

// Not-found gives not_found (perms 0) with the error set; other failures none with perms::unknown.
file_status status(const path &p, std::error_code &ec) noexcept;
// As status, but a symbolic link is reported itself.
file_status symlink_status(const path &p, std::error_code &ec) noexcept;
bool exists(const path &p, std::error_code &ec);
bool is_directory(const path &p, std::error_code &ec);
bool is_regular_file(const path &p, std::error_code &ec);
bool is_symlink(const path &p, std::error_code &ec);
// A folder gives ENOTSUP; every failure gives all bits set.
uint64_t file_size(const path &p, std::error_code &ec);
// Whole seconds of the real filesystem times 10,000,000; 0 on failure.
file_time_type last_write_time(const path &p, std::error_code &ec);
// Sets whole seconds: the time divided by 10,000,000, truncated toward zero.
void last_write_time(const path &p, file_time_type time, std::error_code &ec);
uint64_t hard_link_count(const path &p, std::error_code &ec);
// False without error when exactly one of the two cannot be reached; with the error when neither can.
bool equivalent(const path &p1, const path &p2, std::error_code &ec);
// Read-only is "no write bit": any write bit in prms grants owner write, none takes every write bit away.
void permissions(const path &p, perms prms, std::error_code &ec);
path read_symlink(const path &p, std::error_code &ec);
// The process's current folder; never dispatched.
path current_path(std::error_code &ec);
// p when it is absolute, else p made absolute against the current folder.
path absolute(const path &p, std::error_code &ec);
// With a base: composed against the base; without one: the full path name of p.
path absolute(const path &p, const path &base, std::error_code &ec);
// The new folder takes the permissions of the template folder (an empty template: a plain folder).
// An existing folder gives false without error.
bool create_directory(const path &p, const path &templateFolder, std::error_code &ec);
bool create_directory(const path &p, std::error_code &ec);
bool create_directories(const path &p, std::error_code &ec);
// skip_existing and update_existing are refused (assertion). True exactly when the error code is clear.
// The target takes the source's mode and a fresh modification time. Across devices the bytes are
// copied: a failure there leaves no partial target, and a target that was to be replaced keeps its content.
bool copy_file(const path &from, const path &to, copy_options options, std::error_code &ec);
void copy_symlink(const path &from, const path &to, std::error_code &ec);
// Replaces an existing destination; a file is moved across filesystems by copy and removal.
void rename(const path &from, const path &to, std::error_code &ec);
// True when something was removed; a missing path gives false without error.
bool remove(const path &p, std::error_code &ec);

// Removes a file, or a folder with everything below it, and returns the number of entries removed;
// all bits set on failure. Folders are made writable first so that their entries can go.
uint64_t remove_all(const path &p, std::error_code &ec);

// Sets the size of a file, cutting it or extending it with zero bytes.
void resize_file(const path &p, uint64_t size, std::error_code &ec);

// Hidden means a name beginning with '.'; the path must exist. A virtual filesystem answers for
// its own paths.
bool is_hidden(const path &p, std::error_code &ec);
// The real filesystem cannot hide a file but by renaming it: true without error when the path's
// name already says what is asked, else false with operation_not_supported.
bool set_hidden(const path &p, bool hidden, std::error_code &ec);
// Read-only means no owner write bit; on a virtual path, in the permissions of its status (a
// filesystem that keeps none has no read-only files).
bool is_read_only(const path &p, std::error_code &ec);
// True when the path is writable afterwards.
bool clear_read_only(const path &p, std::error_code &ec);
bool has_same_root(const path &a, const path &b, std::error_code &ec);

// Throwing forms: filesystem_error "<operation>() failed" with the path and the code. status and
// symlink_status do not throw when the failure comes with not_found.
file_status status(const path &p);
file_status symlink_status(const path &p);
uint64_t file_size(const path &p);
file_time_type last_write_time(const path &p);
uint64_t hard_link_count(const path &p);

// Swallowing forms: a path whose status cannot be read is neither a folder, nor a file, nor there.
bool is_directory(const path &p);
bool is_regular_file(const path &p);
bool exists(const path &p);

namespace detail {

// The attributes of the real filesystem as the system knows them: 0x1 read-only (no owner write
// bit), 0x2 hidden (a name beginning with '.'), 0x10 folder.
inline constexpr uint32_t kAttributeReadOnly = 0x1;
inline constexpr uint32_t kAttributeHidden = 0x2;
inline constexpr uint32_t kAttributeDirectory = 0x10;
bool has_attribute(const path &p, uint32_t mask, std::error_code &ec);

// The current folder joined with p, normalised lexically; nothing is resolved on disk.
path full_path_name(const path &p, std::error_code &ec);
path absolute_from(const path &p, const path &base, std::error_code &ec);

// remove_all on the real filesystem.
uint64_t remove_all_real(const path &p, std::error_code &ec);

// Shortcut files are not resolved on this platform (symbolic links take their role): always the
// empty path with not_supported.
path resolve_shortcut(const path &p, std::error_code &ec);

file_type from_boost_file_type(int boostType);
int to_boost_file_type(file_type type);
file_status from_boost_file_status(const boost::filesystem::file_status &status);
boost::filesystem::file_status to_boost_file_status(file_status status);

std::error_code from_boost_error(const boost::system::error_code &ec);
// The UTF-8 form for the system; false with illegal_byte_sequence when the text is not valid UTF-16.
bool to_boost_path(const path &p, boost::filesystem::path &out, std::error_code &ec);
// A path from UTF-8 the system gave; false with illegal_byte_sequence when it is not valid UTF-8.
bool from_boost_path(const boost::filesystem::path &p, path &out, std::error_code &ec);

} // namespace detail
} // namespace zorvant::filesystem
