// Whole scans through the scanner executable with plug-in modules that change the scanner's process
// (signal dispositions, signal mask, alternate signal stack, timers, resource limits, umask, working
// folder) or end it (exit and its kin in a call, while the module is loaded or unloaded, in the parent
// of a fork). What can be put back is put back before the next module; what cannot, and every exit,
// ends the run as the crash of the module whose code it was, with exit code 1.

#include "crash_retry_support.h"
#include "scanner_folder_test.h"
#include "support/german_locale.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <locale>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

class ScannerPluginProcess : public ScannerFolderTest {
protected:
    std::string log() const { return ipctest::readFile(logFileBelow(T() / "home")); }

    // A verbose run whose outputs named in closedOutputs are closed pipes.
    RunResult scanWithOutputs(const std::vector<std::string> &arguments, const std::vector<std::string> &environment,
                              int closedOutputs) {
        std::vector<std::string> all{scannerPath(), "--db", mDb.string(), "--verbose"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(all, T(), std::chrono::seconds(60), environment, {}, closedOutputs);
    }

    // Gives the test's folder and everything in it to nobody, so that a scanner that runs as nobody, or
    // becomes nobody, may write its library, log and crash record there.
    void giveTheFolderToNobody() {
        const uid_t user = ::getpwnam("nobody")->pw_uid;
        const gid_t group = ::getgrnam("nogroup")->gr_gid;
        ASSERT_EQ(::lchown(T().c_str(), user, group), 0);
        for (const auto &entry : fs::recursive_directory_iterator(T()))
            ASSERT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
    }
    static bool haveNobody() { return ::getpwnam("nobody") != nullptr && ::getgrnam("nogroup") != nullptr; }
};

} // namespace

// The module after one that changed a part of the process sees that part as the scanner had it, and
// both modules are scanned: a default SIGPIPE no longer ends a scan whose output nobody reads, a
// pending alarm no longer kills it, a file limit of 0 no longer fails every later module, a German
// locale no longer changes how later modules' numbers are written, a terminate handler of the module
// no longer runs for a later module's uncaught exception, and a parent-death signal no longer kills
// the scan when the host ends. Without the German locale the locale cases are left out.
TEST_F(ScannerPluginProcess, WhatPluginCodeChangesOfTheProcessIsPutBackBeforeTheNextModule) {
    const fs::path probe = folderWith("b", {vst2("probeprocess")});
    std::vector<std::string> expected;
    {
        const zrv_test::FixtureTrace trace;
        const RunResult alone = scan({"--vst2", "b=" + probe.string()});
        ASSERT_EQ(alone.mExitCode, 0) << alone.mErr;
        expected = trace.linesStartingWith("probe ");
        ASSERT_FALSE(expected.empty());
    }
    const fs::path changer = folderWith("a", {vst2("changeprocess")});
    const struct {
        std::string mPart;
        std::string mAt;
        std::string mLogged;
        int mClosedOutputs;
    } cases[] = {
        {"sigpipe", "entry", "signal dispositions", kStdoutClosed},
        {"sigsegv", "load", "signal dispositions", kNoClosedOutput},
        {"altstack", "entry", "alternate signal stack", kNoClosedOutput},
        {"mask", "entry", "signal mask", kNoClosedOutput},
        {"alarm", "entry", "interval timers", kNoClosedOutput},
        {"itimer", "unload", "interval timers", kNoClosedOutput},
        {"nofile", "entry", "resource limits", kNoClosedOutput},
        {"umask", "unload", "umask", kNoClosedOutput},
        {"chdir", "load", "working folder", kNoClosedOutput},
        {"alarm-pending", "entry", "signal mask, interval timers", kNoClosedOutput},
        {"pdeathsig", "entry", "parent-death signal", kNoClosedOutput},
        {"dumpable", "load", "dumpable flag", kNoClosedOutput},
        {"terminate", "entry", "terminate handler", kNoClosedOutput},
        {"new-handler", "unload", "new handler", kNoClosedOutput},
        {"locale-cxx", "entry", "locale", kNoClosedOutput},
        {"locale-c", "load", "locale", kNoClosedOutput},
        {"uselocale", "entry", "locale", kNoClosedOutput},
    };
    const bool german = zorvant::testing::HaveGermanLocale();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mPart + " at " + c.mAt);
        if (c.mPart.find("locale") != std::string::npos && !german)
            continue;
        mDb = createDatabase(T(), c.mPart + ".db");
        fs::remove(logFileBelow(T() / "home"));
        const zrv_test::FixtureTrace trace;
        const RunResult run =
            scanWithOutputs({"--vst2", "a=" + changer.string() + ",b=" + probe.string()},
                            {"ZRV_FIXTURE_CHANGE=" + c.mPart, "ZRV_FIXTURE_CHANGE_AT=" + c.mAt}, c.mClosedOutputs);
        EXPECT_EQ(run.mExitCode, 0) << run.mErr;
        EXPECT_TRUE(trace.contains("change " + c.mPart));
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-changeprocess.so", 1}, {"zrv-vst2-probeprocess.so", 1}}));
        EXPECT_EQ(trace.linesStartingWith("probe "), expected);
        EXPECT_NE(log().find("Plugins: plugin code of module 1 changed the scanner's " + c.mLogged + "; put back"),
                  std::string::npos)
            << log();
    }
}

