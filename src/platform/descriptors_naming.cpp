/*
 * Takes the file's identity once, then walks /proc/self/fd and compares each open descriptor with
 * it by device and inode, so a descriptor opened through another hard link is found too.
 */
#include "platform/descriptors_naming.h"

#include "platform/file_identity.h"

#include <cstdlib>
#include <dirent.h>

namespace zorvant::platform {

int descriptors_naming(const char *path, int *descriptors, int most) noexcept {
    const std::optional<file_identity> file = identity_of(path);
    if (!file) {
        return 0;
    }
    DIR *listing = ::opendir("/proc/self/fd");
    if (listing == nullptr) {
        return 0;
    }
    const int own = ::dirfd(listing);
    int found = 0;
    while (found < most) {
        const dirent *entry = ::readdir(listing);
        if (entry == nullptr) {
            break;
        }
        char *end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        // "." and ".." give strtol no digits and are skipped, as is the listing's own descriptor,
        // which is closed before the caller could use it.
        if (end == entry->d_name || *end != '\0' || number < 0 || number == own || number > 0x7fffffff) {
            continue;
        }
        const int descriptor = static_cast<int>(number);
        if (descriptor_names(descriptor, *file)) {
            descriptors[found++] = descriptor;
        }
    }
    ::closedir(listing);
    return found;
}

} // namespace zorvant::platform
