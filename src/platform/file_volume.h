#pragma once
// Which filesystem a path lies on, and the plain rename that replaces an existing target: what a move
// needs to tell a rename from a copy across volumes.

#include <cstdint>
#include <optional>
#include <string>

namespace zorvant::platform {

// The device number of the filesystem that holds the path (stat(2) st_dev); none when stat fails.
std::optional<std::uint64_t> device_of(const std::string &path);
// rename(2), which replaces an existing target file: 0 or the errno value. EXDEV means the two paths
// lie on different mounts, even when they share a device number (bind mounts).
int rename_replacing(const std::string &from, const std::string &to);

} // namespace zorvant::platform
