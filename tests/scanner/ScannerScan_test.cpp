// Whole scans through the scanner executable: real test modules in real folders, a real library
// database read back through SQL.

#include "crash_record_files.h"
#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <thread>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

class ScannerScan : public ScannerFolderTest {
protected:
    // A folder with that many copies of the effect module, fifty to a sub-folder.
    fs::path copiesOfTheEffect(int count) const {
        const fs::path folder = T() / "many";
        for (int i = 0; i < count; ++i) {
            const fs::path sub = folder / ("d" + std::to_string(i / 50));
            fs::create_directories(sub);
            fs::copy_file(vst2("effect"), sub / ("m" + std::to_string(i) + ".so"));
        }
        return folder;
    }
    // Two scanner processes with the same command line at once; both end with 0.
    void runTwoAtOnce(const std::vector<std::string> &arguments) const {
        RunResult first, second;
        std::thread other([&] { second = runScanner(arguments, T()); });
        first = runScanner(arguments, T());
        other.join();
        EXPECT_EQ(first.mExitCode, 0) << first.mErr;
        EXPECT_EQ(second.mExitCode, 0) << second.mErr;
    }
    // A scanner run in the background, with extra environment entries ("NAME=value"); ended by
    // SIGTERM, as a host or a user ends it.
    class ScanInBackground {
    public:
        ScanInBackground(const ScannerScan &test, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment) {
            std::vector<std::string> all{scannerPath(), "--db", test.mDb.string(), "--verbose"};
            all.insert(all.end(), arguments.begin(), arguments.end());
            std::vector<std::string> entries{"HOME=" + (test.T() / "home").string(),
                                             "XDG_STATE_HOME=" + (test.T() / "home/state").string()};
            entries.insert(entries.end(), environment.begin(), environment.end());
            // The child takes this process's environment as it is when it starts.
            std::vector<std::pair<std::string, std::optional<std::string>>> saved;
            for (const std::string &entry : entries) {
                const std::string name = entry.substr(0, entry.find('='));
                const char *old = std::getenv(name.c_str());
                saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
                ::setenv(name.c_str(), entry.substr(name.size() + 1).c_str(), 1);
            }
            mChild = std::make_unique<ipctest::ChildProcess>(all, test.T() / "background.out");
            for (const auto &[name, value] : saved) {
                if (value)
                    ::setenv(name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv(name.c_str());
            }
        }
        void Terminate() { mChild->Kill(); }

    private:
        std::unique_ptr<ipctest::ChildProcess> mChild;
    };

    // Each module of the library has its one plug-in once, and every plug-in row its module.
    static void expectOnePluginRowPerModule(const fs::path &db, int modules, const std::string &what) {
        EXPECT_EQ(queryOne(db, "SELECT count(*) FROM plugins"), std::to_string(modules)) << what;
        EXPECT_EQ(queryOne(db, "SELECT count(*) FROM (SELECT module_id FROM plugins GROUP BY module_id, "
                               "dev_identifier HAVING count(*) > 1)"),
                  "0")
            << what;
        EXPECT_EQ(queryOne(db, "SELECT count(*) FROM plugins WHERE module_id NOT IN (SELECT module_id FROM "
                               "plugin_modules)"),
                  "0")
            << what;
        EXPECT_EQ(queryOne(db, "SELECT count(*) FROM plugin_modules WHERE module_id NOT IN (SELECT module_id FROM "
                               "plugin_domains)"),
                  "0")
            << what;
    }
};

} // namespace

