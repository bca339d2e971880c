// Whole scans through the scanner executable with plug-in modules that misbehave: code that throws,
// forks, crashes outside its own call or takes over the scanner's file descriptors is blamed on its
// own module, or on nobody, and harms neither the other modules nor the library.

#include "crash_record_files.h"
#include "crash_retry_support.h"
#include "scanner_folder_test.h"
#include "support/dead_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

class ScannerPluginFaults : public ScannerFolderTest {
protected:
    static void touch(const fs::path &module) {
        fs::last_write_time(module, fs::last_write_time(module) + std::chrono::hours(1));
    }

    // The environment of a run whose next module sleeps in its load and makes the file `entered` as
    // it begins, which a crashing module's thread waits for: the crash comes while that module loads.
    static std::vector<std::string> crashingDuringTheNextLoad(const fs::path &entered,
                                                              std::vector<std::string> environment = {}) {
        environment.insert(environment.end(),
                           {"ZRV_FIXTURE_CRASH_AFTER=" + entered.string(), "ZRV_FIXTURE_ENTERED=" + entered.string(),
                            "ZRV_FIXTURE_SLEEP_MS=600000"});
        return environment;
    }

    // A thread of the module (a fixture set off by variable=how) crashes while the next module loads:
    // that is its own module's crash with exit code 1, which the next run fails, while the module it
    // interrupted is checked again and scanned.
    void expectAThreadsCrashDuringTheNextLoadToBeItsModules(const std::string &module, const std::string &variable,
                                                            const std::string &how) {
        mDb = createDatabase(T(), how + ".db");
        const fs::path a = folderWith("a-" + how, {vst2(module)});
        const fs::path b = folderWith("b-" + how, {vst2("sleep")});
        const fs::path signal = T() / ("entered-" + how);
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        const std::string crashed = "zrv-vst2-" + module + ".so";

        const RunResult first = scan(arguments, crashingDuringTheNextLoad(signal, {variable + "=" + how}));
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{crashed, 1}, {"zrv-vst2-sleep.so", 0}}));
        EXPECT_EQ(ipctest::readFile(crashRecord()), "1 2 0\n");

        const RunResult second = scan(arguments, {"ZRV_FIXTURE_SLEEP_MS=0"});
        EXPECT_EQ(second.mExitCode, 0) << second.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{crashed, 2}, {"zrv-vst2-sleep.so", 1}}));
    }
};

} // namespace

// An exception out of a VST2 entry or a VST3 factory fails that module alone; the scan goes on with
// the next module, and the module is not loaded again while it is unchanged.
TEST_F(ScannerPluginFaults, PluginCodeThatThrowsFailsOnlyItsModule) {
    const fs::path two = folderWith("vst2", {vst2("throw"), vst2("effect"), vst2("synth")});
    const fs::path three = folderWith("vst3", {vst3("ZrvThrows"), vst3("ZrvFactory2")});
    const std::vector<std::string> arguments{"--vst3", "x=" + three.string(), "--vst2", "x=" + two.string()};
    const RunResult run = scan(arguments);
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-throw.so", 3},
                                         {"zrv-vst2-effect.so", 1},
                                         {"zrv-vst2-synth.so", 1},
                                         {"ZrvThrows.vst3", 3},
                                         {"ZrvFactory2.vst3", 1}}));
    EXPECT_FALSE(run.ErrHas("Scanning VST2 failed")) << run.mErr;
    EXPECT_FALSE(run.ErrHas("Scanning VST3 failed")) << run.mErr;
    EXPECT_TRUE(run.ErrHas("error: VST2: Failed to load plugin: couldn't load plugin (exception from plugin code: the "
                           "licence of Flint Gate was not found)"))
        << run.mErr;
    EXPECT_TRUE(run.ErrHas("error: Failed to load plugin: reading the plugin factory failed with exception: "))
        << run.mErr;
    // What the throwing factory gave before it threw is not kept.
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugins AS p JOIN plugin_modules AS m USING (module_id) "
                            "WHERE m.scanstate = 3"),
              "0");

    const RunResult again = scan(arguments);
    EXPECT_EQ(again.mExitCode, 0) << again.mErr;
    EXPECT_FALSE(again.OutHas("check plugin at path")) << again.mOut;
}

