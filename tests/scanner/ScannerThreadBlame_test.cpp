// Whole scans through the scanner executable with threads that plug-in code starts past the scanner's
// pthread_create, and exits that come from one module's code while another module's code runs: each
// crash or exit is the module that started the thread or whose code it was, the module interrupted is
// checked again without spending its retry, and each settles within the runs that follow.

#include "crash_retry_support.h"
#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

class ScannerThreadBlame : public ScannerFolderTest {
protected:
    // The folder <name> holding the witness module as zrv-vst2-witness-<name>.so, whose files are
    // entered-<name>, hold-<name>, go-<name> and thread-<name> in the test's folder.
    fs::path witnessIn(const std::string &name) {
        const fs::path folder = T() / name;
        fs::create_directories(folder);
        fs::copy_file(vst2("witness"), folder / ("zrv-vst2-witness-" + name + ".so"));
        return folder;
    }
    fs::path file(const std::string &name) const { return T() / name; }
    void make(const std::string &name) const { std::ofstream(file(name)).flush(); }

    std::vector<std::string> environment(const std::vector<std::string> &more) const {
        std::vector<std::string> all{"ZRV_FIXTURE_DIR=" + T().string()};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    // A fresh library for one case of a table.
    void startCase(const std::string &name) { mDb = createDatabase(T(), name + ".db"); }
};

} // namespace

// Module A's own thread starts a second thread with the C library's pthread_create, or by a clone of
// its own, while module B is in its entry, and that thread faults inside the C library, or calls exit,
// while module C loads. It is A's crash, whether A's first thread lives on or returned at once: B, whose
// call it was born in, is kept, and C is checked again and scanned.
TEST_F(ScannerThreadBlame, AThreadThatAModulesThreadStartsWhileAnotherModuleLoadsIsTheStartersCrash) {
    const struct {
        std::string mHow;
        std::string mStarter;
    } cases[] = {{"libc", "later"}, {"libc", "later-lingering"}, {"exit", "later-lingering"}, {"libc", "later-clone"}};
    for (const auto &[how, starter] : cases) {
        SCOPED_TRACE(how + " " + starter);
        for (const fs::path &folder : {T() / "a", T() / "b", T() / "c"})
            fs::remove_all(folder);
        for (const std::string name : {"entered-b", "entered-c", "go-b"})
            fs::remove(file(name));
        startCase(how + "-" + starter);
        const fs::path a = folderWith("a", {vst2("starter")});
        const fs::path b = witnessIn("b");
        const fs::path c = witnessIn("c");
        make("hold-b");
        make("hold-c");
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string() + ",c=" + c.string()};

        const RunResult first = scan(
            arguments,
            environment({"ZRV_FIXTURE_STARTER=" + starter, "ZRV_FIXTURE_START_AFTER=" + file("entered-b").string(),
                         "ZRV_FIXTURE_BORN=" + file("go-b").string(),
                         "ZRV_FIXTURE_CRASH_AFTER=" + file("entered-c").string(), "ZRV_FIXTURE_MISBEHAVE=" + how}));
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;
        EXPECT_EQ(ipctest::readFile(crashRecord()), "1 3 0\n");
        EXPECT_EQ(moduleStates(mDb),
                  (States{{"zrv-vst2-starter.so", 1}, {"zrv-vst2-witness-b.so", 1}, {"zrv-vst2-witness-c.so", 0}}));

        fs::remove(file("hold-b"));
        fs::remove(file("hold-c"));
        const RunResult second = scan(arguments, environment({}));
        EXPECT_EQ(second.mExitCode, 0) << second.mErr;
        EXPECT_EQ(moduleStates(mDb),
                  (States{{"zrv-vst2-starter.so", 2}, {"zrv-vst2-witness-b.so", 1}, {"zrv-vst2-witness-c.so", 1}}));
    }
}

// A thread that module A starts with the C library's pthread_create as another of its threads ends,
// within one call, leaves the number of threads as it was. It is A's all the same: when a later module's
// call changes the number (B starts a thread) it is not taken for B's, and its fault inside the C library
// while C loads is A's crash. The moment is made certain by the module; the case runs 20 times.
TEST_F(ScannerThreadBlame, AThreadBornWhileAnotherEndsInTheSameCallIsThatCallsModules) {
    const fs::path a = folderWith("a", {vst2("starter")});
    const fs::path b = witnessIn("b");
    const fs::path c = witnessIn("c");
    make("thread-b");
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string() + ",c=" + c.string()};
    for (int round = 0; round < 20 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        startCase("swap-" + std::to_string(round));
        fs::remove(file("entered-c"));
        make("hold-c");
        const RunResult first =
            scan(arguments,
                 environment({"ZRV_FIXTURE_STARTER=swap", "ZRV_FIXTURE_CRASH_AFTER=" + file("entered-c").string()}));
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;
        EXPECT_EQ(ipctest::readFile(crashRecord()), "1 3 0\n");
    }

    fs::remove(file("hold-c"));
    const RunResult second = scan(arguments, environment({}));
    EXPECT_EQ(second.mExitCode, 0) << second.mErr;
    EXPECT_EQ(moduleStates(mDb),
              (States{{"zrv-vst2-starter.so", 2}, {"zrv-vst2-witness-b.so", 1}, {"zrv-vst2-witness-c.so", 1}}));
}

