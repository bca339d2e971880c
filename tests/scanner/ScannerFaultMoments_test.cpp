// A crash between a row and its check: a thread of an earlier module crashes just as the next module's
// check begins, and the fault handler is held in its fatal message (a standard output that nobody
// reads) while the main thread goes on, so that the moment lasts until the test has seen where the main
// thread got to. Whatever the main thread committed meanwhile, the record and the rows must agree:
// every module the run left unfinished is the one the record names as being checked, and the next run
// fails the crasher alone and scans the others.

#include "fault_path_support.h"
#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

// How the crasher's thread faults once the test sets it off: through a file, or a FIFO it waits to open.
struct Moment {
    const char *mName;
    const char *mModule;
    std::vector<std::string> mEnvironment;
    bool mFifo;
};

const Moment kMoments[] = {
    // A thread of the module, which keeps itself loaded, faults in the module's own code.
    {"own-code", "threadcrash", {"ZRV_FIXTURE_THREAD_CRASH=loaded"}, false},
    // The thread returns into the module's code, unloaded by then.
    {"unloaded-code", "threadcrash", {"ZRV_FIXTURE_THREAD_CRASH=unloaded"}, true},
    // A thread of the module's own library goes on into the library's unloaded code.
    {"own-library", "ownlibrary", {}, true},
};

constexpr int kRounds = 20;
constexpr int kSettledEvery = 5;

class ScannerFaultMoments : public ScannerFolderTest {
protected:
    // The crasher a, then b, which waits in its load until the test lets it go, then c, which sleeps in
    // its load. The crash is set off once the log says that b's check begins.
    void crashAsTheNextCheckBegins(const Moment &moment, int round) {
        const std::string tag = std::string(moment.mName) + "-" + std::to_string(round);
        mDb = createDatabase(T(), tag + ".db");
        std::vector<fs::path> crasher{vst2(moment.mModule)};
        if (std::string(moment.mModule) == "ownlibrary")
            crasher.push_back(fixturesFolder() / "vst2" / "lib");
        const fs::path a = folderWith("a-" + tag, crasher);
        const fs::path b = folderWith("b-" + tag, {vst2("wait")});
        const fs::path c = folderWith("c-" + tag, {vst2("sleep")});
        const fs::path trigger = T() / ("trigger-" + tag);
        const fs::path goOn = T() / ("go-on-" + tag);
        if (moment.mFifo) {
            ASSERT_EQ(::mkfifo(trigger.c_str(), 0600), 0);
        }
        std::vector<std::string> environment{
            "ZRV_FIXTURE_CRASH_AFTER=" + trigger.string(), "ZRV_FIXTURE_WAIT_FOR=" + goOn.string(),
            "ZRV_FIXTURE_ENTERED=" + (T() / ("entered-" + tag)).string(), "ZRV_FIXTURE_SLEEP_MS=600000"};
        environment.insert(environment.end(), moment.mEnvironment.begin(), moment.mEnvironment.end());
        const std::vector<std::string> arguments{scannerPath(), "--db", mDb.string(), "--vst2",
                                                 "a=" + a.string() + ",b=" + b.string() + ",c=" + c.string()};
        const fs::path log = logFileBelow(T() / "home");
        const std::string bChecked = "VST2: check plugin at path: \"" + (b / "zrv-vst2-wait.so").string() + "\"";

        HeldStandardOutput held;
        const auto setOffTheCrash = [&](pid_t scanner) {
            ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return fileHolds(log, bChecked); }));
            if (moment.mFifo) {
                // The thread waits to open it for reading.
                const int writer = ::open(trigger.c_str(), O_WRONLY | O_NONBLOCK);
                ASSERT_GE(writer, 0);
                ::close(writer);
            } else {
                std::ofstream(trigger).close();
            }
            ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return !ipctest::readFile(crashRecord()).empty(); }));
            // The fault handler is held now; b may end its load, and the main thread goes as far as it can.
            std::ofstream(goOn).close();
            ASSERT_TRUE(zorvant::testing::WaitUntil([&] {
                return mainThreadWaitsForTheEnd(scanner) ||
                       queryOne(mDb, "SELECT count(*) FROM plugin_modules WHERE path LIKE '%/c-" + tag + "/%'") == "1";
            }));
        };
        const RunResult first = runProgram(
            arguments, T(), zorvant::testing::kPatience, environment, {}, kNoClosedOutput,
            [&](pid_t scanner) {
                setOffTheCrash(scanner);
                held.release();
            },
            held.writingEnd());
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;

        std::istringstream record(ipctest::readFile(crashRecord()));
        int crashed = 0, checked = 0, state = 0;
        record >> crashed >> checked >> state;
        EXPECT_EQ(crashed, 1);
        for (const auto &row : query(mDb, "SELECT module_id, path FROM plugin_modules WHERE scanstate IN (0, 4)"))
            EXPECT_EQ(std::stoi(row[0]), checked) << row[1] << " is left unfinished, the record names " << checked;
        // What the settling makes of such a record and rows is its own tests' matter: seen here every
        // few rounds.
        if (round % kSettledEvery != 0)
            return;

        const RunResult second = runProgram(arguments, T(), zorvant::testing::kPatience, {"ZRV_FIXTURE_SLEEP_MS=0"});
        EXPECT_EQ(second.mExitCode, 0) << second.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-" + std::string(moment.mModule) + ".so", 2},
                                             {"zrv-vst2-wait.so", 1},
                                             {"zrv-vst2-sleep.so", 1}}));
    }
};

} // namespace

TEST_F(ScannerFaultMoments, ACrashAsTheNextModulesCheckBeginsLeavesOnlyRowsTheRecordNames) {
    for (const Moment &moment : kMoments) {
        for (int round = 0; round < kRounds && !HasFailure(); ++round) {
            SCOPED_TRACE(std::string(moment.mName) + " round " + std::to_string(round));
            crashAsTheNextCheckBegins(moment, round);
        }
    }
}
