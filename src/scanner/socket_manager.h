#pragma once
// TSocketManager owns the nanomsg sockets of the host link and receives on them in cycles of its
// own: with TThreadConcurrencyStrategy on the reader thread "IPC Channel Reader", which polls for up
// to 500 ms, receives one message per readable socket, queues it and calls the pending callback.
// The owning thread (the scanner's main thread) sends through each socket's proxy and dispatches
// the queue with ProcessPending whenever it chooses.
//
// The mutex guards only the posted commands and the received queue. Only the cycles touch the
// socket list; only the owning thread touches the proxies' map. Sockets are closed by the cycles
// alone, when their removal is carried out or when a failure another thread recorded left them
// marked closed.

#include "scanner/ipc_wire_format.h"
#include "scanner/nanomsg_socket.h"
#include "shared/base/TForgetable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class TThread;

using TReceiveHandler = std::function<void(const NNanoMsgIPCChannel::TBytes &bytes)>;

class ISocketProxy {
public:
    // Gives the socket back, as Detach, when the proxy still has it.
    virtual ~ISocketProxy() = default;
    virtual void SetReceiveHandler(TReceiveHandler handler) = 0;
    virtual void Detach() = 0;
    virtual bool IsValid() const = 0;
    virtual zorvant::nanomsg::SendResult Send(const NNanoMsgIPCChannel::TBytes &bytes,
                                              zorvant::nanomsg::SendMode mode) = 0;
    virtual zorvant::nanomsg::SocketError LastError() const = 0;
    virtual bool IsOpen() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual std::int32_t SetSendTimeout(std::int32_t milliseconds) = 0;
};

class ISocketManagerConcurrencyStrategy {
public:
    using TSockets = std::vector<zorvant::nanomsg::INanoMsgSocket *>;

    virtual ~ISocketManagerConcurrencyStrategy() = default;
    // A synchronous strategy runs the cycles on the owning thread, one after each change.
    virtual bool IsSynchronous() const = 0;
    virtual std::int32_t PollTimeout() const = 0;
    virtual bool IsRunning() const = 0;
    // Whether the thread started.
    virtual bool Start(const char *threadName, std::function<void()> loop) = 0;
    virtual void Stop() = 0;
    virtual void Sleep(std::int32_t milliseconds) = 0;
    // The readable sockets.
    virtual TSockets Poll(const TSockets &sockets, std::int32_t timeoutMs) = 0;
};

class TThreadConcurrencyStrategy final : public ISocketManagerConcurrencyStrategy {
public:
    static constexpr std::int32_t kPollTimeoutMs = 500;

    TThreadConcurrencyStrategy();
    // A thread that was never joined is detached.
    ~TThreadConcurrencyStrategy() override;

    bool IsSynchronous() const override { return false; }
    std::int32_t PollTimeout() const override { return kPollTimeoutMs; }
    bool IsRunning() const override { return mRunning.load(); }
    bool Start(const char *threadName, std::function<void()> loop) override;
    // Joining from the reader thread itself throws std::system_error.
    void Stop() override;
    void Sleep(std::int32_t milliseconds) override;
    TSockets Poll(const TSockets &sockets, std::int32_t timeoutMs) override;

private:
    std::unique_ptr<TThread> mThread;
    std::atomic<bool> mRunning{false};
    std::function<void()> mLoop;
};

class TSocketManager : public TForgetable {
public:
    class TSocketProxy;

    static constexpr const char *kReaderThreadName = "IPC Channel Reader";

    TSocketManager(std::function<void()> pendingCallback, std::unique_ptr<ISocketManagerConcurrencyStrategy> strategy);
    // Runs the cycles on the reader thread.
    explicit TSocketManager(std::function<void()> pendingCallback);
    ~TSocketManager() override;

    std::unique_ptr<ISocketProxy> AddSocket(std::unique_ptr<zorvant::nanomsg::INanoMsgSocket> socket,
                                            TReceiveHandler handler);
    // Dispatches what the cycles queued, on the calling thread. An exception from a handler leaves
    // here; the entries taken with it and not yet dispatched are dropped.
    void ProcessPending();

    // One cycle; the reader thread's loop runs them, tests may run them by hand.
    void RunOnce();

private:
    enum : std::int32_t { kAddCommand = 0, kRemoveCommand = 1 };
    struct TCommand {
        std::int32_t mKind;
        zorvant::nanomsg::INanoMsgSocket *mSocket;
        std::unique_ptr<zorvant::nanomsg::INanoMsgSocket> mOwned;
    };
    struct TReceived {
        zorvant::nanomsg::INanoMsgSocket *mSocket;
        NNanoMsgIPCChannel::TBytes mBytes;
    };

    void ReaderLoop();
    void ProcessPosted();
    bool ReadReady(std::int32_t timeoutMs);
    void Post(std::int32_t kind, zorvant::nanomsg::INanoMsgSocket *socket,
              std::unique_ptr<zorvant::nanomsg::INanoMsgSocket> owned = nullptr);

    std::list<std::unique_ptr<zorvant::nanomsg::INanoMsgSocket>> mSockets;
    std::vector<TCommand> mPosted;
    std::vector<TReceived> mReceived;
    std::map<zorvant::nanomsg::INanoMsgSocket *, TSocketProxy *> mProxies;
    std::mutex mMutex;
    std::unique_ptr<ISocketManagerConcurrencyStrategy> mStrategy;
    std::function<void()> mPendingCallback;
    bool mStarted = false;
};

class TSocketManager::TSocketProxy final : public ISocketProxy {
public:
    using TRegister = std::function<void(zorvant::nanomsg::INanoMsgSocket *socket, TSocketProxy *proxy)>;

    TSocketProxy(zorvant::nanomsg::INanoMsgSocket *socket, std::function<void()> detach, TRegister registerProxy);
    TSocketProxy(const TSocketProxy &) = delete;
    TSocketProxy &operator=(const TSocketProxy &) = delete;
    ~TSocketProxy() override;

    void SetReceiveHandler(TReceiveHandler handler) override { mReceiveHandler = std::move(handler); }
    void Detach() override;
    bool IsValid() const override;
    zorvant::nanomsg::SendResult Send(const NNanoMsgIPCChannel::TBytes &bytes,
                                      zorvant::nanomsg::SendMode mode) override;
    zorvant::nanomsg::SocketError LastError() const override;
    bool IsOpen() const override;
    void Open() override;
    void Close() override;
    std::int32_t SetSendTimeout(std::int32_t milliseconds) override;

    const TReceiveHandler &ReceiveHandler() const { return mReceiveHandler; }
    void ClearRegister() { mRegister = nullptr; }

private:
    zorvant::nanomsg::INanoMsgSocket *mSocket;
    std::function<void()> mDetach;
    TRegister mRegister;
    TReceiveHandler mReceiveHandler;
};