TEST_F(ScannerScan, Vst3BundlesOfOneDomain) {
    const fs::path folder = folderWith("vst3", {vst3("ZrvFactory3"), vst3("ZrvFactory2"), vst3("ZrvNoFactory"),
                                                vst3("ZrvEntryFails"), vst3("ZrvNegativeCount")});
    const RunResult run = scan({"--vst3", "main=" + folder.string()});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;

    const Rows rows = query(mDb, "SELECT p.dev_identifier, p.name, p.vendor, p.flags, p.scanstate, p.enabled "
                                 "FROM plugins AS p ORDER BY p.dev_identifier");
    const Rows expected = {
        {"device:vst3:audiofx:01234567-89ab-cdef-fedc-ba9876543210", "Harbor Compressor", "Northwind Audio", "1", "1",
         "1"},
        {"device:vst3:audiofx:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "Glacier Reverb", "Fjordline Instruments", "1",
         "1", "1"},
        {"device:vst3:instr:fedcba98-7654-3210-0123-456789abcdef", "Fj\xC3\xB8rd Pad", "Northwind Audio", "1", "1",
         "1"},
    };
    EXPECT_EQ(rows, expected);
    const std::map<std::string, int> states = moduleStates(mDb);
    EXPECT_EQ(states.at("ZrvFactory3.vst3"), 1);
    EXPECT_EQ(states.at("ZrvFactory2.vst3"), 1);
    EXPECT_EQ(states.at("ZrvNoFactory.vst3"), 3);
    EXPECT_EQ(states.at("ZrvEntryFails.vst3"), 3);
    EXPECT_EQ(states.at("ZrvNegativeCount.vst3"), 1);
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_domains WHERE id = 'main' AND enabled = 1"), "5");
    EXPECT_TRUE(run.OutHas("VST3: found: Harbor Compressor\n   vendor: Northwind Audio\n")) << run.mOut;
    EXPECT_TRUE(run.ErrHas("error: Failed to load plugin: ")) << run.mErr;
}

TEST_F(ScannerScan, Vst2ModulesRowsAndFailures) {
    const fs::path folder = folderWith("vst2", {vst2("effect"), vst2("synth"), vst2("shell"), vst2("noentry")});
    // Files that only look like modules.
    {
        std::ofstream random(folder / "x.so", std::ios::binary);
        std::mt19937 generator(7);
        for (int i = 0; i < 4096; ++i)
            random.put(static_cast<char>(generator()));
        std::ifstream elf(vst2("effect"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(elf)), std::istreambuf_iterator<char>());
        std::ofstream(folder / "truncated.so", std::ios::binary) << bytes.substr(0, 200);
        std::string other = bytes;
        other[18] = static_cast<char>(0xB7); // e_machine: AArch64
        other[19] = 0;
        std::ofstream(folder / "aarch64.so", std::ios::binary) << other;
    }
    const RunResult run = scan({"--vst2", "lx=" + folder.string()});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    const std::map<std::string, int> states = moduleStates(mDb);
    for (const char *name : {"zrv-vst2-effect.so", "zrv-vst2-synth.so", "zrv-vst2-shell.so"})
        EXPECT_EQ(states.at(name), 1) << name;
    for (const char *name : {"zrv-vst2-noentry.so", "x.so", "truncated.so", "aarch64.so"})
        EXPECT_EQ(states.at(name), 3) << name;
    EXPECT_EQ(countLines(run.mErr, "error: VST2: Failed to load plugin: "), 4) << run.mErr;
    EXPECT_TRUE(run.OutHas("VST2: not a plugin"));
    // The shell gives one row per named sub-plug-in, each with flags 1.
    const Rows shellRows =
        query(mDb, "SELECT p.flags, count(*) FROM plugins AS p JOIN plugin_modules AS m USING (module_id) "
                   "WHERE m.path LIKE '%shell.so' GROUP BY p.flags");
    ASSERT_EQ(shellRows.size(), 1u);
    EXPECT_EQ(shellRows[0][0], "1");
    EXPECT_GE(std::stoi(shellRows[0][1]), 3);
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugins WHERE dev_identifier LIKE 'device:vst:%' AND scanstate = 1"),
              std::to_string(2 + std::stoi(shellRows[0][1])));
}