// A hard limit that plug-in code lowered cannot be raised again without privilege: the run
// ends there as that module's crash, before any later module is loaded into a process that would fail
// it. The next run retries the module, and the later module is scanned as if nothing had happened.
TEST_F(ScannerPluginProcess, ALimitThatCannotBeRaisedAgainEndsTheRunAsTheModulesCrash) {
    const bool root = ::geteuid() == 0;
    if (root && (asNobody({}).empty() || !haveNobody()))
        GTEST_SKIP() << "running as root without setpriv, or without the user nobody";
    const fs::path a = folderWith("a", {vst2("changeprocess")});
    const fs::path b = folderWith("b", {vst2("effect")});
    fs::create_directories(T() / "home");
    if (root)
        giveTheFolderToNobody();
    const auto run = [&](const std::vector<std::string> &environment) {
        std::vector<std::string> all{scannerPath(), "--db",   mDb.string(),
                                     "--verbose",   "--vst2", "a=" + a.string() + ",b=" + b.string()};
        return runProgram(root ? asNobody(all) : all, T(), std::chrono::seconds(60), environment);
    };

    const RunResult lowered = run({"ZRV_FIXTURE_CHANGE=nofile-hard"});
    EXPECT_EQ(lowered.mExitCode, 1) << lowered.mErr;
    EXPECT_TRUE(lowered.ErrHas("error: Plugins: plugin code of module 1 changed the scanner's resource limits beyond "
                               "what can be put back; the scan ends here as that module's crash"))
        << lowered.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-changeprocess.so", 0}}));

    const RunResult next = run({});
    EXPECT_EQ(next.mExitCode, 0) << next.mErr;
    EXPECT_TRUE(next.OutHas("VST2: plugin already scanned. Retry")) << next.mOut;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-changeprocess.so", 1}, {"zrv-vst2-effect.so", 1}}));
}

