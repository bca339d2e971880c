// Whole runs of the scanner executable on a machine that gets in its way: the folders the scanner
// makes, the files beside the library and the library file itself are not what the scanner expects.

#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

#include <sys/stat.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

class ScannerMachine : public ScannerFolderTest {};

} // namespace

// A umask that leaves the owner no right to write or enter what is made: the scanner makes its
// folders below an empty home folder and then cannot go on below them. It warns and scans.
TEST_F(ScannerMachine, FoldersItMakesButCannotUseLeaveAWarningAndTheScanGoesOn) {
    const SharedFolder shared;
    ASSERT_FALSE(shared.path().empty());
    const fs::path home = shared.path() / "home";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::all);
    const fs::path db = createDatabase(shared.path());
    fs::permissions(db, fs::perms::all);
    const fs::path modules = shared.path() / "modules";
    fs::create_directories(modules);
    fs::copy(vst2("effect"), modules);
    const std::vector<std::string> scan = asNobody({"/bin/sh", "-c", "umask 0277 && exec \"$0\" \"$@\"", scannerPath(),
                                                    "--db", db.string(), "--vst2", "a=" + modules.string()});
    if (scan.empty())
        GTEST_SKIP() << "setpriv is missing";
    // The folders come from the home folder alone.
    const std::vector<std::string> environment{"HOME=" + home.string(), "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                               "XDG_CACHE_HOME", "XDG_STATE_HOME"};
    const RunResult run = runProgram(scan, T(), zorvant::testing::kPatience, environment);
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_TRUE(run.ErrHas("warning: AppEnv: the application's folders could not be made; the run goes on without "
                           "them\n"))
        << run.mErr;
    EXPECT_FALSE(run.ErrHas("terminate")) << run.mErr;
    EXPECT_EQ(moduleStates(db), (std::map<std::string, int>{{"zrv-vst2-effect.so", 1}}));
    // The folder that could not be used is one the run made itself.
    EXPECT_TRUE(fs::is_directory(home / ".cache"));
}

