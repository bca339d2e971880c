#pragma once
// The pool of one block size under the framework's small-block allocator (AAllocatable). A pool
// serves blocks of one size from chunks of about 4 KB; each chunk chains its free blocks through
// their first byte, so a block in use carries no header and its owner must know its size.
//
// No locks: the pools serve the thread that owns the framework objects and strings.

#include <cstddef>
#include <cstdint>

// The header of a chunk, in the chunk's first 32 bytes; block i follows at 32 + i * size.
struct TSmallBlockChunk {
    std::uint8_t mFirstFree;
    std::uint8_t mFreeCount;
    TSmallBlockChunk *mPrev;
    TSmallBlockChunk *mNext;
    std::int32_t mIndex;
};

class TSmallBlockPool {
public:
    static constexpr std::size_t kChunkHeaderBytes = 32;
    static constexpr std::int32_t kChunkBytes = 4096;
    // Block indices and the free count are single bytes: 255, not 256.
    static constexpr std::int32_t kMaxBlocksPerChunk = 255;
    static constexpr std::int32_t kTableGrowth = 100;
    static constexpr std::int32_t kMaxEmptyChunks = 5;

    // What a pool holds, for whoever watches memory (tests among them).
    struct TStatistics {
        bool mSetUp;
        std::int32_t mTableCapacity;
        std::int32_t mChunkCount;
        std::int32_t mEmptyChunks;
        std::int32_t mBlocksPerChunk;
        std::int32_t mChunkDataBytes;
        std::int32_t mFreeBlocks; // over all chunks
        std::int32_t mChunksWithFreeBlocks;
    };

    constexpr TSmallBlockPool() = default;
    // Gives every chunk back. The process-wide pools are never destroyed (their blocks may be
    // released until the very end); this serves pools with an owner of their own.
    ~TSmallBlockPool();
    TSmallBlockPool(const TSmallBlockPool &) = delete;
    TSmallBlockPool &operator=(const TSmallBlockPool &) = delete;

    // Never returns null: exhausted memory and detected corruption end the process.
    void *Allocate(std::size_t size) noexcept;
    // The size must be the one allocated with; a block this pool does not hold ends the process.
    void Free(void *block, std::size_t size) noexcept;

    TStatistics GetStatistics() const noexcept;

private:
    void SetUp(std::size_t size) noexcept;
    TSmallBlockChunk *NewChunk() noexcept;
    void LinkChunk(TSmallBlockChunk *chunk) noexcept;
    void UnlinkChunk(TSmallBlockChunk *chunk) noexcept;
    void RemoveChunk(TSmallBlockChunk *chunk) noexcept;
    bool Holds(const TSmallBlockChunk *chunk, const std::byte *block) const noexcept;
    TSmallBlockChunk *FindChunk(const std::byte *block) const noexcept;

    TSmallBlockChunk **mChunkTable = nullptr; // sorted by ascending chunk address
    std::int32_t mTableCapacity = 0;
    std::int32_t mChunkCount = 0;
    std::int32_t mEmptyChunks = 0;
    std::int32_t mBlocksPerChunk = 0;
    std::int32_t mChunkDataBytes = 0;
    TSmallBlockChunk *mFreeChunks = nullptr; // circular list of the chunks with a free block
    std::int32_t mLastUsed = -1;
    std::int32_t mLastFreed = -1;
};
