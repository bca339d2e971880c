/*
 * Copies bytes into a counted buffer with a terminating 0.
 */
#include "shared/base/TNarrowString.h"

#include <cstring>

constinit TEmptyNarrowStringBuffer sEmptyNarrowStringBuffer = {{TSharedBuffer::kImmortalRefCount, 1, {}}, 0};

TNarrowString::TNarrowString(std::string_view bytes) : TNarrowString() {
    // Empty input keeps the shared immortal buffer and allocates nothing.
    if (bytes.empty())
        return;
    const auto length = static_cast<std::int32_t>(bytes.size());
    // Three bytes take a buffer of 4.
    TSharedBuffer *buffer = TSharedBuffer::Allocate(length + 1);
    std::memcpy(buffer->Bytes(), bytes.data(), bytes.size());
    buffer->Bytes()[length] = 0;
    mBuffer = buffer;
}
