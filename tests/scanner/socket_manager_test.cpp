#include "scanner/socket_manager.h"

#include "ipc_test_support.h"
#include "shared/base/TPtr.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <nanomsg/nn.h>
#include <nanomsg/pair.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using zorvant::nanomsg::ClientTrait;
using zorvant::nanomsg::NanoMsgApi;
using zorvant::nanomsg::NanoMsgClientSocket;
using zorvant::nanomsg::NanoMsgSocket;
using zorvant::nanomsg::SendMode;
using zorvant::nanomsg::SendResult;

namespace {

// Real nanomsg, except that sends fail with EBADF once asked to.
struct FlakyApi : NanoMsgApi {
    std::shared_ptr<std::atomic<bool>> failSends = std::make_shared<std::atomic<bool>>(false);
    int sendmsg(int socket, const void *bytes, std::size_t size, bool dontWait) const {
        if (failSends->load())
            return -1;
        return NanoMsgApi::sendmsg(socket, bytes, size, dontWait);
    }
    int errnum() const { return failSends->load() ? EBADF : NanoMsgApi::errnum(); }
};
using FlakySocket = NanoMsgSocket<FlakyApi, ClientTrait<FlakyApi>>;

// Real nanomsg, except that a broken connection is shown to the socket only two seconds after the
// socket first asked, as a reader thread that runs late on a loaded machine notices it; and the
// connections each nanomsg socket had made by the time it was closed are kept.
struct LateApi : NanoMsgApi {
    static constexpr std::int64_t kHiddenMs = 2000;
    struct State {
        std::mutex mMutex;
        std::int64_t mBrokenSeenAt = -1;
        std::vector<std::uint64_t> mConnectionsAtClose;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    std::uint64_t brokenConnections(int socket) const {
        const std::uint64_t broken = NanoMsgApi::brokenConnections(socket);
        std::lock_guard lock(state->mMutex);
        if (broken == 0) {
            state->mBrokenSeenAt = -1;
            return 0;
        }
        if (state->mBrokenSeenAt == -1)
            state->mBrokenSeenAt = milliseconds();
        return milliseconds() - state->mBrokenSeenAt < kHiddenMs ? 0 : broken;
    }
    int close(int socket) const {
        {
            std::lock_guard lock(state->mMutex);
            state->mConnectionsAtClose.push_back(nn_get_statistic(socket, NN_STAT_ESTABLISHED_CONNECTIONS));
        }
        return NanoMsgApi::close(socket);
    }
};
using LateSocket = NanoMsgSocket<LateApi, ClientTrait<LateApi>>;

// The host's end: a bound pair socket.
class Host {
public:
    explicit Host(const std::string &address) : mSocket(nn_socket(AF_SP, NN_PAIR)) {
        nn_bind(mSocket, address.c_str());
        int timeout = 5000;
        nn_setsockopt(mSocket, NN_SOL_SOCKET, NN_RCVTIMEO, &timeout, sizeof timeout);
        nn_setsockopt(mSocket, NN_SOL_SOCKET, NN_SNDTIMEO, &timeout, sizeof timeout);
    }
    ~Host() { nn_close(mSocket); }
    bool Send(std::uint8_t byte) { return nn_send(mSocket, &byte, 1, 0) == 1; }
    bool SendFrame(const std::string &frame) {
        return nn_send(mSocket, frame.data(), frame.size(), 0) == static_cast<int>(frame.size());
    }
    // The first byte of the next frame, -1 when none came within the timeout.
    int Receive(int timeoutMs = 5000) {
        nn_setsockopt(mSocket, NN_SOL_SOCKET, NN_RCVTIMEO, &timeoutMs, sizeof timeoutMs);
        std::uint8_t byte = 0;
        return nn_recv(mSocket, &byte, 1, 0) >= 1 ? byte : -1;
    }

private:
    int mSocket;
};

// A host that speaks the pair protocol on the wire itself (nanomsg's IPC framing over a Unix socket),
// so that it can hold a connection as a host's pair socket may: the first connection gets an
// acknowledge and then a frame above the receive limit; the next one comes while the host still holds
// the old one, and it completes the handshake but is never read or answered; every later one is taken,
// gets a stop and has its sync requests acknowledged.
class WireHost {
public:
    explicit WireHost(const std::string &path) : mListen(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(mListen, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        ::listen(mListen, 8);
        mThread = std::thread([this] { Run(); });
    }
    WireHost(const WireHost &) = delete;
    WireHost &operator=(const WireHost &) = delete;
    ~WireHost() {
        mStop.store(true);
        mThread.join();
        for (const int fd : {mListen, mHeld, mTaken})
            if (fd != -1)
                ::close(fd);
    }

private:
    static bool WriteAll(int fd, const std::string &bytes) {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    static bool ReadAll(int fd, std::string &bytes, std::size_t size) {
        bytes.resize(size);
        for (std::size_t got = 0; got < size;) {
            const ssize_t n = ::read(fd, &bytes[got], size - got);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    // A message: 1, the payload's length in eight bytes, most significant first, the payload.
    static std::string Frame(std::uint64_t size, const std::string &payload) {
        std::string frame(1, '\x01');
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>(size >> shift));
        return frame + payload;
    }
    static bool Handshake(int fd) {
        std::string peer;
        return WriteAll(fd, std::string("\0SP\0\0\x10\0\0", 8)) && ReadAll(fd, peer, 8);
    }

    void Run() {
        int accepted = 0;
        while (!mStop.load()) {
            pollfd entries[2] = {{mListen, POLLIN, 0}, {mTaken, POLLIN, 0}};
            if (::poll(entries, mTaken == -1 ? 1 : 2, 10) <= 0)
                continue;
            if ((entries[0].revents & POLLIN) != 0) {
                const int fd = ::accept(mListen, nullptr, nullptr);
                if (fd == -1 || !Handshake(fd)) {
                    ::close(fd);
                    continue;
                }
                if (++accepted == 2) {
                    mHeld = fd;
                    continue;
                }
                if (mTaken != -1)
                    ::close(mTaken);
                mTaken = fd;
                if (accepted == 1)
                    WriteAll(fd, Frame(1, "\x01") + Frame(zorvant::nanomsg::kLargestReceivedFrame + 1, "xxxx"));
                else
                    WriteAll(fd, Frame(1, "\x02"));
                continue;
            }
            std::string header;
            std::string payload;
            if (mTaken != -1 && (entries[1].revents & (POLLIN | POLLHUP)) != 0) {
                if (!ReadAll(mTaken, header, 9) || !ReadAll(mTaken, payload, static_cast<unsigned char>(header[8]))) {
                    ::close(mTaken);
                    mTaken = -1;
                } else if (payload == std::string(1, '\0')) {
                    WriteAll(mTaken, Frame(1, "\x01"));
                }
            }
        }
    }

    int mListen;
    int mHeld = -1;
    int mTaken = -1;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// A socket that reports a fixed outcome of its renewal and answers its sends as told, for one cycle of
// a manager that runs its cycles on the owning thread.
class RenewingSocket final : public zorvant::nanomsg::INanoMsgSocket {
public:
    RenewingSocket(zorvant::nanomsg::RenewalOutcome outcome, SendResult sendResult)
        : mOutcome(outcome), mSendResult(sendResult) {}
    bool IsOpen() const override { return true; }
    SendResult Send(const std::vector<std::uint8_t> &bytes, SendMode mode) override {
        mSent.push_back(bytes);
        mModes.push_back(mode);
        return mSendResult;
    }
    std::int32_t Receive(std::vector<std::uint8_t> &) override { return -1; }
    bool WaitReadable(bool &readable, std::int32_t) override { return readable = false, true; }
    void Close() override {}
    void Open() override {}
    std::int32_t SocketId() const override { return 3; }
    zorvant::nanomsg::SocketError LastError() const override { return mError; }
    const std::string &Address() const override { return mAddress; }
    std::int32_t Protocol() const override { return 16; }
    std::int32_t SetSendTimeout(std::int32_t) override { return 0; }
    zorvant::nanomsg::RenewalOutcome RenewAfterBrokenConnection() override { return mOutcome; }

    std::vector<std::vector<std::uint8_t>> mSent;
    std::vector<SendMode> mModes;
    zorvant::nanomsg::SocketError mError{EBADF, ".. shutting down because: Bad file descriptor"};

private:
    zorvant::nanomsg::RenewalOutcome mOutcome;
    SendResult mSendResult;
    std::string mAddress = "ipc://x";
};

class CyclesOnTheOwningThread final : public ISocketManagerConcurrencyStrategy {
public:
    // pollsReadable: every poll calls each socket readable.
    explicit CyclesOnTheOwningThread(bool pollsReadable = false) : mPollsReadable(pollsReadable) {}
    bool IsSynchronous() const override { return true; }
    std::int32_t PollTimeout() const override { return 0; }
    bool IsRunning() const override { return false; }
    bool Start(const char *, std::function<void()>) override { return false; }
    void Stop() override {}
    void Sleep(std::int32_t) override {}
    TSockets Poll(const TSockets &sockets, std::int32_t) override { return mPollsReadable ? sockets : TSockets{}; }

private:
    bool mPollsReadable;
};

class SocketManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = ipctest::freshFolder();
        mAddress = "ipc://" + (mFolder / "h.ipc").string();
    }

    // Processes messages until the count is reached.
    bool DispatchUntil(const std::vector<NNanoMsgIPCChannel::TBytes> &received, std::size_t count) {
        return zorvant::testing::WaitUntil([&] {
            if (mPending.exchange(false))
                mManager->ProcessPending();
            return received.size() >= count;
        });
    }

    void MakeManager() {
        mManager = new TSocketManager([this] { mPending.store(true); });
    }

    // A pair socket to the test's address, added to the manager, whose frames go into received.
    auto AddPairSocket(std::vector<NNanoMsgIPCChannel::TBytes> &received) {
        auto socket = std::make_unique<NanoMsgClientSocket>(zorvant::nanomsg::PairProtocol(), mAddress);
        socket->Open();
        return mManager->AddSocket(std::move(socket),
                                   [&received](const NNanoMsgIPCChannel::TBytes &bytes) { received.push_back(bytes); });
    }

    std::filesystem::path mFolder;
    std::string mAddress;
    std::atomic<bool> mPending{false};
    TPtr<TSocketManager> mManager;
};

} // namespace

TEST_F(SocketManagerTest, ReceivesOnTheReaderThreadAndDispatchesOnTheCaller) {
    Host host(mAddress);
    MakeManager();
    EXPECT_TRUE(ipctest::waitForThreadsNamed("IPC Channel Rea", 1));

    auto socket = std::make_unique<NanoMsgClientSocket>(zorvant::nanomsg::PairProtocol(), mAddress);
    socket->Open();
    std::vector<NNanoMsgIPCChannel::TBytes> received;
    std::vector<std::thread::id> threads;
    auto proxy = mManager->AddSocket(std::move(socket), [&](const NNanoMsgIPCChannel::TBytes &bytes) {
        received.push_back(bytes);
        threads.push_back(std::this_thread::get_id());
    });
    EXPECT_TRUE(proxy->IsValid());

    // Two frames that arrive together are received in two cycles, and each is dispatched once.
    ASSERT_TRUE(host.Send(1));
    ASSERT_TRUE(host.Send(2));
    ASSERT_TRUE(DispatchUntil(received, 2));
    mManager->ProcessPending();
    mManager->ProcessPending();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], NNanoMsgIPCChannel::TBytes{1});
    EXPECT_EQ(received[1], NNanoMsgIPCChannel::TBytes{2});
    EXPECT_EQ(threads[0], std::this_thread::get_id());

