// The fault handler on a plug-in thread, through the scanner executable: one that blocks (its fatal
// message held by a standard output that nobody reads) is ended by the hang guard, whatever the
// guard's timer resets did meanwhile; one inside malloc, with the heap's lock held, allocates nothing
// and ends the run at once; one while the main thread exits ends the process with exit code 1 and its
// record. Each time the crasher is failed by the next run, and the others are scanned.

#include "fault_path_support.h"
#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif

class ScannerFaultHandler : public ScannerFolderTest {
protected:
    std::vector<std::string> arguments(const std::vector<fs::path> &folders) const {
        std::string items;
        for (const fs::path &folder : folders)
            items += (items.empty() ? "" : ",") + folder.filename().string() + "=" + folder.string();
        return {scannerPath(), "--db", mDb.string(), "--vst2", items};
    }

    // The modules the run left unfinished are the one the record names as being checked, and the
    // record names the crasher (module 1).
    void expectTheRecordAndTheRowsToAgree() {
        std::istringstream record(ipctest::readFile(crashRecord()));
        int crashed = 0, checked = 0, state = 0;
        record >> crashed >> checked >> state;
        EXPECT_EQ(crashed, 1) << record.str();
        for (const auto &row : query(mDb, "SELECT module_id, path FROM plugin_modules WHERE scanstate IN (0, 4)"))
            EXPECT_EQ(std::stoi(row[0]), checked) << row[1] << " is left unfinished, the record names " << checked;
    }

    fs::path trigger() const { return T() / "trigger"; }
    fs::path goOn() const { return T() / "go-on"; }

    // a (the crasher, whose thread faults once the file trigger() exists), then the module `next`, then
    // an effect. The crash is set off once `momentCame`; the next module, which waits for the file
    // goOn(), may go on once the crash is recorded.
    RunResult crashWhile(const std::string &crasher, const std::string &next, const std::function<bool()> &momentCame,
                         const std::vector<std::string> &environment, int standardOutput = -1) {
        const fs::path a = folderWith("a", {vst2(crasher)});
        const fs::path b = folderWith("b", {vst2(next)});
        const fs::path c = folderWith("c", {vst2("effect")});
        std::vector<std::string> all{"ZRV_FIXTURE_CRASH_AFTER=" + trigger().string(),
                                     "ZRV_FIXTURE_WAIT_FOR=" + goOn().string()};
        all.insert(all.end(), environment.begin(), environment.end());
        return runProgram(
            arguments({a, b, c}), T(), std::chrono::seconds(60), all, {}, kNoClosedOutput,
            [&](pid_t) {
                ASSERT_TRUE(zorvant::testing::WaitUntil(momentCame));
                std::ofstream(trigger()).close();
                ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return !ipctest::readFile(crashRecord()).empty(); }));
                std::ofstream(goOn()).close();
            },
            standardOutput);
    }

    // While the next module, which waits in its entry, loads.
    RunResult crashWhileTheNextModuleLoads(const std::string &crasher, const std::vector<std::string> &environment) {
        const fs::path log = logFileBelow(T() / "home");
        const std::string checked = "VST2: check plugin at path: \"" + (T() / "b/zrv-vst2-wait.so").string() + "\"";
        return crashWhile(
            crasher, "wait", [&] { return fileHolds(log, checked); }, environment);
    }

    void expectTheNextRunToFailTheCrasherAlone(const std::string &crasher, const States &others) {
        States expected = others;
        expected["zrv-vst2-" + crasher + ".so"] = 2;
        std::vector<fs::path> folders;
        for (const char *name : {"a", "b", "c"})
            if (fs::exists(T() / name))
                folders.push_back(T() / name);
        const RunResult next = runProgram(arguments(folders), T());
        EXPECT_EQ(next.mExitCode, 0) << next.mErr;
        EXPECT_EQ(moduleStates(mDb), expected);
    }
};

} // namespace

// The handler's fatal message waits for a standard output that nobody reads. The crash comes while the
// next module unloads, so that the main thread's check point after the unload stops every interval
// timer and the scan goes on: the hang guard (shortened for the test) ends the run with exit code 1 all
// the same, and what the handler recorded settles the next run.
TEST_F(ScannerFaultHandler, AHandlerThatBlocksIsEndedByTheHangGuard) {
    HeldStandardOutput held;
    const fs::path unloading = T() / "unloading";
    const RunResult first = crashWhile(
        "threadcrash", "waitunload", [&] { return fs::exists(unloading); },
        {"ZRV_FIXTURE_ENTERED=" + unloading.string(), "ZRV_TEST_HANG_GUARD_MS=300"}, held.writingEnd());
    EXPECT_EQ(first.mExitCode, 1) << first.mErr;
    expectTheRecordAndTheRowsToAgree();
    expectTheNextRunToFailTheCrasherAlone("threadcrash", {{"zrv-vst2-waitunload.so", 1}, {"zrv-vst2-effect.so", 1}});
}

// A thread that faults inside malloc, holding the heap's lock: the handler allocates nothing, so it
// neither blocks there nor lets the scan go on to exit 0 with the module stored as working.
TEST_F(ScannerFaultHandler, AFaultInsideMallocEndsTheRunAsItsModulesCrash) {
    if (kSanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator takes malloc's place";
    const RunResult first = crashWhileTheNextModuleLoads("faultpath", {"ZRV_FIXTURE_FAULT_PATH=malloc"});
    EXPECT_EQ(first.mExitCode, 1) << first.mErr;
    EXPECT_TRUE(fileHolds(logFileBelow(T() / "home"), "error: Windows Exception: EXCEPTION_ACCESS_VIOLATION"));
    expectTheRecordAndTheRowsToAgree();
    expectTheNextRunToFailTheCrasherAlone("faultpath", {{"zrv-vst2-wait.so", 1}, {"zrv-vst2-effect.so", 1}});
}

// A plug-in thread that faults once the scanner's exit has begun (the module's exit handler sets it
// off and lets the exit go on once the crash is recorded), in its own code or inside malloc: the end
// waits for the handler, which reads nothing that the exit frees, so the run ends with exit code 1 as
// that module's crash, and the next run fails it.
TEST_F(ScannerFaultHandler, AFaultWhileTheScannerExitsIsItsModulesCrash) {
    for (const std::string how : {"own-code-at-exit", "malloc-at-exit"}) {
        SCOPED_TRACE(how);
        if (how == "malloc-at-exit" && kSanitizerAllocator)
            continue;
        mDb = createDatabase(T(), how + ".db");
        fs::remove_all(T() / "a");
        fs::remove_all(T() / "b");
        const fs::path a = folderWith("a", {vst2("faultpath")});
        const fs::path b = folderWith("b", {vst2("effect")});
        const RunResult first =
            runProgram(arguments({a, b}), T(), zorvant::testing::kPatience,
                       {"ZRV_FIXTURE_FAULT_PATH=" + how, "ZRV_FIXTURE_RECORD=" + crashRecord().string()});
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;
        EXPECT_EQ(ipctest::readFile(crashRecord()), "1 0 0\n");
        expectTheNextRunToFailTheCrasherAlone("faultpath", {{"zrv-vst2-effect.so", 1}});
    }
}
