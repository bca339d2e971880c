/*
 * Notes a thread's signal mask, alternate signal stack, locales and the terminate and new handlers
 * on construction, and later puts back whatever differs. The restoring calls compare the present
 * state with the noted one and report which parts had changed and which could not be put back. The
 * alternate stack has its own call, apart from the rest. Construct and restore on the same thread,
 * since the mask, the alternate stack and the uselocale locale belong to the calling thread.
 */
#include "platform/thread_state_guard.h"

#include "platform/interval_timers.h"
#include "platform/signal_sets.h"

#include <cstring>
#include <pthread.h>

namespace zorvant::platform {

namespace {

// Two disabled stacks are equal whatever their address and size, which mean nothing then; one
// disabled and one enabled differ.
bool same_stack(const stack_t &a, const stack_t &b) {
    if ((a.ss_flags & SS_DISABLE) != 0 || (b.ss_flags & SS_DISABLE) != 0) {
        return (a.ss_flags & SS_DISABLE) == (b.ss_flags & SS_DISABLE);
    }
    return a.ss_sp == b.ss_sp && a.ss_size == b.ss_size;
}

// Whether the mask blocks a signal of the given set that the noted mask lets through.
bool newly_blocks(const sigset_t &now, const sigset_t &noted, const sigset_t &signals) {
    // The three signals that setitimer's timers raise.
    for (const int signal : {SIGALRM, SIGVTALRM, SIGPROF}) {
        if (sigismember(&signals, signal) == 1 && sigismember(&now, signal) == 1 && sigismember(&noted, signal) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// The calls given a null pointer only query, so construction changes nothing.
thread_state_guard::thread_state_guard() noexcept
    : mThreadLocale(uselocale(nullptr)), mTerminateHandler(std::get_terminate()), mNewHandler(std::get_new_handler()) {
    sigemptyset(&mMask);
    pthread_sigmask(SIG_SETMASK, nullptr, &mMask);
    if (sigaltstack(nullptr, &mAlternateStack) != 0) {
        // An unreadable stack counts as disabled, and restore_alternate_stack would then disable
        // one it finds.
        mAlternateStack.ss_flags = SS_DISABLE;
    }
    // Copied because a later setlocale may overwrite the returned string; a name that does not fit
    // is left out.
    if (const char *name = std::setlocale(LC_ALL, nullptr); name != nullptr && std::strlen(name) < sizeof mCLocale) {
        std::strcpy(mCLocale, name);
    }
}

process_state_report thread_state_guard::restore(interval_timers &timers) noexcept {
    process_state_report report;
    // A lost part is marked changed too, so lost bits noted here are a subset of changed.
    const auto note = [&report](std::uint32_t part, bool putBack) {
        report.changed |= part;
        if (!putBack) {
            report.lost |= part;
        }
    };

    sigset_t mask;
    sigemptyset(&mask);
    if (pthread_sigmask(SIG_SETMASK, nullptr, &mask) == 0 && !same_signals(mask, mMask)) {
        // Must come before the mask is put back: unblocking a pending timer signal delivers it at
        // once.
        if (newly_blocks(mask, mMask, timers.signals_of_stopped())) {
            report.changed |= timers.stop_and_drop();
        }
        note(kSignalMask, pthread_sigmask(SIG_SETMASK, &mMask, nullptr) == 0);
    }

    // The C++ global locale first: setting a named one sets the C library's locale too.
    try {
        if (std::locale() != mGlobalLocale) {
            std::locale::global(mGlobalLocale);
            report.changed |= kLocale;
        }
    } catch (...) {
        // An exception leaves the global locale in doubt, so it is reported as lost.
        note(kLocale, false);
    }
    // Compared separately, as the C locale can differ while the C++ one matches; an empty noted
    // name is skipped.
    if (mCLocale[0] != '\0') {
        const char *name = std::setlocale(LC_ALL, nullptr);
        if (name == nullptr || std::strcmp(name, mCLocale) != 0) {
            note(kLocale, std::setlocale(LC_ALL, mCLocale) != nullptr);
        }
    }
    // A thread without a locale of its own yields LC_GLOBAL_LOCALE, which uselocale also accepts
    // back.
    if (mThreadLocale != nullptr && uselocale(nullptr) != mThreadLocale) {
        note(kLocale, uselocale(mThreadLocale) != nullptr);
    }

    // Setting either handler cannot fail, so these parts are only ever marked changed.
    if (std::get_terminate() != mTerminateHandler) {
        std::set_terminate(mTerminateHandler);
        report.changed |= kTerminateHandler;
    }
    if (std::get_new_handler() != mNewHandler) {
        std::set_new_handler(mNewHandler);
        report.changed |= kNewHandler;
    }
    return report;
}

process_state_report thread_state_guard::restore_alternate_stack() noexcept {
    process_state_report report;
    stack_t stack{};
    if (sigaltstack(nullptr, &stack) == 0 && !same_stack(stack, mAlternateStack)) {
        stack_t wanted = mAlternateStack;
        if ((wanted.ss_flags & SS_DISABLE) != 0) {
            wanted = stack_t{};
            wanted.ss_flags = SS_DISABLE;
        } else {
            // A query may report SS_ONSTACK, which is a state and not a setting; zero simply
            // enables the stack.
            wanted.ss_flags = 0;
        }
        report.changed |= kAlternateSignalStack;
        // The kernel refuses this while the thread is running on its alternate stack, leaving the
        // part both changed and lost.
        if (sigaltstack(&wanted, nullptr) != 0) {
            report.lost |= kAlternateSignalStack;
        }
    }
    return report;
}

} // namespace zorvant::platform
