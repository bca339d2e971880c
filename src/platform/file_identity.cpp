/*
 * Reduces stat results to a device and inode pair that can be compared. The path and descriptor
 * variants turn a failed call into nullopt and otherwise share the conversion from struct stat.
 * Both numbers are needed, because inode numbers repeat across devices.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace zorvant::platform {

file_identity identity_of(const struct stat &info) noexcept {
    return file_identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<file_identity> identity_of(const char *path) noexcept {
    struct stat info {};
    if (path == nullptr || ::stat(path, &info) != 0)
        return std::nullopt;
    return identity_of(info);
}

std::optional<file_identity> identity_of(const std::string &path) { return identity_of(path.c_str()); }

std::optional<file_identity> identity_of_descriptor(int descriptor) noexcept {
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return identity_of(info);
}

bool descriptor_names(int descriptor, const file_identity &file) noexcept {
    // An empty optional never equals a value, so a closed or negative descriptor gives false
    // without a check of its own.
    return identity_of_descriptor(descriptor) == file;
}

} // namespace zorvant::platform
