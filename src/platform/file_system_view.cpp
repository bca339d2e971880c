#include "platform/file_system_view.h"

#include "platform/process_state_parts.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace zorvant::platform {

namespace {

constexpr const char *kMountNamespacePath = "/proc/thread-self/ns/mnt";
constexpr const char *kUserNamespacePath = "/proc/thread-self/ns/user";

} // namespace

file_system_view::root file_system_view::read_root() noexcept {
    root now;
    struct statx info {};
    if (::statx(AT_FDCWD, "/", AT_STATX_DONT_SYNC, STATX_INO | STATX_MNT_ID, &info) != 0 ||
        (info.stx_mask & STATX_INO) == 0) {
        return now;
    }
    now.read = true;
    now.device = (std::uint64_t(info.stx_dev_major) << 32) | info.stx_dev_minor;
    now.inode = info.stx_ino;
    // A kernel or file system without mount ids leaves the namespace to the check of its own identity.
    now.mount = (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0;
    return now;
}

file_system_view::name_space file_system_view::read_namespace(const char *path) noexcept {
    name_space now;
    struct stat info {};
    if (::stat(path, &info) == 0) {
        now = name_space{true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    }
    return now;
}

file_system_view::file_system_view() noexcept
    : mRoot(read_root()), mMountNamespace(read_namespace(kMountNamespacePath)),
      mUserNamespace(read_namespace(kUserNamespacePath)) {}

std::uint32_t file_system_view::changed_parts() const noexcept {
    const auto differs = [](const name_space &noted, const name_space &now) {
        return noted.read && (!now.read || now.device != noted.device || now.inode != noted.inode);
    };
    std::uint32_t parts = 0;
    const root now = mRoot.read ? read_root() : root{};
    const bool sameFolder = now.read && now.device == mRoot.device && now.inode == mRoot.inode;
    if (mRoot.read && !sameFolder) {
        // Below another root the namespaces' paths name what that root holds, or nothing.
        return kRootFolder;
    }
    // The root's mount stays the same in the same namespace; only where it does not, or where there are
    // no mount ids, is the namespace's own identity asked for.
    const bool sameMount = now.read && mRoot.mount != 0 && now.mount == mRoot.mount;
    if (!sameMount && mMountNamespace.read) {
        const name_space mountNamespace = read_namespace(kMountNamespacePath);
        if (mountNamespace.read && differs(mMountNamespace, mountNamespace)) {
            parts |= kMountNamespace;
        } else if (mRoot.mount != 0) {
            // The same folder through another mount of the same namespace, or one below which /proc is
            // not what it was: the root moved onto a bind mount.
            return kRootFolder;
        }
    }
    if (differs(mUserNamespace, read_namespace(kUserNamespacePath))) {
        parts |= kUserNamespace;
    }
    return parts;
}

} // namespace zorvant::platform
