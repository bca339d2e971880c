/*
 * Runs a context against real processes at the other end of an ipc socket and checks the bytes or
 * texts that arrive there. The usual order is to start a host, build the context, whose
 * constructor sends the first sync request, then start it, report and send the closing scan
 * message. The tests that wait for an answer from the host keep processing messages meanwhile. Two
 * tests have no host, to show that a scan can still go on.
 */
#include "scanner/TRunContext.h"

#include "ipc_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using zorvant::process_control::Watchdog;

namespace {

// One nanocat --hex line ("\x04\x05...") as bytes.
std::vector<int> hexBytes(const std::string &line) {
    std::vector<int> bytes;
    // The bound leaves room for a whole escape of four characters. The skip of 3 and the loop's
    // own step pass over it, and the quotes around a line are ignored: "\x04\x05" gives 4 and 5.
    for (std::size_t i = 0; i + 3 < line.size(); ++i) {
        if (line[i] == '\\' && line[i + 1] == 'x') {
            bytes.push_back(std::stoi(line.substr(i + 2, 2), nullptr, 16));
            i += 3;
        }
    }
    return bytes;
}

// Builds an expected frame: the byte 4, the lengths of name and body as four little-endian bytes
// each, then both texts. A length counts the closing zero byte, so scan with done is 4, 5 0 0 0, 5
// 0 0 0 and ten bytes of text, 19 in all. Only the lowest length byte is filled, so name and body
// must each stay under 255 characters.
std::vector<int> frameOf(const std::string &name, const std::string &body) {
    std::vector<int> frame{4, static_cast<int>(name.size() + 1), 0, 0, 0, static_cast<int>(body.size() + 1), 0, 0, 0};
    for (char c : name)
        frame.push_back(static_cast<unsigned char>(c));
    frame.push_back(0);
    for (char c : body)
        frame.push_back(static_cast<unsigned char>(c));
    frame.push_back(0);
    return frame;
}

class TRunContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = ipctest::freshFolder();
        mChannelId = (mFolder / "h.ipc").string();
    }

    // Processes messages until the predicate holds.
    template <class Predicate> static bool ProcessUntil(TRunContext &context, Predicate done) {
        // The predicate is asked before and after each dispatch, so nothing more is processed once
        // it holds and a change is seen in the same round. The result is false when the wait gives
        // up.
        return zorvant::testing::WaitUntil([&] {
            if (done())
                return true;
            context.ProcessMessages();
            return done();
        });
    }

    std::filesystem::path mFolder;
    std::string mChannelId;
    ipctest::LogCapture mLines;
};

} // namespace

TEST_F(TRunContextTest, NanocatSeesTheSyncThenReportsThenScanDone) {
    ipctest::ChildProcess host({"nanocat", "--pair", "--bind", "ipc://" + mChannelId, "--hex", "-D", "\x01", "-i", "1"},
                               mFolder / "nanocat.txt");
    ASSERT_TRUE(ipctest::waitForPath(mChannelId));
    {
        TRunContext context(mChannelId);
        ASSERT_TRUE(context.HasChannel());
        // Linux keeps at most 15 characters of a thread name, which is why the name looked for is
        // cut short.
        EXPECT_TRUE(ipctest::waitForThreadsNamed("IPC Channel Rea", 1));
        context.Start();
        context.ReportCurrentPlugin(TString("VST2: mod.so [Plug]"));
        context.ReportProgress(3, 1);
        // nanocat acknowledges every second.
        EXPECT_TRUE(ProcessUntil(context, [&] { return context.GetWatchdog()->CurrentState() == Watchdog::kRunning; }));
        EXPECT_TRUE(context.ShouldContinue());
        context.Send(TString("scan"), TString("done"));
    }
    // Destroying the context stopped and joined the reader thread.
    EXPECT_EQ(ipctest::countThreadsNamed("IPC Channel Rea"), 0);
    // The last frame ends in "done" and its zero byte.
    ASSERT_TRUE(host.WaitForOutput("\\x64\\x6f\\x6e\\x65\\x00\"")) << host.Output();
    host.Kill();
    const auto lines = ipctest::splitLines(host.Output());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(hexBytes(lines[0]), std::vector<int>{0});
    // nanocat acknowledges once a second; on a loaded machine the watchdog's next sync can go out
    // before that acknowledge arrives. Further syncs are allowed, the named frames are exact.
    std::vector<std::vector<int>> named;
    for (const std::string &line : lines)
        if (hexBytes(line) != std::vector<int>{0})
            named.push_back(hexBytes(line));
    const std::vector<std::vector<int>> expected{frameOf("current-plugin", "{\"name\":\"VST2: mod.so [Plug]\"}"),
                                                 frameOf("update", "{\"total\":3,\"current\":1}"),
                                                 frameOf("scan", "done")};
    EXPECT_EQ(named, expected) << host.Output();
    EXPECT_FALSE(mLines.contains("Failed to send sync"));
}

