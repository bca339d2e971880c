#include "platform/interval_timers.h"

#include "platform/process_state_parts.h"

#include <sys/time.h>

namespace zorvant::platform {

namespace {

constexpr int kTimerKinds[] = {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF};
constexpr int kTimerSignals[] = {SIGALRM, SIGVTALRM, SIGPROF};

bool running(const itimerval &timer) { return timer.it_value.tv_sec != 0 || timer.it_value.tv_usec != 0; }

} // namespace

interval_timers::interval_timers() noexcept {
    sigemptyset(&mStoppedSignals);
    for (int timer = 0; timer < kTimers; ++timer) {
        itimerval value{};
        mRunning[timer] = getitimer(kTimerKinds[timer], &value) == 0 && running(value);
        if (!mRunning[timer]) {
            sigaddset(&mStoppedSignals, kTimerSignals[timer]);
        }
    }
}

std::uint32_t interval_timers::stop_started_since() noexcept {
    std::uint32_t changed = 0;
    const itimerval stopped{};
    for (int timer = 0; timer < kTimers; ++timer) {
        itimerval before{};
        if (!mRunning[timer] && setitimer(kTimerKinds[timer], &stopped, &before) == 0 && running(before)) {
            changed = kIntervalTimers;
        }
    }
    return changed;
}

std::uint32_t interval_timers::drop_pending_signals(const std::uint64_t *pending) noexcept {
    // A standard signal is pending at most once for the thread and once for the process.
    sigset_t pendingNow;
    sigemptyset(&pendingNow);
    if (pending != nullptr) {
        for (const int signal : kTimerSignals) {
            if ((*pending & (std::uint64_t(1) << (signal - 1))) != 0) {
                sigaddset(&pendingNow, signal);
            }
        }
    } else if (sigpending(&pendingNow) != 0) {
        return 0;
    }
    sigset_t drop;
    sigemptyset(&drop);
    for (const int signal : kTimerSignals) {
        if (sigismember(&pendingNow, signal) == 1 && sigismember(&mStoppedSignals, signal) == 1) {
            sigaddset(&drop, signal);
        }
    }
    if (sigisemptyset(&drop) != 0) {
        return 0;
    }
    const timespec immediately{0, 0};
    for (int taken = 0; taken < 2 * kTimers && sigtimedwait(&drop, nullptr, &immediately) > 0; ++taken) {
    }
    return kIntervalTimers;
}

} // namespace zorvant::platform