TEST_F(ScannerScan, RescanLoadsNothingResetRenumbersAndDeletedModulesVanish) {
    const fs::path folder = folderWith("vst2", {vst2("effect"), vst2("synth")});
    const std::vector<std::string> arguments{"--vst2", "lx=" + folder.string()};
    ASSERT_EQ(scan(arguments).mExitCode, 0);
    const std::string idsBefore = queryOne(mDb, "SELECT group_concat(module_id) FROM plugin_modules");

    const RunResult again = scan(arguments);
    EXPECT_EQ(again.mExitCode, 0);
    EXPECT_FALSE(again.OutHas("check plugin at path")) << again.mOut;
    EXPECT_EQ(queryOne(mDb, "SELECT group_concat(module_id) FROM plugin_modules"), idsBefore);

    std::vector<std::string> reset = arguments;
    reset.insert(reset.end(), {"--reset", "vst2"});
    const RunResult renewed = scan(reset);
    EXPECT_EQ(renewed.mExitCode, 0);
    EXPECT_EQ(countLines(renewed.mOut, "VST2: check plugin at path: "), 2);
    const Rows ids = query(mDb, "SELECT module_id FROM plugin_modules");
    ASSERT_EQ(ids.size(), 2u);
    for (const auto &row : ids)
        EXPECT_EQ(idsBefore.find(row[0]), std::string::npos) << idsBefore << " / " << row[0];

    fs::remove(folder / "zrv-vst2-synth.so");
    EXPECT_EQ(scan(arguments).mExitCode, 0);
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules WHERE path LIKE '%synth.so'"), "0");
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugins WHERE module_id NOT IN (SELECT module_id FROM "
                            "plugin_modules)"),
              "0");
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules"), "1");
}

// A plug-in that brings the process down is retried once, in the next run, and failed when the retry
// brings it down too; it is loaded again only when its file changes.
TEST_F(ScannerScan, CrashingModuleIsRetriedOnceThenFailed) {
    const fs::path a = folderWith("a", {vst2("effect")});
    const fs::path b = folderWith("b", {vst2("crash")});
    const fs::path c = folderWith("c", {vst2("synth")});
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string() + ",c=" + c.string()};
    const auto states = [&] { return moduleStates(mDb); };
    const fs::path crash = b / "zrv-vst2-crash.so";
    const std::string checkOfB = "VST2: check plugin at path: \"" + fs::canonical(crash).string();

    const RunResult run1 = scan(arguments);
    EXPECT_NE(run1.mExitCode, 0);
    EXPECT_EQ(states(), (std::map<std::string, int>{{"zrv-vst2-effect.so", 1}, {"zrv-vst2-crash.so", 0}}));

    // The retry loads b again, in state 4, and dies again.
    const RunResult run2 = scan(arguments);
    EXPECT_NE(run2.mExitCode, 0);
    EXPECT_TRUE(run2.OutHas(checkOfB)) << run2.mOut;
    EXPECT_TRUE(run2.OutHas("VST2: plugin already scanned. Retry")) << run2.mOut;
    EXPECT_EQ(states(), (std::map<std::string, int>{{"zrv-vst2-effect.so", 1}, {"zrv-vst2-crash.so", 4}}));

    const RunResult run3 = scan(arguments);
    EXPECT_EQ(run3.mExitCode, 0) << run3.mErr;
    EXPECT_EQ(states(), (std::map<std::string, int>{
                            {"zrv-vst2-effect.so", 1}, {"zrv-vst2-crash.so", 2}, {"zrv-vst2-synth.so", 1}}));
    EXPECT_FALSE(run3.OutHas(checkOfB)) << run3.mOut;

    fs::last_write_time(crash, fs::last_write_time(crash) + std::chrono::hours(1));
    const RunResult run4 = scan(arguments);
    EXPECT_NE(run4.mExitCode, 0);
    EXPECT_TRUE(run4.OutHas(checkOfB)) << run4.mOut;
}

