#pragma once
// What a call into foreign code may change of the whole process behind its caller's back, and the
// caller depends on: the dispositions of the signals it relies on, the interval timers, the resource
// limits, the umask, the working folder, the parent-death signal, the dumpable flag, the user and group
// ids, and its own descriptors (own_descriptors.h). The guard notes them when it is made; restore()
// puts back what differs. Reading all of it costs a dozen system calls, so a program that runs many
// calls notes it once and checks it where it matters rather than after every call; what the calling
// thread alone holds is thread_state_guard.h's.
//
// A timer that was not running is stopped again, first of all, and a signal of it that is pending is
// dropped, so that putting back a signal mask cannot deliver it; one that was running keeps running
// as it is. A resource limit whose hard value was lowered cannot be raised again without privilege:
// its soft value is then set as near the old one as the new hard value allows; where that falls short
// the report says the limits were lost when the caller depends on that limit (address space, data,
// stack, descriptors, file size, CPU time, processes), and put back in part otherwise. User and group
// ids that cannot be set back, and a changed own descriptor, are lost. The working folder is held by a
// descriptor, so that it is found again also when it was removed or renamed.
//
// The umask, the dispositions of the signals that are not caught, the pending signals, the ids and the
// limits are read from the noting thread's /proc status and /proc/self/limits, kept open, one read each;
// without /proc, by the system calls one by one (the umask then by setting it to the noted value, which
// also puts it back). restore() is called on the thread that made the guard.

#include "platform/process_state_parts.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/types.h>

namespace zorvant::platform {

class process_state_guard {
public:
    process_state_guard() noexcept;
    ~process_state_guard();
    process_state_guard(const process_state_guard &) = delete;
    process_state_guard &operator=(const process_state_guard &) = delete;

    // Compares the process with what was noted and puts back what differs. May be called again.
    process_state_report restore() noexcept;

    // Stops the interval timers that were not running when the guard was made and drops a pending
    // signal of theirs: kIntervalTimers when one was running or a signal was pending, else 0. Before
    // a signal mask that blocks their signals is put back.
    std::uint32_t stop_timers_started_since() noexcept;

    // The signals of the interval timers that were not running when the guard was made.
    const sigset_t &signals_of_stopped_timers() const noexcept { return mStoppedTimerSignals; }

private:
    // The signals whose handling a program relies on: the fault signals and SIGPIPE, whose handlers it
    // installs, and the stop signals, whose default action ends it when it is asked to end. A handler
    // a plug-in leaves on another signal harms the scanner only if that signal comes, and then where
    // the handler's code is, which is kept reserved and blamed on its module.
    static constexpr int kKeptSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL, SIGTRAP,
                                           SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    static constexpr int kSignals = sizeof kKeptSignals / sizeof kKeptSignals[0];
    static constexpr int kLimits = RLIM_NLIMITS;
    static constexpr int kTimers = 3;

    struct status {
        bool read = false;
        mode_t umask = 0;
        std::uint64_t ignored = 0; // signal n is bit n - 1
        std::uint64_t caught = 0;
        std::uint64_t pending = 0; // the noting thread's and the process's
        uid_t uids[3] = {};        // real, effective, saved
        gid_t gids[3] = {};
    };
    struct limits {
        bool read = false;
        rlimit values[kLimits] = {};
    };

    status read_status() noexcept;
    std::uint32_t stop_timers() noexcept;
    // Where the status could not be read, the pending signals are asked for.
    std::uint32_t drop_signals_of_stopped_timers(const status &now) noexcept;
    limits read_limits() noexcept;
    void restore_dispositions(const status &now, process_state_report &report) noexcept;
    void restore_limits(process_state_report &report) noexcept;
    void restore_credentials(const status &now, process_state_report &report) noexcept;

    struct sigaction mDispositions[kSignals];
    bool mHaveDisposition[kSignals] = {};
    itimerval mTimers[kTimers] = {};
    sigset_t mStoppedTimerSignals;
    rlimit mLimits[kLimits] = {};
    bool mHaveLimit[kLimits] = {};
    mode_t mUmask = 0;
    uid_t mUids[3] = {};
    gid_t mGids[3] = {};
    bool mHaveCredentials = false;
    int mParentDeathSignal = 0;
    bool mHaveParentDeathSignal = false;
    int mDumpable = -1;
    // The working folder, held open (O_PATH), and what it names.
    int mFolder = -1;
    dev_t mFolderDevice = 0;
    ino_t mFolderInode = 0;
    // /proc/self/status and /proc/self/limits, or -1.
    int mStatusFile = -1;
    int mLimitsFile = -1;
};

} // namespace zorvant::platform
