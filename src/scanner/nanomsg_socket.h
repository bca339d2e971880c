#pragma once
// The scanner's end of the host link: one nanomsg socket (the pair protocol) that connects to the
// address the host binds. The socket is built over an API value whose operations are the nanomsg
// calls it makes, so that tests can build it over failing or counting replacements.
//
// Once the socket manager owns it, the reader thread polls and receives on it while the main
// thread sends through it. Its fields are therefore guarded by a mutex of its own, held only while
// they are read or written, never during a nanomsg call. A failure recorded by a send (the main
// thread) only marks the socket closed; the nanomsg socket itself is closed by the thread that
// receives on it (the reader's next cycle, or the socket's removal), so that one thread never
// closes the socket under the other's poll. The receiving thread also renews the nanomsg socket after
// a dropped connection (RenewAfterBrokenConnection), never while a send is under way, and again until a
// frame of the host comes over the new one.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace zorvant::nanomsg {

enum class SendMode : std::int32_t {
    kBlocking = 0,
    kDontWait = 1,
};

enum class SendResult : std::int32_t {
    kOk = 0,
    kNotOpen = 1,
    kWouldBlock = 2,
    kTimedOut = 3,
};

// What RenewAfterBrokenConnection found or did.
enum class RenewalOutcome : std::int32_t {
    kUnchanged = 0,    // no connection broke, or a renewed socket still waits for its connection
    kRenewed = 1,      // a new nanomsg socket connects in place of one whose connection broke
    kBack = 2,         // a frame of the host came over the renewed socket
    kFailed = 3,       // no new socket could be made; the socket is closed
    kAwaitingHost = 4, // the renewed socket is connected, and no frame of the host came over it yet
    kRenewedAgain = 5, // the host did not show itself in time; another new socket connects
};

struct SocketError {
    std::int32_t mCode = 0;
    std::string mText;
};

class INanoMsgSocket {
public:
    virtual ~INanoMsgSocket() = default;
    virtual bool IsOpen() const = 0;
    virtual SendResult Send(const std::vector<std::uint8_t> &bytes, SendMode mode) = 0;
    // The message length, or -1: with the failure recorded, or without one when no frame was there
    // (a receive never waits).
    virtual std::int32_t Receive(std::vector<std::uint8_t> &bytes) = 0;
    // False when the poll failed.
    virtual bool WaitReadable(bool &readable, std::int32_t timeoutMs) = 0;
    virtual void Close() = 0;
    virtual void Open() = 0;
    virtual std::int32_t SocketId() const = 0;
    virtual SocketError LastError() const = 0;
    virtual const std::string &Address() const = 0;
    virtual std::int32_t Protocol() const = 0;
    // 0, or -1 with errno set; a failure is not recorded.
    virtual std::int32_t SetSendTimeout(std::int32_t milliseconds) = 0;
    // Called by the thread that receives, before each poll: after nanomsg dropped the connection, a
    // new nanomsg socket connects in place of the old one, until the host has shown that it took it
    // (see NanoMsgSocket). While the outcome is kAwaitingHost, the caller sends the host a frame that
    // it answers.
    virtual RenewalOutcome RenewAfterBrokenConnection() { return RenewalOutcome::kUnchanged; }
};

// The nanomsg calls, one each. A socket made here has the descriptors nanomsg signals its events
// through noted as the program's own until it is closed (platform/own_descriptors.h).
struct NanoMsgApi {
    int socket(int protocol) const;
    int connect(int socket, const char *address) const;
    int shutdown(int socket, int endpoint) const;
    int close(int socket) const;
    int sendmsg(int socket, const void *bytes, std::size_t size, bool dontWait) const;
    // Into a buffer that nanomsg allocates; give it back with freemsg.
    int recvmsg(int socket, void **buffer) const;
    int freemsg(void *buffer) const;
    // Polls one socket for input; 1 readable, 0 not, -1 failed.
    int pollIn(int socket, int timeoutMs, bool &readable) const;
    int errnum() const;
    const char *strerror(int error) const;
    int setSendTimeout(int socket, int milliseconds) const;
    // The connections the socket has now (nn_get_statistic); -1 when nanomsg does not know the socket.
    std::int64_t currentConnections(int socket) const;
    // The connections of the socket that broke so far (nn_get_statistic).
    std::uint64_t brokenConnections(int socket) const;
    // A steady clock.
    std::int64_t milliseconds() const;

