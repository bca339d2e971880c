/*
 * Runs each way of ending the process in a death-test child, so that the test program survives,
 * and judges it by wait status and captured standard error.
 */
#include "platform/process_exit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {

struct NoisyStatic {
    ~NoisyStatic() { std::fputs("static destructor ran\n", stderr); }
};

void SNoisyAtExit() { std::fputs("atexit ran\n", stderr); }

// Killed by SIGSEGV, or, where AddressSanitizer handles the fault, its report and exit code 1.
bool SDiedOfAccessViolation(int status) {
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGSEGV;
#if defined(__SANITIZE_ADDRESS__)
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
#else
    return false;
#endif
}

} // namespace

TEST(ProcessExit, TerminateSkipsAtExitHandlersAndStaticDestructors) {
    // Both hooks write to standard error, so the pattern ^$ fails if either one ran.
    EXPECT_EXIT(
        {
            static NoisyStatic noisy;
            std::atexit(&SNoisyAtExit);
            zorvant::platform::terminate_process(1);
        },
        testing::ExitedWithCode(1), "^$");
}

TEST(ProcessExit, TerminateKeepsTheExitCode) {
    EXPECT_EXIT(zorvant::platform::terminate_process(7), testing::ExitedWithCode(7), "");
}

TEST(ProcessExit, ForcedAccessViolationIsASegmentationFault) {
    // The sanitizer's report contains SEGV; a child killed by the plain signal leaves standard
    // error empty.
    EXPECT_EXIT(zorvant::platform::force_access_violation(), SDiedOfAccessViolation, "SEGV|^$");
}