// A module whose load brought the process down once, for a reason that was not its own, is loaded
// again in the next run and kept.
TEST_F(ScannerScan, ModuleThatCrashesOnlyOnItsFirstLoadIsScannedByTheRetry) {
    const fs::path folder = folderWith("x", {vst2("crashonce"), vst2("synth")});
    const std::vector<std::string> arguments{"--vst2", "x=" + folder.string()};
    const std::vector<std::string> environment{"ZRV_FIXTURE_CRASH_MARK=" + (T() / "crashed").string()};
    const auto run = [&] { return scan(arguments, environment); };
    EXPECT_NE(run().mExitCode, 0);
    EXPECT_EQ(moduleStates(mDb).at("zrv-vst2-crashonce.so"), 0);
    const RunResult retry = run();
    EXPECT_EQ(retry.mExitCode, 0) << retry.mErr;
    EXPECT_EQ(moduleStates(mDb), (std::map<std::string, int>{{"zrv-vst2-crashonce.so", 1}, {"zrv-vst2-synth.so", 1}}));
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugins AS p JOIN plugin_modules AS m USING (module_id) "
                            "WHERE m.path LIKE '%crashonce.so' AND p.scanstate = 1 AND p.enabled = 1"),
              "1");
}

// A run of the other format, or of other domains, does not reach an interrupted module and leaves it
// as it is, also when its interruption left a crash record: only the run that loads the module again
// spends its retry. One module was stopped by SIGTERM while it loaded (no record), the other crashed.
TEST_F(ScannerScan, ARetryIsSpentOnlyByARunThatLoadsTheModule) {
    const fs::path v3 = folderWith("v3", {vst3("ZrvFactory2")});
    const fs::path slow = folderWith("slow", {vst2("sleep")});
    const fs::path crashing = folderWith("crashing", {vst2("crash")});
    const auto states = [&] { return moduleStates(mDb); };

    const fs::path entered = T() / "entered";
    {
        ScanInBackground stopped(*this, {"--vst2", "a=" + slow.string()},
                                 {"ZRV_FIXTURE_ENTERED=" + entered.string(), "ZRV_FIXTURE_SLEEP_MS=600000"});
        ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return fs::exists(entered); }));
        stopped.Terminate();
    }
    EXPECT_NE(scan({"--vst2", "b=" + crashing.string()}).mExitCode, 0);
    ASSERT_EQ(states(), (std::map<std::string, int>{{"zrv-vst2-sleep.so", 0}, {"zrv-vst2-crash.so", 0}}));
    ASSERT_NE(zrv_test::crashRecordsBeside(mDb), "");

    for (int run = 0; run < 2; ++run) {
        const RunResult other = scan({"--vst3", "d3=" + v3.string()});
        EXPECT_EQ(other.mExitCode, 0) << other.mErr;
        EXPECT_EQ(states(), (std::map<std::string, int>{
                                {"zrv-vst2-sleep.so", 0}, {"zrv-vst2-crash.so", 0}, {"ZrvFactory2.vst3", 1}}));
        EXPECT_NE(zrv_test::crashRecordsBeside(mDb), "");
    }

    const RunResult slowAgain = scan({"--vst2", "a=" + slow.string()}, {"ZRV_FIXTURE_SLEEP_MS=0"});
    EXPECT_EQ(slowAgain.mExitCode, 0) << slowAgain.mErr;
    EXPECT_TRUE(slowAgain.OutHas("VST2: plugin already scanned. Retry")) << slowAgain.mOut;
    EXPECT_EQ(states().at("zrv-vst2-sleep.so"), 1);
    EXPECT_EQ(states().at("zrv-vst2-crash.so"), 0);

    // The crashing module's retry, which a run of the other format leaves as it is, and its end.
    const RunResult retry = scan({"--vst2", "b=" + crashing.string()});
    EXPECT_NE(retry.mExitCode, 0);
    EXPECT_TRUE(retry.OutHas("VST2: plugin already scanned. Retry")) << retry.mOut;
    EXPECT_EQ(states().at("zrv-vst2-crash.so"), 4);
    EXPECT_EQ(scan({"--vst3", "d3=" + v3.string()}).mExitCode, 0);
    EXPECT_EQ(states().at("zrv-vst2-crash.so"), 4);
    const RunResult failed = scan({"--vst2", "b=" + crashing.string()});
    EXPECT_EQ(failed.mExitCode, 0) << failed.mErr;
    EXPECT_FALSE(failed.OutHas("check plugin at path")) << failed.mOut;
    EXPECT_EQ(states().at("zrv-vst2-crash.so"), 2);
}

