/*
 * Runs the host queries against the live process and checks ranges where the real figure varies by
 * machine. The scan and print helpers are tried under a German number locale to show that they
 * keep the decimal point. The leaks path and the locale are process-wide state, and the locale is
 * put back before its test ends. The last test forks twice, because being orphaned can be observed
 * only from a process whose parent has exited.
 */
#include "shared/system/SystemInformation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

TEST(SystemInformation, VersionTextNamesTheSystem) {
    EXPECT_EQ(SWindowsBuildNumber(), 0);
    EXPECT_FALSE(SIsWindows11OrLater());
    const std::string text = SWindowsVersionText();
    EXPECT_FALSE(text.empty());
    EXPECT_LT(text.size(), 64u);
}

TEST(SystemInformation, MemoryAndProcess) {
    std::uint64_t physical = 0, virtualTotal = 0, workingSet = 0, usedVirtual = 0, privateBytes = 0;
    SGetMemorySizes(physical, virtualTotal);
    SGetMemoryUsage(workingSet, usedVirtual, privateBytes);
    EXPECT_GT(physical, 0u);
    EXPECT_GT(workingSet, 0u);
    EXPECT_GT(usedVirtual, 0u);
    EXPECT_LT(usedVirtual, virtualTotal);
    EXPECT_EQ(SGetCurrentProcessId(), static_cast<std::uint32_t>(getpid()));
}

TEST(SystemInformation, ScanCountsConversions) {
    int a = 0, b = 0;
    char word[16] = {};
    // The %% matches the literal percent sign and %*d reads 8 without storing it, so neither
    // counts: 7 and "abc" give 2. The width 15 leaves room for the terminator in word[16].
    EXPECT_EQ(SScanfCLocale("7 % 8 abc", "%d %% %*d %15s", &a, word), 2);
    EXPECT_EQ(a, 7);
    EXPECT_STREQ(word, "abc");
    int n[11] = {};
    // Eleven conversions are refused as a whole: the result is 0 and n[0] keeps its 0, although
    // the text would match. Ten, tried below, is accepted.
    EXPECT_EQ(SScanfCLocale("1 2 3 4 5 6 7 8 9 10 11", "%d %d %d %d %d %d %d %d %d %d %d", &n[0], &n[1], &n[2], &n[3],
                            &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10]),
              0);
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(SScanfCLocale("5", "no conversion"), 0);
    EXPECT_EQ(SScanfCLocale("1 2 3 4 5 6 7 8 9 10", "%d %d %d %d %d %d %d %d %d %d", &n[0], &n[1], &n[2], &n[3], &n[4],
                            &n[5], &n[6], &n[7], &n[8], &n[9]),
              10);
    EXPECT_EQ(n[9], 10);
    // Empty input gives 0 here, where the standard sscanf returns EOF.
    EXPECT_EQ(SScanfCLocale("", "%d", &b), 0);
}

TEST(SystemInformation, NumbersIgnoreTheUserLocale) {
    const char *german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    char buffer[32];
    SPrintfCLocale(buffer, sizeof buffer, "%.2f", 1.5);
    EXPECT_STREQ(buffer, "1.50");
    double value = 0;
    EXPECT_EQ(SScanfCLocale("2.25", "%lf", &value), 1);
    EXPECT_EQ(value, 2.25);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(SStricmpCLocale("ABC", "abc"), 0);
    EXPECT_LT(SStricmpCLocale("abc", "ABD"), 0);
    // The skip comes last so that the checks above still run, in the unchanged locale, when
    // setlocale returned null.
    if (german == nullptr) {
        GTEST_SKIP() << "no German locale installed; checked in the C locale only";
    }
}

TEST(SystemInformation, MemoryLeaksFileKeeps260Bytes) {
    const std::string longPath(300, 'p');
    SSetMemoryLeaksFile(longPath.c_str());
    EXPECT_EQ(std::strlen(SMemoryLeaksFile()), 260u);
    SSetMemoryLeaksFile("/tmp/leaks.txt");
    EXPECT_STREQ(SMemoryLeaksFile(), "/tmp/leaks.txt");
}

TEST(SystemInformation, OrphanedOnceTheParentHasGone) {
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
            // The grandchild inherited this write end too; while it stayed open, the read below
            // would never see end of file.
            close(parentGone[1]);
            char ignored;
            // Returns when the middle process has ended and closed its end.
            while (read(parentGone[0], &ignored, 1) > 0) {
            }
            // The pipe can close before the kernel assigns a new parent, so this polls up to 200
            // times 10 ms, about two seconds.
            for (int i = 0; i < 200 && !SIsOrphaned(); ++i) {
                usleep(10000);
            }
            const char afterParentExited = SIsOrphaned() ? 'T' : 'F';
            const char reply[2] = {whileParentLives, afterParentExited};
            (void)!write(answers[1], reply, 2);
            _exit(0);
        }
        // The grandchild must see this process as its parent before it goes.
        char ignored;
        (void)!read(noted[0], &ignored, 1);
        _exit(0);
    }
    // With this copy closed, the read below returns 0 instead of blocking if the grandchild dies
    // without answering.
    close(answers[1]);
    waitpid(child, nullptr, 0);
    char reply[2] = {};
    ASSERT_EQ(read(answers[0], reply, 2), 2);
    close(answers[0]);
    EXPECT_EQ(reply[0], 'F');
    EXPECT_EQ(reply[1], 'T');
}