    // Sending from this thread while the reader polls the same socket.
    for (int i = 0; i < 50; ++i) {
        SendResult result = SendResult::kWouldBlock;
        while (result == SendResult::kWouldBlock)
            result = proxy->Send({static_cast<std::uint8_t>(i)}, SendMode::kDontWait);
        ASSERT_EQ(result, SendResult::kOk);
        ASSERT_EQ(host.Receive(), i);
    }
}

// A frame above the receive limit costs nanomsg the connection, and its socket never connects again
// by itself; the reader renews it, so that what follows still arrives and sends still go.
TEST_F(SocketManagerTest, AFrameAboveTheReceiveLimitIsDroppedAndTheLinkGoesOn) {
    Host host(mAddress);
    MakeManager();
    std::vector<NNanoMsgIPCChannel::TBytes> received;
    auto proxy = AddPairSocket(received);
    ASSERT_TRUE(host.Send(1));
    ASSERT_TRUE(DispatchUntil(received, 1));
    ASSERT_TRUE(host.SendFrame(std::string(zorvant::nanomsg::kLargestReceivedFrame + 1, 'x')));
    // The pair socket hands this one over only once the scanner's end has connected again.
    ASSERT_TRUE(host.Send(2));
    ASSERT_TRUE(DispatchUntil(received, 2));
    EXPECT_EQ(received, (std::vector<NNanoMsgIPCChannel::TBytes>{{1}, {2}}));
    SendResult result = SendResult::kWouldBlock;
    while (result == SendResult::kWouldBlock)
        result = proxy->Send({3}, SendMode::kDontWait);
    ASSERT_EQ(result, SendResult::kOk);
    EXPECT_EQ(host.Receive(), 3);
}

// After a frame above the receive limit each connection the dropped socket makes by itself is one the
// host's nanomsg can be left holding for good (see kReconnectIntervalMs): the socket is renewed before
// it connects again, also when the reader notices the break late. nanomsg's one attempt at once after
// the break is all it makes.
TEST_F(SocketManagerTest, ALateRenewalStillComesBeforeTheDroppedSocketConnectsAgain) {
    zorvant::testing::LogCapture log;
    Host host(mAddress);
    MakeManager();
    auto socket = std::make_unique<LateSocket>(zorvant::nanomsg::PairProtocol(), mAddress);
    socket->Open();
    const auto state = socket->GetApi().state;
    std::vector<NNanoMsgIPCChannel::TBytes> received;
    auto proxy = mManager->AddSocket(
        std::move(socket), [&received](const NNanoMsgIPCChannel::TBytes &bytes) { received.push_back(bytes); });
    ASSERT_TRUE(host.Send(1));
    ASSERT_TRUE(DispatchUntil(received, 1));
    ASSERT_TRUE(host.SendFrame(std::string(zorvant::nanomsg::kLargestReceivedFrame + 1, 'x')));
    ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return log.contains("connecting again"); })) << log.lines();
    std::lock_guard lock(state->mMutex);
    ASSERT_FALSE(state->mConnectionsAtClose.empty());
    // The first connection and nanomsg's attempt at once after it broke.
    EXPECT_LE(state->mConnectionsAtClose.front(), 2u);
}

