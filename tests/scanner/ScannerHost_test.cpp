// The scanner executable with a host at the other end of its channel: nanocat, or the fake host for
// exact sequences.

#include "scanner/nanomsg_socket.h"
#include "scanner_run_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace scantest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class ScannerHost : public ::testing::Test {
protected:
    zrv_test::TemporaryFolder mFolder;
    fs::path mDb;
    fs::path mModules;
    std::string mChannel;

    void SetUp() override {
        mDb = createDatabase(T());
        mModules = T() / "vst2";
        fs::create_directories(mModules);
        for (const char *name : {"effect", "synth"})
            fs::copy(fixturesFolder() / "vst2" / (std::string("zrv-vst2-") + name + ".so"), mModules);
        // Socket paths are short: the temporary folder's own path may be long.
        mSocketFolder = ipctest::freshFolder();
        mChannel = (mSocketFolder / "h.ipc").string();
    }
    void TearDown() override { fs::remove_all(mSocketFolder); }
    // The vst2 value of two domains: "a" with the module that holds its load for the host's frames
    // (zrv-vst2-wait), then "b" with a synthesizer, which a stop during that load leaves unchecked.
    std::string heldThenSynthFolders() const {
        const fs::path a = T() / "a";
        const fs::path b = T() / "b";
        fs::create_directories(a);
        fs::create_directories(b);
        fs::copy(fixturesFolder() / "vst2" / "zrv-vst2-wait.so", a);
        fs::copy(fixturesFolder() / "vst2" / "zrv-vst2-synth.so", b);
        return "a=" + a.string() + ",b=" + b.string();
    }
    const fs::path &T() const { return mFolder.path(); }

    RunResult scan(const std::string &channel, std::chrono::milliseconds limit = 60s) {
        return runScanner({"--db", mDb.string(), "--cid", channel, "--vst2", "lx=" + mModules.string()}, T(), limit);
    }

    fs::path mSocketFolder;
};

// The frames of nanocat's --hex output, one per line, as their bytes.
std::vector<std::string> hexFrames(const std::string &output) {
    std::vector<std::string> frames;
    for (const std::string &line : ipctest::splitLines(output)) {
        std::string bytes;
        for (std::size_t i = 0; i + 3 < line.size(); ++i)
            if (line[i] == '\\' && line[i + 1] == 'x') {
                bytes.push_back(static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
                i += 3;
            }
        if (!bytes.empty())
            frames.push_back(bytes);
    }
    return frames;
}

} // namespace

TEST_F(ScannerHost, NanocatSeesSyncProgressPluginsAndDone) {
    ipctest::ChildProcess host({"nanocat", "--pair", "--bind", "ipc://" + mChannel, "--hex", "-D", "\x01", "-i", "1"},
                               T() / "nanocat.txt");
    ASSERT_TRUE(ipctest::waitForPath(mChannel));
    const RunResult run = scan(mChannel);
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    // nanocat writes each frame in hex: wait for the bytes of "done".
    ASSERT_TRUE(host.WaitForOutput("\\x64\\x6f\\x6e\\x65")) << host.Output();
    const std::vector<std::string> frames = hexFrames(host.Output());
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames.front(), std::string(1, '\0'));
    const std::string done("\x04\x05\0\0\0\x05\0\0\0scan\0done\0", 19);
    EXPECT_EQ(frames.back(), done);
    std::string lastUpdate;
    int plugins = 0;
    for (const std::string &frame : frames) {
        if (frame.find("update") != std::string::npos)
            lastUpdate = frame;
        plugins += frame.find("{\"name\":\"VST2: zrv-vst2-") != std::string::npos ? 1 : 0;
    }
    EXPECT_NE(lastUpdate.find("{\"total\":2,\"current\":2}"), std::string::npos) << lastUpdate;
    // The module names, and each module's plug-in in brackets.
    EXPECT_EQ(plugins, 4);
}

// The stop reaches the scanner while the first domain's only module loads: the load lasts until the
// host has sent the stop and the scanner's reader thread has queued every frame the host sent, so the
// second domain deterministically checks nothing.
TEST_F(ScannerHost, StopAfterTheFirstCandidateStillEndsWithDone) {
    const std::string folders = heldThenSynthFolders();
    // A frame of 1 MiB or more ahead of the stop is dropped without losing the link.
    for (const char *bigFrame : {"0", "1048576", "3000000"}) {
        SCOPED_TRACE(bigFrame);
        mDb = createDatabase(T(), std::string("stop-") + bigFrame + ".db");
        fs::remove(mChannel);
        const fs::path sent = T() / (std::string("sent-") + bigFrame);
        ipctest::ChildProcess host({ipctest::fakeHostPath(), "ipc://" + mChannel, "--stop-after", "1", "--big-frame",
                                    bigFrame, "--sent-count", sent.string()},
                                   T() / (std::string("host-") + bigFrame + ".txt"));
        ASSERT_TRUE(ipctest::waitForPath(mChannel));
        const RunResult run = runProgram({scannerPath(), "--db", mDb.string(), "--cid", mChannel, "--vst2", folders},
                                         T(), 60s, {"ZRV_FIXTURE_WAIT_RECEIVED=" + sent.string()});
        EXPECT_EQ(run.mExitCode, 0) << run.mErr;
        ASSERT_EQ(host.Wait(), 0) << host.Output();
        const std::string output = host.Output();
        EXPECT_NE(output.find("sent stop"), std::string::npos) << output;
        EXPECT_NE(output.find("update 2 1\nscan done"), std::string::npos) << output;
        EXPECT_EQ(moduleStates(mDb), (std::map<std::string, int>{{"zrv-vst2-wait.so", 1}}));
    }
}

