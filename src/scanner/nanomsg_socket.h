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
// closes the socket under the other's poll.

#include <cstdint>
#include <mutex>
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

struct SocketError {
    std::int32_t mCode = 0;
    std::string mText;
};

class INanoMsgSocket {
public:
    virtual ~INanoMsgSocket() = default;
    virtual bool IsOpen() const = 0;
    virtual SendResult Send(const std::vector<std::uint8_t> &bytes, SendMode mode) = 0;
    // The message length, or -1.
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
};

// The nanomsg calls, one each.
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
        }
        const int endpoint = Trait::Attach(mApi, socket, mAddress);
        if (endpoint == -1) {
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
        return mApi.setSendTimeout(SocketId(), milliseconds);
    }

    // Whether a peer is connected to the open socket now.
    bool HasPeer() const {
        const int socket = SocketId();
        return socket != -1 && mApi.currentConnections(socket) > 0;
    }

    const Api &GetApi() const { return mApi; }

private:
    bool IsOpenLocked() const { return !mFailed && mSocketId != -1 && mEndpointId > 0; }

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
    mutable std::mutex mMutex;
};

using NanoMsgClientSocket = NanoMsgSocket<NanoMsgApi, ClientTrait<NanoMsgApi>>;

// The pair protocol's number.
std::int32_t PairProtocol();

} // namespace zorvant::nanomsg

namespace NNanoMsgIPCChannel {

// "ipc://" and the channel id, byte for byte.
std::string SEndpointAddress(const std::string &channelId);

} // namespace NNanoMsgIPCChannel