// A thread that a module starts with the C library's pthread_create calls the C library's exit while
// the module's entry still runs: from a function of the module (errx) or as the thread's very start
// routine, so that no code of the module is on its stack. Either is the module's exit: the run ends as
// its crash with exit code 1, it is retried once and then failed, and the module after it is scanned.
TEST_F(ScannerThreadBlame, AnExitOnAThreadStartedPastPthreadCreateDuringTheCallIsThatModulesCrash) {
    for (const std::string how : {"errx", "exit-routine"}) {
        SCOPED_TRACE(how);
        startCase(how);
        const fs::path a = folderWith("a-" + how, {vst2("starter")});
        const fs::path b = folderWith("b-" + how, {vst2("effect")});
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        expectRetriedOnceThenFailed(
            [&] { return scan(arguments, environment({"ZRV_FIXTURE_STARTER=" + how})); }, mDb,
            States{{"zrv-vst2-starter.so", 2}, {"zrv-vst2-effect.so", 1}}, 1,
            [&](const RunResult &run) {
                EXPECT_TRUE(run.ErrHas("error: Plugins: plugin code of module 1 ended the process with exit status 0; "
                                       "the scan ends here as that module's crash"))
                    << run.mErr;
                EXPECT_EQ(ipctest::readFile(crashRecord()), "1 1 0\n");
            });
    }
}

// Module A leaves a handler of SIGUSR1 that calls exit, or errx (whose exit is the C library's own and
// tells no caller); the signal comes while module B is in its entry and runs A's handler on the thread
// that checks B. The exit is A's code's: A is failed, B is checked again and scanned.
TEST_F(ScannerThreadBlame, AnExitFromAModulesSignalHandlerWhileAnotherLoadsIsThatModulesCrash) {
    for (const std::string how : {"exit", "errx"}) {
        SCOPED_TRACE(how);
        startCase("handler-" + how);
        const fs::path a = folderWith("a-" + how, {vst2("starter")});
        const fs::path b = witnessIn("b-" + how);
        make("hold-b-" + how);
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        std::vector<std::string> command{scannerPath(), "--db", mDb.string(), "--verbose"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const RunResult first =
            runProgram(command, T(), std::chrono::seconds(60),
                       environment({"ZRV_FIXTURE_STARTER=handler", "ZRV_FIXTURE_HANDLER_EXIT=" + how}), {},
                       kNoClosedOutput, [&](pid_t scanner) {
                           if (zorvant::testing::WaitUntil([&] { return fs::exists(file("entered-b-" + how)); }))
                               ::kill(scanner, SIGUSR1);
                       });
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;
        EXPECT_TRUE(first.ErrHas("error: Plugins: plugin code of module 1 ended the process with exit status 0"))
            << first.mErr;
        EXPECT_EQ(ipctest::readFile(crashRecord()), "1 2 0\n");

        fs::remove(file("hold-b-" + how));
        const RunResult second = scan(arguments, environment({}));
        EXPECT_EQ(second.mExitCode, 0) << second.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-starter.so", 2}, {"zrv-vst2-witness-b-" + how + ".so", 1}}));
    }
}

// A thread that a module starts with the C library's pthread_create overflows its stack while the next
// module loads. The census had it give itself an alternate signal stack, so the fault handler runs and
// records the crash as that module's; the module being loaded is checked again and scanned.
TEST_F(ScannerThreadBlame, AStackOverflowOnAThreadStartedPastPthreadCreateIsItsModulesCrash) {
    const fs::path a = folderWith("a", {vst2("starter")});
    const fs::path b = witnessIn("b");
    make("hold-b");
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
    const RunResult first = scan(arguments, environment({"ZRV_FIXTURE_STARTER=unseen", "ZRV_FIXTURE_MISBEHAVE=overflow",
                                                         "ZRV_FIXTURE_CRASH_AFTER=" + file("entered-b").string()}));
    EXPECT_EQ(first.mExitCode, 1) << first.mErr;
    EXPECT_EQ(ipctest::readFile(crashRecord()), "1 2 0\n");

    fs::remove(file("hold-b"));
    const RunResult second = scan(arguments, environment({}));
    EXPECT_EQ(second.mExitCode, 0) << second.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-starter.so", 2}, {"zrv-vst2-witness-b.so", 1}}));
}
