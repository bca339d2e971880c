#include "platform/process_state_guard.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

constexpr int kTimerKinds[] = {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF};

// The kernel's signals only: the C library copies a whole sigset_t out of the kernel's shorter one, so
// the bytes past them hold whatever its stack held. Signal n is bit n - 1.
bool same_signals(const sigset_t &a, const sigset_t &b) {
    constexpr std::size_t kKernelBytes = (NSIG - 1 + 7) / 8;
    static_assert(kKernelBytes <= sizeof(sigset_t));
    return std::memcmp(&a, &b, kKernelBytes) == 0;
}

// The C library adds the kernel's SA_RESTORER to every action it sets, so an action put back reads with
// it where the original default did not.
constexpr int kRestorerFlag = 0x04000000;

bool same_disposition(const struct sigaction &a, const struct sigaction &b) {
    return a.sa_sigaction == b.sa_sigaction && (a.sa_flags & ~kRestorerFlag) == (b.sa_flags & ~kRestorerFlag) &&
           same_signals(a.sa_mask, b.sa_mask);
}

bool same_stack(const stack_t &a, const stack_t &b) {
    if ((a.ss_flags & SS_DISABLE) != 0 || (b.ss_flags & SS_DISABLE) != 0) {
        return (a.ss_flags & SS_DISABLE) == (b.ss_flags & SS_DISABLE);
    }
    return a.ss_sp == b.ss_sp && a.ss_size == b.ss_size;
}

bool running(const itimerval &timer) { return timer.it_value.tv_sec != 0 || timer.it_value.tv_usec != 0; }

bool same_limit(const rlimit &a, const rlimit &b) { return a.rlim_cur == b.rlim_cur && a.rlim_max == b.rlim_max; }

// RLIM_INFINITY is the largest value, so the plain comparison holds for it too.
bool put_back_limit(int resource, const rlimit &before, const rlimit &now) {
    if (setrlimit(resource, &before) == 0) {
        return true;
    }
    // Without the privilege to raise the hard value again, at least the soft one comes back as far as
    // the new hard value lets it.
    const rlimit nearest{std::min(before.rlim_cur, now.rlim_max), now.rlim_max};
    setrlimit(resource, &nearest);
    return nearest.rlim_cur >= before.rlim_cur;
}

bool same_folder(const struct stat &status, dev_t device, ino_t inode) {
    return status.st_dev == device && status.st_ino == inode;
}

} // namespace

std::size_t process_state_part_names(std::uint32_t parts, char *buffer, std::size_t size) noexcept {
    static constexpr struct {
        std::uint32_t part;
        const char *name;
    } kNames[] = {{kSignalDispositions, "signal dispositions"},
                  {kSignalMask, "signal mask"},
                  {kAlternateSignalStack, "alternate signal stack"},
                  {kIntervalTimers, "interval timers"},
                  {kResourceLimits, "resource limits"},
                  {kUmask, "umask"},
                  {kWorkingFolder, "working folder"},
                  {kDescriptors, "descriptors"}};
    if (size == 0) {
        return 0;
    }
    std::size_t length = 0;
    const auto append = [&](const char *text) {
        for (; *text != '\0' && length + 1 < size; ++text) {
            buffer[length++] = *text;
        }
    };
    for (const auto &entry : kNames) {
        if ((parts & entry.part) == 0) {
            continue;
        }
        if (length != 0) {
            append(", ");
        }
        append(entry.name);
    }
    buffer[length] = '\0';
    return length;
}

process_state_guard::process_state_guard() noexcept {
    std::memset(mDispositions, 0, sizeof mDispositions);
    for (int index = 0; index < kSignals; ++index) {
        mHaveDisposition[index] = sigaction(kKeptSignals[index], nullptr, &mDispositions[index]) == 0;
    }
    sigemptyset(&mMask);
    pthread_sigmask(SIG_SETMASK, nullptr, &mMask);
    if (sigaltstack(nullptr, &mAlternateStack) != 0) {
        mAlternateStack.ss_flags = SS_DISABLE;
    }
    for (int timer = 0; timer < kTimers; ++timer) {
        getitimer(kTimerKinds[timer], &mTimers[timer]);
    }
    for (int resource = 0; resource < kLimits; ++resource) {
        mHaveLimit[resource] = getrlimit(resource, &mLimits[resource]) == 0;
    }
    // Reading the umask means setting it. For the moment between the two calls it is the strictest
    // one, so that a file another thread makes then is nobody's rather than everybody's.
    mUmask = umask(S_IRWXU | S_IRWXG | S_IRWXO);
    umask(mUmask);
    struct stat folder {};
    if (stat(".", &folder) == 0) {
        mHaveFolder = true;
        mFolderDevice = folder.st_dev;
        mFolderInode = folder.st_ino;
    }
    if (getcwd(mFolder, sizeof mFolder) == nullptr) {
        mFolder[0] = '\0';
    }
}

process_state_report process_state_guard::restore() noexcept {
    process_state_report report;
    const auto note = [&report](std::uint32_t part, bool putBack) {
        report.changed |= part;
        if (!putBack) {
            report.lost |= part;
        }
    };

    for (int index = 0; index < kSignals; ++index) {
        const int signal = kKeptSignals[index];
        struct sigaction now;
        std::memset(&now, 0, sizeof now);
        if (!mHaveDisposition[index] || sigaction(signal, nullptr, &now) != 0 ||
            same_disposition(now, mDispositions[index])) {
            continue;
        }
        note(kSignalDispositions, sigaction(signal, &mDispositions[index], nullptr) == 0);
    }

    sigset_t mask;
    sigemptyset(&mask);
    if (pthread_sigmask(SIG_SETMASK, nullptr, &mask) == 0 && !same_signals(mask, mMask)) {
        note(kSignalMask, pthread_sigmask(SIG_SETMASK, &mMask, nullptr) == 0);
    }

    stack_t stack{};
    if (sigaltstack(nullptr, &stack) == 0 && !same_stack(stack, mAlternateStack)) {
        stack_t wanted = mAlternateStack;
        if ((wanted.ss_flags & SS_DISABLE) != 0) {
            wanted = stack_t{};
            wanted.ss_flags = SS_DISABLE;
        } else {
            wanted.ss_flags = 0;
        }
        note(kAlternateSignalStack, sigaltstack(&wanted, nullptr) == 0);
    }

    for (int timer = 0; timer < kTimers; ++timer) {
        itimerval now{};
        if (running(mTimers[timer]) || getitimer(kTimerKinds[timer], &now) != 0 || !running(now)) {
            continue;
        }
        const itimerval stopped{};
        note(kIntervalTimers, setitimer(kTimerKinds[timer], &stopped, nullptr) == 0);
    }

    for (int resource = 0; resource < kLimits; ++resource) {
        rlimit now{};
        if (!mHaveLimit[resource] || getrlimit(resource, &now) != 0 || same_limit(now, mLimits[resource])) {
            continue;
        }
        note(kResourceLimits, put_back_limit(resource, mLimits[resource], now));
    }

    if (const mode_t now = umask(mUmask); now != mUmask) {
        note(kUmask, true);
    }

    struct stat folder {};
    if (mHaveFolder && (stat(".", &folder) != 0 || !same_folder(folder, mFolderDevice, mFolderInode))) {
        // The folder is known by its path only: one that was renamed or removed meanwhile is lost.
        const bool back = mFolder[0] != '\0' && chdir(mFolder) == 0 && stat(".", &folder) == 0 &&
                          same_folder(folder, mFolderDevice, mFolderInode);
        note(kWorkingFolder, back);
    }
    return report;
}

} // namespace zorvant::platform
