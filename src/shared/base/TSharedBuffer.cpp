/*
 * Allocates and frees counted buffers, header and data in one block.
 */
#include "shared/base/TSharedBuffer.h"

#include "shared/base/AAllocatable.h"

TSharedBuffer *TSharedBuffer::Allocate(std::int32_t byteSize) {
    auto *buffer =
        static_cast<TSharedBuffer *>(AAllocatable::operator new(static_cast<std::uint64_t>(byteSize) + kHeaderSize));
    buffer->mRefCount = 1;
    buffer->mByteSize = byteSize;
    return buffer;
}

void TSharedBuffer::Free(TSharedBuffer *buffer) noexcept {
    // mByteSize must be unchanged since Allocate: 18 data bytes were requested as 34.
    AAllocatable::operator delete(buffer, static_cast<std::uint64_t>(buffer->mByteSize) + kHeaderSize);
}