// What the reader does with a renewal's outcome before it polls: each renewal is an info line, a
// renewed socket that waits for the host sends it a sync request without waiting, and a request that
// could not be sent (the socket failed with it) is an error line.
TEST(SocketManager, EachRenewalIsLoggedAndARenewedSocketAsksTheHost) {
    using zorvant::nanomsg::RenewalOutcome;
    struct Case {
        RenewalOutcome mOutcome;
        SendResult mSendResult;
        bool mAsks;
        const char *mLine;
    };
    for (const Case &c : {
             Case{RenewalOutcome::kRenewed, SendResult::kOk, false,
                  "default|2|IPC: the host link lost its connection; connecting again on a new socket"},
             Case{RenewalOutcome::kRenewedAgain, SendResult::kOk, false,
                  "default|2|IPC: the host did not take the new connection; connecting again on a new socket"},
             Case{RenewalOutcome::kBack, SendResult::kOk, false, "default|2|IPC: the host link is back"},
             Case{RenewalOutcome::kFailed, SendResult::kOk, false,
                  "default|4|IPC: the host link could not connect again.. shutting down because: Bad file descriptor"},
             Case{RenewalOutcome::kAwaitingHost, SendResult::kOk, true, ""},
             Case{RenewalOutcome::kAwaitingHost, SendResult::kWouldBlock, true, ""},
             Case{RenewalOutcome::kAwaitingHost, SendResult::kNotOpen, true,
                  "default|4|IPC: the renewed host link could not send its sync request.. shutting down because: Bad "
                  "file descriptor"},
             Case{RenewalOutcome::kUnchanged, SendResult::kOk, false, ""},
         }) {
        SCOPED_TRACE(static_cast<int>(c.mOutcome));
        SCOPED_TRACE(static_cast<int>(c.mSendResult));
        zorvant::testing::LogCapture log;
        TPtr<TSocketManager> manager = new TSocketManager(nullptr, std::make_unique<CyclesOnTheOwningThread>());
        auto socket = std::make_unique<RenewingSocket>(c.mOutcome, c.mSendResult);
        RenewingSocket *raw = socket.get();
        // Adding the socket runs one cycle.
        auto proxy = manager->AddSocket(std::move(socket), nullptr);
        EXPECT_EQ(raw->mSent,
                  c.mAsks ? std::vector<std::vector<std::uint8_t>>{{0}} : std::vector<std::vector<std::uint8_t>>{});
        EXPECT_EQ(raw->mModes, c.mAsks ? std::vector<SendMode>{SendMode::kDontWait} : std::vector<SendMode>{});
        EXPECT_EQ(log.lines(), *c.mLine == '\0' ? std::string() : std::string(c.mLine) + "\n");
        proxy.reset();
        manager = nullptr;
    }
}

