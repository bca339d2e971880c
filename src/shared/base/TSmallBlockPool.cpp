/*
 * Hands out equal-sized blocks cut from larger malloc chunks, so that many requests need no malloc
 * call. The pool takes its block size from the first Allocate, and later calls must pass that same
 * size. Two structures share the chunks: a table sorted by address, which Free searches to find a
 * block's chunk, and a ring of chunks with free blocks, whose head serves Allocate. Inside a chunk
 * the first byte of each free block holds the index of the next free one, so the free list costs
 * no extra memory. Inconsistencies it detects end in a fatal error.
 */
#include "shared/base/TSmallBlockPool.h"

#include "shared/base/AAllocatable.h"
#include "shared/base/FatalExit.h"

#include <algorithm>
#include <cstdlib>

static_assert(sizeof(TSmallBlockChunk) <= TSmallBlockPool::kChunkHeaderBytes);

namespace {

std::byte *SBlocks(TSmallBlockChunk *chunk) {
    return reinterpret_cast<std::byte *>(chunk) + TSmallBlockPool::kChunkHeaderBytes;
}

const std::byte *SBlocks(const TSmallBlockChunk *chunk) {
    return reinterpret_cast<const std::byte *>(chunk) + TSmallBlockPool::kChunkHeaderBytes;
}

} // namespace

TSmallBlockPool::~TSmallBlockPool() {
    for (std::int32_t i = 0; i < mChunkCount; ++i)
        std::free(mChunkTable[i]);
    std::free(mChunkTable);
}

void TSmallBlockPool::SetUp(std::size_t size) noexcept {
    mChunkTable = static_cast<TSmallBlockChunk **>(std::malloc(kTableGrowth * sizeof(TSmallBlockChunk *)));
    if (mChunkTable == nullptr)
        SFatalOutOfMemory();
    mTableCapacity = kTableGrowth;
    // Block indexes and free counts are stored in single bytes, so the number of blocks is capped
    // however small the size. The size must be from 1 to kChunkBytes, or the division fails or
    // gives no blocks.
    mBlocksPerChunk = std::min(kChunkBytes / static_cast<std::int32_t>(size), kMaxBlocksPerChunk);
    mChunkDataBytes = static_cast<std::int32_t>(size) * mBlocksPerChunk;
    mLastUsed = -1;
    mLastFreed = -1;
}

void *TSmallBlockPool::Allocate(std::size_t size) noexcept {
    if (mChunkTable == nullptr)
        SetUp(size);

    TSmallBlockChunk *chunk = mFreeChunks;
    if (chunk != nullptr) {
        if (chunk->mFreeCount == 0)
            SFatalMemoryError(u"Heap corrupt on allocation (1)");
        mLastUsed = chunk->mIndex;
        if (mLastUsed < 0 || mLastUsed >= mChunkCount || mChunkTable[mLastUsed] != chunk)
            SFatalMemoryError(u"Heap corrupt on allocation (2)");
        // A wholly free chunk stops being empty with this block; one on its last free block leaves
        // the ring, since it could not serve the next request.
        if (chunk->mFreeCount == mBlocksPerChunk)
            --mEmptyChunks;
        else if (chunk->mFreeCount == 1)
            UnlinkChunk(chunk);
    } else {
        chunk = NewChunk();
        if (chunk == nullptr)
            SFatalOutOfMemory();
    }

    std::byte *block = SBlocks(chunk) + chunk->mFirstFree * size;
    // In a new chunk mFirstFree is 0, so block 0 goes out and its first byte, 1, becomes the next
    // free index. That byte must be read before the caller overwrites the block.
    chunk->mFirstFree = static_cast<std::uint8_t>(*block);
    --chunk->mFreeCount;
    return block;
}

TSmallBlockChunk *TSmallBlockPool::NewChunk() noexcept {
    if (mChunkCount == mTableCapacity) {
        auto *grown = static_cast<TSmallBlockChunk **>(
            std::realloc(mChunkTable, (mTableCapacity + kTableGrowth) * sizeof(TSmallBlockChunk *)));
        if (grown == nullptr)
            return nullptr;
        mChunkTable = grown;
        mTableCapacity += kTableGrowth;
    }

    auto *chunk = static_cast<TSmallBlockChunk *>(std::malloc(kChunkHeaderBytes + mChunkDataBytes));
    if (chunk == nullptr)
        return nullptr;
    chunk->mFreeCount = static_cast<std::uint8_t>(mBlocksPerChunk);
    chunk->mFirstFree = 0;
    chunk->mPrev = nullptr;
    chunk->mNext = nullptr;
    const std::int32_t size = mChunkDataBytes / mBlocksPerChunk;
    std::byte *blocks = SBlocks(chunk);
    // Chains each block to the next: with 4 blocks the bytes are 1, 2, 3, 4. The final 4 names no
    // block and is not followed, because mFreeCount reaches 0 first.
    for (std::int32_t i = 0; i < mBlocksPerChunk; ++i)
        blocks[i * size] = static_cast<std::byte>(i + 1);

    TSmallBlockChunk **end = mChunkTable + mChunkCount;
    TSmallBlockChunk **place = std::lower_bound(mChunkTable, end, chunk, [](TSmallBlockChunk *a, TSmallBlockChunk *b) {
        return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    });
    std::move_backward(place, end, end + 1);
    *place = chunk;
    ++mChunkCount;
    const auto position = static_cast<std::int32_t>(place - mChunkTable);
    for (std::int32_t i = position; i < mChunkCount; ++i)
        mChunkTable[i]->mIndex = i;
    mLastUsed = position;
    // If the new chunk goes in at 2 and the last freed one was at 3, that chunk is now at 4.
    if (mLastFreed >= position)
        ++mLastFreed;

    LinkChunk(chunk);
    return chunk;
}

