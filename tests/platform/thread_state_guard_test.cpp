#include "platform/thread_state_guard.h"

#include "platform/interval_timers.h"
#include "support/german_locale.h"
#include "support/in_child.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <exception>
#include <functional>
#include <locale>
#include <new>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/time.h>

namespace {

using namespace zorvant::platform;
using zorvant::testing::InChild;

[[noreturn]] void ownTerminate() { std::abort(); }
void ownNewHandler() { std::abort(); }

std::string partNames(std::uint32_t parts) {
    char buffer[256];
    process_state_part_names(parts, buffer, sizeof buffer);
    return buffer;
}

} // namespace

// Each part that a call changes is named in the report and is as before once the guard restored it.
// In a child each, so that a slip leaves the test program as it was.
TEST(ThreadStateGuard, PutsBackEachPartTheCallChanged) {
    const bool german = zorvant::testing::HaveGermanLocale();
    const struct {
        const char *mName;
        std::uint32_t mPart;
        bool mNeedsGerman;
        std::function<void()> mChange;
        std::function<bool()> mAsBefore;
    } cases[] = {
        {"blocked signals", kSignalMask, false,
         [] {
             sigset_t blocked;
             sigemptyset(&blocked);
             sigaddset(&blocked, SIGSEGV);
             pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
         },
         [] {
             sigset_t now;
             pthread_sigmask(SIG_BLOCK, nullptr, &now);
             return sigismember(&now, SIGSEGV) == 0;
         }},
        {"the C++ global locale", kLocale, true, [] { std::locale::global(std::locale("de_DE.UTF-8")); },
         [] { return std::locale().name() == "C" && std::strcmp(std::setlocale(LC_ALL, nullptr), "C") == 0; }},
        {"the C library's locale", kLocale, true, [] { std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); },
         [] { return std::strcmp(std::setlocale(LC_ALL, nullptr), "C") == 0; }},
        {"the thread's locale", kLocale, true,
         [] { uselocale(newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr))); },
         [] { return uselocale(static_cast<locale_t>(nullptr)) == LC_GLOBAL_LOCALE; }},
        {"the terminate handler", kTerminateHandler, false, [] { std::set_terminate(&ownTerminate); },
         [] { return std::get_terminate() != &ownTerminate; }},
        {"the new handler", kNewHandler, false, [] { std::set_new_handler(&ownNewHandler); },
         [] { return std::get_new_handler() == nullptr; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        if (c.mNeedsGerman && !german)
            continue;
        InChild([&] {
            ASSERT_EQ(std::strcmp(std::setlocale(LC_ALL, nullptr), "C"), 0);
            interval_timers timers;
            thread_state_guard guard;
            EXPECT_EQ(guard.restore(timers).changed, 0u);
            c.mChange();
            const process_state_report report = guard.restore(timers);
            EXPECT_EQ(partNames(report.changed), partNames(c.mPart));
            EXPECT_EQ(report.lost, 0u);
            EXPECT_TRUE(c.mAsBefore());
            EXPECT_EQ(guard.restore(timers).changed, 0u);
        });
    }
}

// The scanner's own alternate stack is the one given back, not merely some stack, and only where it is
// asked for: after every call only what costs (almost) nothing is.
TEST(ThreadStateGuard, PutsBackTheAlternateSignalStack) {
    InChild([] {
        static char memory[64 * 1024];
        stack_t own{};
        own.ss_sp = memory;
        own.ss_size = sizeof memory;
        ASSERT_EQ(sigaltstack(&own, nullptr), 0);
        interval_timers timers;
        thread_state_guard guard;
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        ASSERT_EQ(sigaltstack(&none, nullptr), 0);
        EXPECT_EQ(guard.restore(timers).changed, 0u);
        EXPECT_EQ(guard.restore_alternate_stack().changed, kAlternateSignalStack);
        stack_t now{};
        sigaltstack(nullptr, &now);
        EXPECT_EQ(now.ss_sp, memory);
        EXPECT_EQ(now.ss_size, sizeof memory);
        EXPECT_EQ(now.ss_flags & SS_DISABLE, 0);
    });
}

// A call that blocks SIGALRM and lets a short timer fire leaves its signal pending: putting the mask
// back first would deliver it and end the process. The timer is stopped and the signal dropped
// before the mask comes back; a timer that ran before the call is left to the caller.
TEST(ThreadStateGuard, APendingSignalOfATimerTheCallStartedIsDroppedBeforeTheMaskComesBack) {
    InChild([] {
        interval_timers timers;
        thread_state_guard guard;
        sigset_t alarmSignal;
        sigemptyset(&alarmSignal);
        sigaddset(&alarmSignal, SIGALRM);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &alarmSignal, nullptr), 0);
        const itimerval soon{{0, 0}, {0, 1000}};
        ASSERT_EQ(setitimer(ITIMER_REAL, &soon, nullptr), 0);
        sigset_t pending;
        do {
            sigpending(&pending);
        } while (sigismember(&pending, SIGALRM) == 0);
        const process_state_report report = guard.restore(timers);
        EXPECT_EQ(partNames(report.changed), partNames(kSignalMask | kIntervalTimers));
        sigset_t now;
        pthread_sigmask(SIG_BLOCK, nullptr, &now);
        EXPECT_EQ(sigismember(&now, SIGALRM), 0);
    });
}
