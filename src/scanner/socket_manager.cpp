/*
 * Passes sockets one way and messages the other through two queues. AddSocket and a proxy's Detach
 * post commands, which the next cycle carries out before it polls; what the cycle receives waits
 * in the second queue until ProcessPending hands it to the handler of the proxy registered for
 * that socket. With a synchronous strategy the cycle runs on the caller's thread right after each
 * change and dispatches by itself. The socket's address is the key throughout, so a message whose
 * proxy has gone finds no handler and is dropped.
 */
#include "scanner/socket_manager.h"

#include "diagnostics/log_line.h"
#include "shared/system/TThread.h"
#include "shared/system/Timing.h"

#include <nanomsg/nn.h>

#include <cstdio>
#include <stdexcept>
#include <string>

using zorvant::nanomsg::INanoMsgSocket;
using zorvant::nanomsg::SendMode;
using zorvant::nanomsg::SendResult;
using zorvant::nanomsg::SocketError;

// ---- TThreadConcurrencyStrategy

TThreadConcurrencyStrategy::TThreadConcurrencyStrategy() = default;

// Defined here, where TThread is a complete type, which unique_ptr needs to delete the thread.
TThreadConcurrencyStrategy::~TThreadConcurrencyStrategy() = default;

bool TThreadConcurrencyStrategy::Start(const char *threadName, std::function<void()> loop) {
    // Set before the thread starts: ReaderLoop tests the flag first and would end at once if it
    // still read false.
    mRunning.store(true);
    mLoop = std::move(loop);
    mThread = std::make_unique<TThread>(
        TThread::kNormalPriority, 0, [this](std::intptr_t) { mLoop(); }, threadName);
    return mThread->Start();
}

void TThreadConcurrencyStrategy::Stop() {
    // The loop reads the flag only between cycles, so the join waits out the current one, whose
    // poll or sleep can take up to 500 ms.
    mRunning.store(false);
    if (mThread != nullptr && mThread->IsAttached()) {
        mThread->Join();
    }
}

void TThreadConcurrencyStrategy::Sleep(std::int32_t milliseconds) { SSleep(milliseconds); }

ISocketManagerConcurrencyStrategy::TSockets TThreadConcurrencyStrategy::Poll(const TSockets &sockets,
                                                                             std::int32_t timeoutMs) {
    // Both walks over this map, the one that fills the entries and the one that reads the results,
    // go in the order of the ids, so the index alone pairs each result with its socket.
    std::map<std::int32_t, INanoMsgSocket *> byId;
    for (INanoMsgSocket *socket : sockets) {
        byId[socket->SocketId()] = socket;
    }
    std::vector<nn_pollfd> entries;
    entries.reserve(byId.size());
    for (const auto &[id, socket] : byId) {
        entries.push_back(nn_pollfd{id, NN_POLLIN, 0});
    }
    try {
        // The throw ends in the catch just below: a failed poll is printed and reported as no
        // readable socket.
        if (nn_poll(entries.data(), static_cast<int>(entries.size()), timeoutMs) == -1) {
            throw std::runtime_error(std::string("polling failed because: ") + nn_strerror(nn_errno()));
        }
    } catch (const std::runtime_error &error) {
        std::printf("Poller.pollread failed: %s\n", error.what());
        return {};
    }
    TSockets readable;
    std::size_t index = 0;
    for (const auto &[id, socket] : byId) {
        if ((entries[index++].revents & NN_POLLIN) != 0) {
            readable.push_back(socket);
        }
    }
    return readable;
}

// ---- TSocketManager

TSocketManager::TSocketManager(std::function<void()> pendingCallback,
                               std::unique_ptr<ISocketManagerConcurrencyStrategy> strategy)
    : mStrategy(std::move(strategy)), mPendingCallback(std::move(pendingCallback)) {
    // Started from the body, when the queues, the mutex and the callback that the loop uses are
    // constructed.
    if (!mStrategy->IsSynchronous()) {
        mStrategy->Start(kReaderThreadName, [this] { ReaderLoop(); });
    }
    mStarted = true;
}

TSocketManager::TSocketManager(std::function<void()> pendingCallback)
    : TSocketManager(std::move(pendingCallback), std::make_unique<TThreadConcurrencyStrategy>()) {}

TSocketManager::~TSocketManager() {
    if (mStarted) {
        for (auto &[socket, proxy] : mProxies) {
            // The register goes first, as Detach would otherwise erase from mProxies the entry
            // this loop stands on. Detached, a proxy that outlives the manager no longer calls
            // into it.
            proxy->ClearRegister();
            proxy->Detach();
        }
        mProxies.clear();
        if (mStrategy->IsSynchronous()) {
            RunOnce();
        } else {
            // The reader carries out the removals just posted after its last cycle, before the
            // join in Stop returns.
            mStrategy->Stop();
        }
        mStarted = false;
    }
}

