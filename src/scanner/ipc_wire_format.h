#pragma once
// The frames of the host link: one nanomsg message per frame, the first byte its kind. Kinds 0 to 3
// are one-byte control frames (the scanner sends only 0, the sync request); kind 4 carries a named
// message: two little-endian int32 lengths, then the name and the body, each UTF-8 with a zero byte
// that its length counts. Decoding is the acceptance check for what the host sends: malformed input
// decodes to nothing and is never an error.

#include "scanner/array_view.h"
#include "shared/base/TString.h"
#include "shared/base/variant.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace NNanoMsgIPCChannel {

using TBytes = std::vector<std::uint8_t>;
using TByteView = zorvant::utility::array_view<std::uint8_t>;

constexpr std::uint8_t kSyncKind = 0;
constexpr std::uint8_t kPayloadKind = 4;

// The alternatives of a decoded frame besides the payload view.
struct TNoMessage {
    bool operator==(const TNoMessage &) const = default;
};
template <int Kind> struct TControlMessage { bool operator==(const TControlMessage &) const = default; };

// none, control 0 to 3, payload (a view over the bytes after the kind byte, valid while they are).
using TIpcMessage = zorvant::estd::variant<TNoMessage, TControlMessage<0>, TControlMessage<1>, TControlMessage<2>,
                                           TControlMessage<3>, TByteView>;
constexpr int kNoMessageIndex = 0;
constexpr int kPayloadIndex = 5;
// The control kind of a decoded frame, or -1 when it is none or a payload.
int SControlKind(const TIpcMessage &message);

struct TNamedMessage {
    TString mName;
    TString mBody;
};

TBytes SEncodeMessage(std::uint8_t kind, const TBytes &payload);
TBytes SEncodeSync();
TBytes SEncodePayloadMessage(const TBytes &payload);
TBytes SEncodeNamedMessage(const TString &name, const TString &body);
TIpcMessage SDecodeMessage(TByteView bytes);
std::optional<TNamedMessage> SDecodeNamedMessage(TByteView payload);

} // namespace NNanoMsgIPCChannel