    static int eagain();
    static int etimedout();
};

// Opening connects: the host binds, the scanner connects.
template <class Api> struct ClientTrait {
    static int Attach(const Api &api, int socket, const std::string &address) {
        return api.connect(socket, address.c_str());
    }
};

inline constexpr const char *kShuttingDownBecause = ".. shutting down because: ";

// The receive limit of the socket. nanomsg allocates a frame whole as soon as its header has come, so
// without a limit a header that announces 2 GB takes that much memory at once (and aborts the process
// when it cannot). The host sends control frames of one byte and named messages no larger than the
// scanner's own (a name and a short text, well under a kilobyte); 4 MiB leaves room to spare.
// nanomsg drops the connection on a larger frame, and the socket connects again on a new nanomsg
// socket (RenewAfterBrokenConnection), so the link goes on; what the host sent behind that frame on
// the dropped connection is lost with it.
inline constexpr int kLargestReceivedFrame = 4 * 1024 * 1024;

// How long nanomsg waits before it connects again after a connection broke or a connect failed (100
// ms unless set). After a frame above the receive limit, nanomsg (1.1) closes each later connection of
// that socket right after sending its greeting (or holds it open unread, see
// RenewAfterBrokenConnection), and a host's pair socket (nanomsg 1.1) that sees a peer go that way can
// keep the gone connection as its peer for good: the host's sends succeed and reach no one, and every
// later connection is refused, the renewed one too. So the dropped socket has to be renewed before it
// connects again. nanomsg tries once at once after a connection breaks (which nothing here can
// prevent), then only after this interval: ten polls of the reader, which renews within one (see
// TThreadConcurrencyStrategy::kPollTimeoutMs), also when it runs late on a loaded machine. A host that
// binds only after the scanner started is connected at most this long after it binds.
inline constexpr int kReconnectIntervalMs = 5000;

// How long a renewed socket waits for a frame of the host before it is renewed again: a count of
// connections includes one that the host's pair socket has not taken (it takes one peer and may still
// hold the old one), so only a frame from the host shows the link back. The wait doubles with each
// renewal the host did not take, up to the longest, so that a host slow to let go is not pressed.
inline constexpr std::int64_t kFirstRenewalWaitMs = 1000;
inline constexpr std::int64_t kLongestRenewalWaitMs = 8000;

