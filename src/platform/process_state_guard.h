#pragma once
// What a call into foreign code may change of the whole process behind its caller's back, which the
// caller depends on: noted when the guard is made, compared and put back by restore(). Reading it costs
// about twenty system calls, so a program that makes many calls notes it once and checks it where it
// matters, not after every call; what the calling thread alone holds is thread_state_guard.h's. What
// cannot be put back is reported lost, what is put back only as far as the kernel lets it is reported in
// part, so that the caller decides whether it can go on. The parts and what each takes to come back are
// listed in docs/scanner.md ("Plug-in code"). Most of it is read from the noting thread's /proc status
// and /proc/self/limits in one read each (proc_text.h); without /proc, by the system calls one by one.

#include "platform/file_identity.h"
#include "platform/file_system_view.h"
#include "platform/proc_text.h"
#include "platform/process_credentials.h"
#include "platform/process_state_parts.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>

namespace zorvant::platform {

class interval_timers;

class process_state_guard {
public:
    process_state_guard() noexcept;
    ~process_state_guard();
    process_state_guard(const process_state_guard &) = delete;
    process_state_guard &operator=(const process_state_guard &) = delete;

    // Compares the process with what was noted and puts back what differs, the timers first of all, so
    // that none fires meanwhile. Called on the thread that made the guard; may be called again.
    process_state_report restore(interval_timers &timers) noexcept;

private:
    // The signals whose handling a program relies on: the fault signals and SIGPIPE, whose handlers it
    // installs, and the stop signals, whose default action ends it when it is asked to end. A handler
    // a plug-in leaves on another signal harms the scanner only if that signal comes, and then where
    // the handler's code is, which is kept reserved and blamed on its module.
    static constexpr int kKeptSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL, SIGTRAP,
                                           SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    static constexpr int kSignals = sizeof kKeptSignals / sizeof kKeptSignals[0];
    static constexpr int kLimits = RLIM_NLIMITS;

    struct status {
        bool read = false;
        mode_t umask = 0;
        std::uint64_t ignored = 0; // signal n is bit n - 1
        std::uint64_t caught = 0;
        std::uint64_t pending = 0; // the noting thread's and the process's
        process_credentials credentials;
    };
    struct limits {
        bool read = false;
        rlimit values[kLimits] = {};
    };

    // A kept file opened anew adds kDescriptors to the report's changed parts.
    status read_status(process_state_report &report) noexcept;
    limits read_limits(process_state_report &report) noexcept;
    void restore_dispositions(const status &now, process_state_report &report) noexcept;
    void restore_limits(process_state_report &report) noexcept;
    void restore_credentials(const status &now, process_state_report &report) noexcept;

    struct sigaction mDispositions[kSignals];
    bool mHaveDisposition[kSignals] = {};
    rlimit mLimits[kLimits] = {};
    bool mHaveLimit[kLimits] = {};
    mode_t mUmask = 0;
    process_credentials mCredentials;
    bool mHaveCredentials = false;
    int mParentDeathSignal = 0;
    bool mHaveParentDeathSignal = false;
    int mDumpable = -1;
    // The working folder, held open (O_PATH), and what it names.
    int mFolder = -1;
    file_identity mFolderFile;
    file_system_view mView;
    kept_proc_file mStatusFile;
    kept_proc_file mLimitsFile;
};

} // namespace zorvant::platform
