// Whole scans through the scanner executable with plug-in modules that use stdio beside the scanner: a
// kept module's thread that waits for a helper's answer on a stream of its own holds that stream's lock,
// which the scan does not wait for; a copy that a module's thread forks while a console line of the
// scanner's waits in its stream writes none of the scanner's lines, neither a second time onto the
// console nor into a file of the copy's own.

#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

class ScannerStdio : public ScannerFolderTest {
protected:
    static pid_t forkedCopy(const zrv_test::FixtureTrace &trace) {
        for (const std::string &line : trace.lines())
            if (line.rfind("forked ", 0) == 0)
                return static_cast<pid_t>(std::stoi(line.substr(7)));
        return -1;
    }
};

// The lines of an output that a log entry starts ("2024-05-01T10:00:00.123456: info: ..."), each
// with its time to the microsecond, that come more than once; the fill of dots before one is dropped.
std::vector<std::string> repeatedEntries(const std::string &output) {
    std::set<std::string> seen;
    std::vector<std::string> repeated;
    for (std::string line : ipctest::splitLines(output)) {
        line.erase(0, line.find_first_not_of('.'));
        const bool entry = line.size() > 27 && line[4] == '-' && line[10] == 'T' && line[26] == ':';
        if (entry && !seen.insert(line).second)
            repeated.push_back(line);
    }
    return repeated;
}

} // namespace

// The kept module's thread holds the lock of its popen stream until the helper answers, which it does
// only once the file "answer" exists: the scan checks the modules after it all the same and ends.
TEST_F(ScannerStdio, AStreamThatAPluginThreadHoldsDoesNotHoldTheScan) {
    const zrv_test::FixtureTrace trace;
    const fs::path a = folderWith("a", {vst2("popenread")});
    const fs::path b = folderWith("b", {vst2("effect"), vst2("synth")});
    const fs::path answer = T() / "answer";
    const std::string helper = "while [ ! -e '" + answer.string() + "' ]; do sleep 0.02; done; echo late";
    const RunResult run = scan({"--vst2", "a=" + a.string() + ",b=" + b.string()}, {"ZRV_FIXTURE_HELPER=" + helper});
    std::ofstream{answer};
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_TRUE(trace.contains("reading"));
    EXPECT_FALSE(trace.contains("answer late"));
    EXPECT_EQ(moduleStates(mDb),
              (States{{"zrv-vst2-popenread.so", 1}, {"zrv-vst2-effect.so", 1}, {"zrv-vst2-synth.so", 1}}));
    EXPECT_EQ(countLines(run.mOut, "VST2: check plugin at path: "), 3) << run.mOut;
}

// Standard output is a pipe that its reader empties only once the file "go" exists; the module fills it,
// so that the scanner's next console line stays in its stream while its write waits. A thread of the
// module forks then, and the copy calls exit, which flushes every stream of the copy: onto the same
// pipe, or into a file of the copy's own put in place of standard output. Each console line and each
// log line comes once, and the copy's file holds its own line alone.
TEST_F(ScannerStdio, ACopyForkedWhileAConsoleLineWaitsWritesNoneOfTheScannersLines) {
    // The copy, orphaned when the scanner ends, becomes this process's child to wait for.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const bool ownOutput : {false, true}) {
        SCOPED_TRACE(ownOutput ? "the copy's own output" : "the scanner's output");
        const std::string tag = ownOutput ? "-own" : "-same";
        mDb = createDatabase(T(), "lib" + tag + ".db");
        const zrv_test::FixtureTrace trace;
        const fs::path a = folderWith("a" + tag, {vst2("forkline")});
        const fs::path b = folderWith("b" + tag, {vst2("effect"), vst2("synth")});
        const fs::path go = T() / ("go" + tag);
        const fs::path status = T() / ("status" + tag);
        const fs::path copysOutput = T() / ("copy" + tag + ".txt");
        const fs::path home = T() / ("home" + tag);
        const std::string pipeline = "{ \"$0\" \"$@\"; echo $? >'" + status.string() + "'; } | { while [ ! -e '" +
                                     go.string() + "' ]; do sleep 0.01; done; exec cat; }";
        const RunResult run = runProgram(
            {"/bin/sh", "-c", pipeline, scannerPath(), "--db", mDb.string(), "--verbose", "--vst2",
             "a=" + a.string() + ",b=" + b.string()},
            T(), std::chrono::seconds(60),
            {"HOME=" + home.string(), "XDG_STATE_HOME=" + (home / "state").string(),
             ownOutput ? "ZRV_FIXTURE_FORK_OUTPUT=" + copysOutput.string() : std::string("ZRV_FIXTURE_FORK_OUTPUT")},
            {}, kNoClosedOutput, [&](pid_t) {
                EXPECT_TRUE(zorvant::testing::WaitUntil([&] { return forkedCopy(trace) > 0; }));
                std::ofstream{go};
            });
        EXPECT_EQ(run.mExitCode, 0) << run.mErr;
        EXPECT_EQ(ipctest::readFile(status), "0\n") << run.mErr;
        const pid_t copy = forkedCopy(trace);
        ASSERT_GT(copy, 0);
        int copyStatus = 0;
        ASSERT_EQ(::waitpid(copy, &copyStatus, 0), copy);
        EXPECT_TRUE(WIFEXITED(copyStatus) && WEXITSTATUS(copyStatus) == 0) << copyStatus;

        EXPECT_EQ(countLines(run.mOut, "VST2: check plugin at path: "), 3) << run.mOut;
        EXPECT_EQ(repeatedEntries(run.mOut), std::vector<std::string>{}) << run.mOut;
        const std::string log = ipctest::readFile(logFileBelow(home));
        EXPECT_EQ(countLines(log, "VST2: check plugin at path: "), 3) << log;
        EXPECT_EQ(repeatedEntries(log), std::vector<std::string>{}) << log;
        if (ownOutput) {
            EXPECT_EQ(ipctest::readFile(copysOutput), "written by the copy\n");
        }
        EXPECT_EQ(moduleStates(mDb),
                  (States{{"zrv-vst2-forkline.so", 1}, {"zrv-vst2-effect.so", 1}, {"zrv-vst2-synth.so", 1}}));
    }
}