// In a run of both formats each scan settles its own modules: the VST3 scan leaves the interrupted
// VST2 module alone, and the VST2 scan retries it.
TEST_F(ScannerScan, ARunOfBothFormatsRetriesAnInterruptedModuleOfTheSecond) {
    const fs::path v3 = folderWith("v3", {vst3("ZrvFactory2")});
    const fs::path v2 = folderWith("v2", {vst2("crashonce")});
    const std::vector<std::string> arguments{"--vst3", "x=" + v3.string(), "--vst2", "x=" + v2.string()};
    const std::vector<std::string> environment{"ZRV_FIXTURE_CRASH_MARK=" + (T() / "crashed").string()};
    EXPECT_NE(scan(arguments, environment).mExitCode, 0);
    EXPECT_EQ(moduleStates(mDb).at("zrv-vst2-crashonce.so"), 0);
    const RunResult retry = scan(arguments, environment);
    EXPECT_EQ(retry.mExitCode, 0) << retry.mErr;
    EXPECT_TRUE(retry.OutHas("VST2: plugin already scanned. Retry")) << retry.mOut;
    EXPECT_EQ(moduleStates(mDb), (std::map<std::string, int>{{"ZrvFactory2.vst3", 1}, {"zrv-vst2-crashonce.so", 1}}));
}

// A module whose library is missing fails to load and is loaded again by each run until the library
// is installed; then it is scanned, and a rescan loads nothing.
TEST_F(ScannerScan, AModuleWhoseLibraryIsMissingIsLoadedAgainOnceItIsThere) {
    const fs::path built = fixturesFolder() / "vst2-needs-library";
    const fs::path folder = folderWith("x", {built / "zrv-vst2-needslib.so"});
    const std::vector<std::string> arguments{"--vst2", "x=" + folder.string()};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const RunResult missing = scan(arguments);
        EXPECT_EQ(missing.mExitCode, 0) << missing.mErr;
        EXPECT_TRUE(missing.ErrHas("libzrv-needed.so: cannot open shared object file: No such file or directory"))
            << missing.mErr;
        EXPECT_TRUE(missing.OutHas("VST2: check plugin at path: ")) << missing.mOut;
        EXPECT_EQ(moduleStates(mDb), (std::map<std::string, int>{{"zrv-vst2-needslib.so", 3}}));
    }

    fs::create_directories(folder / "lib");
    fs::copy_file(built / "library" / "libzrv-needed.so", folder / "lib" / "libzrv-needed.so");
    const RunResult installed = scan(arguments);
    EXPECT_EQ(installed.mExitCode, 0) << installed.mErr;
    EXPECT_TRUE(installed.OutHas("VST2: plugin already scanned. Rescan")) << installed.mOut;
    // The library, found by the walk as well, is no plug-in.
    EXPECT_EQ(moduleStates(mDb), (std::map<std::string, int>{{"zrv-vst2-needslib.so", 1}, {"libzrv-needed.so", 3}}));
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugins WHERE scanstate = 1 AND enabled = 1"), "1");
    EXPECT_FALSE(scan(arguments).OutHas("check plugin at path"));
}

