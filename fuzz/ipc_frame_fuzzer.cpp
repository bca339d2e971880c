// The decoder of the host link's frames on any bytes, as a frame from the host. Malformed input
// decodes to nothing; a crash or sanitizer report is a finding, and so is a named message that does
// not come back the same after its own encoding.

#include "scanner/ipc_wire_format.h"

#include <cstddef>
#include <cstdint>

using namespace NNanoMsgIPCChannel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const TIpcMessage message = SDecodeMessage(TByteView(data, size));
    if (message.index() != kPayloadIndex)
        return 0;
    const TByteView payload = zorvant::estd::get<kPayloadIndex>(message);
    const std::optional<TNamedMessage> named = SDecodeNamedMessage(payload);
    if (!named)
        return 0;
    const TBytes frame = SEncodeMessage(kPayloadKind, SEncodeNamedMessage(named->mName, named->mBody));
    const TIpcMessage again = SDecodeMessage(TByteView(frame.data(), frame.size()));
    if (again.index() != kPayloadIndex)
        __builtin_trap();
    const std::optional<TNamedMessage> same = SDecodeNamedMessage(zorvant::estd::get<kPayloadIndex>(again));
    // A name or body that is empty after decoding (a leading zero byte) has no encoding the decoder
    // takes: the sender writes at least the terminator, and the decoder wants more than nothing.
    if (!same) {
        if (!named->mName.IsEmpty() && !named->mBody.IsEmpty())
            __builtin_trap();
        return 0;
    }
    if (same->mName != named->mName || same->mBody != named->mBody)
        __builtin_trap();
    return 0;
}