// A poll may call a socket readable whose frame went with a broken connection: the receive then finds
// nothing, and nothing is dispatched.
TEST(SocketManager, AReadableSocketWithNothingToReceiveDispatchesNothing) {
    TPtr<TSocketManager> manager = new TSocketManager(nullptr, std::make_unique<CyclesOnTheOwningThread>(true));
    auto socket = std::make_unique<RenewingSocket>(zorvant::nanomsg::RenewalOutcome::kUnchanged, SendResult::kOk);
    socket->mError = {};
    int dispatched = 0;
    // Adding the socket runs one cycle.
    auto proxy = manager->AddSocket(std::move(socket), [&](const NNanoMsgIPCChannel::TBytes &) { ++dispatched; });
    EXPECT_EQ(dispatched, 0);
    proxy.reset();
    manager = nullptr;
}

TEST_F(SocketManagerTest, MessagesForADestroyedProxyAreDropped) {
    Host host(mAddress);
    MakeManager();
    auto socket = std::make_unique<NanoMsgClientSocket>(zorvant::nanomsg::PairProtocol(), mAddress);
    socket->Open();
    int calls = 0;
    auto proxy = mManager->AddSocket(std::move(socket), [&](const NNanoMsgIPCChannel::TBytes &) { ++calls; });
    ASSERT_TRUE(host.Send(1));
    ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return mPending.load(); }));
    proxy->Detach();
    proxy->Detach();
    EXPECT_FALSE(proxy->IsValid());
    EXPECT_EQ(proxy->Send({1}, SendMode::kDontWait), SendResult::kNotOpen);
    EXPECT_EQ(proxy->LastError().mCode, 0);
    proxy.reset();
    mManager->ProcessPending();
    EXPECT_EQ(calls, 0);
}

