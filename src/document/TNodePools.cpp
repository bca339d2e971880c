/*
 * Hands out small blocks from per-size free lists and passes larger requests to the framework's
 * allocator. A request goes to the current set, which picks a pool by rounded size, and the pool
 * adds a chunk when its list is empty. Freeing needs the same size again, because the size alone
 * selects the route and the pool.
 */
#include "document/TNodePools.h"

#include "shared/base/AAllocatable.h"
#include "shared/base/FatalExit.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace {

TNodePoolSet *sCurrentSet = nullptr;

TNodePoolSet &SProcessNodePools() noexcept {
    // Never destroyed: blocks of trees that outlive main may still be freed into it.
    static TNodePoolSet *set = new TNodePoolSet();
    return *set;
}

} // namespace

TNodePool::~TNodePool() {
    // The exchange reads the next link before the chunk holding it is freed. Blocks still in use
    // go with their chunk.
    while (mChunks != nullptr)
        std::free(std::exchange(mChunks, mChunks->mNext));
}

void TNodePool::AddChunk() noexcept {
    // The chunk's link sits ahead of its blocks, padded to keep them aligned.
    constexpr std::size_t kHeader = TNodePoolSet::kAlignment;
    auto *bytes = static_cast<std::byte *>(SAllocateOrDie(kHeader + mBlockSize * kBlocksPerChunk));
    auto *chunk = reinterpret_cast<TChunk *>(bytes);
    chunk->mNext = mChunks;
    mChunks = chunk;
    ++mChunkCount;
    std::byte *blocks = bytes + kHeader;
    // Threading from the last block down leaves block 0 at the front, so a new chunk is handed out
    // in address order.
    for (std::int32_t i = kBlocksPerChunk - 1; i >= 0; --i) {
        auto *block = reinterpret_cast<TFreeBlock *>(blocks + i * mBlockSize);
        block->mNext = mFree;
        mFree = block;
    }
}

void *TNodePool::Allocate() noexcept {
    if (mFree == nullptr)
        AddChunk();
    TFreeBlock *block = mFree;
    mFree = block->mNext;
    return block;
}

void TNodePool::Free(void *block) noexcept {
    auto *freed = static_cast<TFreeBlock *>(block);
    freed->mNext = mFree;
    mFree = freed;
}

TNodePoolSet::~TNodePoolSet() {
    for (TNodePool *pool : mPools)
        delete pool;
}

void *TNodePoolSet::Allocate(std::size_t size) noexcept {
    if (size > kLargestBlock)
        return AAllocatable::operator new(size);
    return PoolOfSize(size).Allocate();
}

void TNodePoolSet::Free(void *block, std::size_t size) noexcept {
    if (block == nullptr)
        return;
    if (size > kLargestBlock) {
        AAllocatable::operator delete(block, size);
        return;
    }
    // A block made while another set was current joins this set's pool of its size.
    PoolOfSize(size).Free(block);
}

TNodePool &TNodePoolSet::PoolOfSize(std::size_t size) noexcept {
    // A reference to the slot, so the pool made here is stored for later calls. With an alignment
    // of 16, size 40 falls in slot 3 and gets 48-byte blocks, shared with sizes 33 to 48.
    TNodePool *&pool = mPools[SlotOf(size)];
    if (pool == nullptr) {
        pool = new (std::nothrow) TNodePool(SlotOf(size) * kAlignment);
        if (pool == nullptr)
            SFatalOutOfMemory();
    }
    return *pool;
}

const TNodePool *TNodePoolSet::PoolFor(std::size_t size) const noexcept {
    return size > kLargestBlock ? nullptr : mPools[SlotOf(size)];
}

TNodePoolSet &SNodePools() noexcept { return sCurrentSet != nullptr ? *sCurrentSet : SProcessNodePools(); }

// Returns null when the process's own set was current; passing that null back later restores it.
TNodePoolSet *SSwapNodePools(TNodePoolSet *set) noexcept { return std::exchange(sCurrentSet, set); }
