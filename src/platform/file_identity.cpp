#include "platform/file_identity.h"

#include <sys/stat.h>

namespace zorvant::platform {

std::optional<file_identity> identity_of(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return file_identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<file_identity> identity_of_descriptor(int descriptor) noexcept {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return file_identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace zorvant::platform
