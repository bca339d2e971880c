/*
 * Carries named messages and control signals over one socket. A received frame enters at OnFrame,
 * which raises one of four control signals or the payload signal; the payload signal leads to
 * DispatchNamedMessage and the handler registered under the message's name. Send wraps in the
 * opposite direction, a named message inside a payload message, and does not wait, whereas
 * SendSync may block up to its timeout.
 */
#include "scanner/ipc_channel.h"

#include <functional>
#include <string_view>

using zorvant::nanomsg::SendMode;
using zorvant::nanomsg::SendResult;

std::size_t TControlledProcessIPCChannel::TStringHash::operator()(const TString &text) const {
    // Hashes the characters themselves, so that equal texts from different string objects find the
    // same handler.
    return std::hash<std::u16string_view>()(text.View());
}

TControlledProcessIPCChannel::TControlledProcessIPCChannel(std::unique_ptr<NNanoMsgIPCChannel::IIPCSocket> socket,
                                                           std::string name)
    : mSocket(std::move(socket)), mName(std::move(name)) {
    // Both slots capture this, so the channel has to stay at its address for as long as they are
    // connected.
    mSocket->SetReceiveHandler([this](const NNanoMsgIPCChannel::TBytes &bytes) { OnFrame(bytes); });
    mPayloadSignal.connect([this](NNanoMsgIPCChannel::TByteView bytes) { DispatchNamedMessage(bytes); });
}

// The signals go first (declared last), so no slot runs while the socket gives itself back.
TControlledProcessIPCChannel::~TControlledProcessIPCChannel() = default;

void TControlledProcessIPCChannel::Send(const TString &name, const TString &body) {
    mSocket->Send(NNanoMsgIPCChannel::SEncodeMessage(NNanoMsgIPCChannel::kPayloadKind,
                                                     NNanoMsgIPCChannel::SEncodeNamedMessage(name, body)),
                  SendMode::kDontWait);
}

void TControlledProcessIPCChannel::AddHandler(const TString &name, std::shared_ptr<IIPCMessageHandler> handler) {
    // A second handler under the same name replaces the first.
    mHandlers[name] = std::move(handler);
}

void TControlledProcessIPCChannel::RemoveHandler(const TString &name) { mHandlers.erase(name); }

SendResult TControlledProcessIPCChannel::SendSync(std::uint32_t timeoutMs) {
    // Every other send is non-blocking, so the socket's send timeout bounds this one alone.
    const std::int64_t wanted = timeoutMs == 0 ? -1 : static_cast<std::int64_t>(timeoutMs);
    // The socket option is set only when the timeout changes, and 0 becomes -1, nanomsg's wait
    // without limit. The new value is remembered only if setting it succeeded, so a failed attempt
    // is repeated by the next call.
    if (wanted != mSendTimeout && mSocket->SetSendTimeout(static_cast<std::int32_t>(wanted)) == 0) {
        mSendTimeout = wanted;
    }
    return mSocket->Send(NNanoMsgIPCChannel::SEncodeSync(), SendMode::kBlocking);
}

boost::signals2::connection TControlledProcessIPCChannel::ConnectControlSignal(int kind, TControlSlot slot) {
    switch (kind) {
    case 0:
        return mControlSignal0.connect(std::move(slot));
    case 1:
        return mControlSignal1.connect(std::move(slot));
    case 2:
        return mControlSignal2.connect(std::move(slot));
    case 3:
        return mControlSignal3.connect(std::move(slot));
    default:
        // An unknown kind gives an empty connection, and disconnecting that does nothing.
        return {};
    }
}

void TControlledProcessIPCChannel::OnFrame(const NNanoMsgIPCChannel::TBytes &bytes) {
    const NNanoMsgIPCChannel::TIpcMessage message = NNanoMsgIPCChannel::SDecodeMessage(bytes);
    switch (NNanoMsgIPCChannel::SControlKind(message)) {
    case 0:
        mControlSignal0();
        return;
    case 1:
        mControlSignal1();
        return;
    case 2:
        mControlSignal2();
        return;
    case 3:
        mControlSignal3();
        return;
    default:
        break;
    }
    // A frame that is neither a control message of kind 0 to 3 nor a payload is dropped silently.
    if (const auto *payload = zorvant::estd::get_if<NNanoMsgIPCChannel::kPayloadIndex>(&message)) {
        mPayloadSignal(*payload);
    }
}

void TControlledProcessIPCChannel::DispatchNamedMessage(NNanoMsgIPCChannel::TByteView bytes) {
    const NNanoMsgIPCChannel::TBytes copy(bytes.begin(), bytes.end());
    const auto decoded = NNanoMsgIPCChannel::SDecodeNamedMessage(copy);
    if (!decoded) {
        return;
    }
    const auto found = mHandlers.find(decoded->mName);
    // A message nobody registered for is dropped, with no reply to the sender.
    if (found == mHandlers.end()) {
        return;
    }
    // Held here: the handler may remove itself.
    const std::shared_ptr<IIPCMessageHandler> handler = found->second;
    handler->OnMessage(decoded->mBody);
}

namespace NNanoMsgIPCChannel {

TPtr<TControlledProcessIPCChannel> SCreateChannel(std::unique_ptr<IIPCSocket> socket) {
    return TPtr<TControlledProcessIPCChannel>(
        new TControlledProcessIPCChannel(std::move(socket), TControlledProcessIPCChannel::kScannerChannelName));
}

} // namespace NNanoMsgIPCChannel