std::unique_ptr<ISocketProxy> TSocketManager::AddSocket(std::unique_ptr<INanoMsgSocket> socket,
                                                        TReceiveHandler handler) {
    INanoMsgSocket *raw = socket.get();
    // Ownership travels with the command into mSockets; the raw pointer stays good until the
    // removal is carried out. The reader may receive on the socket before the proxy is registered
    // below, but the message waits in the queue for ProcessPending.
    Post(kAddCommand, raw, std::move(socket));
    auto detach = [this, raw] {
        Post(kRemoveCommand, raw);
        if (mStrategy->IsSynchronous()) {
            RunOnce();
        }
    };
    auto registerProxy = [this](INanoMsgSocket *key, TSocketProxy *proxy) {
        if (proxy != nullptr) {
            mProxies[key] = proxy;
        } else {
            mProxies.erase(key);
        }
    };
    auto proxy = std::make_unique<TSocketProxy>(raw, std::move(detach), std::move(registerProxy));
    proxy->SetReceiveHandler(std::move(handler));
    // The handler has to be set by now: this cycle may already receive a message and dispatch it
    // before AddSocket returns.
    if (mStrategy->IsSynchronous()) {
        RunOnce();
    }
    return proxy;
}

void TSocketManager::ProcessPending() {
    std::vector<TReceived> received;
    {
        std::lock_guard lock(mMutex);
        // Handlers run without the lock, since one that detaches its proxy gets to Post, which
        // takes the same non-recursive mutex.
        received.swap(mReceived);
    }
    for (const TReceived &entry : received) {
        // Looked up anew for each entry, as an earlier handler may have changed the map: with two
        // messages for one socket, if the first one's handler destroys the proxy, the second finds
        // none and is skipped.
        const auto found = mProxies.find(entry.mSocket);
        if (found == mProxies.end() || !found->second->ReceiveHandler()) {
            continue;
        }
        // A copy: the handler may destroy the proxy that holds it.
        const TReceiveHandler handler = found->second->ReceiveHandler();
        handler(entry.mBytes);
    }
}

void TSocketManager::RunOnce() {
    // First, so that a socket just added is polled in this same cycle and a removed one is gone
    // before the poll list is made.
    ProcessPosted();
    if (!ReadReady(mStrategy->PollTimeout())) {
        return;
    }
    if (mStrategy->IsSynchronous()) {
        ProcessPending();
    } else if (mPendingCallback) {
        // Called on the cycle's thread with the mutex free, once for a cycle that queued
        // something, however many messages that was.
        mPendingCallback();
    }
}

void TSocketManager::ReaderLoop() {
    while (mStrategy->IsRunning()) {
        RunOnce();
    }
    // Removals posted while stopping close their sockets before the thread ends.
    ProcessPosted();
}

void TSocketManager::Post(std::int32_t kind, INanoMsgSocket *socket, std::unique_ptr<INanoMsgSocket> owned) {
    std::lock_guard lock(mMutex);
    mPosted.push_back(TCommand{kind, socket, std::move(owned)});
}

void TSocketManager::ProcessPosted() {
    std::vector<TCommand> posted;
    {
        std::lock_guard lock(mMutex);
        posted.swap(mPosted);
    }
    // The order of posting is kept: a socket added and removed between two cycles first enters the
    // list and is then closed.
    for (TCommand &command : posted) {
        if (command.mKind == kAddCommand && command.mOwned != nullptr) {
            mSockets.push_back(std::move(command.mOwned));
        } else if (command.mKind == kRemoveCommand) {
            for (auto it = mSockets.begin(); it != mSockets.end(); ++it) {
                if (it->get() == command.mSocket) {
                    (*it)->Close();
                    // This destroys the socket, so nothing may use its pointer once the removal is
                    // posted. It also invalidates the iterator, which is why the loop must end
                    // here.
                    mSockets.erase(it);
                    break;
                }
            }
        }
    }
}

namespace {

// With a poll of 500 ms this asks for at least 5000 ms: renewal is tried once per cycle, so about
// ten cycles fit in before nanomsg's own attempt.
static_assert(zorvant::nanomsg::kReconnectIntervalMs >= 10 * TThreadConcurrencyStrategy::kPollTimeoutMs,
              "a socket's renewal comes well before nanomsg's own attempts to connect again");

// Asks the host to show that it took the renewed connection: the host answers a sync request. Not
// waiting, the reader goes on to its poll; a request the socket does not take now is asked again in
// the next cycle, as long as no frame of the host came. A send that failed closed the socket, and the
// link with it.
void AskTheHostToAnswer(INanoMsgSocket &socket) {
    using zorvant::nanomsg::SendResult;
    const SendResult sent = socket.Send(NNanoMsgIPCChannel::SEncodeSync(), zorvant::nanomsg::SendMode::kDontWait);
    if (sent == SendResult::kNotOpen) {
        zorvant::logging::openLine(zorvant::logging::kError)
            << "IPC: the renewed host link could not send its sync request" << socket.LastError().mText;
    }
}

// Renews the socket's link after a dropped connection (see INanoMsgSocket::RenewAfterBrokenConnection),
// one info line per renewal, and asks the host over the renewed connection until it has answered.
void RenewLink(INanoMsgSocket &socket) {
    using zorvant::nanomsg::RenewalOutcome;
    switch (socket.RenewAfterBrokenConnection()) {
    case RenewalOutcome::kRenewed:
        zorvant::logging::openLine(zorvant::logging::kInfo)
            << "IPC: the host link lost its connection; connecting again on a new socket";
        break;
    case RenewalOutcome::kRenewedAgain:
        zorvant::logging::openLine(zorvant::logging::kInfo)
            << "IPC: the host did not take the new connection; connecting again on a new socket";
        break;
    case RenewalOutcome::kAwaitingHost:
        AskTheHostToAnswer(socket);
        break;
    case RenewalOutcome::kBack:
        zorvant::logging::openLine(zorvant::logging::kInfo) << "IPC: the host link is back";
        break;
    case RenewalOutcome::kFailed:
        zorvant::logging::openLine(zorvant::logging::kError)
            << "IPC: the host link could not connect again" << socket.LastError().mText;
        break;
    case RenewalOutcome::kUnchanged:
        break;
    }
}

} // namespace

