// The scanner executable's command line, exit codes and database opening, run as the host runs it.

#include "scanner_run_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace scantest;

namespace {

const std::string kRefusedReadOnly = "error: Error opening Database: The library database could not be opened: "
                                     "Attempt to write a readonly database\n";

class ScannerMain : public ::testing::Test {
protected:
    zrv_test::TemporaryFolder mFolder;
    const std::filesystem::path &T() const { return mFolder.path(); }
};

} // namespace

TEST_F(ScannerMain, CommandLinesThatEndWithTheUsage) {
    const struct {
        std::vector<std::string> mArguments;
        std::string mUsageCaption;
        std::string mError;
    } cases[] = {
        {{}, "Valid options:", ""},
        {{"--help"}, "Valid options:", ""},
        {{"--db", "x.db"}, "Valid options:", ""},
        // The parse error wins over "help".
        {{"--help", "--bogus"}, "VudivaVadezaz options:", "error: unrecognised option '--bogus'"},
        {{"--vst3"}, "VudivaVadezaz options:", "error: the required argument for option '--vst3' is missing"},
        {{"--vst3", "a=" + T().string()}, "VudivaVadezaz options:", "error: No database path"},
        {{"--vst3", "a", "--db", ""}, "VudivaVadezaz options:", "error: No database path"},
        {{"--vst3", "a", "--db="}, "VudivaVadezaz options:", "error: No database path"},
    };
    for (const auto &c : cases) {
        const RunResult run = runScanner(c.mArguments, T());
        const std::string what = c.mArguments.empty() ? "(none)" : c.mArguments[0];
        EXPECT_EQ(run.mExitCode, 1) << what;
        EXPECT_EQ(run.mOut.rfind(c.mUsageCaption, 0), 0u) << what << "\n" << run.mOut;
        if (c.mError.empty())
            EXPECT_EQ(run.mErr, "") << what;
        else
            EXPECT_EQ(run.mErr, c.mError + "\n") << what;
    }
}

// Bytes that are not UTF-8 anywhere on the command line: a message and code 1, not an abort.
TEST_F(ScannerMain, ArgumentsThatAreNotUtf8) {
    const std::filesystem::path db = createDatabase(T());
    const std::string folder = "a=" + T().string();
    const struct {
        std::vector<std::string> mArguments;
        int mBadArgument;
    } cases[] = {
        {{"--db", db.string() + "\xFF", "--vst2", folder}, 2},
        {{"--db", db.string(), "--vst2", "a=" + T().string() + "/\xC3"}, 4},
        {{"--db", db.string(), "--vst3", "\xE2\x82=" + T().string()}, 4},
        {{"--db", db.string(), "--vst2", folder, "--lang", "\xED\xA0\x80"}, 6}, // an encoded surrogate
        {{"--db", db.string(), "--vst2", folder, "--cid", "\xC0\xAF"}, 6},      // an over-long form
        {{"--\xF5", "--db", db.string()}, 1},
    };
    for (const auto &c : cases) {
        const RunResult run = runScanner(c.mArguments, T());
        EXPECT_EQ(run.mExitCode, 1) << c.mBadArgument;
        EXPECT_EQ(run.mErr,
                  "error: argument " + std::to_string(c.mBadArgument) + " of the command line is not valid UTF-8\n");
        EXPECT_EQ(run.mOut, "");
    }
}