// A limit the scan does not depend on, lowered for good (a core size of 0 and 0, as copy protection
// sets it, by a scanner without privilege under an unlimited one), is put back as far as it can be
// and told; the run goes on and the module is scanned.
TEST_F(ScannerPluginProcess, ALoweredCoreLimitIsToldAndTheRunGoesOn) {
    const bool root = ::geteuid() == 0;
    if ((root && (asNobody({}).empty() || !haveNobody())) || ::access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "running as root without setpriv or the user nobody, or without prlimit";
    const fs::path a = folderWith("a", {vst2("changeprocess")});
    const fs::path b = folderWith("b", {vst2("effect")});
    fs::create_directories(T() / "home");
    if (root)
        giveTheFolderToNobody();
    std::vector<std::string> all{"/usr/bin/prlimit", "--core=unlimited:unlimited"};
    const std::vector<std::string> scanner{scannerPath(), "--db",   mDb.string(),
                                           "--verbose",   "--vst2", "a=" + a.string() + ",b=" + b.string()};
    for (const std::string &argument : root ? asNobody(scanner) : scanner)
        all.push_back(argument);

    const RunResult run = runProgram(all, T(), std::chrono::seconds(60), {"ZRV_FIXTURE_CHANGE=core"});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-changeprocess.so", 1}, {"zrv-vst2-effect.so", 1}}));
    EXPECT_NE(log().find("Plugins: plugin code of module 1 changed the scanner's resource limits; put back in part"),
              std::string::npos)
        << log();
    // The lowered limit is the process's from then on, not a change of the next module's.
    EXPECT_EQ(log().find("Plugins: plugin code of module 2"), std::string::npos) << log();
}

// The working folder is held, not its path: a scanner started in a folder that was removed since goes
// back to it after a module's chdir("/"), and the run goes on.
TEST_F(ScannerPluginProcess, AScannerStartedInARemovedFolderGoesBackToIt) {
    const fs::path a = folderWith("a", {vst2("changeprocess")});
    const fs::path b = folderWith("b", {vst2("effect")});
    const fs::path removed = T() / "removed";
    fs::create_directories(removed);
    std::vector<std::string> all{
        "/bin/sh",   "-c",     "cd \"$0\" && rmdir \"$0\" && exec \"$@\"", removed, scannerPath(), "--db", mDb.string(),
        "--verbose", "--vst2", "a=" + a.string() + ",b=" + b.string()};
    const RunResult run = runProgram(all, T(), std::chrono::seconds(60), {"ZRV_FIXTURE_CHANGE=chdir"});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_FALSE(fs::exists(removed));
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-changeprocess.so", 1}, {"zrv-vst2-effect.so", 1}}));
    EXPECT_NE(log().find("Plugins: plugin code of module 1 changed the scanner's working folder; put back"),
              std::string::npos)
        << log();
}

// As root, a module that gives the whole process to nobody leaves the scanner no way back: the run
// ends there as that module's crash, before its rows are written. The next run retries it, and the
// module after it is scanned.
TEST_F(ScannerPluginProcess, IdsThatCannotBePutBackEndTheRunAsTheModulesCrash) {
    if (::geteuid() != 0 || !haveNobody())
        GTEST_SKIP() << "giving the process away needs root and the user nobody";
    const fs::path a = folderWith("a", {vst2("changeprocess")});
    const fs::path b = folderWith("b", {vst2("effect")});
    fs::create_directories(T() / "home");
    giveTheFolderToNobody();
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};

    const RunResult given = scan(arguments, {"ZRV_FIXTURE_CHANGE=setresuid"});
    EXPECT_EQ(given.mExitCode, 1) << given.mErr;
    EXPECT_TRUE(given.ErrHas("error: Plugins: plugin code of module 1 changed the scanner's user and group ids, "
                             "file-system ids, capabilities beyond what can be put back; the scan ends here as that "
                             "module's crash"))
        << given.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-changeprocess.so", 0}}));
    EXPECT_EQ(ipctest::readFile(crashRecord()), "1 1 0\n");

    const RunResult next = scan(arguments);
    EXPECT_EQ(next.mExitCode, 0) << next.mErr;
    EXPECT_TRUE(next.OutHas("VST2: plugin already scanned. Retry")) << next.mOut;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-changeprocess.so", 1}, {"zrv-vst2-effect.so", 1}}));
}

// A module that installs a terminate handler of its own (crash reporters do) is not blamed for a later
// module's uncaught exception: its handler was put back, so the exception that a thread of the next
// module lets out is that module's crash, while the module after it is being loaded.
TEST_F(ScannerPluginProcess, AModulesTerminateHandlerDoesNotTakeALaterModulesException) {
    const fs::path a = folderWith("a", {vst2("changeprocess")});
    const fs::path b = folderWith("b", {vst2("threadcrash")});
    const fs::path c = folderWith("c", {vst2("sleep")});
    const fs::path signal = T() / "entered";
    const RunResult run = scan({"--vst2", "a=" + a.string() + ",b=" + b.string() + ",c=" + c.string()},
                               {"ZRV_FIXTURE_CHANGE=terminate", "ZRV_FIXTURE_THREAD_CRASH=throw",
                                "ZRV_FIXTURE_CRASH_AFTER=" + signal.string(), "ZRV_FIXTURE_ENTERED=" + signal.string(),
                                "ZRV_FIXTURE_SLEEP_MS=600000"});
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_EQ(moduleStates(mDb),
              (States{{"zrv-vst2-changeprocess.so", 1}, {"zrv-vst2-threadcrash.so", 1}, {"zrv-vst2-sleep.so", 0}}));
    EXPECT_EQ(ipctest::readFile(crashRecord()), "2 3 0\n");
}

// exit, _exit, _Exit or quick_exit from plug-in code, while the module is loaded, in its entry or
// while it is unloaded, ends the run as that module's crash: exit code 1 whatever status the plug-in
// gave, a crash record that names it, and the rest of the folders left for the next run. The module
// is retried once and then failed, and the module after it is scanned.
TEST_F(ScannerPluginProcess, AnExitFromPluginCodeEndsTheRunAsThatModulesCrash) {
    const struct {
        std::string mHow;
        std::string mAt;
        int mStateLeft; // unloading comes after the module's rows were written
    } cases[] = {
        {"exit", "entry", 0},       {"_exit", "load", 0},  {"_Exit", "unload", 1},
        {"quick_exit", "entry", 0}, {"exit", "unload", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mHow + " at " + c.mAt);
        mDb = createDatabase(T(), c.mHow + "-" + c.mAt + ".db");
        const fs::path a = folderWith("a-" + c.mHow + "-" + c.mAt, {vst2("exit")});
        const fs::path b = folderWith("b-" + c.mHow + "-" + c.mAt, {vst2("effect")});
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        const std::vector<std::string> environment{"ZRV_FIXTURE_EXIT=" + c.mHow, "ZRV_FIXTURE_EXIT_AT=" + c.mAt};

        expectRetriedOnceThenFailed(
            [&] { return scan(arguments, environment); }, mDb,
            States{{"zrv-vst2-exit.so", 2}, {"zrv-vst2-effect.so", 1}}, 1,
            [&](const RunResult &first) {
                EXPECT_TRUE(first.ErrHas("error: Plugins: plugin code of module 1 ended the process with exit "
                                         "status 5; the scan ends here as that module's crash"))
                    << first.mErr;
                EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-exit.so", c.mStateLeft}}));
                EXPECT_EQ(ipctest::readFile(crashRecord()), "1 1 0\n");
            });
    }
}

