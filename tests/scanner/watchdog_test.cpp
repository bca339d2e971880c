/*
 * Steps a Watchdog through its states by hand, with a fake socket and a fake clock in place of the
 * real ones. Outgoing syncs and timeouts end up in a SocketLog, and the receive handler stored
 * there lets a test play the other process by pushing frames in. Constructing the watchdog already
 * sends the first sync, so each test sets up the socket's answer first and then builds the
 * watchdog itself. After that, time moves only through TickAt.
 */
#include "scanner/watchdog.h"

#include "ipc_test_support.h"
#include "scanner/ipc_channel.h"
#include "shared/system/TMilliSecondsStamp.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

using zorvant::nanomsg::SendMode;
using zorvant::nanomsg::SendResult;
using zorvant::process_control::Watchdog;

namespace {

// Shared between the test and the socket, because the channel takes ownership of the socket and
// the test keeps no pointer to it. The answer is returned by each Send, so it must be changed
// before the send it is meant for.
struct SocketLog {
    int syncs = 0;
    std::vector<std::int32_t> timeouts;
    TReceiveHandler handler;
    SendResult answer = SendResult::kOk;
};

class FakeSocket final : public NNanoMsgIPCChannel::IIPCSocket {
public:
    explicit FakeSocket(std::shared_ptr<SocketLog> log) : mLog(std::move(log)) {}
    bool IsOpen() const override { return true; }
    void SetReceiveHandler(TReceiveHandler handler) override { mLog->handler = std::move(handler); }
    SendResult Send(const NNanoMsgIPCChannel::TBytes &bytes, SendMode mode) override {
        // Only the single byte 0 sent in blocking mode counts as a sync. Other sends get the same
        // answer but leave the count alone.
        if (bytes == NNanoMsgIPCChannel::TBytes{0} && mode == SendMode::kBlocking)
            ++mLog->syncs;
        return mLog->answer;
    }
    std::int32_t SetSendTimeout(std::int32_t milliseconds) override {
        mLog->timeouts.push_back(milliseconds);
        return 0;
    }

private:
    std::shared_ptr<SocketLog> mLog;
};

class FakeClock final : public IMilliSecondsClock {
public:
    std::int32_t Milliseconds() override { return now; }
    std::int32_t now = 1000;
};

class WatchdogTest : public ::testing::Test {
protected:
    WatchdogTest() : mLog(std::make_shared<SocketLog>()) {
        // Installed before the channel and the watchdog are made, so that both run on the fake
        // time from the start.
        SSetMilliSecondsClock(&mClock, 0);
        mChannel = NNanoMsgIPCChannel::SCreateChannel(std::make_unique<FakeSocket>(mLog));
    }
    // The clock is a member of the fixture, so the process-wide pointer to it has to be cleared
    // before the fixture is gone.
    ~WatchdogTest() override { SSetMilliSecondsClock(nullptr, 0); }

    // Delivers a one-byte frame as if it had been received. In these tests 1 acknowledges the sync
    // and 2 asks for a stop.
    void Frame(std::uint8_t kind) { mLog->handler({kind}); }
    void TickAt(std::int32_t now) {
        mClock.now = now;
        mWatchdog->Tick();
    }

    ipctest::LogCapture mLines;
    FakeClock mClock;
    std::shared_ptr<SocketLog> mLog;
    TPtr<TControlledProcessIPCChannel> mChannel;
    // Declared last and therefore destroyed first, while the channel it was given still exists.
    std::unique_ptr<Watchdog> mWatchdog;
};

} // namespace

TEST_F(WatchdogTest, ConstructionSendsOneSyncBoundedByTheLaunchTimeout) {
    mWatchdog = std::make_unique<Watchdog>(mChannel.Get());
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kSendFirstSync);
    EXPECT_EQ(mLog->syncs, 1);
    // The list has exactly one entry, so the send timeout is set once, to 20000 ms.
    EXPECT_EQ(mLog->timeouts, std::vector<std::int32_t>{20000});
    EXPECT_TRUE(mWatchdog->IsRunning());
    EXPECT_EQ(mWatchdog->ParentCheckInterval(), 2500u);
    EXPECT_FALSE(mLines.contains("Failed to send sync"));
}

TEST_F(WatchdogTest, AFailedSyncIsLoggedAndTheHandshakeGoesOn) {
    // Must come before construction, since the first sync is sent there. The failed send is logged
    // but changes neither the state nor the running flag.
    mLog->answer = SendResult::kTimedOut;
    mWatchdog = std::make_unique<Watchdog>(mChannel.Get());
    EXPECT_TRUE(mLines.contains("default|4|IPC: Failed to send sync signal to other site."));
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kSendFirstSync);
    EXPECT_TRUE(mWatchdog->IsRunning());
}

TEST_F(WatchdogTest, AcknowledgeLeadsToRunningAndStopOnlyClearsTheFlag) {
    mWatchdog = std::make_unique<Watchdog>(mChannel.Get());
    Frame(1);
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kRunning);
    Frame(1);
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kRunning);
    // The stop frame clears the running flag and leaves the state at kRunning. A later acknowledge
    // does not set the flag again.
    Frame(2);
    EXPECT_FALSE(mWatchdog->IsRunning());
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kRunning);
    Frame(1);
    EXPECT_FALSE(mWatchdog->IsRunning());

    // kStop from kRunning is defunct, not a bark.
    mWatchdog->Stop();
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kDefunct);
    EXPECT_FALSE(mLines.contains("bark"));

    // Frames after the watchdog is gone no longer reach it.
    mWatchdog.reset();
    Frame(1);
    Frame(2);
}

TEST_F(WatchdogTest, TicksWithoutAcknowledgeWalkTheSyncsAndBark) {
    mWatchdog = std::make_unique<Watchdog>(mChannel.Get());
    // Sets the base for the intervals. The tick at 2000 comes too early and does not move that
    // base, so 3500 - 1000 = 2500 ms is enough for the next step; counted from 2000 it would be
    // only 1500.
    TickAt(1000);
    TickAt(2000); // less than 2500 ms after the last tick: nothing at all
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kSendFirstSync);
    TickAt(3500);
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kSendSecondSync);
    EXPECT_EQ(mLog->syncs, 2);
    TickAt(6000);
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kSendThirdSync);
    EXPECT_EQ(mLog->syncs, 3);
    // One interval after the third sync the watchdog still waits. It gives up after the second
    // one, at 6000 + 2 * 2500 = 11000.
    TickAt(8500);
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kSendThirdSync);
    EXPECT_TRUE(mWatchdog->IsRunning());
    TickAt(11000);
    EXPECT_EQ(mWatchdog->CurrentState(), Watchdog::kShutdown);
    EXPECT_FALSE(mWatchdog->IsRunning());
    EXPECT_TRUE(mLines.contains("default|1|bark bark: shutdown!"));
    EXPECT_TRUE(mLines.contains("default|3|Shutting down because oxil didn't ack in time"));
}

TEST_F(WatchdogTest, StateNames) {
    std::ostringstream names;
    // There are nine names, for 0 to 8. The value 9 prints as empty text, which leaves the two
    // commas at the end of the expected string.
    for (int state = 0; state <= 9; ++state)
        names << static_cast<Watchdog::State>(state) << ",";
    EXPECT_EQ(names.str(), "kLaunched,kWaitForUsb,kWaitForReceiverThread,kSendFirstSync,kSendSecondSync,"
                           "kSendThirdSync,kRunning,kShutdown,kDefunct,,");
}
