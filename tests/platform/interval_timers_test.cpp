#include "platform/interval_timers.h"

#include "platform/process_state_parts.h"
#include "support/in_child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <sys/time.h>

namespace {

using namespace zorvant::platform;
using zorvant::testing::InChild;

bool timerRunning(int which) {
    itimerval value{};
    getitimer(which, &value);
    return value.it_value.tv_sec != 0 || value.it_value.tv_usec != 0;
}

} // namespace

// A timer that plug-in code started while its signal was blocked is stopped and its pending signal
// dropped: unblocking the signal afterwards does not end the process with SIGALRM's default action.
TEST(IntervalTimers, StopsATimerItDidNotRunAndDropsItsPendingSignal) {
    InChild([] {
        interval_timers timers;
        sigset_t alarmSignal;
        sigemptyset(&alarmSignal);
        sigaddset(&alarmSignal, SIGALRM);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &alarmSignal, nullptr), 0);
        const itimerval soon{{0, 1000}, {0, 1000}};
        ASSERT_EQ(setitimer(ITIMER_REAL, &soon, nullptr), 0);
        sigset_t pending;
        do {
            sigpending(&pending);
        } while (sigismember(&pending, SIGALRM) == 0);
        EXPECT_EQ(timers.stop_and_drop(), kIntervalTimers);
        EXPECT_FALSE(timerRunning(ITIMER_REAL));
        sigpending(&pending);
        EXPECT_EQ(sigismember(&pending, SIGALRM), 0);
        ASSERT_EQ(pthread_sigmask(SIG_UNBLOCK, &alarmSignal, nullptr), 0);
        EXPECT_EQ(timers.stop_and_drop(), 0u);
    });
}