template <class Api, class Trait> class NanoMsgSocket final : public INanoMsgSocket {
public:
    NanoMsgSocket(std::int32_t protocol, std::string address, Api api = Api())
        : mApi(std::move(api)), mProtocol(protocol), mAddress(std::move(address)) {}
    NanoMsgSocket(const NanoMsgSocket &) = delete;
    NanoMsgSocket &operator=(const NanoMsgSocket &) = delete;
    ~NanoMsgSocket() override { Close(); }

    bool IsOpen() const override {
        std::lock_guard lock(mMutex);
        return IsOpenLocked();
    }

    void Open() override {
        if (IsOpen()) {
            return;
        }
        // A socket whose failure another thread recorded still holds its nanomsg socket.
        Close();
        {
            std::lock_guard lock(mMutex);
            mLastErrorCode = 0;
            mLastErrorText.clear();
        }
        const int socket = mApi.socket(mProtocol);
        if (socket == -1) {
            RecordError();
            return;
        }
        {
            std::lock_guard lock(mMutex);
            mSocketId = socket;
            mBrokenSeen = 0;
            mAwaitingHost = false;
            mHostShown = false;
            mRenewalWaitMs = kFirstRenewalWaitMs;
        }
        const int endpoint = Trait::Attach(mApi, socket, mAddress);
        if (!IsEndpoint(endpoint)) {
            RecordError();
            Close();
            return;
        }
        std::lock_guard lock(mMutex);
        mEndpointId = endpoint;
    }

    void Close() override {
        int socket = -1;
        int endpoint = -1;
        {
            std::lock_guard lock(mMutex);
            socket = std::exchange(mSocketId, -1);
            endpoint = std::exchange(mEndpointId, -1);
            mFailed = false;
        }
        if (endpoint != -1) {
            mApi.shutdown(socket, endpoint);
        }
        if (socket != -1) {
            mApi.close(socket);
        }
    }

    SendResult Send(const std::vector<std::uint8_t> &bytes, SendMode mode) override {
        // Held through the nanomsg call, so that a renewal never closes the socket under it.
        std::shared_lock sending(mSendGate);
        int socket = -1;
        {
            std::lock_guard lock(mMutex);
            if (!IsOpenLocked()) {
                return SendResult::kNotOpen;
            }
            socket = mSocketId;
        }
        if (mApi.sendmsg(socket, bytes.data(), bytes.size(), mode == SendMode::kDontWait) != -1) {
            return SendResult::kOk;
        }
        const int error = mApi.errnum();
        if (mode == SendMode::kDontWait && error == Api::eagain()) {
            return SendResult::kWouldBlock;
        }
        if (mode == SendMode::kBlocking && error == Api::etimedout()) {
            return SendResult::kTimedOut;
        }
        // Any thread may send: the socket is closed later by the thread that receives on it.
        RecordError(error);
        return SendResult::kNotOpen;
    }

    std::int32_t Receive(std::vector<std::uint8_t> &bytes) override {
        int socket = -1;
        {
            std::lock_guard lock(mMutex);
            if (!IsOpenLocked()) {
                return -1;
            }
            socket = mSocketId;
        }
        void *buffer = nullptr;
        const int size = mApi.recvmsg(socket, &buffer);
        if (size < 0) {
            const int error = mApi.errnum();
            if (error != Api::eagain()) {
                RecordError(error);
                Close();
            }
            return -1;
        }
        const auto *data = static_cast<const std::uint8_t *>(buffer);
        bytes.assign(data, data + size);
        mApi.freemsg(buffer);
        std::lock_guard lock(mMutex);
        mHostShown = mHostShown || (mAwaitingHost && socket == mSocketId);
        return size;
    }

    bool WaitReadable(bool &readable, std::int32_t timeoutMs) override {
        const int result = mApi.pollIn(SocketId(), timeoutMs, readable);
        if (result == -1) {
            RecordError();
            Close();
            return false;
        }
        return true;
    }

    std::int32_t SocketId() const override {
        std::lock_guard lock(mMutex);
        return mSocketId;
    }

    SocketError LastError() const override {
        std::lock_guard lock(mMutex);
        return SocketError{mLastErrorCode, mLastErrorText};
    }

    const std::string &Address() const override { return mAddress; }
    std::int32_t Protocol() const override { return mProtocol; }

    std::int32_t SetSendTimeout(std::int32_t milliseconds) override {
        std::shared_lock sending(mSendGate);
        const std::int32_t result = mApi.setSendTimeout(SocketId(), milliseconds);
        if (result == 0) {
            std::lock_guard lock(mMutex);
            mSendTimeoutMs = milliseconds;
        }
        return result;
    }

    // nanomsg 1.1 does not take up a connection again that it dropped for a frame above the receive
    // limit: each new connection of that socket is closed at once, for the rest of its life, or held
    // open and never read (a count of connections then says connected, and the host takes that one as
    // its peer). So once a connection has broken, the nanomsg socket is closed and a new one connects
    // to the same address (with the send timeout last set), whether or not nanomsg connected again by
    // itself; a peer that went away and comes back is connected the same way. The renewed socket
    // counts as back once a frame of the host came over it; until then, while it is connected, the
    // outcome says that the host has not shown itself yet, and a socket the host has not answered on
    // within the renewal wait is renewed again. A send under way postpones a renewal to the next call.
    // A new socket that cannot be made leaves this one closed, with the failure recorded.
    RenewalOutcome RenewAfterBrokenConnection() override {
        const int socket = SocketId();
        if (socket == -1 || !IsOpen()) {
            return RenewalOutcome::kUnchanged;
        }
        const std::uint64_t broken = mApi.brokenConnections(socket);
        const bool connected = mApi.currentConnections(socket) > 0;
        const std::int64_t now = mApi.milliseconds();
        bool again = false;
        {
            std::lock_guard lock(mMutex);
            if (mAwaitingHost) {
                if (mHostShown) {
                    mAwaitingHost = false;
                    mRenewalWaitMs = kFirstRenewalWaitMs;
                    mBrokenSeen = broken;
                    return RenewalOutcome::kBack;
                }
                if (now - mRenewedAt < mRenewalWaitMs) {
                    return connected ? RenewalOutcome::kAwaitingHost : RenewalOutcome::kUnchanged;
                }
                again = true;
            } else if (broken == mBrokenSeen) {
                return RenewalOutcome::kUnchanged;
            }
        }
        std::unique_lock sending(mSendGate, std::try_to_lock);
        if (!sending.owns_lock()) {
            return RenewalOutcome::kUnchanged;
        }
        int oldEndpoint = -1;
        std::int32_t sendTimeout = -1;
        {
            std::lock_guard lock(mMutex);
            oldEndpoint = std::exchange(mEndpointId, -1);
            mSocketId = -1;
            sendTimeout = mSendTimeoutMs;
        }
        // The old socket goes first, so that the peer has let go of its connection when the new one
        // comes (a pair socket takes one connection at a time).
        mApi.shutdown(socket, oldEndpoint);
        mApi.close(socket);
        const int renewed = mApi.socket(mProtocol);
        if (renewed == -1) {
            RecordError();
            return RenewalOutcome::kFailed;
        }
        const int endpoint = Trait::Attach(mApi, renewed, mAddress);
        if (!IsEndpoint(endpoint)) {
            RecordError();
            mApi.close(renewed);
            return RenewalOutcome::kFailed;
        }
        if (sendTimeout != -1) {
            mApi.setSendTimeout(renewed, sendTimeout);
        }
        std::lock_guard lock(mMutex);
        mSocketId = renewed;
        mEndpointId = endpoint;
        mBrokenSeen = 0;
        mRenewedAt = now;
        mHostShown = false;
        if (again) {
            mRenewalWaitMs = std::min(2 * mRenewalWaitMs, kLongestRenewalWaitMs);
        } else {
            mAwaitingHost = true;
            mRenewalWaitMs = kFirstRenewalWaitMs;
        }
        return again ? RenewalOutcome::kRenewedAgain : RenewalOutcome::kRenewed;
    }

    // Whether a peer is connected to the open socket now.
    bool HasPeer() const {
        const int socket = SocketId();
        return socket != -1 && mApi.currentConnections(socket) > 0;
    }

    const Api &GetApi() const { return mApi; }

private:
    // nanomsg numbers endpoints from 1 and answers a failed connect with -1; the first connect and a
    // renewal both take anything else for a failure too, so that no socket stays half open.
    static bool IsEndpoint(int endpoint) { return endpoint > 0; }
    bool IsOpenLocked() const { return !mFailed && mSocketId != -1 && IsEndpoint(mEndpointId); }

    void RecordError() { RecordError(mApi.errnum()); }
    // Marks the socket closed; the caller that owns the receiving side closes the nanomsg socket.
    void RecordError(int error) {
        std::string text = std::string(kShuttingDownBecause) + mApi.strerror(error);
        std::lock_guard lock(mMutex);
        mLastErrorCode = error;
        mLastErrorText = std::move(text);
        mFailed = true;
    }

    Api mApi;
    std::int32_t mProtocol;
    std::int32_t mSocketId = -1;
    std::int32_t mEndpointId = -1;
    std::string mAddress;
    std::int32_t mLastErrorCode = 0;
    std::string mLastErrorText;
    // Set by a recorded failure until the nanomsg socket is closed.
    bool mFailed = false;
    // The send timeout last set (-1: none), for a renewed socket.
    std::int32_t mSendTimeoutMs = -1;
    mutable std::mutex mMutex;
    // Shared by sends, taken whole by a renewal.
    std::shared_mutex mSendGate;
    // The broken connections of the current nanomsg socket that have been looked at.
    std::uint64_t mBrokenSeen = 0;
    // Renewed, and no frame of the host came over the renewed socket yet.
    bool mAwaitingHost = false;
    // A frame came over the renewed socket.
    bool mHostShown = false;
    // When the current socket was made by a renewal (Api::milliseconds), and how long it waits for the
    // host.
    std::int64_t mRenewedAt = 0;
    std::int64_t mRenewalWaitMs = kFirstRenewalWaitMs;
};

using NanoMsgClientSocket = NanoMsgSocket<NanoMsgApi, ClientTrait<NanoMsgApi>>;

// The pair protocol's number.
std::int32_t PairProtocol();

} // namespace zorvant::nanomsg

namespace NNanoMsgIPCChannel {

// "ipc://" and the channel id, byte for byte.
std::string SEndpointAddress(const std::string &channelId);

} // namespace NNanoMsgIPCChannel
