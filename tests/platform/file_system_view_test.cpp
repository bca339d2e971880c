#include "platform/file_system_view.h"

#include "platform/process_state_parts.h"
#include "support/in_child.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorvant::platform;
using zorvant::testing::InChild;

// In a mount namespace of the child's own: a mount elsewhere leaves the view as it is (the paths below
// the root are the caller's to check), and the root moved onto a bind mount of the same folder is a
// root of its own, though device and inode are the same.
TEST(FileSystemView, TellsARootOnAnotherMountOfTheSameFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a mount namespace of its own needs root";
    InChild([] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            std::cout << "[ SKIPPED  ] the machine does not let the process make a mount namespace\n";
            return;
        }
        char folder[] = "/tmp/zrv-view-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const file_system_view view;
        EXPECT_EQ(view.changed_parts(), 0u);
        ASSERT_EQ(mount("zrv-view", folder, "tmpfs", 0, nullptr), 0);
        EXPECT_EQ(view.changed_parts(), 0u);
        ASSERT_EQ(umount(folder), 0);
        ASSERT_EQ(mount("/", folder, nullptr, MS_BIND, nullptr), 0);
        ASSERT_EQ(chroot(folder), 0);
        EXPECT_EQ(view.changed_parts(), kRootFolder);
    });
}
