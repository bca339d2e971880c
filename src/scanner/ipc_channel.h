#pragma once
// The message channel of a process that the host starts and controls: it sends named messages and
// the sync request, and turns each frame from the host into a control signal (one per control kind)
// or, for a named message, into a call of the handler registered under its name. Everything here
// runs on the main thread: the socket manager calls the receive handler from ProcessPending.

#include "scanner/ipc_wire_format.h"
#include "scanner/nanomsg_socket.h"
#include "scanner/socket_manager.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace NNanoMsgIPCChannel {

class IIPCSocket {
public:
    virtual ~IIPCSocket() = default;
    virtual bool IsOpen() const = 0;
    virtual void SetReceiveHandler(TReceiveHandler handler) = 0;
    virtual zorvant::nanomsg::SendResult Send(const TBytes &bytes, zorvant::nanomsg::SendMode mode) = 0;
    // NN_SNDTIMEO for the blocking sends; 0, or -1 when it could not be set.
    virtual std::int32_t SetSendTimeout(std::int32_t milliseconds) = 0;
};

// The channel's socket over the proxy the socket manager returned; destroying it gives the socket
// back to the manager for closing.
class TSocketProxyIPCSocket final : public IIPCSocket {
public:
    explicit TSocketProxyIPCSocket(std::unique_ptr<ISocketProxy> proxy) : mProxy(std::move(proxy)) {}

    bool IsOpen() const override { return mProxy->IsOpen(); }
    void SetReceiveHandler(TReceiveHandler handler) override { mProxy->SetReceiveHandler(std::move(handler)); }
    zorvant::nanomsg::SendResult Send(const TBytes &bytes, zorvant::nanomsg::SendMode mode) override {
        return mProxy->Send(bytes, mode);
    }
    std::int32_t SetSendTimeout(std::int32_t milliseconds) override { return mProxy->SetSendTimeout(milliseconds); }

private:
    std::unique_ptr<ISocketProxy> mProxy;
};

} // namespace NNanoMsgIPCChannel

class IIPCMessageHandler {
public:
    virtual ~IIPCMessageHandler() = default;
    virtual void OnMessage(const TString &body) = 0;
};

class IIPCChannel {
public:
    // Without waiting; a message the socket does not take is lost.
    virtual void Send(const TString &name, const TString &body) = 0;
    // Replaces a handler already registered under the name.
    virtual void AddHandler(const TString &name, std::shared_ptr<IIPCMessageHandler> handler) = 0;
    virtual void RemoveHandler(const TString &name) = 0;

protected:
    ~IIPCChannel() = default;
};

class TControlledProcessIPCChannel : public TForgetable, public IIPCChannel {
public:
    using TControlSlot = std::function<void()>;
    static constexpr const char *kScannerChannelName = "plugin-scanner->oxil";

    TControlledProcessIPCChannel(std::unique_ptr<NNanoMsgIPCChannel::IIPCSocket> socket, std::string name);
    ~TControlledProcessIPCChannel() override;

    void Send(const TString &name, const TString &body) override;
    void AddHandler(const TString &name, std::shared_ptr<IIPCMessageHandler> handler) override;
    void RemoveHandler(const TString &name) override;

    // Waits until nanomsg takes the sync request, or until the timeout (milliseconds; 0 waits
    // without limit) has passed, which answers kTimedOut.
    zorvant::nanomsg::SendResult SendSync(std::uint32_t timeoutMs = 0);
    // Kinds 0 to 3; any other kind connects nothing and gives an empty connection.
    boost::signals2::connection ConnectControlSignal(int kind, TControlSlot slot);

    const std::string &Name() const { return mName; }

    // The receive handler installed on the socket.
    void OnFrame(const NNanoMsgIPCChannel::TBytes &bytes);

private:
    struct TStringHash {
        std::size_t operator()(const TString &text) const;
    };

    void DispatchNamedMessage(NNanoMsgIPCChannel::TByteView bytes);

    std::unique_ptr<NNanoMsgIPCChannel::IIPCSocket> mSocket;
    std::unordered_map<TString, std::shared_ptr<IIPCMessageHandler>, TStringHash> mHandlers;
    std::string mName;
    boost::signals2::signal<void(NNanoMsgIPCChannel::TByteView)> mPayloadSignal;
    boost::signals2::signal<void()> mControlSignal0;
    boost::signals2::signal<void()> mControlSignal1;
    boost::signals2::signal<void()> mControlSignal2;
    boost::signals2::signal<void()> mControlSignal3;
    // The send timeout last set on the socket, so that it is set only when it changes.
    std::int64_t mSendTimeout = -1;
};

namespace NNanoMsgIPCChannel {

// The scanner's channel "plugin-scanner->oxil" over the socket.
TPtr<TControlledProcessIPCChannel> SCreateChannel(std::unique_ptr<IIPCSocket> socket);

} // namespace NNanoMsgIPCChannel