// A FIFO, a folder or a link where the crash record of the library goes is no record: the run neither
// waits on it nor renames it, also when a module crashes and the fault handler would append to it,
// and leaves nothing beside it.
TEST_F(ScannerMachine, ACrashRecordThatIsNotARegularFileIsIgnored) {
    const struct {
        const char *mName;
        std::function<void(const fs::path &record)> mPlace;
    } cases[] = {
        {"fifo", [](const fs::path &record) { ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0); }},
        {"folder",
         [](const fs::path &record) {
             fs::create_directory(record);
             std::ofstream(record / "kept") << "12 15 0\n";
         }},
        {"link", [](const fs::path &record) { fs::create_symlink("/dev/null", record); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        const fs::path run = T() / c.mName;
        const fs::path library = run / "library";
        fs::create_directories(library);
        const fs::path db = createDatabase(library);
        const fs::path record = db.string() + "-plugin-crash.txt";
        c.mPlace(record);
        const fs::path effect = folderWith(std::string(c.mName) + "-effect", {vst2("effect")});
        const fs::path crash = folderWith(std::string(c.mName) + "-crash", {vst2("crash")});
        // The record and whatever a claim would leave beside it (the library's own companions come and
        // go with the runs).
        const auto names = [&] {
            std::vector<std::string> found;
            for (const auto &entry : fs::directory_iterator(library))
                if (entry.path().filename().string().rfind(record.filename().string(), 0) == 0)
                    found.push_back(entry.path().filename().string());
            return found;
        };
        const fs::file_type type = fs::symlink_status(record).type();

        const RunResult scanned =
            runProgram({scannerPath(), "--db", db.string(), "--vst2", "a=" + effect.string()}, run);
        EXPECT_EQ(scanned.mExitCode, 0) << scanned.mErr;
        EXPECT_EQ(moduleStates(db), (std::map<std::string, int>{{"zrv-vst2-effect.so", 1}}));
        EXPECT_NE(ipctest::readFile(logFileBelow(run / "home"))
                      .find("Scanner: the plug-in crash record \"" + record.string() +
                            "\" is not a regular file; it is ignored"),
                  std::string::npos);

        const RunResult crashed =
            runProgram({scannerPath(), "--db", db.string(), "--vst2", "b=" + crash.string()}, run);
        // Ended by the crash, not killed at the time limit (-1).
        EXPECT_NE(crashed.mExitCode, 0) << crashed.mErr;
        EXPECT_NE(crashed.mExitCode, -1) << crashed.mErr;

        EXPECT_EQ(names(), std::vector<std::string>{record.filename().string()});
        EXPECT_EQ(fs::symlink_status(record).type(), type);
        if (type == fs::file_type::directory) {
            EXPECT_EQ(ipctest::readFile(record / "kept"), "12 15 0\n");
        }
    }
}

// The library's folder removed, or another library renamed into its place, while the scan writes:
// what the scan stored went into a file nobody can open at that path, so the run ends with 1 and an
// error instead of reporting the end of a scan.
TEST_F(ScannerMachine, ALibraryRemovedOrReplacedUnderTheScanEndsTheRunWithOne) {
    for (const std::string how : {"removed", "replaced"}) {
        SCOPED_TRACE(how);
        const fs::path run = T() / how;
        const fs::path library = run / "library";
        fs::create_directories(library);
        const fs::path db = createDatabase(library);
        const fs::path modules = folderWith(how + "-modules", {vst2("wait")});
        const fs::path go = run / "go";
        const zrv_test::FixtureTrace trace;
        RunResult result;
        std::thread scanner([&] {
            result = runProgram({scannerPath(), "--db", db.string(), "--vst2", "a=" + modules.string()}, run,
                                zorvant::testing::kPatience, {"ZRV_FIXTURE_WAIT_FOR=" + go.string()});
        });
        // The module holds the scan in its load.
        const bool entered = zorvant::testing::WaitUntil([&] { return trace.contains("entry VSTPluginMain 0"); });
        if (how == "removed") {
            fs::remove_all(library);
        } else {
            const fs::path other = createDatabase(run, "other.db");
            fs::rename(other, db);
        }
        std::ofstream(go) << "go";
        scanner.join();
        ASSERT_TRUE(entered);

        EXPECT_EQ(result.mExitCode, 1) << result.mErr;
        EXPECT_EQ(result.mErr, "error: The library database \"" + db.string() + "\" was " + how +
                                   " during the scan: what the scan stored is not in the file at that path\n");
    }
}

// The library named by a relative name that SQLite would read as a URI picking another file: when a
// statement meets damage, the check that confirms it reads the library too, not that other file. The
// damage is confirmed (the marker goes beside the library) and the other file is not opened.
TEST_F(ScannerMachine, TheDamageCheckReadsTheLibraryOfARelativeUriLikeName) {
    const std::string name = "file:decoy.db?mode=ro";
    const fs::path decoy = createDatabase(T(), "decoy.db");
    const fs::path db = createDatabase(T(), name);
    const std::string root = queryOne(db, "SELECT rootpage FROM sqlite_master WHERE name = 'plugin_modules'");
    ASSERT_FALSE(root.empty());
    {
        std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(std::stoi(root) - 1) * 4096);
        const std::string garbage(4096, '\xee');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const fs::path modules = folderWith("modules", {vst2("effect")});
    const RunResult run = runProgram({scannerPath(), "--db", name, "--vst2", "a=" + modules.string()}, T(),
                                     zorvant::testing::kPatience, {}, T());
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_FALSE(run.ErrHas("no longer reads the file")) << run.mErr;
    EXPECT_TRUE(fs::exists(T() / (name + "-corrupted.txt")));
    for (const char *companion : {"decoy.db-wal", "decoy.db-shm", "decoy.db-corrupted.txt"})
        EXPECT_FALSE(fs::exists(T() / companion)) << companion;
    EXPECT_EQ(queryOne(decoy, "PRAGMA integrity_check"), "ok");
}
