#include "platform/broken_pipe.h"
#include "platform/child_process.h"

#include "support/in_child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using zorvant::testing::InChild;

// The process goes on after writing to a pipe nobody reads; the programs it starts do not inherit
// the ignored signal.
TEST(BrokenPipe, AWriteToAClosedPipeFailsAndChildrenGetTheDefaultBack) {
    InChild([] {
        zorvant::platform::ignore_broken_pipe_signal();
        EXPECT_TRUE(zorvant::platform::broken_pipe_signal_ignored());

        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        errno = 0;
        EXPECT_EQ(::write(ends[1], "x", 1), -1);
        EXPECT_EQ(errno, EPIPE);
        ::close(ends[1]);

        // A shell cannot take back a signal ignored at its start: it survives its own SIGPIPE only
        // when the signal came to it ignored.
        pid_t child = 0;
        ASSERT_EQ(zorvant::platform::spawn_process("/bin/sh", {"-c", "kill -PIPE $$; exit 0"}, child), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    });
}