TEST_F(SocketManagerTest, AFailedSendIsClosedByTheReaderThread) {
    Host host(mAddress);
    MakeManager();
    auto socket = std::make_unique<FlakySocket>(zorvant::nanomsg::PairProtocol(), mAddress);
    socket->Open();
    FlakySocket *raw = socket.get();
    const auto failSends = raw->GetApi().failSends;
    auto proxy = mManager->AddSocket(std::move(socket), nullptr);
    ASSERT_TRUE(proxy->IsOpen());

    failSends->store(true);
    EXPECT_EQ(proxy->Send({1}, SendMode::kDontWait), SendResult::kNotOpen);
    EXPECT_FALSE(proxy->IsOpen());
    EXPECT_EQ(proxy->LastError().mText, ".. shutting down because: Bad file descriptor");
    // The reader's next cycle closes what the send only marked closed.
    EXPECT_TRUE(zorvant::testing::WaitUntil([&] { return raw->SocketId() == -1; }));
}

TEST_F(SocketManagerTest, DestructionStopsAndJoinsTheReader) {
    Host host(mAddress);
    MakeManager();
    auto socket = std::make_unique<NanoMsgClientSocket>(zorvant::nanomsg::PairProtocol(), mAddress);
    socket->Open();
    auto proxy = mManager->AddSocket(std::move(socket), nullptr);
    ASSERT_TRUE(ipctest::waitForThreadsNamed("IPC Channel Rea", 1));

    // The release returns only once the reader has ended, wherever in its poll it was.
    mManager = nullptr;
    EXPECT_EQ(ipctest::countThreadsNamed("IPC Channel Rea"), 0);
    // The proxy outlives the manager without its socket.
    EXPECT_FALSE(proxy->IsValid());
}