// A file the scanner refuses is left byte for byte as it was, with no "-wal" or "-shm" beside it.
TEST_F(ScannerMain, DatabasesThatDoNotOpen) {
    const std::filesystem::path old = createDatabase(T(), "old.db");
    execute(old, "UPDATE version SET version = 1217");
    const std::filesystem::path other = createDatabase(T(), "other.db");
    execute(other, "UPDATE version SET platform = 2");
    const std::filesystem::path foreign = T() / "foreign.db";
    {
        sqlite3 *made = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &made), SQLITE_OK);
        sqlite3_exec(made, "CREATE TABLE notes (x); INSERT INTO notes VALUES ('mine')", nullptr, nullptr, nullptr);
        sqlite3_close(made);
    }
    const std::filesystem::path empty = T() / "empty.db";
    std::ofstream(empty, std::ios::binary).flush();
    const std::filesystem::path text = T() / "text.db";
    std::ofstream(text, std::ios::binary) << std::string(5000, 'x');
    const struct {
        std::filesystem::path mDatabase;
        std::string mMessage; // empty: any
    } cases[] = {
        {T() / "missing.db", "No Database file found"},
        {old, "Database is not usable"},
        {other, "Database is not usable"},
        {foreign, "Database is not usable"},
        {empty, "Database is not usable"},
        {text, ""},
    };
    for (const auto &c : cases) {
        const bool exists = std::filesystem::exists(c.mDatabase);
        const std::string before = exists ? ipctest::readFile(c.mDatabase) : std::string();
        const RunResult run = runScanner({"--db", c.mDatabase.string(), "--vst2", "a=" + T().string()}, T());
        EXPECT_EQ(run.mExitCode, 1) << c.mDatabase;
        if (!c.mMessage.empty()) {
            EXPECT_EQ(run.mErr, "error: Error opening Database: " + c.mMessage + "\n") << c.mDatabase;
        } else {
            EXPECT_EQ(run.mErr.rfind("error: Error opening Database: ", 0), 0u) << run.mErr;
        }
        EXPECT_EQ(std::filesystem::exists(c.mDatabase), exists) << c.mDatabase;
        if (exists) {
            EXPECT_EQ(ipctest::readFile(c.mDatabase), before) << c.mDatabase;
        }
        for (const char *companion : {"-wal", "-shm", "-journal"}) {
            EXPECT_FALSE(std::filesystem::exists(c.mDatabase.string() + companion)) << c.mDatabase << companion;
        }
    }
    EXPECT_EQ(queryOne(old, "SELECT version FROM version"), "1217");
    EXPECT_EQ(queryOne(other, "SELECT platform FROM version"), "2");
}

// The open prepares the statements of every library component: one that does not prepare (here the
// children lists, which name the index) ends the scanner before it scans.
TEST_F(ScannerMain, DatabaseWhoseStatementsDoNotPrepare) {
    const std::filesystem::path db = createDatabase(T());
    execute(db, "DROP INDEX ancestors_ancestor_id");
    const RunResult run = runScanner({"--db", db.string(), "--vst2", "a=" + T().string()}, T());
    EXPECT_EQ(run.mExitCode, 1);
    EXPECT_EQ(
        run.mErr,
        "error: Error opening Database: Database error: Prepare Statement: no such index: ancestors_ancestor_id\n");
    std::string log;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(T() / "home"))
        if (entry.path().filename() == "VudivaVadezaz.txt")
            log = ipctest::readFile(entry.path());
    EXPECT_NE(log.find("error: Registry: Failed: no such index: ancestors_ancestor_id"), std::string::npos) << log;
}

