#include "platform/process_state_guard.h"

#include "support/in_child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace zorvant::platform;
using zorvant::testing::InChild;

void onSignal(int) {}

std::string partNames(std::uint32_t parts) {
    char buffer[256];
    process_state_part_names(parts, buffer, sizeof buffer);
    return buffer;
}

bool timerRunning(int which) {
    itimerval value{};
    getitimer(which, &value);
    return value.it_value.tv_sec != 0 || value.it_value.tv_usec != 0;
}

rlimit limitOf(int resource) {
    rlimit value{};
    getrlimit(resource, &value);
    return value;
}

} // namespace

// Each part that a call changes is named in the report and is as before once the guard restored it;
// the parts the call left alone are not named. In a child each, so that a slip leaves the test
// program as it was.
TEST(ProcessStateGuard, PutsBackEachPartTheCallChanged) {
    const struct {
        const char *mName;
        std::uint32_t mPart;
        std::function<void()> mChange;
        std::function<bool()> mAsBefore;
    } cases[] = {
        {"a handler", kSignalDispositions, [] { std::signal(SIGHUP, onSignal); },
         [] {
             struct sigaction now {};
             sigaction(SIGHUP, nullptr, &now);
             return now.sa_handler == SIG_DFL;
         }},
        {"an ignored signal", kSignalDispositions, [] { std::signal(SIGTERM, SIG_IGN); },
         [] {
             struct sigaction now {};
             sigaction(SIGTERM, nullptr, &now);
             return now.sa_handler == SIG_DFL;
         }},
        {"blocked signals", kSignalMask,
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
        {"an alarm", kIntervalTimers, [] { alarm(100); }, [] { return !timerRunning(ITIMER_REAL); }},
        {"a profiling timer", kIntervalTimers,
         [] {
             const itimerval later{{0, 0}, {100, 0}};
             setitimer(ITIMER_PROF, &later, nullptr);
         },
         [] { return !timerRunning(ITIMER_PROF); }},
        {"a lowered soft limit", kResourceLimits,
         [] {
             rlimit files = limitOf(RLIMIT_NOFILE);
             files.rlim_cur = 3;
             setrlimit(RLIMIT_NOFILE, &files);
         },
         [] { return limitOf(RLIMIT_NOFILE).rlim_cur > 3; }},
        {"a umask", kUmask, [] { umask(0277); },
         [] {
             const mode_t now = umask(022);
             return now == 022;
         }},
        {"a working folder", kWorkingFolder, [] { [[maybe_unused]] const int changed = chdir("/"); },
         [] { return std::filesystem::current_path() != "/"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        InChild([&] {
            umask(022);
            ASSERT_NE(std::filesystem::current_path(), "/");
            process_state_guard guard;
            EXPECT_EQ(guard.restore().changed, 0u);
            c.mChange();
            const process_state_report report = guard.restore();
            EXPECT_EQ(partNames(report.changed), partNames(c.mPart));
            EXPECT_EQ(report.lost, 0u);
            EXPECT_TRUE(c.mAsBefore());
            EXPECT_EQ(guard.restore().changed, 0u);
        });
    }
}

// The scanner's own alternate stack is the one given back, not merely some stack.
TEST(ProcessStateGuard, PutsBackTheAlternateSignalStack) {
    InChild([] {
        static char memory[64 * 1024];
        stack_t own{};
        own.ss_sp = memory;
        own.ss_size = sizeof memory;
        ASSERT_EQ(sigaltstack(&own, nullptr), 0);
        process_state_guard guard;
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        ASSERT_EQ(sigaltstack(&none, nullptr), 0);
        EXPECT_EQ(guard.restore().changed, kAlternateSignalStack);
        stack_t now{};
        sigaltstack(nullptr, &now);
        EXPECT_EQ(now.ss_sp, memory);
        EXPECT_EQ(now.ss_size, sizeof memory);
        EXPECT_EQ(now.ss_flags & SS_DISABLE, 0);
    });
}

// A timer that ran before the call is the caller's: it keeps running, whatever the call did to it.
TEST(ProcessStateGuard, LeavesATimerThatRanBefore) {
    InChild([] {
        std::signal(SIGALRM, SIG_IGN);
        alarm(100);
        process_state_guard guard;
        alarm(50);
        EXPECT_EQ(guard.restore().changed, 0u);
        EXPECT_TRUE(timerRunning(ITIMER_REAL));
    });
}

// A lowered hard limit stays lowered for a process without the privilege to raise it; the soft limit
// comes back as far as the new hard one lets it, and the report says which limit was lost, and only
// when the soft one falls short.
TEST(ProcessStateGuard, ALoweredHardLimitIsLostOnlyWhenTheSoftOneCannotComeBack) {
    InChild(
        [] {
            const rlimit files = limitOf(RLIMIT_NOFILE);
            ASSERT_GT(files.rlim_max, files.rlim_cur);
            {
                process_state_guard guard;
                const rlimit lowered{files.rlim_cur / 2, files.rlim_cur};
                ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
                const process_state_report report = guard.restore();
                EXPECT_EQ(report.changed, kResourceLimits);
                EXPECT_EQ(report.lost, 0u);
                EXPECT_EQ(limitOf(RLIMIT_NOFILE).rlim_cur, files.rlim_cur);
                EXPECT_EQ(limitOf(RLIMIT_NOFILE).rlim_max, files.rlim_cur);
            }
            // Not down to 0: the sanitizers' own checks need descriptors.
            process_state_guard guard;
            const rlimit fewer{files.rlim_cur / 4, files.rlim_cur / 4};
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &fewer), 0);
            const process_state_report report = guard.restore();
            EXPECT_EQ(report.changed, kResourceLimits);
            EXPECT_EQ(report.lost, kResourceLimits);
            EXPECT_EQ(limitOf(RLIMIT_NOFILE).rlim_cur, files.rlim_cur / 4);
        },
        [] {
            // Root may raise a hard limit again; the user nobody may not.
            if (geteuid() == 0 && setuid(65534) != 0)
                std::_Exit(2);
            rlimit files{};
            getrlimit(RLIMIT_NOFILE, &files);
            if (files.rlim_max == files.rlim_cur && files.rlim_cur > 64) {
                files.rlim_cur = 64;
                setrlimit(RLIMIT_NOFILE, &files);
            }
        });
}

TEST(ProcessStateGuard, NamesThePartsInOneLine) {
    EXPECT_EQ(partNames(0), "");
    EXPECT_EQ(partNames(kUmask), "umask");
    EXPECT_EQ(partNames(kSignalDispositions | kResourceLimits | kWorkingFolder),
              "signal dispositions, resource limits, working folder");
    char small[8];
    EXPECT_EQ(process_state_part_names(kSignalMask, small, sizeof small), 7u);
    EXPECT_STREQ(small, "signal ");
}
