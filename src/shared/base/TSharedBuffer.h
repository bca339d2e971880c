#pragma once
// The counted buffer behind TString, TNarrowString, TStringBuilder and the typed arrays: a 16-byte
// header (count, byte size, 8 bytes that carry nothing) followed by the data. It is allocated through
// the framework allocator for byte size + 16 and released with that same size.
//
// The header is declared packed: the small-block pools hand out blocks at multiples of the request
// size, so a buffer of 18 or 19 bytes may start at an address that is not a multiple of 4. Packing
// makes every access to the count and the size valid at any address.
//
// Counts are plain: a buffer belongs to one thread. Immortal buffers (the shared empty ones, which
// live in static storage and so exist before any initialiser runs) carry kImmortalRefCount, which is
// never changed, so reading them from several threads is safe and they always count as shared.

#include <cstdint>

struct [[gnu::packed]] TSharedBuffer {
    std::int32_t mRefCount;
    std::int32_t mByteSize;
    std::uint8_t mUnused[8];

    static constexpr std::int32_t kImmortalRefCount = 0x7fffffff;
    static constexpr std::int32_t kHeaderSize = 16;

    // A new buffer with count 1 and the given byte size; its data is not initialised.
    // Exhausted memory ends the process (the framework allocator never returns null).
    static TSharedBuffer *Allocate(std::int32_t byteSize);
    // Gives the memory back; only for a buffer whose count has dropped to 0.
    static void Free(TSharedBuffer *buffer) noexcept;

    std::uint8_t *Bytes() noexcept { return reinterpret_cast<std::uint8_t *>(this) + kHeaderSize; }
    const std::uint8_t *Bytes() const noexcept { return reinterpret_cast<const std::uint8_t *>(this) + kHeaderSize; }

    bool IsShared() const noexcept { return mRefCount > 1; }

    void AddRef() noexcept {
        if (mRefCount != kImmortalRefCount)
            ++mRefCount;
    }
    void Release() noexcept {
        if (mRefCount != kImmortalRefCount && --mRefCount == 0)
            Free(this);
    }
};

static_assert(sizeof(TSharedBuffer) == TSharedBuffer::kHeaderSize);
