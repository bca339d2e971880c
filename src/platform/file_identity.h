#pragma once
// Which file a path or a descriptor names: its device and inode numbers, what tells the file that was
// opened from another one put in its place under the same name or number (or from no file at all once
// it was removed or closed).

#include <cstdint>
#include <optional>
#include <string>

struct stat;

namespace zorvant::platform {

struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const file_identity &) const = default;
};

// What a stat(2) or fstat(2) that was made anyway says.
file_identity identity_of(const struct stat &info) noexcept;

// stat(2) of the path, following symbolic links as an open does; none when it fails.
std::optional<file_identity> identity_of(const char *path) noexcept;
std::optional<file_identity> identity_of(const std::string &path);
// fstat(2) of the descriptor; none when it is not open. Safe in a signal handler.
std::optional<file_identity> identity_of_descriptor(int descriptor) noexcept;

// Whether the descriptor is open and names that file.
bool descriptor_names(int descriptor, const file_identity &file) noexcept;

} // namespace zorvant::platform
