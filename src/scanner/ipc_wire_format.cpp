/*
 * Builds the host link's frames and takes them apart, in two layers each way. Going out, a name
 * and a body become a payload, which then gets its kind byte in front. Coming in, SDecodeMessage
 * sorts a frame by that byte and hands on a view without copying; SDecodeNamedMessage checks the
 * payload's lengths before it reads any text.
 */
#include "scanner/ipc_wire_format.h"

#include "shared/base/TNarrowString.h"

#include <cstring>

namespace NNanoMsgIPCChannel {

namespace {

// Shifts instead of copying memory, so the low byte comes first on any machine: 300 is written as
// 2C 01 00 00.
void WriteInt32(std::uint8_t *target, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        target[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

std::int32_t ReadInt32(const std::uint8_t *source) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(source[i]) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

} // namespace

// Relies on the order of the variant's alternatives: index 3 is control 2, while 0 (none) and 5
// (payload) give -1.
int SControlKind(const TIpcMessage &message) {
    const int index = message.index();
    return index >= 1 && index <= 4 ? index - 1 : -1;
}

TBytes SEncodeMessage(std::uint8_t kind, const TBytes &payload) {
    TBytes frame;
    frame.reserve(1 + payload.size());
    frame.push_back(kind);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

TBytes SEncodeSync() { return TBytes{kSyncKind}; }

TBytes SEncodePayloadMessage(const TBytes &payload) { return SEncodeMessage(kPayloadKind, payload); }

TBytes SEncodeNamedMessage(const TString &name, const TString &body) {
    const TNarrowString n = name.ToUtf8();
    const TNarrowString b = body.ToUtf8();
    const auto nameSize = static_cast<std::size_t>(n.ByteSize());
    const auto bodySize = static_cast<std::size_t>(b.ByteSize());
    TBytes payload(8 + nameSize + bodySize);
    WriteInt32(payload.data(), n.ByteSize());
    WriteInt32(payload.data() + 4, b.ByteSize());
    std::memcpy(payload.data() + 8, n.Data(), nameSize);
    std::memcpy(payload.data() + 8 + nameSize, b.Data(), bodySize);
    return payload;
}

TIpcMessage SDecodeMessage(TByteView bytes) {
    if (bytes.empty()) {
        return TNoMessage{};
    }
    switch (bytes[0]) {
    case 0:
        return TControlMessage<0>{};
    case 1:
        return TControlMessage<1>{};
    case 2:
        return TControlMessage<2>{};
    case 3:
        return TControlMessage<3>{};
    case kPayloadKind:
        return bytes.subspan(1);
    default:
        return TNoMessage{};
    }
}

std::optional<TNamedMessage> SDecodeNamedMessage(TByteView payload) {
    if (payload.size() < 8) {
        return std::nullopt;
    }
    const std::int32_t nameSize = ReadInt32(payload.data());
    const std::int32_t bodySize = ReadInt32(payload.data() + 4);
    // Even empty text has length 1 for its zero byte, so 0 is refused. The total must match
    // exactly: lengths 3 and 2 need 13 bytes, no more. The sum is 64-bit because two large int32
    // lengths would overflow.
    if (nameSize <= 0 || bodySize <= 0 ||
        static_cast<std::int64_t>(payload.size()) != 8 + static_cast<std::int64_t>(nameSize) + bodySize) {
        return std::nullopt;
    }
    const auto *name = reinterpret_cast<const char *>(payload.data() + 8);
    // The converter keeps the units up to the first zero, so a field cut by a zero byte ends there.
    return TNamedMessage{TString::FromUtf8(name, nameSize), TString::FromUtf8(name + nameSize, bodySize)};
}

} // namespace NNanoMsgIPCChannel