void TSmallBlockPool::LinkChunk(TSmallBlockChunk *chunk) noexcept {
    if (mFreeChunks == nullptr) {
        chunk->mPrev = chunk;
        chunk->mNext = chunk;
        mFreeChunks = chunk;
        return;
    }
    // Before the head is the tail of the ring; the head stays.
    TSmallBlockChunk *head = mFreeChunks;
    chunk->mPrev = head->mPrev;
    chunk->mNext = head;
    head->mPrev->mNext = chunk;
    head->mPrev = chunk;
}

void TSmallBlockPool::UnlinkChunk(TSmallBlockChunk *chunk) noexcept {
    if (chunk->mNext == chunk) {
        mFreeChunks = nullptr;
    } else {
        chunk->mPrev->mNext = chunk->mNext;
        chunk->mNext->mPrev = chunk->mPrev;
        if (mFreeChunks == chunk)
            mFreeChunks = chunk->mNext;
    }
    chunk->mPrev = nullptr;
    chunk->mNext = nullptr;
}

void TSmallBlockPool::RemoveChunk(TSmallBlockChunk *chunk) noexcept {
    const std::int32_t position = chunk->mIndex;
    UnlinkChunk(chunk);
    std::free(chunk);
    std::move(mChunkTable + position + 1, mChunkTable + mChunkCount, mChunkTable + position);
    --mChunkCount;
    for (std::int32_t i = position; i < mChunkCount; ++i)
        mChunkTable[i]->mIndex = i;
    // The remembered indexes may now name a different chunk or lie past the end, so both are
    // dropped.
    mLastUsed = -1;
    mLastFreed = -1;
}

bool TSmallBlockPool::Holds(const TSmallBlockChunk *chunk, const std::byte *block) const noexcept {
    const std::byte *blocks = SBlocks(chunk);
    return block >= blocks && block < blocks + mChunkDataBytes;
}

TSmallBlockChunk *TSmallBlockPool::FindChunk(const std::byte *block) const noexcept {
    if (mLastUsed >= 0 && Holds(mChunkTable[mLastUsed], block))
        return mChunkTable[mLastUsed];
    if (mLastFreed >= 0 && Holds(mChunkTable[mLastFreed], block))
        return mChunkTable[mLastFreed];
    // The bisection narrows down to the last chunk that begins at or below the block, without a
    // branch per step: releases in no particular order would mispredict nearly every one.
    if (mChunkCount == 0)
        return nullptr;
    TSmallBlockChunk *const *base = mChunkTable;
    std::int32_t count = mChunkCount;
    // With 5 chunks, count runs 5, 3, 2, 1. A block below the first chunk leaves base at the
    // start, and Holds then rejects it.
    while (count > 1) {
        const std::int32_t half = count / 2;
        base = SBlocks(base[half]) <= block ? base + half : base;
        count -= half;
    }
    return Holds(*base, block) ? *base : nullptr;
}

void TSmallBlockPool::Free(void *pointer, std::size_t size) noexcept {
    if (mChunkTable == nullptr)
        SFatalMemoryError(u"Size mismatch upon deallocation");

    auto *block = static_cast<std::byte *>(pointer);
    TSmallBlockChunk *chunk = FindChunk(block);
    if (chunk == nullptr)
        SFatalMemoryError(u"Invalid deallocation");
    // With size 24, offset 48 gives index 2 and passes; offset 50 also gives 2, but 2 * 24 is not
    // 50, so it is rejected.
    const auto index = static_cast<std::uint8_t>((block - SBlocks(chunk)) / static_cast<std::ptrdiff_t>(size));
    if (SBlocks(chunk) + index * size != block)
        SFatalMemoryError(u"Misaligned deallocation");
    // A chunk whose blocks are all free cannot take one more: this is a block released twice.
    // Taking it would push the byte-sized free count past the chunk (255 wraps to 0) and hand the
    // same block out twice.
    if (chunk->mFreeCount == mBlocksPerChunk)
        SFatalMemoryError(u"Invalid deallocation");

    *block = static_cast<std::byte>(chunk->mFirstFree);
    ++chunk->mFreeCount;
    chunk->mFirstFree = index;
    mLastFreed = chunk->mIndex;

    if (chunk->mFreeCount == mBlocksPerChunk) {
        // Up to kMaxEmptyChunks empty chunks stay for reuse; one more is freed at once and the
        // count comes back down.
        if (++mEmptyChunks > kMaxEmptyChunks) {
            RemoveChunk(chunk);
            --mEmptyChunks;
        }
    } else if (chunk->mFreeCount == 1) {
        // The chunk was full and so outside the ring until now; it joins at the tail, and
        // allocation goes on from the current head.
        LinkChunk(chunk);
    }
}

TSmallBlockPool::TStatistics TSmallBlockPool::GetStatistics() const noexcept {
    TStatistics statistics{};
    statistics.mSetUp = mChunkTable != nullptr;
    statistics.mTableCapacity = mTableCapacity;
    statistics.mChunkCount = mChunkCount;
    statistics.mEmptyChunks = mEmptyChunks;
    statistics.mBlocksPerChunk = mBlocksPerChunk;
    statistics.mChunkDataBytes = mChunkDataBytes;
    for (std::int32_t i = 0; i < mChunkCount; ++i)
        statistics.mFreeBlocks += mChunkTable[i]->mFreeCount;
    if (const TSmallBlockChunk *chunk = mFreeChunks) {
        // The ring has no null end, so the walk stops on coming back to the head, which has been
        // counted first.
        do {
            ++statistics.mChunksWithFreeBlocks;
            chunk = chunk->mNext;
        } while (chunk != mFreeChunks);
    }
    return statistics;
}
