#pragma once
// The interval timers (real, virtual and profiling time) as a caller found them. A timer that a call
// into foreign code starts and leaves running sends, when it runs out, a signal whose default action
// ends the process: a timer that was not running is stopped again and a pending signal of it dropped,
// before the rest of the process state is put back (process_state_guard.h) and before a signal mask
// that blocks that signal is (thread_state_guard.h), both of which use the one noting. A timer that
// was running is the caller's and keeps running as it is.

#include <csignal>
#include <cstdint>

namespace zorvant::platform {

class interval_timers {
public:
    // Notes which timers run now.
    interval_timers() noexcept;

    // Stops the timers that were not running when noted: kIntervalTimers when one was running, else 0.
    std::uint32_t stop_started_since() noexcept;

    // Drops a pending signal of a timer that was not running: kIntervalTimers when one was pending,
    // else 0. pending holds the signals pending for the thread and the process (signal n is bit n - 1),
    // as the /proc status text tells them, or is null to have them asked for.
    std::uint32_t drop_pending_signals(const std::uint64_t *pending) noexcept;

    // Both: before a mask that blocks their signals is put back.
    std::uint32_t stop_and_drop() noexcept { return stop_started_since() | drop_pending_signals(nullptr); }

    // The signals of the timers that were not running when noted.
    const sigset_t &signals_of_stopped() const noexcept { return mStoppedSignals; }

private:
    static constexpr int kTimers = 3;
    bool mRunning[kTimers] = {};
    sigset_t mStoppedSignals;
};

} // namespace zorvant::platform