// "--db" names a file, whatever SQLite would read into the text: a URI with a query that picks
// another file and opens it read-only, or the name of an in-memory database.
TEST_F(ScannerMain, DatabasePathIsAPlainFileName) {
    const std::filesystem::path modules = T() / "modules";
    std::filesystem::create_directories(modules);
    std::filesystem::copy(fixturesFolder() / "vst2" / "zrv-vst2-effect.so", modules);
    const std::filesystem::path decoy = createDatabase(T(), "decoy.db");
    for (const std::string name : {"file:decoy.db?mode=ro", ":memory:"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path named = createDatabase(T(), "named.db");
        std::filesystem::rename(named, T() / name);
        const RunResult run = runProgram({scannerPath(), "--db", name, "--vst2", "a=" + modules.string()}, T(),
                                         std::chrono::seconds(60), {}, T());
        EXPECT_EQ(run.mExitCode, 0) << run.mErr;
        EXPECT_EQ(run.mErr, "");
        EXPECT_EQ(queryOne(T() / name, "SELECT count(*) FROM plugin_modules WHERE scanstate = 1"), "1");
        EXPECT_EQ(queryOne(decoy, "SELECT count(*) FROM plugin_modules"), "0");
        std::filesystem::remove(T() / name);
    }
    for (const char *companion : {"decoy.db-wal", "decoy.db-shm"})
        EXPECT_FALSE(std::filesystem::exists(T() / companion)) << companion;
}

// A FIFO or a device where the run opens a file (a VST3 candidate, the log file, the options file)
// blocks nothing: the run ends and scans what there is.
TEST_F(ScannerMain, FifosAndDevicesDoNotBlockTheRun) {
    namespace fs = std::filesystem;
    const auto logFile = [](const fs::path &run) { return run / "home/state/Zorvant/Oxil 12.0.10/VudivaVadezaz.txt"; };
    const auto optionsFile = [](const fs::path &run) {
        return run / "home/.config/Zorvant/VudivaVadezaz 12.0.10/Preferences/Options.txt";
    };
    const auto fifo = [](const fs::path &at) {
        fs::create_directories(at.parent_path());
        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0) << at;
    };
    const auto device = [](const fs::path &at) {
        fs::create_directories(at.parent_path());
        fs::create_symlink("/dev/zero", at);
    };
    const struct {
        std::string mName;
        std::function<void(const fs::path &run)> mPlace;
        std::string mLogged;
    } cases[] = {
        {"none", [](const fs::path &) {}, ""},
        {"candidate fifo", [&](const fs::path &run) { fifo(run / "vst3/x.vst3"); }, "VST3: passing over \""},
        {"candidate device",
         [&](const fs::path &run) {
             // The device of /dev/zero under the candidate's own name (a link would be resolved to
             // "/dev/zero", no candidate); only a privileged test can make one.
             if (::mknod((run / "vst3/y.vst3").c_str(), S_IFCHR | 0644, ::makedev(1, 5)) != 0)
                 fifo(run / "vst3/y.vst3");
         },
         "VST3: passing over \""},
        {"log fifo", [&](const fs::path &run) { fifo(logFile(run)); }, ""},
        {"options fifo", [&](const fs::path &run) { fifo(optionsFile(run)); }, "not a regular file"},
        {"options device", [&](const fs::path &run) { device(optionsFile(run)); }, "not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        const fs::path run = T() / c.mName;
        fs::create_directories(run / "vst3");
        fs::copy(fixturesFolder() / "vst3" / "ZrvFactory2.vst3", run / "vst3/ZrvFactory2.vst3",
                 fs::copy_options::recursive);
        const fs::path db = createDatabase(run);
        c.mPlace(run);
        const RunResult result =
            runProgram({scannerPath(), "--db", db.string(), "--vst3", "a=" + (run / "vst3").string()}, run,
                       std::chrono::seconds(20), {"XDG_CONFIG_HOME=" + (run / "home/.config").string()});
        EXPECT_EQ(result.mExitCode, 0) << result.mErr;
        EXPECT_EQ(queryOne(db, "SELECT group_concat(scanstate) FROM plugin_modules"), "1");
        if (c.mName == "none") {
            // The places the cases put their files in are the run's own.
            EXPECT_NE(ipctest::readFile(logFile(run)).find(optionsFile(run).string()), std::string::npos);
        } else if (!c.mLogged.empty()) {
            EXPECT_NE(ipctest::readFile(logFile(run)).find(c.mLogged), std::string::npos);
        }
    }
}

TEST_F(ScannerMain, EmptyFolderListScansNothingAndSucceeds) {
    const std::filesystem::path db = createDatabase(T());
    const RunResult run = runScanner({"--db", db.string(), "--vst3", "", "--verbose"}, T());
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(run.mErr, "");
    EXPECT_TRUE(run.OutHas("Database: \"" + db.string() + "\"")) << run.mOut;
    EXPECT_FALSE(run.OutHas("VST3: start scanning plugins"));
}

TEST_F(ScannerMain, PluginTablesHaveTheirColumns) {
    const std::filesystem::path db = createDatabase(T());
    ASSERT_EQ(runScanner({"--db", db.string(), "--vst3", ""}, T()).mExitCode, 0);
    const struct {
        std::string mTable;
        std::string mColumns;
    } tables[] = {
        {"plugin_modules", "module_id INTEGER|path TEXT|arch INTEGER 0|processor INTEGER 0|scanstate INTEGER "
                           "0|fingerprint TEXT"},
        {"plugin_domains", "id TEXT|module_id INTEGER 0|relpath TEXT|enabled INTEGER 0"},
        {"plugins", "plugin_id INTEGER|module_id INTEGER 0|dev_identifier TEXT|name TEXT|vendor TEXT|version "
                    "TEXT|sdk_version TEXT|flags INTEGER 0|scanstate INTEGER 0|enabled INTEGER 0"},
    };
    for (const auto &table : tables) {
        std::string columns;
        for (const auto &row :
             query(db, "SELECT name, type, dflt_value FROM pragma_table_info('" + table.mTable + "')"))
            columns += (columns.empty() ? "" : "|") + row[0] + " " + row[1] + (row[2] == "NULL" ? "" : " " + row[2]);
        EXPECT_EQ(columns, table.mColumns);
    }
}

// A channel id that can never name a socket is a command line the scanner cannot use. A path that
// does not exist yet in a folder that does is the normal case of a host that is still starting (see
// ScannerHost's tests).
TEST_F(ScannerMain, UnusableChannelIds) {
    const std::filesystem::path db = createDatabase(T());
    std::ofstream(T() / "plain.txt") << "x";
    const struct {
        std::string mChannelId;
        std::string mReason;
    } cases[] = {
        {"", "it is empty"},
        {(T() / "missing" / "h.ipc").string(), "its folder does not exist"},
        {(T() / "plain.txt" / "h.ipc").string(), "its folder does not exist"},
        {(T() / "plain.txt").string(), "it is a regular file"},
        {T().string(), "it is a folder"},
    };
    const std::string before = ipctest::readFile(db);
    for (const auto &c : cases) {
        const RunResult run =
            runScanner({"--db", db.string(), "--cid", c.mChannelId, "--vst2", "a=" + T().string()}, T());
        EXPECT_EQ(run.mExitCode, 1) << c.mChannelId;
        EXPECT_EQ(run.mErr, "error: Unusable channel id \"" + c.mChannelId + "\": " + c.mReason + "\n");
        EXPECT_EQ(run.mOut, "") << c.mChannelId;
    }
    EXPECT_EQ(ipctest::readFile(db), before);
}

// Standard error or standard output a pipe nobody reads: the lines are lost, the scan is not.
TEST_F(ScannerMain, ClosedOutputPipesDoNotEndOrChangeTheScan) {
    namespace fs = std::filesystem;
    const fs::path modules = T() / "modules";
    fs::create_directories(modules);
    // Each module that does not load writes an error line.
    for (const char *name : {"effect", "synth", "shell", "noentry", "nulleffect"})
        fs::copy(fixturesFolder() / "vst2" / (std::string("zrv-vst2-") + name + ".so"), modules);
    const std::map<std::string, int> expected = {
        {"zrv-vst2-effect.so", 1},  {"zrv-vst2-synth.so", 1},      {"zrv-vst2-shell.so", 1},
        {"zrv-vst2-noentry.so", 3}, {"zrv-vst2-nulleffect.so", 3},
    };
    const struct {
        std::string mName;
        int mClosed;
    } cases[] = {
        {"stderr", kStderrClosed},
        {"stdout", kStdoutClosed},
        {"both", kStdoutClosed | kStderrClosed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        const fs::path run = T() / c.mName;
        fs::create_directories(run);
        const fs::path db = createDatabase(run);
        const RunResult result =
            runProgram({scannerPath(), "--db", db.string(), "--vst2", "a=" + modules.string(), "--verbose"}, run,
                       zorvant::testing::kPatience, {}, {}, c.mClosed);
        EXPECT_EQ(result.mExitCode, 0);
        EXPECT_EQ(moduleStates(db), expected);
        EXPECT_EQ(queryOne(db, "SELECT count(*) FROM plugins WHERE scanstate = 1"), "5");
        const std::string log = ipctest::readFile(logFileBelow(run / "home"));
        EXPECT_NE(log.find("VST2: finished scanning plugins"), std::string::npos) << log;
    }
}

// A library file the scanner may not write fails the open: SQLite would open it for reading and let
// every write of the scan fail. Root may write any file, so the scanner runs as the user nobody.
TEST_F(ScannerMain, LibraryItMayNotWriteFailsTheOpen) {
    namespace fs = std::filesystem;
    const SharedFolder shared;
    ASSERT_FALSE(shared.path().empty());
    const fs::path db = createDatabase(shared.path());
    const fs::path modules = shared.path() / "modules";
    fs::create_directories(modules);
    fs::copy(fixturesFolder() / "vst2" / "zrv-vst2-effect.so", modules);
    const std::vector<std::string> scan =
        asNobody({scannerPath(), "--db", db.string(), "--vst2", "a=" + modules.string()});
    if (scan.empty())
        GTEST_SKIP() << "setpriv is missing";
    const std::string before = ipctest::readFile(db);
    fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const RunResult run = runProgram(scan, T(), zorvant::testing::kPatience, shared.homeEnvironment());
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_EQ(run.mErr, kRefusedReadOnly);
    EXPECT_EQ(ipctest::readFile(db), before);
    // Nothing was read either: SQLite leaves no read-only "-shm" file that would fail later opens.
    EXPECT_FALSE(fs::exists(db.string() + "-shm"));
    EXPECT_FALSE(fs::exists(db.string() + "-wal"));
    // The same scan where it may write.
    fs::permissions(db, fs::perms::all);
    const RunResult allowed = runProgram(scan, T(), zorvant::testing::kPatience, shared.homeEnvironment());
    EXPECT_EQ(allowed.mExitCode, 0) << allowed.mErr;
    EXPECT_EQ(moduleStates(db), (std::map<std::string, int>{{"zrv-vst2-effect.so", 1}}));
}

// An immutable file cannot be written even by root.
TEST_F(ScannerMain, ImmutableLibraryFailsTheOpen) {
    const std::filesystem::path db = createDatabase(T());
    if (::access("/usr/bin/chattr", X_OK) != 0 ||
        runProgram({"/usr/bin/chattr", "+i", db.string()}, T()).mExitCode != 0)
        GTEST_SKIP() << "chattr +i does not work here";
    const std::string before = ipctest::readFile(db);
    const RunResult run = runScanner({"--db", db.string(), "--vst2", "a=" + T().string()}, T());
    runProgram({"/usr/bin/chattr", "-i", db.string()}, T());
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_EQ(run.mErr, kRefusedReadOnly);
    EXPECT_EQ(ipctest::readFile(db), before);
    EXPECT_FALSE(std::filesystem::exists(db.string() + "-shm"));
}

// A library whose disk fills up under the scan: the scan stops and the run ends with 1 and the
// error, where a plug-in's own failure ends it with 0; what was written before stays, whole. The disk
// is a small tmpfs, which only a privileged test may mount.
TEST_F(ScannerMain, LibraryWhoseDiskFillsUpEndsTheRunWithOne) {
    namespace fs = std::filesystem;
    const fs::path disk = T() / "disk";
    fs::create_directories(disk);
    if (runProgram({"/bin/mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", disk.string()}, T()).mExitCode != 0)
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    struct Unmount {
        fs::path mDisk;
        fs::path mFolder;
        ~Unmount() { runProgram({"/bin/umount", "-l", mDisk.string()}, mFolder); }
    } unmount{disk, T()};

    const fs::path db = createDatabase(disk);
    ASSERT_EQ(queryOne(db, "SELECT version FROM version"), "1218");
    const fs::path modules = T() / "modules";
    fs::create_directories(modules);
    for (int i = 0; i < 30; ++i)
        fs::copy_file(fixturesFolder() / "vst2" / "zrv-vst2-effect.so", modules / ("m" + std::to_string(i) + ".so"));
    // Everything but 64 KiB: room for the open (the shared-memory file takes 32 KiB) and the first
    // few commits.
    const fs::path filler = disk / "filler";
    {
        std::FILE *file = std::fopen(filler.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
        }
        std::fclose(file);
    }
    fs::resize_file(filler, fs::file_size(filler) - 64 * 1024);

    const RunResult run = runScanner({"--db", db.string(), "--vst2", "a=" + modules.string()}, T());
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_TRUE(run.ErrHas("error: Scanning VST2 failed: ")) << run.mErr;
    EXPECT_TRUE(run.ErrHas("full")) << run.mErr;

    fs::remove(filler);
    EXPECT_EQ(queryOne(db, "PRAGMA integrity_check"), "ok");
    const int scanned = std::stoi(queryOne(db, "SELECT count(*) FROM plugin_modules WHERE scanstate = 1"));
    EXPECT_LT(scanned, 30);
    EXPECT_EQ(queryOne(db, "SELECT count(*) FROM plugins WHERE scanstate = 1"), std::to_string(scanned));
}
