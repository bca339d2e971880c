#include "platform/process_state_guard.h"

#include "platform/interval_timers.h"
#include "platform/own_descriptors.h"
#include "platform/signal_sets.h"
#include "platform/thread_census.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

// The limits without which a scan fails its modules or the scanner itself: lost, they end the run.
// Any other (a core size that copy protection lowers, say) is put back as far as it can be.
constexpr int kLimitsTheScanDependsOn[] = {RLIMIT_AS,    RLIMIT_DATA, RLIMIT_STACK, RLIMIT_NOFILE,
                                           RLIMIT_FSIZE, RLIMIT_CPU,  RLIMIT_NPROC};

// /proc/self/status with a long Groups line, which comes before the signal lines, needs more; a text
// that does not hold every field is read by the system calls instead.
constexpr std::size_t kProcFileBytes = 8192;

// The C library adds the kernel's SA_RESTORER to every action it sets, so an action put back reads with
// it where the original default did not.
constexpr int kRestorerFlag = 0x04000000;

bool same_disposition(const struct sigaction &a, const struct sigaction &b) {
    return a.sa_sigaction == b.sa_sigaction && (a.sa_flags & ~kRestorerFlag) == (b.sa_flags & ~kRestorerFlag) &&
           same_signals(a.sa_mask, b.sa_mask);
}