// The host binds only once the scanner waits for it in its first sync request.
TEST_F(ScannerHost, LateHostStillGetsTheWholeScan) {
    std::optional<ipctest::ChildProcess> host;
    const RunResult run = runProgram(
        {scannerPath(), "--db", mDb.string(), "--cid", mChannel, "--vst2", "lx=" + mModules.string()}, T(),
        zorvant::testing::kPatience, {}, {}, kNoClosedOutput, [&](pid_t scanner) {
            EXPECT_TRUE(zorvant::testing::WaitUntil([&] { return ipctest::waitsForItsHost(scanner); }));
            EXPECT_FALSE(fs::exists(mChannel));
            host.emplace(std::vector<std::string>{ipctest::fakeHostPath(), "ipc://" + mChannel}, T() / "host.txt");
        });
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    ASSERT_TRUE(host.has_value());
    ASSERT_EQ(host->Wait(), 0);
    const std::string output = host->Output();
    EXPECT_NE(output.find("update 2 2"), std::string::npos) << output;
    EXPECT_NE(output.find("scan done"), std::string::npos) << output;
}

// The scanner sends the end of a scan and is done at once; a host that is busy just then still
// reads every frame, because the link stays up until the host hangs up. The host stops reading after
// the last plug-in and reads again once the scanner, done, waits for it to hang up.
TEST_F(ScannerHost, BusyHostStillGetsTheLastFrames) {
    const fs::path resume = T() / "resume";
    ipctest::ChildProcess host(
        {ipctest::fakeHostPath(), "ipc://" + mChannel, "--pause-after", "4", "--resume-on", resume.string()},
        T() / "host.txt");
    ASSERT_TRUE(ipctest::waitForPath(mChannel));
    const RunResult run =
        runProgram({scannerPath(), "--db", mDb.string(), "--cid", mChannel, "--vst2", "lx=" + mModules.string()}, T(),
                   zorvant::testing::kPatience, {}, {}, kNoClosedOutput, [&](pid_t scanner) {
                       EXPECT_TRUE(host.WaitForOutput("paused\n"));
                       EXPECT_TRUE(zorvant::testing::WaitUntil(
                           [&] { return ipctest::waitsInSleep(scanner, scanner) || ipctest::hasEnded(scanner); }));
                       EXPECT_FALSE(ipctest::hasEnded(scanner));
                       std::ofstream{resume};
                   });
    EXPECT_EQ(run.mExitCode, 0);
    ASSERT_EQ(host.Wait(), 0) << host.Output();
    EXPECT_NE(host.Output().find("paused\nupdate 2 2\nscan done"), std::string::npos) << host.Output();
}

// With the launch timeout shortened: the designed 20 s are checked where the run context gets them.
TEST_F(ScannerHost, NoHostAtAllEndsAfterTheLaunchTimeout) {
    const RunResult run =
        runProgram({scannerPath(), "--db", mDb.string(), "--cid", mChannel, "--vst2", "lx=" + mModules.string()}, T(),
                   zorvant::testing::kPatience, {"ZRV_TEST_LAUNCH_TIMEOUT_MS=300"});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules WHERE scanstate = 1"), "2");
}

TEST_F(ScannerHost, OverlongChannelIdScansWithoutALink) {
    const RunResult run = scan("/tmp/" + std::string(200, 'c'));
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_TRUE(
        run.ErrHas("error: Scanner: Failed to set up IPC channel. .. shutting down because: File name too long"))
        << run.mErr;
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules WHERE scanstate = 1"), "2");
}

TEST_F(ScannerHost, RescanLoadsNothingAndStillReportsEveryCandidate) {
    ASSERT_EQ(runScanner({"--db", mDb.string(), "--vst2", "lx=" + mModules.string()}, T()).mExitCode, 0);
    ipctest::ChildProcess host({ipctest::fakeHostPath(), "ipc://" + mChannel}, T() / "host.txt");
    ASSERT_TRUE(ipctest::waitForPath(mChannel));
    EXPECT_EQ(scan(mChannel).mExitCode, 0);
    ASSERT_EQ(host.Wait(), 0);
    const std::string output = host.Output();
    EXPECT_NE(output.find("update 2 0\nupdate 2 1\nupdate 2 2\nscan done"), std::string::npos) << output;
    EXPECT_EQ(output.find("current-plugin"), std::string::npos) << output;
}