bool TSocketManager::ReadReady(std::int32_t timeoutMs) {
    ISocketManagerConcurrencyStrategy::TSockets open;
    for (const auto &socket : mSockets) {
        // Renewal comes before the poll because it may connect on a new socket; Poll reads the ids
        // afterwards.
        if (socket->IsOpen()) {
            RenewLink(*socket);
        }
        // Asked a second time because a sync request that failed in RenewLink leaves the socket
        // closed; it is then closed in this pass instead of being polled.
        if (socket->IsOpen()) {
            open.push_back(socket.get());
        } else if (socket->SocketId() != -1) {
            // A send on the owning thread failed and only marked the socket closed: close it here,
            // where nothing polls it any more.
            socket->Close();
        }
    }
    if (open.empty()) {
        // Without this pause the reader would spin while no socket is open. A socket added
        // meanwhile waits for up to the whole timeout.
        mStrategy->Sleep(timeoutMs);
        return false;
    }
    // Polling and receiving go on without the mutex, or a Post from the owning thread could wait
    // as long as the poll does.
    std::vector<TReceived> kept;
    for (INanoMsgSocket *socket : mStrategy->Poll(open, timeoutMs)) {
        NNanoMsgIPCChannel::TBytes bytes;
        // A result of 0 is kept as a message; a negative one queues nothing. Further messages on
        // the socket stay there for the next cycle.
        if (socket->Receive(bytes) >= 0) {
            kept.push_back(TReceived{socket, std::move(bytes)});
        }
    }
    if (kept.empty()) {
        return false;
    }
    std::lock_guard lock(mMutex);
    for (TReceived &entry : kept) {
        mReceived.push_back(std::move(entry));
    }
    return true;
}

// ---- TSocketManager::TSocketProxy

TSocketManager::TSocketProxy::TSocketProxy(INanoMsgSocket *socket, std::function<void()> detach,
                                           TRegister registerProxy)
    : mSocket(socket), mDetach(std::move(detach)), mRegister(std::move(registerProxy)) {
    // The map keeps this object's address, so a proxy must not be copied and has to unregister
    // before it goes.
    mRegister(mSocket, this);
}

TSocketManager::TSocketProxy::~TSocketProxy() {
    if (mSocket != nullptr) {
        Detach();
    }
}

void TSocketManager::TSocketProxy::Detach() {
    if (mSocket == nullptr) {
        return;
    }
    if (mRegister) {
        // Unregistered before the removal is posted: with a synchronous strategy mDetach runs a
        // cycle that may dispatch, and it must not find this proxy any more.
        mRegister(mSocket, nullptr);
    }
    if (mDetach) {
        mDetach();
    }
    mSocket = nullptr;
}

bool TSocketManager::TSocketProxy::IsValid() const { return mSocket != nullptr && mSocket->IsOpen(); }

SendResult TSocketManager::TSocketProxy::Send(const NNanoMsgIPCChannel::TBytes &bytes, SendMode mode) {
    // A detached proxy can still be called and answers without a socket: kNotOpen here, a default
    // error from LastError, -1 from SetSendTimeout.
    return mSocket != nullptr ? mSocket->Send(bytes, mode) : SendResult::kNotOpen;
}

SocketError TSocketManager::TSocketProxy::LastError() const {
    return mSocket != nullptr ? mSocket->LastError() : SocketError{};
}

bool TSocketManager::TSocketProxy::IsOpen() const { return mSocket != nullptr && mSocket->IsOpen(); }

void TSocketManager::TSocketProxy::Open() {
    if (mSocket != nullptr) {
        mSocket->Open();
    }
}

void TSocketManager::TSocketProxy::Close() {
    if (mSocket != nullptr) {
        mSocket->Close();
    }
}

std::int32_t TSocketManager::TSocketProxy::SetSendTimeout(std::int32_t milliseconds) {
    return mSocket != nullptr ? mSocket->SetSendTimeout(milliseconds) : -1;
}
