#include "platform/file_system_view.h"

#include "platform/process_state_parts.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace zorvant::platform {

namespace {

constexpr const char *kMountNamespacePath = "/proc/thread-self/ns/mnt";
constexpr const char *kUserNamespacePath = "/proc/thread-self/ns/user";

} // namespace

std::optional<file_system_view::root> file_system_view::read_root() noexcept {
    struct statx info {};
    if (::statx(AT_FDCWD, "/", AT_STATX_DONT_SYNC, STATX_INO | STATX_MNT_ID, &info) != 0 ||
        (info.stx_mask & STATX_INO) == 0) {
        return std::nullopt;
    }
    root now;
    now.folder = {(std::uint64_t(info.stx_dev_major) << 32) | info.stx_dev_minor, info.stx_ino};
    // A kernel or file system without mount ids leaves the namespace to the check of its own identity.
    now.mount = (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0;
    return now;
}

file_system_view::file_system_view() noexcept
    : mRoot(read_root()), mMountNamespace(identity_of(kMountNamespacePath)),
      mUserNamespace(identity_of(kUserNamespacePath)) {}

std::uint32_t file_system_view::changed_parts() const noexcept {
    // A part that was noted and can no longer be read counts as changed.
    const auto differs = [](const std::optional<file_identity> &noted, const std::optional<file_identity> &now) {
        return noted && now != noted;
    };
    std::uint32_t parts = 0;
    const std::optional<root> now = mRoot ? read_root() : std::nullopt;
    if (mRoot && (!now || now->folder != mRoot->folder)) {
        // Below another root the namespaces' paths name what that root holds, or nothing.
        return kRootFolder;
    }
    // The root's mount stays the same in the same namespace; only where it does not, or where there are
    // no mount ids, is the namespace's own identity asked for.
    const bool sameMount = now && mRoot->mount != 0 && now->mount == mRoot->mount;
    if (!sameMount && mMountNamespace) {
        const std::optional<file_identity> mountNamespace = identity_of(kMountNamespacePath);
        if (mountNamespace && differs(mMountNamespace, mountNamespace)) {
            parts |= kMountNamespace;
        } else if (mRoot && mRoot->mount != 0) {
            // The same folder through another mount of the same namespace, or one below which /proc is
            // not what it was: the root moved onto a bind mount.
            return kRootFolder;
        }
    }
    if (differs(mUserNamespace, identity_of(kUserNamespacePath))) {
        parts |= kUserNamespace;
    }
    return parts;
}

} // namespace zorvant::platform