TEST_F(TRunContextTest, StopFromTheHostEndsGoingOnAndDoneStillArrives) {
    ipctest::ChildProcess host({ipctest::fakeHostPath(), "ipc://" + mChannelId, "--stop-after", "2"},
                               mFolder / "host.txt");
    ASSERT_TRUE(ipctest::waitForPath(mChannelId));
    TRunContext context(mChannelId);
    context.Start();
    context.ReportProgress(0, 0);
    // The quotes and the backslash in the second name must be escaped in the message body and come
    // back unchanged in the host's output.
    const std::vector<TString> plugins = {TString("VST2: a.so [One]"), TString("VST2: b.so [\"Two\" \\ x]"),
                                          TString("VST2: c.so [Three]")};
    int scanned = 0;
    for (const TString &plugin : plugins) {
        context.ProcessMessages();
        if (!context.ShouldContinue())
            break;
        context.ReportCurrentPlugin(plugin);
        context.ReportProgress(3, ++scanned);
        // The stop takes time to arrive. Without this wait the loop could report the third plugin
        // before it sees the stop, and scanned would reach 3.
        if (scanned == 2) {
            EXPECT_TRUE(ProcessUntil(context, [&] { return !context.ShouldContinue(); }));
        }
    }
    EXPECT_EQ(scanned, 2);
    context.ProcessMessages();
    EXPECT_FALSE(context.ShouldContinue());
    context.Send(TString("scan"), TString("done"));
    ASSERT_EQ(host.Wait(), 0) << host.Output();
    EXPECT_EQ(host.Output(), "bound\n"
                             "sync\n"
                             "update 0 0\n"
                             "current-plugin VST2: a.so [One]\n"
                             "update 3 1\n"
                             "current-plugin VST2: b.so [\"Two\" \\ x]\n"
                             "sent stop\n"
                             "update 3 2\n"
                             "scan done\n");
}

// The host binds only once this thread waits for it in the first sync request.
TEST_F(TRunContextTest, AHostThatBindsLateStillGetsTheMessages) {
    // Taken here because the binder needs the id of the thread that will block in the constructor,
    // not its own.
    const pid_t process = ::getpid();
    const pid_t thread = static_cast<pid_t>(::syscall(SYS_gettid));
    std::optional<ipctest::ChildProcess> host;
    std::thread binder([&] {
        if (zorvant::testing::WaitUntil([&] {
                return ipctest::countThreadsNamed("IPC Channel Rea") == 1 && ipctest::waitsInPoll(process, thread);
            }))
            host.emplace(std::vector<std::string>{ipctest::fakeHostPath(), "ipc://" + mChannelId},
                         mFolder / "host.txt");
    });
    // Waits in its sync request until the binder has seen it there and started the host, so the
    // late bind is certain rather than a matter of timing.
    TRunContext context(mChannelId);
    binder.join();
    ASSERT_TRUE(host.has_value());
    ASSERT_TRUE(context.HasChannel());
    context.Start();
    context.ReportProgress(1, 1);
    context.Send(TString("scan"), TString("done"));
    ASSERT_EQ(host->Wait(), 0) << host->Output();
    EXPECT_EQ(host->Output(), "bound\nsync\nupdate 1 1\nscan done\n");
    EXPECT_FALSE(mLines.contains("Failed to send sync"));
}

TEST_F(TRunContextTest, NoHostGivesUpTheSyncWithinTheLaunchTimeout) {
    Watchdog::Timeouts timeouts;
    timeouts.mLaunch = 300;
    const auto before = std::chrono::steady_clock::now();
    TRunContext context(mChannelId, timeouts);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    // A failed sync is only logged. The context stays usable: it lets the scan go on and takes
    // reports that nobody reads.
    EXPECT_TRUE(mLines.contains("default|4|IPC: Failed to send sync signal to other site."));
    context.Start();
    context.ProcessMessages();
    EXPECT_TRUE(context.ShouldContinue());
    context.ReportProgress(1, 1);
    context.Send(TString("scan"), TString("done"));
}

TEST_F(TRunContextTest, AChannelIdLongerThanASocketPathFailsToSetUp) {
    // This makes 205 characters, while a Linux socket address has room for 108 bytes of path, so
    // the setup fails with the system's text for a name too long.
    TRunContext context("/tmp/" + std::string(200, 'x'));
    EXPECT_FALSE(context.HasChannel());
    EXPECT_TRUE(
        mLines.contains("cerr|4|Scanner: Failed to set up IPC channel. .. shutting down because: File name too long"));
    // Without a channel the context goes on and reports to nobody.
    context.Start();
    context.ProcessMessages();
    EXPECT_TRUE(context.ShouldContinue());
    context.ReportCurrentPlugin(TString("VST2: a [b]"));
    context.Send(TString("scan"), TString("done"));
    EXPECT_FALSE(context.IsOrphaned());
    EXPECT_FALSE(context.IsOrphaned());
}