// A module whose entry forks returns in two processes. The copy ends as soon as it is back in the
// scanner, so it neither scans on nor writes: every module has its rows once.
TEST_F(ScannerPluginFaults, ACopyThatAPluginForksEndsAtOnce) {
    // The copy, orphaned when the scanner ends, becomes this process's child to wait for.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const zrv_test::FixtureTrace trace;
    const fs::path a = folderWith("a", {vst2("fork")});
    const fs::path b = folderWith("b", {vst2("effect"), vst2("synth")});
    const RunResult run = scan({"--vst2", "a=" + a.string() + ",b=" + b.string()});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;

    pid_t copy = -1;
    for (const std::string &line : trace.lines())
        if (line.rfind("forked ", 0) == 0)
            copy = static_cast<pid_t>(std::stoi(line.substr(7)));
    ASSERT_GT(copy, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const Rows rows = query(mDb, "SELECT m.path, count(p.plugin_id) FROM plugin_modules AS m "
                                 "LEFT JOIN plugins AS p USING (module_id) GROUP BY m.module_id ORDER BY m.path");
    ASSERT_EQ(rows.size(), 3u);
    for (const auto &row : rows)
        EXPECT_EQ(row[1], "1") << row[0];
    EXPECT_EQ(moduleStates(mDb),
              (States{{"zrv-vst2-fork.so", 1}, {"zrv-vst2-effect.so", 1}, {"zrv-vst2-synth.so", 1}}));
}

// A thread that a module leaves behind crashes while the next module is being loaded, with the
// crasher still loaded (in its own code) or unloaded already (returning into code that is gone). The
// crasher is failed; the module being loaded is checked again and kept, also when the crasher's file
// changes and it crashes once more.
TEST_F(ScannerPluginFaults, AThreadCrashIsBlamedOnItsModuleNotOnTheModuleBeingLoaded) {
    for (const std::string how : {"loaded", "unloaded"}) {
        SCOPED_TRACE(how);
        mDb = createDatabase(T(), how + ".db");
        const fs::path a = folderWith("a-" + how, {vst2("threadcrash")});
        const fs::path b = folderWith("b-" + how, {vst2("sleep")});
        // The sleeping module's entry opens it; the crasher's thread waits for that.
        const fs::path signal = T() / ("entered-" + how);
        if (how == "unloaded") {
            ASSERT_EQ(::mkfifo(signal.c_str(), 0600), 0);
        }
        const std::vector<std::string> crashing =
            crashingDuringTheNextLoad(signal, {"ZRV_FIXTURE_THREAD_CRASH=" + how});
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        const auto forget = [&] {
            if (how == "loaded")
                fs::remove(signal);
        };

        const RunResult first = scan(arguments, crashing);
        EXPECT_NE(first.mExitCode, 0);
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-threadcrash.so", 1}, {"zrv-vst2-sleep.so", 0}}));
        EXPECT_TRUE(fs::exists(crashRecord()));
        forget();

        touch(a / "zrv-vst2-threadcrash.so");
        const RunResult second = scan(arguments, crashing);
        EXPECT_NE(second.mExitCode, 0);
        EXPECT_TRUE(second.OutHas("VST2: plugin already scanned. Rescan")) << second.mOut;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-threadcrash.so", 1}, {"zrv-vst2-sleep.so", 0}}));
        forget();

        const RunResult third = scan(arguments, {"ZRV_FIXTURE_SLEEP_MS=0"});
        EXPECT_EQ(third.mExitCode, 0) << third.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-threadcrash.so", 2}, {"zrv-vst2-sleep.so", 1}}));
        EXPECT_FALSE(third.OutHas("zrv-vst2-threadcrash.so\" [")) << third.mOut;
        EXPECT_EQ(zrv_test::crashRecordsBeside(mDb), "");
        EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugins AS p JOIN plugin_modules AS m USING (module_id) "
                                "WHERE m.path LIKE '%sleep.so' AND p.scanstate = 1 AND p.enabled = 1"),
                  "1");
    }
}

// A thread that a module started belongs to it wherever its fault lies and however it ends the
// process: a call through a null pointer, a fault inside the C library, a stack overflow (the thread
// has an alternate signal stack of its own for the handler), an exception nothing catches, exit or
// _exit. Each is that module's crash with exit code 1, while the module being loaded at that moment is
// checked again.
TEST_F(ScannerPluginFaults, APluginThreadThatFaultsOrExitsAnywhereIsItsModulesCrash) {
    for (const std::string how : {"null-call", "libc", "overflow", "throw", "exit", "_exit"}) {
        SCOPED_TRACE(how);
        expectAThreadsCrashDuringTheNextLoadToBeItsModules("threadcrash", "ZRV_FIXTURE_THREAD_CRASH", how);
    }
}

