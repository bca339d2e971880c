#include "platform/process_state_guard.h"

#include "platform/interval_timers.h"

#include "support/in_child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace zorvant::platform;
using zorvant::testing::InChild;

void onSignal(int) {}
void onFault(int, siginfo_t *, void *) {}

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
        {"a parent-death signal", kParentDeathSignal, [] { prctl(PR_SET_PDEATHSIG, SIGKILL); },
         [] {
             int signal = -1;
             prctl(PR_GET_PDEATHSIG, &signal);
             return signal == 0;
         }},
        {"the dumpable flag", kDumpableFlag, [] { prctl(PR_SET_DUMPABLE, 0); },
         [] { return prctl(PR_GET_DUMPABLE) == 1; }},
        {"a handler replaced by another", kSignalDispositions,
         [] {
             struct sigaction other {};
             other.sa_sigaction = onFault;
             other.sa_flags = SA_SIGINFO;
             sigaction(SIGSEGV, &other, nullptr);
         },
         [] {
             struct sigaction now {};
             sigaction(SIGSEGV, nullptr, &now);
             return now.sa_handler == onSignal && (now.sa_flags & SA_ONSTACK) != 0;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        InChild([&] {
            umask(022);
            ASSERT_NE(std::filesystem::current_path(), "/");
            ASSERT_EQ(prctl(PR_GET_DUMPABLE), 1);
            struct sigaction own {};
            own.sa_handler = onSignal;
            own.sa_flags = SA_ONSTACK;
            sigaction(SIGSEGV, &own, nullptr);
            interval_timers timers;
            process_state_guard guard;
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

// A timer that ran before the call is the caller's: it keeps running, whatever the call did to it.
TEST(ProcessStateGuard, LeavesATimerThatRanBefore) {
    InChild([] {
        std::signal(SIGALRM, SIG_IGN);
        alarm(100);
        interval_timers timers;
        process_state_guard guard;
        alarm(50);
        EXPECT_EQ(guard.restore(timers).changed, 0u);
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
                interval_timers timers;
                process_state_guard guard;
                const rlimit lowered{files.rlim_cur / 2, files.rlim_cur};
                ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
                const process_state_report report = guard.restore(timers);
                EXPECT_EQ(report.changed, kResourceLimits);
                EXPECT_EQ(report.lost, 0u);
                EXPECT_EQ(limitOf(RLIMIT_NOFILE).rlim_cur, files.rlim_cur);
                EXPECT_EQ(limitOf(RLIMIT_NOFILE).rlim_max, files.rlim_cur);
            }
            // Not down to 0: the sanitizers' own checks need descriptors.
            interval_timers timers;
            process_state_guard guard;
            const rlimit fewer{files.rlim_cur / 4, files.rlim_cur / 4};
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &fewer), 0);
            const process_state_report report = guard.restore(timers);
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

// Only the limits the scan depends on are lost when they cannot come back; a core size that copy
// protection lowered for good, as a process without privilege, is put back in part and the run goes on.
TEST(ProcessStateGuard, ALimitTheScanDoesNotDependOnIsPutBackInPart) {
    InChild(
        [] {
            interval_timers timers;
            process_state_guard guard;
            const rlimit none{0, 0};
            ASSERT_EQ(setrlimit(RLIMIT_CORE, &none), 0);
            const process_state_report report = guard.restore(timers);
            EXPECT_EQ(report.changed, kResourceLimits);
            EXPECT_EQ(report.partly, kResourceLimits);
            EXPECT_EQ(report.lost, 0u);
        },
        [] {
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            if (setrlimit(RLIMIT_CORE, &unlimited) != 0 || (geteuid() == 0 && setuid(65534) != 0))
                std::_Exit(2);
        });
}

// The working folder is held by a descriptor: a folder that was removed after the guard noted it is
// gone back to all the same.
TEST(ProcessStateGuard, GoesBackToARemovedWorkingFolder) {
    InChild([] {
        char folder[] = "/tmp/zrv-guard-folder-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        ASSERT_EQ(chdir(folder), 0);
        ASSERT_EQ(rmdir(folder), 0);
        struct stat before {};
        ASSERT_EQ(stat(".", &before), 0);
        interval_timers timers;
        process_state_guard guard;
        ASSERT_EQ(chdir("/"), 0);
        const process_state_report report = guard.restore(timers);
        EXPECT_EQ(report.changed, kWorkingFolder);
        EXPECT_EQ(report.lost, 0u);
        struct stat now {};
        ASSERT_EQ(stat(".", &now), 0);
        EXPECT_EQ(now.st_ino, before.st_ino);
        EXPECT_EQ(now.st_dev, before.st_dev);
    });
}

// Ids that a process with privilege left itself a way back to are put back; ids it gave up for good
// are lost.
TEST(ProcessStateGuard, PutsBackTheIdsWhereItCanAndOtherwiseReportsThemLost) {
    if (geteuid() != 0)
        GTEST_SKIP() << "changing the ids needs root";
    const struct {
        const char *mName;
        uid_t mSaved;
        std::uint32_t mLost;
    } cases[] = {{"a saved root id", 0, 0}, {"every id nobody's", 65534, kCredentials}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        InChild([&] {
            interval_timers timers;
            process_state_guard guard;
            ASSERT_EQ(setresgid(65534, 65534, 65534), 0);
            ASSERT_EQ(setresuid(65534, 65534, c.mSaved), 0);
            const process_state_report report = guard.restore(timers);
            EXPECT_NE(report.changed & kCredentials, 0u);
            EXPECT_EQ(report.lost, c.mLost);
            EXPECT_EQ(geteuid() == 0, c.mLost == 0);
            EXPECT_EQ(getegid() == 0, c.mLost == 0);
        });
    }
}

TEST(ProcessStateGuard, NamesThePartsInOneLine) {
    EXPECT_EQ(partNames(0), "");
    EXPECT_EQ(partNames(kUmask), "umask");
    EXPECT_EQ(partNames(kSignalDispositions | kResourceLimits | kWorkingFolder),
              "signal dispositions, resource limits, working folder");
    EXPECT_EQ(partNames(kLocale | kParentDeathSignal | kCredentials | kDescriptors),
              "locale, parent-death signal, user and group ids, descriptors");
    char small[8];
    EXPECT_EQ(process_state_part_names(kSignalMask, small, sizeof small), 7u);
    EXPECT_STREQ(small, "signal ");
}