// Two scanners at once on one library: each module ends with one row per domain, however their
// lookups and inserts interleave.
TEST_F(ScannerScan, TwoScannersAtOnceAddEachModuleOnce) {
    const fs::path folder = copiesOfTheEffect(300);
    for (int round = 0; round < 3; ++round) {
        const fs::path db = createDatabase(T(), "twice-" + std::to_string(round) + ".db");
        const std::vector<std::string> arguments{"--db", db.string(), "--vst2", "x=" + folder.string()};
        runTwoAtOnce(arguments);
        EXPECT_EQ(queryOne(db, "SELECT count(*) FROM (SELECT m.path FROM plugin_modules AS m JOIN plugin_domains "
                               "AS d USING (module_id) GROUP BY m.path, d.id HAVING count(*) > 1)"),
                  "0")
            << "round " << round;
        EXPECT_EQ(queryOne(db, "SELECT count(*) FROM plugin_modules WHERE scanstate = 1"), "300");
        expectOnePluginRowPerModule(db, 300, "round " + std::to_string(round));
    }
}

// Two scanners that both reset the library they scan at once: whichever reset comes last, no plug-in
// row outlives its module and no module gets its plug-in twice.
TEST_F(ScannerScan, TwoScannersThatResetAtOnceLeaveNoOrphansOrDuplicates) {
    const fs::path folder = copiesOfTheEffect(300);
    for (int round = 0; round < 3; ++round) {
        const fs::path db = createDatabase(T(), "reset-" + std::to_string(round) + ".db");
        const std::vector<std::string> arguments{"--db",    db.string(), "--vst2", "x=" + folder.string(),
                                                 "--reset", "all"};
        ASSERT_EQ(runScanner(arguments, T()).mExitCode, 0);
        runTwoAtOnce(arguments);
        EXPECT_EQ(queryOne(db, "SELECT count(*) FROM plugin_modules WHERE scanstate = 1"), "300");
        expectOnePluginRowPerModule(db, 300, "round " + std::to_string(round));
    }
}

// Texts from outside reach the log file and the console with their control characters escaped: a
// line end in a file name or a domain id starts no line of its own, and no escape sequence reaches a
// terminal. The library keeps the texts as they are.
TEST_F(ScannerScan, ControlCharactersFromOutsideAreEscapedInEveryLine) {
    const std::string forged = "m\nerror: forged\x1b[2J\x07\r";
    const fs::path folder = T() / "forge";
    fs::create_directories(folder);
    fs::copy_file(vst2("effect"), folder / (forged + ".so"));
    // Not a library: the load error names the file.
    std::ofstream(folder / "x\nerror: forged too.so") << "not a library";
    const RunResult run = scan({"--vst2", "a\nb=" + folder.string()});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    const std::string log = ipctest::readFile(logFileBelow(T() / "home"));
    ASSERT_NE(log.find("VST2: finished scanning plugins"), std::string::npos);

    for (const std::string *text : {&run.mOut, &run.mErr, &log}) {
        EXPECT_EQ(text->find_first_of("\x1b\x07\r"), std::string::npos) << *text;
        for (const std::string &line : ipctest::splitLines(*text))
            EXPECT_NE(line.rfind("error: forged", 0), 0u) << *text;
    }
    const std::string shown = "m&x0Aerror: forged&x1B[2J&x07&x0D";
    EXPECT_TRUE(run.OutHas("VST2: found: " + shown + "\n")) << run.mOut;
    EXPECT_TRUE(run.OutHas("(a&x0Ab)")) << run.mOut;
    EXPECT_TRUE(run.ErrHas("error: VST2: Failed to load plugin: ")) << run.mErr;
    EXPECT_TRUE(run.ErrHas("x&x0Aerror: forged too.so")) << run.mErr;
    EXPECT_NE(log.find("VST2: found: " + shown), std::string::npos) << log;
    EXPECT_EQ(queryOne(mDb, "SELECT name FROM plugins"), forged);
}

