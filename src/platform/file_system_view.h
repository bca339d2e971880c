#pragma once
// Which files its paths name for the calling thread, and what it may do with them: its root folder,
// its mount namespace and its user namespace. A call into foreign code that changes one (chroot,
// unshare, setns) leaves the thread finding other files under the paths it uses, or none: a folder
// that the call's own mount shows empty, a decoy where the library's folder was. Putting them back
// would take rights that a program seldom has, so a change is found, never undone.
//
// The root is told by its device, inode and the mount it lies on: every mount namespace has mounts of
// its own, so one statx of "/" tells a new root and a new mount namespace alike (which of the two, the
// namespace's own identity tells once the root's mount changed). The user namespace is told by the
// identity of /proc/thread-self/ns/user. Two system calls a check.

#include "platform/file_identity.h"

#include <cstdint>
#include <optional>

namespace zorvant::platform {

class file_system_view {
public:
    // Notes the calling thread's view; a part that cannot be read is not checked.
    file_system_view() noexcept;

    // The parts (kRootFolder, kMountNamespace, kUserNamespace) of the calling thread's view that differ
    // from the noted one; a part that was noted and can no longer be read counts as changed.
    std::uint32_t changed_parts() const noexcept;

private:
    struct root {
        file_identity folder;
        std::uint64_t mount = 0;
    };

    static std::optional<root> read_root() noexcept;

    std::optional<root> mRoot;
    std::optional<file_identity> mMountNamespace;
    std::optional<file_identity> mUserNamespace;
};

} // namespace zorvant::platform
