#pragma once
// What a call into foreign code may change of the process behind its caller's back, and the caller
// depends on: the dispositions of the signals it relies on, the calling thread's signal mask and alternate signal
// stack, the interval timers, the resource limits, the umask and the working folder. The guard notes them when it is
// made; restore() puts back what the call changed. A timer that was not running is stopped again; one that was keeps
// running as it is. A resource limit whose hard value was lowered cannot be raised again without privilege: its soft
// value is then set as near the old one as the new hard value allows, and where that falls short the report says the
// limit was lost.

#include <csignal>
#include <cstdint>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>

namespace zorvant::platform {

// One bit per part of the process state.
enum process_state_part : std::uint32_t {
    kSignalDispositions = 1u << 0,
    kSignalMask = 1u << 1,
    kAlternateSignalStack = 1u << 2,
    kIntervalTimers = 1u << 3,
    kResourceLimits = 1u << 4,
    kUmask = 1u << 5,
    kWorkingFolder = 1u << 6,
    // The program's own descriptors (platform/own_descriptors.h), which no guard puts back but
    // standard output and error.
    kDescriptors = 1u << 7,
};

// The parts' names as the log writes them ("signal dispositions", "resource limits"...), joined by
// ", " into the buffer, which is always ended; the text's length.
std::size_t process_state_part_names(std::uint32_t parts, char *buffer, std::size_t size) noexcept;

struct process_state_report {
    std::uint32_t changed = 0; // the parts the call changed
    std::uint32_t lost = 0;    // of those, the parts that could not be put back as they were
};

class process_state_guard {
public:
    process_state_guard() noexcept;
    process_state_guard(const process_state_guard &) = delete;
    process_state_guard &operator=(const process_state_guard &) = delete;

    // Compares the process with what was noted and puts back what differs. May be called again.
    process_state_report restore() noexcept;

private:
    // The signals whose handling a program relies on: the fault signals and SIGPIPE, whose handlers it
    // installs, and the stop signals, whose default action ends it when it is asked to end. Checking
    // every signal after every call would cost a system call each, many times per module; a handler a
    // plug-in leaves on another signal harms the scanner only if that signal comes, and then where the
    // handler's code is, which is kept reserved and blamed on its module.
    static constexpr int kKeptSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL, SIGTRAP,
                                           SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    static constexpr int kSignals = sizeof kKeptSignals / sizeof kKeptSignals[0];
    static constexpr int kLimits = RLIM_NLIMITS;
    static constexpr int kTimers = 3;

    struct sigaction mDispositions[kSignals];
    bool mHaveDisposition[kSignals] = {};
    sigset_t mMask;
    stack_t mAlternateStack{};
    itimerval mTimers[kTimers] = {};
    rlimit mLimits[kLimits] = {};
    bool mHaveLimit[kLimits] = {};
    mode_t mUmask = 0;
    dev_t mFolderDevice = 0;
    ino_t mFolderInode = 0;
    bool mHaveFolder = false;
    // The working folder's path, to go back to; empty when it could not be read.
    char mFolder[4096] = {};
};

} // namespace zorvant::platform
