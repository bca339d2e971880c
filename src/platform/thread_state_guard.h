#pragma once
// What a call into foreign code may change behind its caller's back that is cheap enough to put back
// after every call: the calling thread's signal mask (its alternate signal stack on request), and the C
// and C++ run-time's settings, which are the process's but cost no system call to read (the locales, the
// terminate and new handlers). Plug-ins
// set a locale of their own as toolkits do at start-up, and crash reporters install their terminate
// handler; left so, a later module's numbers would be written with digit grouping and its uncaught
// exception would run code of a module that is gone. The parts are listed in docs/scanner.md ("Plug-in
// code"); the floating-point environment is fp_environment_guard.h's, the process-wide rest
// process_state_guard.h's.

#include "platform/process_state_parts.h"

#include <clocale>
#include <csignal>
#include <exception>
#include <locale>
#include <new>

namespace zorvant::platform {

class interval_timers;

class thread_state_guard {
public:
    thread_state_guard() noexcept;
    thread_state_guard(const thread_state_guard &) = delete;
    thread_state_guard &operator=(const thread_state_guard &) = delete;

    // Compares the calling thread, which must be the one that made the guard, with what was noted and
    // puts back what differs. A mask that blocks a signal of a timer that was not running is put back
    // only after the timers stopped and that signal was dropped: a plug-in that blocks SIGALRM and lets
    // a short timer fire must not have the caller killed by it. May be called again.
    process_state_report restore(interval_timers &timers) noexcept;

    // The alternate signal stack, which only a fault handler runs on, and only when a thread's stack
    // overflowed: where the calls into one module follow each other, a stack of the module's own does
    // no harm that the module's check does not answer for, so that it is put back with the process state
    // rather than after every call.
    process_state_report restore_alternate_stack() noexcept;

private:
    sigset_t mMask;
    stack_t mAlternateStack{};
    std::locale mGlobalLocale;
    // The C library's locale by its name, which setlocale gives back; empty when it did not fit.
    char mCLocale[1024] = {};
    locale_t mThreadLocale = nullptr;
    std::terminate_handler mTerminateHandler = nullptr;
    std::new_handler mNewHandler = nullptr;
};

} // namespace zorvant::platform