bool by_default(const struct sigaction &action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

bool ignored(const struct sigaction &action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

bool same_limit(const rlimit &a, const rlimit &b) { return a.rlim_cur == b.rlim_cur && a.rlim_max == b.rlim_max; }

enum class limit_back { wholly, soft_only, short_of_soft };

// RLIM_INFINITY is the largest value, so the plain comparison holds for it too.
limit_back put_back_limit(int resource, const rlimit &before, const rlimit &now, rlimit &inForce) {
    inForce = before;
    if (setrlimit(resource, &before) == 0) {
        return limit_back::wholly;
    }
    // Without the privilege to raise the hard value again, at least the soft one comes back as far as
    // the new hard value lets it.
    const rlimit nearest{std::min(before.rlim_cur, now.rlim_max), now.rlim_max};
    inForce = setrlimit(resource, &nearest) == 0 ? nearest : now;
    return inForce.rlim_cur >= before.rlim_cur ? limit_back::soft_only : limit_back::short_of_soft;
}

bool the_scan_depends_on(int resource) {
    return std::find(std::begin(kLimitsTheScanDependsOn), std::end(kLimitsTheScanDependsOn), resource) !=
           std::end(kLimitsTheScanDependsOn);
}

// A value of /proc/self/limits: a number or "unlimited".
bool parse_limit(const char *text, rlim_t &value) {
    if (std::strncmp(text, "unlimited", 9) == 0) {
        value = RLIM_INFINITY;
        return true;
    }
    std::uint64_t number = 0;
    if (!parse_proc_number(text, 10, number)) {
        return false;
    }
    value = static_cast<rlim_t>(number);
    return true;
}

} // namespace

process_state_guard::status process_state_guard::read_status(process_state_report &report) noexcept {
    status now;
    char text[kProcFileBytes];
    bool reopened = false;
    const std::size_t length = mStatusFile.read(text, sizeof text, reopened);
    if (reopened) {
        report.changed |= kDescriptors;
    }
    if (length == 0 || std::strncmp(text, "Name:", 5) != 0) {
        return now;
    }
    const char *umaskText = proc_field(text, "Umask");
    const char *ignoredText = proc_field(text, "SigIgn");
    const char *caughtText = proc_field(text, "SigCgt");
    const char *threadPendingText = proc_field(text, "SigPnd");
    const char *processPendingText = proc_field(text, "ShdPnd");
    std::uint64_t umaskValue = 0;
    std::uint64_t threadPending = 0;
    std::uint64_t processPending = 0;
    if (umaskText == nullptr || ignoredText == nullptr || caughtText == nullptr ||
        !parse_proc_number(umaskText, 8, umaskValue) || !parse_proc_number(ignoredText, 16, now.ignored) ||
        !parse_proc_number(caughtText, 16, now.caught) || threadPendingText == nullptr ||
        processPendingText == nullptr || !parse_proc_number(threadPendingText, 16, threadPending) ||
        !parse_proc_number(processPendingText, 16, processPending) || !parse_credentials(text, now.credentials)) {
        return now;
    }
    now.umask = static_cast<mode_t>(umaskValue);
    now.pending = threadPending | processPending;
    now.read = true;
    return now;
}

process_state_guard::limits process_state_guard::read_limits(process_state_report &report) noexcept {
    limits now;
    char text[kProcFileBytes];
    bool reopened = false;
    const std::size_t length = mLimitsFile.read(text, sizeof text, reopened);
    if (reopened) {
        report.changed |= kDescriptors;
    }
    if (length == 0 || std::strncmp(text, "Limit", 5) != 0) {
        return now;
    }
    // A header, then one line per resource in the order of their numbers: the name in 25 columns, the
    // soft and the hard value in 20 columns each, each column followed by a blank.
    constexpr std::size_t kSoftColumn = 26;
    constexpr std::size_t kHardColumn = 47;
    const char *line = std::strchr(text, '\n');
    for (rlimit &value : now.values) {
        if (line == nullptr) {
            return now;
        }
        ++line;
        const char *end = std::strchr(line, '\n');
        if (end == nullptr || static_cast<std::size_t>(end - line) <= kHardColumn ||
            !parse_limit(line + kSoftColumn, value.rlim_cur) || !parse_limit(line + kHardColumn, value.rlim_max)) {
            return now;
        }
        line = end;
    }
    now.read = true;
    return now;
}

process_state_guard::process_state_guard() noexcept
    // The thread's own status, for the signals pending for it and its credentials; the rest of it is the
    // process's.
    : mStatusFile("/proc/thread-self/status"), mLimitsFile("/proc/self/limits") {
    // The threads are process state too: those there now are no later call's.
    note_threads();

    std::memset(mDispositions, 0, sizeof mDispositions);
    for (int index = 0; index < kSignals; ++index) {
        mHaveDisposition[index] = sigaction(kKeptSignals[index], nullptr, &mDispositions[index]) == 0;
    }
    process_state_report notTold;
    if (const limits now = read_limits(notTold); now.read) {
        std::copy(std::begin(now.values), std::end(now.values), std::begin(mLimits));
        std::fill(std::begin(mHaveLimit), std::end(mHaveLimit), true);
    } else {
        for (int resource = 0; resource < kLimits; ++resource) {
            mHaveLimit[resource] = getrlimit(resource, &mLimits[resource]) == 0;
        }
    }
    if (const status now = read_status(notTold); now.read) {
        mUmask = now.umask;
        mCredentials = now.credentials;
        mHaveCredentials = true;
    } else {
        // Without /proc the umask is read by setting it: for that moment the strictest one, so that a
        // file another thread makes then is nobody's rather than everybody's.
        mUmask = umask(S_IRWXU | S_IRWXG | S_IRWXO);
        umask(mUmask);
        mHaveCredentials = read_ids(mCredentials);
    }
    mHaveParentDeathSignal = prctl(PR_GET_PDEATHSIG, &mParentDeathSignal) == 0;
    mDumpable = prctl(PR_GET_DUMPABLE);
    // O_PATH needs no permission on the folder and holds it also when it is removed or renamed. Closed
    // in a forked copy; checked here before it is used.
    mFolder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (const std::optional<file_identity> folder = identity_of_descriptor(mFolder); folder) {
        mFolderFile = *folder;
        note_own_descriptor(mFolder, false);
    } else if (mFolder >= 0) {
        ::close(mFolder);
        mFolder = -1;
    }
}

process_state_guard::~process_state_guard() {
    if (mFolder >= 0) {
        forget_own_descriptor(mFolder);
        ::close(mFolder);
    }
}

void process_state_guard::restore_dispositions(const status &now, process_state_report &report) noexcept {
    for (int index = 0; index < kSignals; ++index) {
        if (!mHaveDisposition[index]) {
            continue;
        }
        const int signal = kKeptSignals[index];
        const struct sigaction &noted = mDispositions[index];
        if (now.read && (by_default(noted) || ignored(noted))) {
            // The signals left to their default action or ignored read from the status; only a
            // handler's own address needs the system call.
            const std::uint64_t bit = std::uint64_t(1) << (signal - 1);
            const bool isIgnored = (now.ignored & bit) != 0;
            const bool isCaught = (now.caught & bit) != 0;
            if (!isCaught && isIgnored == ignored(noted)) {
                continue;
            }
        } else {
            struct sigaction current;
            std::memset(&current, 0, sizeof current);
            if (sigaction(signal, nullptr, &current) != 0 || same_disposition(current, noted)) {
                continue;
            }
        }
        report.changed |= kSignalDispositions;
        if (sigaction(signal, &noted, nullptr) != 0) {
            report.lost |= kSignalDispositions;
        }
    }
}

void process_state_guard::restore_limits(process_state_report &report) noexcept {
    const limits read = read_limits(report);
    for (int resource = 0; resource < kLimits; ++resource) {
        rlimit now = read.values[resource];
        if (!mHaveLimit[resource] || (!read.read && getrlimit(resource, &now) != 0) ||
            same_limit(now, mLimits[resource])) {
            continue;
        }
        report.changed |= kResourceLimits;
        rlimit inForce{};
        const limit_back back = put_back_limit(resource, mLimits[resource], now, inForce);
        if (back == limit_back::short_of_soft && the_scan_depends_on(resource)) {
            report.lost |= kResourceLimits;
        } else if (back != limit_back::wholly) {
            report.partly |= kResourceLimits;
        }
        // What could not be put back is the process's limit from now on: a later check must not take it
        // for a change of the module it checks.
        mLimits[resource] = inForce;
    }
}

void process_state_guard::restore_credentials(const status &now, process_state_report &report) noexcept {
    if (!mHaveCredentials) {
        return;
    }
    process_credentials current;
    if (now.read) {
        current = now.credentials;
    } else if (!read_ids(current)) {
        return;
    }
    const std::uint32_t changed = differing_credential_parts(mCredentials, current);
    if (changed == 0) {
        return;
    }
    report.changed |= changed;
    put_back_credentials(mCredentials, current);
    process_state_report notTold;
    const status after = read_status(notTold);
    process_credentials back;
    if (after.read) {
        back = after.credentials;
    } else if (!read_ids(back)) {
        report.lost |= changed;
        return;
    }
    const std::uint32_t lost = credential_parts_depended_on(mCredentials, back);
    const std::uint32_t partly = differing_credential_parts(mCredentials, back) & ~lost;
    report.lost |= lost;
    report.partly |= partly;
    // What could not be put back and the scan does not depend on is the process's from now on: a later
    // check must not take it for a change of the module it checks.
    if (partly != 0 && back.complete) {
        std::copy(std::begin(back.capabilities), std::end(back.capabilities), std::begin(mCredentials.capabilities));
    }
}

process_state_report process_state_guard::restore(interval_timers &timers) noexcept {
    process_state_report report;
    if (changed_own_descriptor() != -1) {
        report.changed |= kDescriptors;
        report.lost |= kDescriptors;
    }
    // Before anything else, so that no timer of the call's fires while the rest is put back.
    report.changed |= timers.stop_started_since();

    const status now = read_status(report);
    report.changed |= timers.drop_pending_signals(now.read ? &now.pending : nullptr);
    // Nothing of the view can be put back: a change is told, and what it hid is put back all the same.
    const std::uint32_t view = mView.changed_parts();
    report.changed |= view;
    report.lost |= view;
    restore_dispositions(now, report);
    restore_limits(report);

    if (now.read) {
        if (now.umask != mUmask) {
            report.changed |= kUmask;
            umask(mUmask);
        }
    } else if (umask(mUmask) != mUmask) {
        report.changed |= kUmask;
    }

    if (mFolder >= 0 && identity_of(".") != mFolderFile) {
        report.changed |= kWorkingFolder;
        // A descriptor that plug-in code put in the folder's place would take the scanner elsewhere.
        if (!descriptor_names(mFolder, mFolderFile) || fchdir(mFolder) != 0 || identity_of(".") != mFolderFile) {
            report.lost |= kWorkingFolder;
        }
    }

    // A change of the ids clears the parent-death signal and the dumpable flag: those come after them.
    restore_credentials(now, report);

    int deathSignal = 0;
    if (mHaveParentDeathSignal && prctl(PR_GET_PDEATHSIG, &deathSignal) == 0 && deathSignal != mParentDeathSignal) {
        report.changed |= kParentDeathSignal;
        if (prctl(PR_SET_PDEATHSIG, static_cast<unsigned long>(mParentDeathSignal)) != 0) {
            report.lost |= kParentDeathSignal;
        }
    }

    // The scan does not depend on its own core dumps: a flag that cannot be set back is told, no more.
    if (const int dumpable = mDumpable >= 0 ? prctl(PR_GET_DUMPABLE) : mDumpable; dumpable != mDumpable) {
        report.changed |= kDumpableFlag;
        if (prctl(PR_SET_DUMPABLE, static_cast<unsigned long>(mDumpable)) != 0) {
            report.partly |= kDumpableFlag;
            // Not told again as the change of a later module.
            mDumpable = dumpable;
        }
    }
    return report;
}

} // namespace zorvant::platform