TEST(ThreadConcurrencyStrategy, StopFromTheReaderThreadItselfThrows) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's join bookkeeping does not survive a thread joining itself.
    GTEST_SKIP();
#endif
    TThreadConcurrencyStrategy strategy;
    std::atomic<bool> threw{false};
    std::atomic<bool> done{false};
    std::atomic<bool> started{false};
    ASSERT_TRUE(strategy.Start("IPC Channel Reader", [&] {
        while (!started.load())
            std::this_thread::sleep_for(1ms);
        try {
            strategy.Stop();
        } catch (const std::system_error &) {
            threw.store(true);
        }
        done.store(true);
    }));
    started.store(true);
    while (!done.load())
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(threw.load());
    EXPECT_FALSE(strategy.IsRunning());
    strategy.Stop();
}

// After a frame above the receive limit the host's pair socket may still hold a peer when the renewed
// socket connects: here another socket of the test, which has taken the host's one place and lets go
// only after the scanner's end has connected again twice. A connection the host does not take counts
// for nothing: the link is back only once a frame of the host came over it, and it is renewed until the
// host takes it. A race, so many times.
TEST_F(SocketManagerTest, TheLinkIsBackOnlyOnceTheHostTookTheRenewedConnection) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        SetUp();
        zorvant::testing::LogCapture log;
        Host host(mAddress);
        MakeManager();
        std::vector<NNanoMsgIPCChannel::TBytes> received;
        auto proxy = AddPairSocket(received);
        ASSERT_TRUE(host.Send(1));
        ASSERT_TRUE(DispatchUntil(received, 1));
        ASSERT_TRUE(host.SendFrame(std::string(zorvant::nanomsg::kLargestReceivedFrame + 1, 'x')));
        const int squatter = nn_socket(AF_SP, NN_PAIR);
        const int soon = 1;
        nn_setsockopt(squatter, NN_SOL_SOCKET, NN_RECONNECT_IVL, &soon, sizeof soon);
        nn_connect(squatter, mAddress.c_str());
        ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return log.count("connecting again") >= 1; }));
        const bool squatted = nn_get_statistic(squatter, NN_STAT_CURRENT_CONNECTIONS) > 0;
        ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return log.count("connecting again") >= 2; }));
        if (squatted) {
            EXPECT_FALSE(log.contains("the host link is back")) << log.lines();
        }
        nn_close(squatter);
        // The host answers the sync requests of the scanner's end, as the host does; the link is back
        // once an answer came.
        ASSERT_TRUE(zorvant::testing::WaitUntil([&] {
            if (host.Receive(10) == 0)
                host.Send(1);
            return log.contains("the host link is back");
        }));
        ASSERT_TRUE(host.Send(2));
        ASSERT_TRUE(zorvant::testing::WaitUntil([&] {
            if (mPending.exchange(false))
                mManager->ProcessPending();
            return !received.empty() && received.back() == NNanoMsgIPCChannel::TBytes{2};
        }));
        SendResult result = SendResult::kWouldBlock;
        while (result == SendResult::kWouldBlock)
            result = proxy->Send({3}, SendMode::kDontWait);
        ASSERT_EQ(result, SendResult::kOk);
        // What the scanner's end asked the host meanwhile comes first.
        int answer = host.Receive();
        while (answer == 0)
            answer = host.Receive();
        EXPECT_EQ(answer, 3);
        proxy.reset();
        mManager = nullptr;
    }
}

