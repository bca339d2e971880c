#include "platform/forked_copy.h"

#include "support/in_child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorvant::platform;

namespace {

// The copy's answer, as its exit code: 1 when it knows itself for a copy.
int answerOfACopy(bool rawClone) {
    const pid_t child =
        rawClone ? static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, 0)) : ::fork();
    if (child == 0)
        ::syscall(SYS_exit_group, in_copy_of_original_process() ? 1 : 0);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// A copy made by fork, or by a clone past the C library, knows itself for one; the original does not,
// nor does any process before one was noted.
TEST(ForkedCopy, ACopyOfTheAddressSpaceKnowsItselfForOne) {
    zorvant::testing::InChild([] {
        EXPECT_FALSE(in_copy_of_original_process());
        EXPECT_EQ(answerOfACopy(false), 0);
        note_original_process();
        EXPECT_FALSE(in_copy_of_original_process());
        EXPECT_EQ(answerOfACopy(false), 1);
        EXPECT_EQ(answerOfACopy(true), 1);
        EXPECT_FALSE(in_copy_of_original_process());
    });
}
