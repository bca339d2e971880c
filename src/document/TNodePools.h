#pragma once
// The node pools: nodes, member entries and value holders of document trees are many and small, so
// they come from pools of equal-sized blocks instead of the general heap. A pool set holds one pool per
// block size; the current set is a process-wide setting that a document operation swaps in for its
// duration (TNodePoolScope). Until one is swapped in, the process's own set serves.
//
// A block goes back to the set that is current when it is freed, so a document operation releases
// the trees it made before it puts the previous set back; a set gives its chunks back to the heap only
// when it is destroyed. No locks: documents are read and translated on one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>

// The blocks of one size: chunks of 1024 blocks, every block of a new chunk threaded into the free
// list at once; blocks are taken from and given back to the front of the free list.
class TNodePool {
public:
    static constexpr std::int32_t kBlocksPerChunk = 1024;

    explicit TNodePool(std::size_t blockSize) noexcept : mBlockSize(blockSize) {}
    ~TNodePool();
    TNodePool(const TNodePool &) = delete;
    TNodePool &operator=(const TNodePool &) = delete;

    // Never returns null: a chunk that cannot be had is the out-of-memory stop.
    void *Allocate() noexcept;
    void Free(void *block) noexcept;

    std::size_t BlockSize() const noexcept { return mBlockSize; }
    std::int32_t ChunkCount() const noexcept { return mChunkCount; }

private:
    struct TFreeBlock {
        TFreeBlock *mNext;
    };
    struct TChunk {
        TChunk *mNext;
    };

    void AddChunk() noexcept;

    std::size_t mBlockSize;
    TFreeBlock *mFree = nullptr;
    TChunk *mChunks = nullptr;
    std::int32_t mChunkCount = 0;
};

class TNodePoolSet {
public:
    // Sizes are rounded up to the block alignment; larger objects than this come from the framework's
    // allocator, which none of the tree's objects are.
    static constexpr std::size_t kAlignment = alignof(std::max_align_t);
    static constexpr std::size_t kLargestBlock = 512;

    TNodePoolSet() noexcept = default;
    ~TNodePoolSet();
    TNodePoolSet(const TNodePoolSet &) = delete;
    TNodePoolSet &operator=(const TNodePoolSet &) = delete;

    void *Allocate(std::size_t size) noexcept;
    // The size must be the one allocated with.
    void Free(void *block, std::size_t size) noexcept;

    // The pool of that size, none when nothing of that size was ever allocated here.
    const TNodePool *PoolFor(std::size_t size) const noexcept;

private:
    TNodePool &PoolOfSize(std::size_t size) noexcept;
    static std::size_t SlotOf(std::size_t size) noexcept { return (size + kAlignment - 1) / kAlignment; }

    std::array<TNodePool *, kLargestBlock / kAlignment + 1> mPools{};
};

// The current set.
TNodePoolSet &SNodePools() noexcept;
// Installs the set (null: the process's own) and returns the one that was current.
TNodePoolSet *SSwapNodePools(TNodePoolSet *set) noexcept;

// Installs a set for as long as it lives and puts the previous one back at its end.
class TNodePoolScope {
public:
    explicit TNodePoolScope(TNodePoolSet *set) noexcept : mPrevious(SSwapNodePools(set)) {}
    ~TNodePoolScope() { SSwapNodePools(mPrevious); }
    TNodePoolScope(const TNodePoolScope &) = delete;
    TNodePoolScope &operator=(const TNodePoolScope &) = delete;

private:
    TNodePoolSet *mPrevious;
};

// The allocation functions of a class whose objects come from the current node pool set. They hide the
// framework's allocator of its bases; the deleting destructor passes the most derived class's size.
#define ZRV_NODE_POOL_ALLOCATION                                                                                       \
    static void *operator new(std::size_t size) { return SNodePools().Allocate(size); }                                \
    static void operator delete(void *block, std::size_t size) noexcept { SNodePools().Free(block, size); }            \
    static void *operator new(std::size_t, void *place) noexcept { return place; }
