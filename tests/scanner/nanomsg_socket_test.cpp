#include "scanner/nanomsg_socket.h"

#include "ipc_test_support.h"
#include "platform/own_descriptors.h"
#include "support/in_child.h"

#include <gtest/gtest.h>
#include <nanomsg/nn.h>
#include <nanomsg/pair.h>

#include <cerrno>
#include <memory>
#include <string>
#include <unistd.h>

using namespace zorvant::nanomsg;

namespace {

// Answers as configured and counts the calls it gets.
struct FakeState {
    int socketResult = 7;
    int connectResult = 1;
    int sendResult = 0;
    int sendErrno = 0;
    int calls = 0;
    int closes = 0;
    std::int64_t connections = 1;
    std::uint64_t broken = 0;
    std::int64_t now = 0;
    // What the next receive gives, -1 for a failure.
    int receiveSize = -1;
};

struct FakeApi {
    std::shared_ptr<FakeState> state = std::make_shared<FakeState>();
    int socket(int) const { return ++state->calls, state->socketResult; }
    int connect(int, const char *) const { return ++state->calls, state->connectResult; }
    int shutdown(int, int) const { return ++state->calls, 0; }
    int close(int) const { return ++state->calls, ++state->closes, 0; }
    int sendmsg(int, const void *, std::size_t, bool) const { return ++state->calls, state->sendResult; }
    int recvmsg(int, void **buffer) const {
        static char byte = 1;
        *buffer = &byte;
        return ++state->calls, state->receiveSize;
    }
    int freemsg(void *) const { return 0; }
    int pollIn(int, int, bool &readable) const { return readable = false, 0; }
    int errnum() const { return state->sendErrno; }
    const char *strerror(int error) const { return error == EBADF ? "Bad file descriptor" : "other"; }
    int setSendTimeout(int, int) const { return 0; }
    std::int64_t currentConnections(int) const { return state->connections; }
    std::uint64_t brokenConnections(int) const { return state->broken; }
    std::int64_t milliseconds() const { return state->now; }
    static int eagain() { return EAGAIN; }
    static int etimedout() { return ETIMEDOUT; }
};

using FakeSocket = NanoMsgSocket<FakeApi, ClientTrait<FakeApi>>;

} // namespace

TEST(NanoMsgSocket, EndpointIdZeroDoesNotCountAsOpen) {
    FakeSocket socket(16, "ipc://x");
    socket.GetApi().state->connectResult = 0;
    socket.Open();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.Send({1}, SendMode::kDontWait), SendResult::kNotOpen);
}

// nanomsg answers a failed connect with -1 and numbers endpoints from 1. The first connect and the
// renewal after a dropped connection agree on what else is a failure: the nanomsg socket is closed,
// the failure recorded, and the socket is not open.
TEST(NanoMsgSocket, AConnectWithoutAnEndpointFailsTheOpenAndTheRenewalAlike) {
    for (const int result : {-1, 0, -2}) {
        SCOPED_TRACE(result);
        FakeSocket first(16, "ipc://x");
        const auto state = first.GetApi().state;
        state->connectResult = result;
        state->sendErrno = ECONNREFUSED;
        first.Open();
        EXPECT_FALSE(first.IsOpen());
        EXPECT_EQ(first.SocketId(), -1);
        EXPECT_EQ(state->closes, 1);
        EXPECT_EQ(first.LastError().mCode, ECONNREFUSED);

        FakeSocket renewed(16, "ipc://x");
        const auto renewedState = renewed.GetApi().state;
        renewed.Open();
        ASSERT_TRUE(renewed.IsOpen());
        renewedState->connections = 0;
        renewedState->broken = 1;
        renewedState->connectResult = result;
        renewedState->sendErrno = ECONNREFUSED;
        EXPECT_EQ(renewed.RenewAfterBrokenConnection(), RenewalOutcome::kFailed);
        EXPECT_FALSE(renewed.IsOpen());
        EXPECT_EQ(renewed.SocketId(), -1);
        EXPECT_EQ(renewedState->closes, 2);
        EXPECT_EQ(renewed.LastError().mCode, ECONNREFUSED);
    }
}

