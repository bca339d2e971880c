/*
 * Tests the channel against a fake socket, so no nanomsg connection or host process is involved.
 * The fixture hands the fake to the channel and keeps a shared log, through which it reads what
 * was sent, sets the next send result and reaches the receive handler the channel installed.
 * Incoming frames are injected by calling that handler directly, so signals and message handlers
 * have run by the time Receive returns.
 */
#include "scanner/ipc_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zorvant::nanomsg::SendMode;
using zorvant::nanomsg::SendResult;

namespace {

// Shared by the fixture and the fake, because the channel takes the socket as a unique_ptr and the
// tests keep no pointer to it.
struct SocketLog {
    std::vector<std::pair<NNanoMsgIPCChannel::TBytes, SendMode>> sent;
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
        mLog->sent.emplace_back(bytes, mode);
        return mLog->answer;
    }
    std::int32_t SetSendTimeout(std::int32_t milliseconds) override {
        mLog->timeouts.push_back(milliseconds);
        return 0;
    }

private:
    std::shared_ptr<SocketLog> mLog;
};

class Recorder final : public IIPCMessageHandler {
public:
    void OnMessage(const TString &body) override { bodies.push_back(body); }
    std::vector<TString> bodies;
};

class IpcChannelTest : public ::testing::Test {
protected:
    IpcChannelTest() : mLog(std::make_shared<SocketLog>()) {
        mChannel = NNanoMsgIPCChannel::SCreateChannel(std::make_unique<FakeSocket>(mLog));
    }
    void Receive(const NNanoMsgIPCChannel::TBytes &bytes) { mLog->handler(bytes); }
    // Builds a complete frame as the host would send it: the inner call writes lengths and
    // strings, the outer one puts the payload kind byte in front.
    static NNanoMsgIPCChannel::TBytes Named(const char *name, const char *body) {
        return NNanoMsgIPCChannel::SEncodePayloadMessage(
            NNanoMsgIPCChannel::SEncodeNamedMessage(TString(name), TString(body)));
    }

    std::shared_ptr<SocketLog> mLog;
    TPtr<TControlledProcessIPCChannel> mChannel;
};

} // namespace

TEST_F(IpcChannelTest, SendsNamedMessagesWithoutWaitingAndTheSyncBlocking) {
    EXPECT_EQ(mChannel->Name(), "plugin-scanner->oxil");
    mChannel->Send(TString("scan"), TString("done"));
    ASSERT_EQ(mLog->sent.size(), 1u);
    // One kind byte, two four-byte lengths, then "scan" and "done" with a terminating zero each: 1
    // + 8 + 5 + 5 = 19.
    EXPECT_EQ(mLog->sent[0].first.size(), 19u);
    EXPECT_EQ(mLog->sent[0].first, Named("scan", "done"));
    EXPECT_EQ(mLog->sent[0].second, SendMode::kDontWait);

    // The socket's timeout has to come back to the caller unchanged, and a sync that timed out
    // must not stop the next one from being sent.
    mLog->answer = SendResult::kTimedOut;
    EXPECT_EQ(mChannel->SendSync(20000), SendResult::kTimedOut);
    EXPECT_EQ(mChannel->SendSync(20000), SendResult::kTimedOut);
    ASSERT_EQ(mLog->sent.size(), 3u);
    EXPECT_EQ(mLog->sent[1].first, NNanoMsgIPCChannel::TBytes{0});
    EXPECT_EQ(mLog->sent[1].second, SendMode::kBlocking);
    // The timeout is set on the socket once, not before every sync.
    EXPECT_EQ(mLog->timeouts, std::vector<std::int32_t>{20000});
}

TEST_F(IpcChannelTest, ControlFramesRaiseTheirSignal) {
    int counts[5] = {};
    std::vector<boost::signals2::connection> connections;
    for (int kind = 0; kind < 5; ++kind)
        connections.push_back(mChannel->ConnectControlSignal(kind, [&counts, kind] { ++counts[kind]; }));
    // Kind 4 marks a payload, not a control frame, so connecting to it yields a connection that is
    // not connected.
    EXPECT_FALSE(connections[4].connected());
    EXPECT_TRUE(connections[2].connected());

    Receive({2});
    Receive({2, 2});
    Receive({1, 0xFF});
    Receive({0});
    Receive({3});
    // The last three frames must raise nothing: a payload without content, an unknown kind and an
    // empty frame.
    Receive({4});
    Receive({9});
    Receive({});
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(counts[3], 1);
    EXPECT_EQ(counts[4], 0);
}

TEST_F(IpcChannelTest, NamedMessagesReachTheHandlerOfTheirName) {
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    // No handler is registered yet, so this message is dropped and not kept for the one added
    // next.
    Receive(Named("ping", "early"));
    mChannel->AddHandler(TString("ping"), first);
    Receive(Named("ping", "a"));
    mChannel->AddHandler(TString("ping"), second);
    Receive(Named("ping", "b"));
    Receive(Named("Ping", "case matters"));
    // One byte short of what its lengths announce, so "c" must not reach the second handler.
    NNanoMsgIPCChannel::TBytes malformed = Named("ping", "c");
    malformed.pop_back();
    Receive(malformed);
    // Removing a name that was not registered must leave the "ping" handler alone.
    mChannel->RemoveHandler(TString("other"));
    mChannel->RemoveHandler(TString("ping"));
    Receive(Named("ping", "d"));
    EXPECT_EQ(first->bodies, std::vector<TString>{TString("a")});
    EXPECT_EQ(second->bodies, std::vector<TString>{TString("b")});
    // Only the test's own pointer is left, so the channel let go of the replaced handler.
    EXPECT_EQ(first.use_count(), 1);
}
