/*
 * Checks memory figures, the process id, the stored leak-file path and the detection of a vanished
 * parent. The last needs three processes: the test forks a middle one, which forks a grandchild
 * and exits, and the grandchild reports over a pipe what it saw before and after.
 */
#include "shared/system/ProcessInformation.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(ProcessInformation, MemoryAndProcess) {
    std::uint64_t physical = 0, virtualTotal = 0, workingSet = 0, usedVirtual = 0, privateBytes = 0;
    SGetMemorySizes(physical, virtualTotal);
    SGetMemoryUsage(workingSet, usedVirtual, privateBytes);
    EXPECT_GT(physical, 0u);
    EXPECT_GT(workingSet, 0u);
    EXPECT_GT(usedVirtual, 0u);
    EXPECT_LT(usedVirtual, virtualTotal);
    EXPECT_EQ(SGetCurrentProcessId(), static_cast<std::uint32_t>(getpid()));
}

TEST(ProcessInformation, MemoryLeaksFileKeeps260Bytes) {
    const std::string longPath(300, 'p');
    SSetMemoryLeaksFile(longPath.c_str());
    EXPECT_EQ(std::strlen(SMemoryLeaksFile()), 260u);
    // A shorter path after the long one shows that nothing of the old text stays behind.
    SSetMemoryLeaksFile("/tmp/leaks.txt");
    EXPECT_STREQ(SMemoryLeaksFile(), "/tmp/leaks.txt");
}

TEST(ProcessInformation, OrphanedOnceTheParentHasGone) {
    EXPECT_FALSE(SIsOrphaned());
    int answers[2];
    ASSERT_EQ(pipe(answers), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int parentGone[2];
        int noted[2];
        if (pipe(parentGone) != 0 || pipe(noted) != 0) {
            _exit(2);
        }
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            SNoteParentProcess();
            const char whileParentLives = SIsOrphaned() ? 'T' : 'F';
            (void)!write(noted[1], "n", 1);
            // The grandchild must close its own copy of the write end, or the read below would
            // never see end of file.
            close(parentGone[1]);
            char ignored;
            // Returns when the middle process has ended and closed its end.
            while (read(parentGone[0], &ignored, 1) > 0) {
            }
            // The pipe can close before the system has given the grandchild its new parent, so the
            // change is awaited.
            zorvant::testing::WaitUntil([] { return SIsOrphaned(); });
            const char afterParentExited = SIsOrphaned() ? 'T' : 'F';
            const char reply[2] = {whileParentLives, afterParentExited};
            (void)!write(answers[1], reply, 2);
            // _exit skips the exit handlers and buffers copied from the test process.
            _exit(0);
        }
        // The grandchild must see this process as its parent before it goes.
        char ignored;
        (void)!read(noted[0], &ignored, 1);
        _exit(0);
    }
    // Without this the read below would block forever if the grandchild died without replying; now
    // it returns 0 and the assertion fails.
    close(answers[1]);
    waitpid(child, nullptr, 0);
    char reply[2] = {};
    ASSERT_EQ(read(answers[0], reply, 2), 2);
    close(answers[0]);
    EXPECT_EQ(reply[0], 'F');
    EXPECT_EQ(reply[1], 'T');
}