// The library path of the command line, through the database tool and the scanner, and the
// bidirectional controls and line separators of a plug-in's name reach no line raw: a line end in the
// path starts no forged line, and nothing makes a terminal show a line's text in another order. The
// library keeps the name as it is.
TEST_F(ScannerScan, TheLibraryPathAndLayoutControlsAreEscapedInEveryLine) {
    const std::string library = "lib\nFORGED: injected.db";
    const RunResult made = runProgram({createDbPath(), library}, T(), zorvant::testing::kPatience, {}, T());
    ASSERT_EQ(made.mExitCode, 0) << made.mErr;
    const RunResult refused = runProgram({createDbPath(), library}, T(), zorvant::testing::kPatience, {}, T());
    EXPECT_EQ(refused.mExitCode, 1);
    EXPECT_EQ(refused.mErr, "create-library-db: 'lib&x0AFORGED: injected.db' exists already; not replacing it\n");

    const std::string name = "evil\u202Eos.\u2028Ring\u2066Mod\u2069\u2029";
    const fs::path folder = folderWith("layout", {});
    fs::copy_file(vst2("effect"), folder / (name + ".so"));
    const RunResult run = runProgram({scannerPath(), "--db", library, "--verbose", "--vst2", "a=" + folder.string()},
                                     T(), std::chrono::seconds(60), {}, T());
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    const std::string log = ipctest::readFile(logFileBelow(T() / "home"));
    ASSERT_NE(log.find("VST2: finished scanning plugins"), std::string::npos);

    for (const std::string *text : {&made.mOut, &made.mErr, &run.mOut, &run.mErr, &log}) {
        for (const char *raw : {"\u202E", "\u2028", "\u2029", "\u2066", "\u2069"})
            EXPECT_EQ(text->find(raw), std::string::npos) << *text;
        for (const std::string &line : ipctest::splitLines(*text))
            EXPECT_NE(line.find("FORGED"), 0u) << *text;
    }
    for (const std::string *text : {&made.mOut, &log})
        EXPECT_NE(text->find("Database: Open database 'lib&x0AFORGED: injected.db' (key: "), std::string::npos)
            << *text;
    EXPECT_TRUE(run.OutHas("VST2: found: evil&u202Eos.&u2028Ring&u2066Mod&u2069&u2029\n")) << run.mOut;
    EXPECT_EQ(queryOne(T() / library, "SELECT name FROM plugins"), name);
}

// Modules nobody here wrote: Debian's reverb plug-ins, when they are installed, copied into a folder
// of the test's own, so that other VST2 packages of the machine do not count.
TEST_F(ScannerScan, DebianLinuxVstPlugins) {
    const fs::path installed = "/usr/lib/lxvst";
    if (!fs::exists(installed / "DragonflyRoomReverb-vst.so"))
        GTEST_SKIP() << "dragonfly-reverb-vst is not installed";
    const fs::path lxvst = T() / "lxvst";
    fs::create_directories(lxvst);
    int modules = 0;
    for (const auto &entry : fs::directory_iterator(installed)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Dragonfly", 0) == 0 && entry.path().extension() == ".so") {
            fs::copy_file(entry.path(), lxvst / name);
            ++modules;
        }
    }
    const RunResult run = scan({"--vst2", "lx=" + lxvst.string()});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(countLines(run.mOut, "VST2: found: "), modules) << run.mOut;
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugins WHERE scanstate = 1 AND name LIKE 'Dragonfly%' "
                            "AND dev_identifier LIKE 'device:vst:%'"),
              std::to_string(modules));
    const RunResult again = scan({"--vst2", "lx=" + lxvst.string()});
    EXPECT_EQ(again.mExitCode, 0);
    EXPECT_FALSE(again.OutHas("check plugin at path")) << again.mOut;
}
