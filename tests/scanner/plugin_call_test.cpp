/*
 * Checks the wrapper that plug-in code is called through: it passes on the callable's result or
 * exception, restores the floating-point environment either way, and ends a process copy that the
 * callable forked. The first two tests change that environment inside the call and read it back
 * afterwards. The fork test watches the copy from the parent, through a pipe and the exit status.
 */
#include "scanner/plugin_call.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using zorvant::plugins::callPluginCode;

TEST(CallPluginCode, PassesTheResultAndPutsTheRoundingModeBack) {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const int result = callPluginCode([] {
        std::fesetround(FE_UPWARD);
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(CallPluginCode, PutsTheEnvironmentBackWhenTheCallThrows) {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    // Cleared first, so an inexact flag seen after the call can only come from the raise inside
    // it.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_THROW(callPluginCode([] {
                     std::fesetround(FE_TOWARDZERO);
                     std::feraiseexcept(FE_INEXACT);
                     throw std::runtime_error("plug-in failure");
                 }),
                 std::runtime_error);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(std::fetestexcept(FE_INEXACT), 0);
}

// A plug-in that forks returns in both processes; the copy must end as soon as it is back, whether
// the call returned or threw, and the scanner's process goes on.
TEST(CallPluginCode, ACopyForkedByThePluginEndsWhenItIsBack) {
    for (const bool throws : {false, true}) {
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        // Stays -1 if the callable never reaches the fork, which the later check for a positive id
        // catches.
        pid_t child = -1;
        try {
            callPluginCode([&] {
                child = ::fork();
                if (throws)
                    throw std::runtime_error("plug-in failure");
                return 0;
            });
        } catch (const std::runtime_error &) {
        }
        if (child == 0) {
            // Only a copy that went on gets here.
            [[maybe_unused]] const ssize_t written = ::write(channel[1], "x", 1);
            ::_exit(3);
        }
        ASSERT_GT(child, 0);
        ::close(channel[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "throws " << throws << ", status " << status;
        char byte = 0;
        // With both write ends closed, an empty pipe reads as end of file, 0; a copy that went on
        // would leave one byte.
        EXPECT_EQ(::read(channel[0], &byte, 1), 0) << "throws " << throws;
        ::close(channel[0]);
    }
}