// Without a database path the run ends before a run context exists: the host, there all the while,
// gets no connection at all.
TEST_F(ScannerHost, NoDatabasePathSendsNothing) {
    const fs::path end = T() / "end";
    ipctest::ChildProcess host({ipctest::fakeHostPath(), "ipc://" + mChannel, "--end-on", end.string()},
                               T() / "host.txt");
    ASSERT_TRUE(ipctest::waitForPath(mChannel));
    const RunResult run = runScanner({"--cid", mChannel, "--vst2", "lx=" + mModules.string()}, T());
    EXPECT_EQ(run.mExitCode, 1);
    EXPECT_EQ(run.mErr, "error: No database path\n");
    std::ofstream{end};
    EXPECT_EQ(host.Wait(), 0);
    EXPECT_EQ(host.Output(), "bound\nended with 0 connections\n");
}

// A frame above the scanner's receive limit costs the connection, not the link: the scanner connects
// again on a new socket and the scan's later frames reach the host.
TEST_F(ScannerHost, FrameAboveTheReceiveLimitDoesNotLoseTheLink) {
    const fs::path a = T() / "a";
    fs::create_directories(a);
    fs::copy(fixturesFolder() / "vst2" / "zrv-vst2-wait.so", a);
    ipctest::ChildProcess host({ipctest::fakeHostPath(), "ipc://" + mChannel, "--oversize-frame",
                                std::to_string(zorvant::nanomsg::kLargestReceivedFrame + 1)},
                               T() / "host.txt");
    ASSERT_TRUE(ipctest::waitForPath(mChannel));
    // The module's load ends once the scanner has logged that its link is back, so that the scan's
    // last frames go over the new connection.
    const RunResult run =
        runProgram({scannerPath(), "--db", mDb.string(), "--cid", mChannel, "--vst2", "a=" + a.string()}, T(),
                   zorvant::testing::kPatience,
                   {"ZRV_FIXTURE_WAIT_FOR=" + logFileBelow(T() / "home").string(),
                    "ZRV_FIXTURE_WAIT_FOR_TEXT=IPC: the host link is back"});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    ASSERT_EQ(host.Wait(), 0) << host.Output();
    const std::string output = host.Output();
    EXPECT_NE(output.find("sent oversize frame\n"), std::string::npos) << output;
    EXPECT_NE(output.find("update 1 1\nscan done"), std::string::npos) << output;
    EXPECT_EQ(moduleStates(mDb), (std::map<std::string, int>{{"zrv-vst2-wait.so", 1}}));
}

// The host's stop, sent a while after a frame above the receive limit, reaches the scanner over the
// renewed link: the first domain's module holds its load until the scanner has received what the host
// sent after the big frame, so the second domain checks nothing. Whether the host's pair socket takes
// the renewed connection at once is a race, so many runs. A host whose own nanomsg wedged (it still
// counts a connection it holds no socket for, see kReconnectIntervalMs) can neither send nor receive
// any more: such a run ends the held load and is not the scanner's loss, but a scanner that connected
// again by itself before its renewal would wedge the host in many runs.
TEST_F(ScannerHost, TheHostsStopAfterAFrameAboveTheReceiveLimitArrives) {
    const std::string folders = heldThenSynthFolders();
    int wedged = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string name = std::to_string(round);
        mDb = createDatabase(T(), "stop-" + name + ".db");
        fs::remove(mChannel);
        const fs::path sent = T() / ("sent-" + name);
        ipctest::ChildProcess host({ipctest::fakeHostPath(), "ipc://" + mChannel, "--oversize-frame",
                                    std::to_string(zorvant::nanomsg::kLargestReceivedFrame + 1), "--stop-after-ms",
                                    "1000", "--sent-count", sent.string()},
                                   T() / ("host-" + name + ".txt"));
        ASSERT_TRUE(ipctest::waitForPath(mChannel));
        const RunResult run =
            runProgram({scannerPath(), "--db", mDb.string(), "--cid", mChannel, "--vst2", folders}, T(),
                       zorvant::testing::kPatience, {"ZRV_FIXTURE_WAIT_RECEIVED=" + sent.string()});
        EXPECT_EQ(run.mExitCode, 0) << run.mErr;
        const int hostExit = host.Wait();
        const std::string output = host.Output();
        if (hostExit == 3 && output.find("\nwedged: ") != std::string::npos) {
            ++wedged;
            continue;
        }
        ASSERT_EQ(hostExit, 0) << output;
        EXPECT_NE(output.find("sent stop"), std::string::npos) << output;
        EXPECT_NE(output.find("update 2 1\nscan done"), std::string::npos) << output;
        EXPECT_EQ(moduleStates(mDb), (std::map<std::string, int>{{"zrv-vst2-wait.so", 1}})) << output;
    }
    EXPECT_LE(wedged, 2);
}