// A count of connections includes one that the host's pair socket has not taken, so a renewed socket
// is back only once a frame came over it; until then, while it is connected, it awaits the host, and a
// socket the host has not answered on is renewed again after a wait that doubles, up to the longest.
TEST(NanoMsgSocket, ARenewedSocketIsBackOnlyOnceAFrameOfTheHostCame) {
    FakeSocket socket(16, "ipc://x");
    const auto state = socket.GetApi().state;
    socket.Open();
    state->connections = 0;
    state->broken = 1;
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kRenewed);
    EXPECT_EQ(state->closes, 1);
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kUnchanged);
    state->broken = 0;
    state->connections = 1;
    int closes = 1;
    for (const std::int64_t wait : {1000, 2000, 4000, 8000, 8000}) {
        SCOPED_TRACE(wait);
        state->now += wait - 1;
        EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kAwaitingHost);
        EXPECT_EQ(state->closes, closes);
        state->now += 1;
        EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kRenewedAgain);
        EXPECT_EQ(state->closes, ++closes);
        EXPECT_TRUE(socket.IsOpen());
    }
    state->receiveSize = 1;
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(socket.Receive(bytes), 1);
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kBack);
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kUnchanged);
    // Back, the next dropped connection starts from the first wait again.
    state->now += 60000;
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kUnchanged);
    state->connections = 0;
    state->broken = 1;
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kRenewed);
    state->broken = 0;
    state->now += 999;
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kUnchanged);
    state->now += 1;
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kRenewedAgain);
    EXPECT_EQ(state->closes, closes + 2);
}

// After a frame above the receive limit nanomsg may hold its next connection open without ever reading
// it, and the host's pair socket takes that one as its peer: a connection up again does not show the
// link back, so a connection that broke is renewed whether or not nanomsg connected again by itself.
TEST(NanoMsgSocket, AConnectionThatBrokeIsRenewedAlsoWhenNanomsgConnectedAgain) {
    FakeSocket socket(16, "ipc://x");
    const auto state = socket.GetApi().state;
    socket.Open();
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kUnchanged);
    state->broken = 1;
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kRenewed);
    EXPECT_EQ(state->closes, 1);
    EXPECT_EQ(socket.RenewAfterBrokenConnection(), RenewalOutcome::kAwaitingHost);
}

TEST(NanoMsgSocket, AFailedSendMarksTheSocketClosedAndLaterSendsSkipNanomsg) {
    FakeSocket socket(16, "ipc://x");
    const auto state = socket.GetApi().state;
    socket.Open();
    ASSERT_TRUE(socket.IsOpen());
    state->sendResult = -1;
    state->sendErrno = EBADF;
    EXPECT_EQ(socket.Send({1}, SendMode::kDontWait), SendResult::kNotOpen);
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.LastError().mCode, EBADF);
    EXPECT_EQ(socket.LastError().mText, ".. shutting down because: Bad file descriptor");
    // The sending thread leaves the nanomsg socket to the thread that receives on it.
    EXPECT_EQ(state->closes, 0);
    EXPECT_NE(socket.SocketId(), -1);

    const int calls = state->calls;
    EXPECT_EQ(socket.Send({1}, SendMode::kBlocking), SendResult::kNotOpen);
    std::vector<std::uint8_t> received;
    EXPECT_EQ(socket.Receive(received), -1);
    EXPECT_EQ(state->calls, calls);

    socket.Close();
    EXPECT_EQ(state->closes, 1);
    EXPECT_EQ(socket.SocketId(), -1);
}

TEST(NanoMsgSocket, SendResultsByErrno) {
    struct Case {
        SendMode mode;
        int error;
        SendResult result;
        bool staysOpen;
    };
    const Case cases[] = {
        {SendMode::kDontWait, EAGAIN, SendResult::kWouldBlock, true},
        {SendMode::kBlocking, ETIMEDOUT, SendResult::kTimedOut, true},
        {SendMode::kBlocking, EAGAIN, SendResult::kNotOpen, false},
        {SendMode::kDontWait, ETIMEDOUT, SendResult::kNotOpen, false},
    };
    for (const Case &c : cases) {
        FakeSocket socket(16, "ipc://x");
        socket.Open();
        socket.GetApi().state->sendResult = -1;
        socket.GetApi().state->sendErrno = c.error;
        EXPECT_EQ(socket.Send({1}, c.mode), c.result) << c.error;
        EXPECT_EQ(socket.IsOpen(), c.staysOpen) << c.error;
    }
}

TEST(NanoMsgSocket, OpenOnAnOpenSocketChangesNothing) {
    FakeSocket socket(16, "ipc://x");
    socket.Open();
    const int calls = socket.GetApi().state->calls;
    socket.Open();
    EXPECT_EQ(socket.GetApi().state->calls, calls);
    EXPECT_EQ(socket.LastError().mCode, 0);
}

