#pragma once
// Test helper: another process that holds a file's lock (flock) as a live run holds its record file,
// from its construction until it is ended.

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvant::testing {

class LockHolder {
public:
    explicit LockHolder(const std::string &file) {
        const std::string holding = file + ".holding";
        mChild = ::fork();
        if (mChild == 0) {
            const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0)
                ::_exit(1);
            ::close(::open(holding.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            for (;;)
                ::pause();
        }
        EXPECT_TRUE(WaitUntil([&] { return ::access(holding.c_str(), F_OK) == 0; }));
        ::unlink(holding.c_str());
    }
    ~LockHolder() { end(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    void end() {
        if (mChild > 0) {
            ::kill(mChild, SIGKILL);
            ::waitpid(mChild, nullptr, 0);
            mChild = -1;
        }
    }

private:
    pid_t mChild = -1;
};

} // namespace zorvant::testing