// A module whose entry forks and whose original process then exits: the scanner's process ended in
// plug-in code, which is that module's crash, and not a scan that succeeded. The copy, back in the
// scanner, ends at once without scanning on.
TEST_F(ScannerPluginProcess, AForkWhoseParentExitsEndsTheRunAsTheModulesCrash) {
    // The copy, orphaned when the scanner ends, becomes this process's child to wait for.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const zrv_test::FixtureTrace trace;
    const fs::path a = folderWith("a", {vst2("fork")});
    const fs::path b = folderWith("b", {vst2("effect")});
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};

    const RunResult run = scan(arguments, {"ZRV_FIXTURE_FORK=parent-exits"});
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_TRUE(run.ErrHas("error: Plugins: plugin code of module 1 ended the process with exit status 0")) << run.mErr;
    pid_t copy = -1;
    for (const std::string &line : trace.lines())
        if (line.rfind("forked ", 0) == 0)
            copy = static_cast<pid_t>(std::stoi(line.substr(7)));
    ASSERT_GT(copy, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-fork.so", 0}}));
    EXPECT_EQ(ipctest::readFile(crashRecord()), "1 1 0\n");

    const RunResult again = scan(arguments);
    EXPECT_EQ(again.mExitCode, 0) << again.mErr;
    EXPECT_TRUE(again.OutHas("VST2: plugin already scanned. Retry")) << again.mOut;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-fork.so", 1}, {"zrv-vst2-effect.so", 1}}));
    for (const std::string &line : trace.lines())
        if (const pid_t later = line.rfind("forked ", 0) == 0 ? std::stoi(line.substr(7)) : -1;
            later > 0 && later != copy)
            ::waitpid(later, &status, 0);
}

// The exits that pass the scanner's own exit functions: errx, whose exit is the C library's own, a
// library opened with RTLD_DEEPBIND, bound to the C library's exit, and pthread_exit on the thread
// that checks. Each ends the run as the module's crash with exit code 1, the next run retries the
// module, the third fails it and scans the module after it.
TEST_F(ScannerPluginProcess, AnExitPastTheScannersExitFunctionsEndsTheRunAsThatModulesCrash) {
    const struct {
        std::string mHow;
        std::string mTold;
    } cases[] = {
        {"errx", "ended the process with exit status 0"},
        {"deepbind", "ended the process with exit status 0"},
        {"pthread_exit", "ended the scanning thread with pthread_exit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mHow);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's runtime refuses to load a library with RTLD_DEEPBIND.
        if (c.mHow == "deepbind")
            continue;
#endif
        mDb = createDatabase(T(), c.mHow + ".db");
        const fs::path a = folderWith("a-" + c.mHow, {vst2("escape")});
        fs::create_directories(a / "lib");
        fs::copy(fixturesFolder() / "vst2" / "lib" / "libzrv-deepbind-exit.so.1", a / "lib");
        const fs::path b = folderWith("b-" + c.mHow, {vst2("effect")});
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        const std::vector<std::string> environment{"ZRV_FIXTURE_ESCAPE=" + c.mHow};

        const RunResult first = scan(arguments, environment);
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;
        EXPECT_TRUE(first.ErrHas("error: Plugins: plugin code of module 1 " + c.mTold +
                                 "; the scan ends here as that module's crash"))
            << first.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-escape.so", 0}}));
        EXPECT_EQ(ipctest::readFile(crashRecord()), "1 1 0\n");

        const RunResult retry = scan(arguments, environment);
        EXPECT_EQ(retry.mExitCode, 1) << retry.mErr;
        EXPECT_TRUE(retry.OutHas("VST2: plugin already scanned. Retry")) << retry.mOut;

        const RunResult third = scan(arguments, environment);
        EXPECT_EQ(third.mExitCode, 0) << third.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-escape.so", 2}, {"zrv-vst2-effect.so", 1}}));
    }
}
