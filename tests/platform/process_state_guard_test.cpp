#include "platform/process_state_guard.h"

#include "platform/interval_timers.h"

#include "support/in_child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// The calling thread's capability sets: inheritable, permitted, effective.
struct capabilities {
    std::uint64_t sets[3] = {};
};

capabilities capabilitiesNow() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    capabilities now;
    if (syscall(SYS_capget, &header, data) == 0) {
        for (int word = 0; word < 2; ++word) {
            now.sets[0] |= std::uint64_t(data[word].inheritable) << (32 * word);
            now.sets[1] |= std::uint64_t(data[word].permitted) << (32 * word);
            now.sets[2] |= std::uint64_t(data[word].effective) << (32 * word);
        }
    }
    return now;
}

bool dropFileAccess(bool permittedToo) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const std::uint32_t bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    data[0].effective &= ~bits;
    if (permittedToo)
        data[0].permitted &= ~bits;
    return syscall(SYS_capset, &header, data) == 0;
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
// are lost, with the file-system ids and the capabilities that went with them.
TEST(ProcessStateGuard, PutsBackTheIdsWhereItCanAndOtherwiseReportsThemLost) {
    if (geteuid() != 0)
        GTEST_SKIP() << "changing the ids needs root";
    const struct {
        const char *mName;
        uid_t mSaved;
        std::uint32_t mLost;
    } cases[] = {{"a saved root id", 0, 0},
                 {"every id nobody's", 65534, kCredentials | kFileSystemIds | kCapabilities}};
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

// As root: the file-system id, the capabilities of file access left out of the effective set, the groups
// and an ambient capability are put back; capabilities dropped from the permitted set are lost; one dropped
// from the bounding set, which only programs the process would run are given, is put back in part, and is
// the process's from then on.
TEST(ProcessStateGuard, PutsBackTheCredentialsWhereTheKernelLetsThem) {
    if (geteuid() != 0)
        GTEST_SKIP() << "changing the credentials needs root";
    const struct {
        const char *mName;
        std::function<bool()> mChange;
        std::uint32_t mChanged;
        std::uint32_t mLost;
        std::uint32_t mPartly;
    } cases[] = {
        {"the file-system id",
         [] {
             setfsuid(65534);
             return setfsuid(static_cast<uid_t>(-1)) == 65534;
         },
         kDumpableFlag | kFileSystemIds | kCapabilities, 0, 0},
        {"file access out of the effective set", [] { return dropFileAccess(false); }, kCapabilities, 0, 0},
        {"no groups", [] { return setgroups(0, nullptr) == 0; }, kGroups, 0, 0},
        {"an ambient capability",
         [] {
             __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
             __user_cap_data_struct data[2] = {};
             syscall(SYS_capget, &header, data);
             data[0].inheritable |= 1u << CAP_CHOWN;
             return syscall(SYS_capset, &header, data) == 0 &&
                    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_CHOWN, 0, 0) == 0;
         },
         kCapabilities, 0, 0},
        {"file access out of the permitted set", [] { return dropFileAccess(true); }, kCapabilities, kCapabilities, 0},
        {"a bounding capability", [] { return prctl(PR_CAPBSET_DROP, CAP_MKNOD, 0, 0, 0) == 0; }, kCapabilities, 0,
         kCapabilities},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        InChild(
            [&] {
                const gid_t groups[] = {4, 24};
                ASSERT_EQ(setgroups(2, groups), 0);
                const capabilities before = capabilitiesNow();
                interval_timers timers;
                process_state_guard guard;
                ASSERT_TRUE(c.mChange());
                const process_state_report report = guard.restore(timers);
                EXPECT_EQ(partNames(report.changed), partNames(c.mChanged));
                EXPECT_EQ(partNames(report.lost), partNames(c.mLost));
                EXPECT_EQ(partNames(report.partly), partNames(c.mPartly));
                EXPECT_EQ(setfsuid(static_cast<uid_t>(-1)), 0u);
                EXPECT_EQ(getgroups(0, nullptr), 2);
                if (c.mLost == 0 && c.mPartly == 0) {
                    EXPECT_EQ(capabilitiesNow().sets[2], before.sets[2]);
                    EXPECT_EQ(prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, CAP_CHOWN, 0, 0), 0);
                }
                // What was lost stays lost; the rest is as noted, or noted as it now is.
                if (c.mLost == 0) {
                    EXPECT_EQ(guard.restore(timers).changed, 0u);
                }
            },
            [] {
                // Without the setuid fix-ups the ids' changes would keep the sets as they are.
                if (prctl(PR_GET_SECUREBITS) != 0)
                    std::_Exit(2);
            });
    }
}

// What the calling thread sees of the machine cannot be put back: a root or a mount namespace of its
// own, a user namespace of its own, is reported lost, by what changed. Where the machine lets no process
// make one, the case is left out.
TEST(ProcessStateGuard, AChangedRootOrNamespaceIsLost) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a root of its own needs root";
    const struct {
        const char *mName;
        std::function<bool()> mChange;
        std::uint32_t mLost;
    } cases[] = {
        {"a mount namespace", [] { return unshare(CLONE_NEWNS) == 0; }, kMountNamespace},
        {"a root", [] { return chroot("/tmp") == 0; }, kRootFolder},
        {"a user namespace", [] { return unshare(CLONE_NEWUSER) == 0; }, kUserNamespace},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        InChild([&] {
            interval_timers timers;
            process_state_guard guard;
            if (!c.mChange()) {
                std::cout << "[ SKIPPED  ] " << c.mName << ": the machine does not let the process make one\n";
                return;
            }
            const process_state_report report = guard.restore(timers);
            EXPECT_EQ(partNames(report.lost), partNames(c.mLost));
            EXPECT_EQ(report.changed & c.mLost, c.mLost);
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
