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

#include <cstdint>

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
        bool read = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t mount = 0;
    };
    struct name_space {
        bool read = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    static root read_root() noexcept;
    static name_space read_namespace(const char *path) noexcept;

    root mRoot;
    name_space mMountNamespace;
    name_space mUserNamespace;
};

} // namespace zorvant::platform
