#include "platform/file_volume.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace zorvant::platform {

std::optional<std::uint64_t> device_of(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_dev);
}

int rename_replacing(const std::string &from, const std::string &to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace zorvant::platform
