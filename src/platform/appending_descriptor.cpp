/*
 * Looks through the descriptors that name a path for one in append mode and remembers it with its
 * file's identity. The later write compares that identity again, since the descriptor number may
 * have been closed and reused in between.
 */
#include "platform/appending_descriptor.h"

#include "platform/descriptors_naming.h"
#include "platform/dump_file.h"

#include <fcntl.h>

namespace zorvant::platform {

namespace {

constexpr int kMostCandidates = 16;

bool writes_at_the_end(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    // A failed fcntl gives -1, which has every bit set, so the sign is tested before the flags.
    return flags >= 0 && (flags & O_APPEND) != 0 && (flags & O_ACCMODE) != O_RDONLY;
}

} // namespace

appending_descriptor find_appending_descriptor(const char *path) noexcept {
    int candidates[kMostCandidates];
    const int found = descriptors_naming(path, candidates, kMostCandidates);
    for (int i = 0; i < found; ++i) {
        if (!writes_at_the_end(candidates[i])) {
            continue;
        }
        if (const auto file = identity_of_descriptor(candidates[i])) {
            return {candidates[i], *file};
        }
    }
    return {};
}

bool append_through(const appending_descriptor &target, std::string_view text) noexcept {
    if (target.descriptor < 0 || identity_of_descriptor(target.descriptor) != target.file) {
        return false;
    }
    return write_dump_text(target.descriptor, text);
}

} // namespace zorvant::platform
