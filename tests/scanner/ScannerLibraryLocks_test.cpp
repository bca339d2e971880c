// Whole scans through the scanner executable while other processes write the library, as the host does:
// the sqlite3 tool, one process per row, a row every 10 ms. A module that opens the library's file or
// its -shm and closes it again drops the scanner's locks on it, and the host's next process takes the
// library for one nobody else uses: it rebuilds the -shm, writes the log into the file and removes it.
// The run ends as that module's crash before the scanner writes again, with the library sound and every
// row of the host's in it.

#include "crash_retry_support.h"
#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <thread>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

constexpr const char *kSqlite = "/usr/bin/sqlite3";

// The host writing the library while the scan runs: from its start until Stop, a row into a table of its
// own every 10 ms, each by a process of its own that waits as long as the scanner holds the write lock.
class HostWriter {
public:
    HostWriter(fs::path library, fs::path folder) : mLibrary(std::move(library)), mFolder(std::move(folder)) {
        mThread = std::thread([this] { Write(); });
    }
    ~HostWriter() { Stop(); }
    HostWriter(const HostWriter &) = delete;
    HostWriter &operator=(const HostWriter &) = delete;

    // The rows the host has written.
    int Written() const { return mWritten.load(); }
    int Stop() {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        return mWritten.load();
    }

private:
    void Write() {
        for (int row = 1; !mStop.load(); ++row) {
            ipctest::ChildProcess insert({kSqlite, "-cmd", ".timeout 10000", mLibrary.string(),
                                          "INSERT INTO host_rows VALUES(" + std::to_string(row) + ")"},
                                         mFolder / "host-writer.out");
            if (insert.Wait() == 0)
                ++mWritten;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    fs::path mLibrary;
    fs::path mFolder;
    std::atomic<bool> mStop{false};
    std::atomic<int> mWritten{0};
    std::thread mThread;
};

class ScannerLibraryLocks : public ScannerFolderTest {
protected:
    void SetUp() override {
        if (::access(kSqlite, X_OK) != 0)
            GTEST_SKIP() << "the sqlite3 tool is needed for the host's writes (apt-get install sqlite3)";
        ScannerFolderTest::SetUp();
    }

    // A library the host writes too, as a fresh one of the tool's with a table of the host's.
    void NewLibrary(const std::string &name) {
        mDb = createDatabase(T(), name);
        execute(mDb, "CREATE TABLE host_rows(n INTEGER)");
        mHostRows = 0;
    }

    // A run of the scanner while the host writes. When the module drops the locks, it waits until the
    // host has written three more rows, so that the host surely wrote while the scanner held no lock.
    RunResult ScanWhileTheHostWrites(const std::vector<std::string> &arguments,
                                     const std::vector<std::string> &environment) {
        const zrv_test::FixtureTrace trace;
        const fs::path go = T() / ("go-" + std::to_string(++mRuns));
        std::vector<std::string> all{scannerPath(), "--db", mDb.string(), "--verbose"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<std::string> given = environment;
        given.push_back("ZRV_FIXTURE_LIBRARY=" + mDb.string());
        given.push_back("ZRV_FIXTURE_WAIT_FOR=" + go.string());
        HostWriter host(mDb, T());
        const RunResult run =
            runProgram(all, T(), std::chrono::seconds(60), given, {}, kNoClosedOutput, [&](pid_t scanner) {
                // A run that does not load the module (the one that finds it failed) drops nothing.
                zorvant::testing::WaitUntil([&] { return trace.contains("dropped") || ipctest::hasEnded(scanner); });
                if (!trace.contains("dropped"))
                    return;
                const int before = host.Written();
                EXPECT_TRUE(zorvant::testing::WaitUntil([&] { return host.Written() >= before + 3; }));
                std::ofstream{go};
            });
        mHostRows += host.Stop();
        EXPECT_EQ(queryOne(mDb, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM host_rows"), std::to_string(mHostRows));
        EXPECT_FALSE(fs::exists(mDb.string() + "-corrupted.txt"));
        return run;
    }

    int mRuns = 0;
    // The rows the host wrote into the library so far.
    int mHostRows = 0;
};

std::string locksCrash(const std::string &files) {
    return "error: Plugins: plugin code of module 1 dropped the scanner's locks on the library's " + files +
           "; the scan ends here as that module's crash";
}

} // namespace

// The module's entry drops the locks on the library's file, on its -shm, or on both: the run ends as its
// crash before the module's plug-in row is written. The next run retries it and ends so again; the one
// after that fails it and scans the rest.
TEST_F(ScannerLibraryLocks, LocksThatPluginCodeDroppedEndTheRunAsTheModulesCrash) {
    const std::pair<const char *, const char *> drops[] = {
        {"file", "file"}, {"shm", "-shm file"}, {"both", "file and -shm file"}};
    for (const auto &[drop, files] : drops) {
        SCOPED_TRACE(drop);
        NewLibrary(std::string(drop) + ".db");
        const fs::path a = folderWith(std::string("a-") + drop, {vst2("droplocks")});
        const fs::path b = folderWith(std::string("b-") + drop, {vst2("effect"), vst2("synth")});
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        const std::vector<std::string> environment{std::string("ZRV_FIXTURE_DROP=") + drop};
        expectRetriedOnceThenFailed(
            [&] {
                const RunResult run = ScanWhileTheHostWrites(arguments, environment);
                if (run.mExitCode != 0) {
                    EXPECT_TRUE(run.ErrHas(locksCrash(files))) << run.mErr;
                }
                return run;
            },
            mDb, States{{"zrv-vst2-droplocks.so", 2}, {"zrv-vst2-effect.so", 1}, {"zrv-vst2-synth.so", 1}}, 1,
            [&](const RunResult &) {
                EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-droplocks.so", 0}}));
                EXPECT_EQ(ipctest::readFile(crashRecord()), "1 1 0\n");
            });
    }
}

// The locks dropped while the module is unloaded, after its rows were written: the run ends as its crash
// before the next module's row is written.
TEST_F(ScannerLibraryLocks, LocksDroppedByTheUnloadEndTheRunBeforeTheNextModule) {
    NewLibrary("unload.db");
    const fs::path a = folderWith("a", {vst2("droplocks")});
    const fs::path b = folderWith("b", {vst2("effect"), vst2("synth")});
    const RunResult run = ScanWhileTheHostWrites({"--vst2", "a=" + a.string() + ",b=" + b.string()},
                                                 {"ZRV_FIXTURE_DROP=both", "ZRV_FIXTURE_DROP_AT=unload"});
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_TRUE(run.ErrHas(locksCrash("file and -shm file"))) << run.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-droplocks.so", 1}}));
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugins"), "1");
}