// nanocat as the host, gone and started again many times: each time the link is renewed and is back
// once nanocat's next frame came, and what is sent then reaches the new nanocat.
TEST_F(SocketManagerTest, ANanocatHostStartedAgainGetsTheRenewedLink) {
    zorvant::testing::LogCapture log;
    MakeManager();
    auto socket = std::make_unique<NanoMsgClientSocket>(zorvant::nanomsg::PairProtocol(), mAddress);
    socket->Open();
    auto proxy = mManager->AddSocket(std::move(socket), nullptr);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ipctest::ChildProcess host({"nanocat", "--pair", "--bind", mAddress, "--hex", "-D", "\x01", "-i", "1"},
                                   mFolder / ("nanocat-" + std::to_string(round) + ".txt"));
        ASSERT_TRUE(host.Started());
        if (round > 0) {
            ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return log.contains("the host link is back"); }))
                << log.lines();
        }
        const std::uint8_t mark = static_cast<std::uint8_t>(0x40 + round);
        SendResult result = SendResult::kWouldBlock;
        while (result == SendResult::kWouldBlock)
            result = proxy->Send({4, mark}, SendMode::kDontWait);
        ASSERT_EQ(result, SendResult::kOk);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", mark);
        ASSERT_TRUE(host.WaitForOutput(std::string("\\x04") + hex)) << host.Output();
        // Cleared first: a renewal the host did not take earlier in the round also says "connecting
        // again", and nanomsg's own reconnection to the next nanocat would then keep the old socket.
        log.clear();
        host.Kill();
        ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return log.contains("connecting again"); })) << log.lines();
    }
}

// The renewed connection completes its handshake and counts as a connection, but the host holds it
// without taking it: the link must not count as back, and is renewed until the host takes it and its
// stop arrives (a link counted back on the held connection never gets it).
TEST_F(SocketManagerTest, ARenewedConnectionTheHostHoldsWithoutTakingIsRenewedAgain) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        SetUp();
        zorvant::testing::LogCapture log;
        WireHost host((mFolder / "h.ipc").string());
        MakeManager();
        std::vector<NNanoMsgIPCChannel::TBytes> received;
        auto proxy = AddPairSocket(received);
        ASSERT_TRUE(zorvant::testing::WaitUntil([&] {
            if (mPending.exchange(false))
                mManager->ProcessPending();
            return !received.empty() && received.back() == NNanoMsgIPCChannel::TBytes{2};
        })) << log.lines();
        EXPECT_EQ(received.front(), NNanoMsgIPCChannel::TBytes{1});
        // Not every round shows "the host did not take the new connection": where the old socket's own
        // reconnection was the one the host held, the renewed one is taken at once.
        EXPECT_TRUE(zorvant::testing::WaitUntil([&] { return log.contains("the host link is back"); }));
        proxy.reset();
        mManager = nullptr;
    }
}