// A module that crashes while it is unloaded, after its rows were written, is retried once and then
// failed; the module after it is scanned.
TEST_F(ScannerPluginFaults, AModuleThatCrashesInItsUnloadIsRetriedOnceThenFailed) {
    for (const std::string how : {"destructor", "atexit"}) {
        SCOPED_TRACE(how);
        mDb = createDatabase(T(), how + ".db");
        const fs::path a = folderWith("a-" + how, {vst2("unloadcrash")});
        const fs::path b = folderWith("b-" + how, {vst2("effect")});
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        const std::vector<std::string> environment{"ZRV_FIXTURE_UNLOAD_CRASH=" + how};

        expectRetriedOnceThenFailed([&] { return scan(arguments, environment); }, mDb,
                                    States{{"zrv-vst2-unloadcrash.so", 2}, {"zrv-vst2-effect.so", 1}}, std::nullopt,
                                    [&](const RunResult &) {
                                        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-unloadcrash.so", 1}}));
                                    });
    }
}

// A plug-in that closes the scanner's file descriptors and opens files of its own would leave the
// library's connection reading those files: the run ends as that module's crash right after its call,
// before the connection reads or writes them. The library file is sound: it gets no corruption marker,
// keeps what it held, and the run ends with exit code 1.
TEST_F(ScannerPluginFaults, APluginThatTakesOverTheLibrarysDescriptorsStopsTheScanAndLeavesTheLibrarySound) {
    // More module rows than the connection's page cache holds, so that the next look-up after the
    // plug-in's load reads the file again.
    execute(mDb, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                 "INSERT INTO plugin_modules (path, arch, processor, scanstate, fingerprint) "
                 "SELECT printf('/elsewhere/%0200d.so', i), 2, 1, 1, '1:1' FROM n;"
                 "INSERT INTO plugin_domains (id, module_id, relpath, enabled) "
                 "SELECT 'elsewhere', module_id, '', 1 FROM plugin_modules;");
    ASSERT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules"), "20000");
    const fs::path a = folderWith("a", {vst2("closefds")});
    const fs::path b = folderWith("b", {vst2("effect")});
    const fs::path own = T() / "own";
    fs::create_directories(own);

    const RunResult run =
        scan({"--vst2", "a=" + a.string() + ",b=" + b.string()}, {"ZRV_FIXTURE_OWN_FOLDER=" + own.string()});
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_TRUE(run.ErrHas("error: Plugins: plugin code of module 20001 changed the scanner's descriptors beyond "
                           "what can be put back; the scan ends here as that module's crash"))
        << run.mErr;
    EXPECT_FALSE(fs::exists(mDb.string() + "-corrupted.txt"));
    EXPECT_EQ(queryOne(mDb, "PRAGMA quick_check"), "ok");
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_domains WHERE id = 'elsewhere'"), "20000");
    // The module row written before the take-over is kept.
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules WHERE path LIKE '%closefds.so'"), "1");
}

// A thread that a module starts with the C library's pthread_create, reached past the scanner's own
// (dlsym(RTLD_NEXT) or dlvsym), belongs to that module all the same: its fault inside the C library
// while the next module loads is the first module's crash, and the module being loaded is checked
// again and scanned.
TEST_F(ScannerPluginFaults, AThreadStartedPastTheScannersPthreadCreateIsItsModules) {
    for (const std::string how : {"next-thread", "versioned-thread"}) {
        SCOPED_TRACE(how);
        expectAThreadsCrashDuringTheNextLoadToBeItsModules("escape", "ZRV_FIXTURE_ESCAPE", how);
    }
}