TEST(NanoMsgSocket, EndpointAddressIsTheChannelIdAfterIpc) {
    EXPECT_EQ(NNanoMsgIPCChannel::SEndpointAddress("abc"), "ipc://abc");
    EXPECT_EQ(NNanoMsgIPCChannel::SEndpointAddress("abc").size(), 9u);
}

TEST(NanoMsgSocket, ChannelIdLongerThanASocketPathFailsToOpen) {
    NanoMsgClientSocket socket(PairProtocol(), NNanoMsgIPCChannel::SEndpointAddress("/tmp/" + std::string(200, 'x')));
    socket.Open();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.LastError().mCode, ENAMETOOLONG);
    EXPECT_EQ(socket.LastError().mText, ".. shutting down because: File name too long");
    EXPECT_EQ(socket.SocketId(), -1);
}

TEST(NanoMsgSocket, RealPeer) {
    const auto folder = ipctest::freshFolder();
    const std::string address = "ipc://" + (folder / "h.ipc").string();
    NanoMsgClientSocket socket(PairProtocol(), address);
    socket.Open();
    ASSERT_TRUE(socket.IsOpen()) << socket.LastError().mText;
    // Nobody listens yet: connecting succeeded, sending finds no peer.
    EXPECT_EQ(socket.Send({1}, SendMode::kDontWait), SendResult::kWouldBlock);
    EXPECT_TRUE(socket.IsOpen());

    const int host = nn_socket(AF_SP, NN_PAIR);
    ASSERT_GE(host, 0);
    ASSERT_GE(nn_bind(host, address.c_str()), 0);
    int timeout = 5000;
    nn_setsockopt(host, NN_SOL_SOCKET, NN_RCVTIMEO, &timeout, sizeof timeout);
    // nanomsg tries again at once after the failed connect, then only after its interval.
    ASSERT_EQ(socket.SetSendTimeout(2 * kReconnectIntervalMs), 0);
    EXPECT_EQ(socket.Send({0}, SendMode::kBlocking), SendResult::kOk);
    char received[4] = {};
    EXPECT_EQ(nn_recv(host, received, sizeof received, 0), 1);

    ASSERT_EQ(nn_send(host, "", 0, 0), 0);
    bool readable = false;
    ASSERT_TRUE(socket.WaitReadable(readable, 5000));
    EXPECT_TRUE(readable);
    std::vector<std::uint8_t> bytes{9, 9};
    EXPECT_EQ(socket.Receive(bytes), 0);
    EXPECT_TRUE(bytes.empty());

    // With nothing there a receive does not wait: nanomsg can call a socket readable whose frame
    // went with a broken connection. (The limit only makes a receive that waited fail, not hang.)
    int patience = 10000;
    nn_setsockopt(socket.SocketId(), NN_SOL_SOCKET, NN_RCVTIMEO, &patience, sizeof patience);
    EXPECT_EQ(socket.Receive(bytes), -1);
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_EQ(socket.LastError().mCode, 0);
    nn_close(host);
}

// The descriptors nanomsg signals a socket's events through are the scanner's own while the socket
// lives: plug-in code that closes one is found (nanomsg would abort on it), and a socket closed or
// renewed by the scanner leaves no note behind that a later check would take for a change.
TEST(NanoMsgSocket, TheSocketsEventDescriptorsAreNotedWhileItLives) {
    zorvant::testing::InChild([] {
        const auto folder = ipctest::freshFolder();
        const std::string address = "ipc://" + (folder / "h.ipc").string();
        {
            NanoMsgClientSocket socket(PairProtocol(), address);
            socket.Open();
            ASSERT_TRUE(socket.IsOpen()) << socket.LastError().mText;
            EXPECT_EQ(zorvant::platform::changed_own_descriptor(), -1);
        }
        EXPECT_EQ(zorvant::platform::changed_own_descriptor(), -1);

        NanoMsgClientSocket socket(PairProtocol(), address);
        socket.Open();
        ASSERT_TRUE(socket.IsOpen()) << socket.LastError().mText;
        int received = -1;
        std::size_t size = sizeof received;
        ASSERT_EQ(nn_getsockopt(socket.SocketId(), NN_SOL_SOCKET, NN_RCVFD, &received, &size), 0);
        // Put back afterwards, so that nanomsg can end the socket.
        const int copy = ::dup(received);
        ::close(received);
        EXPECT_EQ(zorvant::platform::changed_own_descriptor(), received);
        ::dup2(copy, received);
        ::close(copy);
        EXPECT_EQ(zorvant::platform::changed_own_descriptor(), -1);
    });
}