// A plug-in thread that faults once the log says the next module's check begins, while the scanner
// writes that module's row: the crash is the thread's module's, and the next module is not blamed
// for it: the next run scans it.
TEST_F(ScannerPluginFaults, AFaultWhileTheNextModulesRowIsWrittenSparesThatModule) {
    const fs::path a = folderWith("a", {vst2("escape")});
    const fs::path b = folderWith("b", {vst2("effect")});
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};

    const RunResult first =
        scan(arguments, {"ZRV_FIXTURE_ESCAPE=watch-log", "ZRV_FIXTURE_WATCH=" + logFileBelow(T() / "home").string(),
                         "ZRV_FIXTURE_WATCH_TEXT=check plugin at path: \"" + (b / "zrv-vst2-effect.so").string()});
    EXPECT_EQ(first.mExitCode, 1) << first.mErr;
    const std::string record = ipctest::readFile(crashRecord());
    EXPECT_TRUE(record == "1 2 0\n" || record == "1 0 0\n") << record;

    const RunResult second = scan(arguments);
    EXPECT_EQ(second.mExitCode, 0) << second.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-escape.so", 2}, {"zrv-vst2-effect.so", 1}}));
}

// What a run leaves of the crash record, however it ends, is taken up by the next one: a claim left
// by a run killed during its settling, and a live record behind 1,100 stale lines. Either way the
// thread's module is blamed and the module it interrupted is spared, and no record stays: only the
// record file, empty, that the second run held.
TEST_F(ScannerPluginFaults, TheNextRunBlamesByWhatAKilledRunLeftOfTheRecord) {
    for (const std::string how : {"claimed", "behind stale lines"}) {
        SCOPED_TRACE(how);
        mDb = createDatabase(T(), how + ".db");
        const fs::path a = folderWith("a-" + how, {vst2("threadcrash")});
        const fs::path b = folderWith("b-" + how, {vst2("sleep")});
        const fs::path signal = T() / ("entered-" + how);
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};

        const RunResult first = scan(arguments, crashingDuringTheNextLoad(signal));
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;
        ASSERT_EQ(ipctest::readFile(crashRecord()), "1 2 0\n");
        if (how == "claimed") {
            fs::rename(crashRecord(), crashRecord().string() + "." + std::to_string(zorvant::testing::DeadProcessId()));
        } else {
            std::string stale;
            for (int line = 0; line < 1100; ++line)
                stale += "999 0 0\n";
            std::ofstream(crashRecord()) << stale << "1 2 0\n";
        }

        const RunResult second = scan(arguments, {"ZRV_FIXTURE_SLEEP_MS=0"});
        EXPECT_EQ(second.mExitCode, 0) << second.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-threadcrash.so", 2}, {"zrv-vst2-sleep.so", 1}}));
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(T()))
            if (entry.path().filename().string().starts_with(crashRecord().filename().string()))
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{crashRecord().filename().string()});
        EXPECT_EQ(ipctest::readFile(crashRecord()), "");
    }
}

// The record of a module whose file was removed is dropped once the library no longer holds the
// module, instead of being written back by every run.
TEST_F(ScannerPluginFaults, TheRecordOfARemovedModuleGoesWithIt) {
    const fs::path a = folderWith("a", {vst2("threadcrash")});
    const fs::path b = folderWith("b", {vst2("sleep")});
    const fs::path signal = T() / "entered";
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
    const RunResult first = scan(arguments, crashingDuringTheNextLoad(signal));
    EXPECT_EQ(first.mExitCode, 1) << first.mErr;
    ASSERT_EQ(ipctest::readFile(crashRecord()), "1 2 0\n");

    fs::remove(a / "zrv-vst2-threadcrash.so");
    const RunResult second = scan(arguments, {"ZRV_FIXTURE_SLEEP_MS=0"});
    EXPECT_EQ(second.mExitCode, 0) << second.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-sleep.so", 1}}));
    for (int run = 0; run < 2; ++run) {
        const RunResult later = scan(arguments);
        EXPECT_EQ(later.mExitCode, 0) << later.mErr;
    }
    EXPECT_EQ(zrv_test::crashRecordsBeside(mDb), "");
}

// A module that gives up root for nobody before it crashes, beside a library that nobody may not
// write into: the record's file was opened before the module ran, and the crash is recorded.
TEST_F(ScannerPluginFaults, ACrashAfterAModuleGaveUpRootIsRecorded) {
    ASSERT_EQ(::geteuid(), 0u) << "the test changes users";
    const fs::path modules = folderWith("modules", {vst2("dropsroot")});
    // Ended by the crash: the module gives null where it could not change the user.
    const RunResult crashed = scan({"--vst2", "a=" + modules.string()});
    EXPECT_EQ(crashed.mExitCode, 1) << crashed.mErr;
    EXPECT_EQ(ipctest::readFile(crashRecord()), "1 1 0\n");
}
