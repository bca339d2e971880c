/*
 * Checks a pool that serves blocks of one size out of chunks holding up to 255 blocks. Most tests
 * allocate and free in a known order and then read the counters from GetStatistics. A long random
 * run checks block contents instead, and the last two tests damage the pool's state on purpose.
 * Those run in the child process of a death test, where a recording hook makes the fatal message
 * visible for matching.
 */
#include "shared/base/TSmallBlockPool.h"

#include "FatalHookProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

// These tests run on pools of their own, so that what the rest of the test program allocates
// through the process-wide pools cannot disturb the counts.

namespace {

// Keeps the blocks in the order they were served, which lets callers work out the chunk of a block
// from its index.
std::vector<void *> SAllocateMany(TSmallBlockPool &pool, std::size_t size, std::size_t count) {
    std::vector<void *> blocks;
    for (std::size_t i = 0; i < count; ++i)
        blocks.push_back(pool.Allocate(size));
    return blocks;
}

// Blocks of different chunks are not parts of one array, so their distance and order are taken on
// integers rather than on pointers.
std::uintptr_t SAddress(const void *p) { return reinterpret_cast<std::uintptr_t>(p); }

} // namespace

TEST(TSmallBlockPool, BlocksPerChunkAreCappedAt255) {
    struct Case {
        std::size_t size;
        std::int32_t blocksPerChunk;
    };
    // A chunk holds 4096 divided by the block size, rounded down and cut at 255. Size 16 would
    // give 256 and is cut to 255, 17 gives 240 and 63 gives 65.
    for (const Case &c : std::vector<Case>{{1, 255}, {8, 255}, {16, 255}, {17, 240}, {24, 170}, {48, 85}, {63, 65}}) {
        TSmallBlockPool pool;
        // The pool is set up by its first Allocate, which is also where it learns its block size.
        EXPECT_FALSE(pool.GetStatistics().mSetUp);
        pool.Allocate(c.size);
        const auto statistics = pool.GetStatistics();
        EXPECT_TRUE(statistics.mSetUp);
        EXPECT_EQ(statistics.mBlocksPerChunk, c.blocksPerChunk) << "size " << c.size;
        EXPECT_EQ(statistics.mChunkDataBytes, c.blocksPerChunk * static_cast<std::int32_t>(c.size));
        EXPECT_EQ(statistics.mTableCapacity, 100);
        EXPECT_EQ(statistics.mChunkCount, 1);
        EXPECT_EQ(statistics.mFreeBlocks, c.blocksPerChunk - 1);
    }
}

TEST(TSmallBlockPool, NewChunkServesItsBlocksInOrder) {
    TSmallBlockPool pool;
    const auto blocks = SAllocateMany(pool, 16, 255);
    for (std::size_t i = 1; i < blocks.size(); ++i)
        EXPECT_EQ(SAddress(blocks[i]) - SAddress(blocks[0]), i * 16);
    EXPECT_EQ(pool.GetStatistics().mChunkCount, 1);
    // 255 blocks use up the first chunk exactly, so no chunk with a free block is left.
    EXPECT_EQ(pool.GetStatistics().mChunksWithFreeBlocks, 0);

    // The 256th block of a 16-byte pool needs a second chunk.
    void *next = pool.Allocate(16);
    EXPECT_EQ(pool.GetStatistics().mChunkCount, 2);
    // The second chunk may lie on either side of the first one in memory.
    EXPECT_TRUE(SAddress(next) < SAddress(blocks.front()) || SAddress(next) > SAddress(blocks.back()));
}

TEST(TSmallBlockPool, ReleasedBlockIsServedNext) {
    TSmallBlockPool pool;
    auto blocks = SAllocateMany(pool, 24, 10);
    pool.Free(blocks[3], 24);
    pool.Free(blocks[7], 24);
    // Free blocks come back last in, first out: blocks[7] was released after blocks[3] and is
    // served before it.
    EXPECT_EQ(pool.Allocate(24), blocks[7]);
    EXPECT_EQ(pool.Allocate(24), blocks[3]);
}

TEST(TSmallBlockPool, ChunkTableGrowsByHundredEntries) {
    TSmallBlockPool pool;
    const std::size_t size = 63; // 65 blocks per chunk
    // 6500 blocks fill 100 chunks, and with them the 100 table entries, to the last place. The
    // single block after that needs chunk 101 and so a larger table.
    SAllocateMany(pool, size, 100 * 65);
    EXPECT_EQ(pool.GetStatistics().mChunkCount, 100);
    EXPECT_EQ(pool.GetStatistics().mTableCapacity, 100);
    pool.Allocate(size);
    EXPECT_EQ(pool.GetStatistics().mChunkCount, 101);
    EXPECT_EQ(pool.GetStatistics().mTableCapacity, 200);
    // With the one block already taken from chunk 101, these 6499 fill chunks 101 to 200. The
    // table is full again but must not grow before the next block asks for chunk 201.
    SAllocateMany(pool, size, 100 * 65 - 1);
    EXPECT_EQ(pool.GetStatistics().mTableCapacity, 200);
    pool.Allocate(size);
    EXPECT_EQ(pool.GetStatistics().mChunkCount, 201);
    EXPECT_EQ(pool.GetStatistics().mTableCapacity, 300);
}

TEST(TSmallBlockPool, KeepsAtMostFiveEmptyChunks) {
    TSmallBlockPool pool;
    const std::size_t size = 40;
    // 4096 / 40 rounds down to 102 blocks per chunk.
    const std::int32_t perChunk = 4096 / 40;
    const auto blocks = SAllocateMany(pool, size, 7 * perChunk);
    ASSERT_EQ(pool.GetStatistics().mChunkCount, 7);

    // Blocks come chunk by chunk, so freeing them in order empties one chunk after the other.
    for (std::int32_t chunk = 0; chunk < 7; ++chunk) {
        for (std::int32_t i = 0; i < perChunk; ++i)
            pool.Free(blocks[chunk * perChunk + i], size);
        const auto statistics = pool.GetStatistics();
        const std::int32_t emptied = chunk + 1;
        // Up to the fifth emptied chunk all are kept. Emptying the sixth leaves 5 empty ones among
        // 6 chunks, and emptying the seventh leaves just the 5 empty ones.
        EXPECT_EQ(statistics.mEmptyChunks, std::min(emptied, 5)) << "after chunk " << emptied;
        EXPECT_EQ(statistics.mChunkCount, 7 - std::max(0, emptied - 5)) << "after chunk " << emptied;
    }
    const auto statistics = pool.GetStatistics();
    EXPECT_EQ(statistics.mFreeBlocks, 5 * perChunk);
    EXPECT_EQ(statistics.mChunksWithFreeBlocks, 5);

    // Kept chunks are reused before a new one is made.
    SAllocateMany(pool, size, 5 * perChunk);
    EXPECT_EQ(pool.GetStatistics().mChunkCount, 5);
    EXPECT_EQ(pool.GetStatistics().mEmptyChunks, 0);
}

TEST(TSmallBlockPool, RandomUseNeverHandsOutABlockTwice) {
    // Fills each live block with a pattern of its own and checks it on release: two live blocks
    // that overlap, or a chain byte written into a live block, show up as a broken pattern.
    for (std::size_t size : {1, 2, 7, 16, 33, 63}) {
        TSmallBlockPool pool;
        // Seeding with the block size makes each run repeat the same sequence, so a reported step
        // can be reproduced.
        std::mt19937 random(static_cast<unsigned>(size));
        std::vector<std::pair<unsigned char *, unsigned char>> live;
        std::set<void *> addresses;
        unsigned char stamp = 0;
        for (int step = 0; step < 40000; ++step) {
            // 60 percent allocations in the first half grow the live set by about 4000 blocks; 35
            // percent in the second half shrink it again, so chunks are both made and emptied.
            const bool allocate = live.empty() || random() % 100 < (step < 20000 ? 60u : 35u);
            if (allocate) {
                auto *block = static_cast<unsigned char *>(pool.Allocate(size));
                // addresses holds the live blocks only, so a failed insert means that the pool
                // served a block still in use.
                ASSERT_TRUE(addresses.insert(block).second) << "size " << size << " step " << step;
                // The stamp wraps around after 255, so live blocks can share a pattern.
                std::memset(block, ++stamp, size);
                live.emplace_back(block, stamp);
            } else {
                const std::size_t pick = random() % live.size();
                auto [block, mark] = live[pick];
                for (std::size_t i = 0; i < size; ++i)
                    ASSERT_EQ(block[i], mark) << "size " << size << " step " << step;
                pool.Free(block, size);
                addresses.erase(block);
                // The last entry fills the gap, which avoids shifting the vector; the order of
                // live blocks does not matter.
                live[pick] = live.back();
                live.pop_back();
            }
        }
        const auto statistics = pool.GetStatistics();
        // The blocks of all chunks less the free ones must equal the blocks this test still holds.
        EXPECT_EQ(statistics.mChunkCount * statistics.mBlocksPerChunk - statistics.mFreeBlocks,
                  static_cast<std::int32_t>(live.size()));
        EXPECT_LE(statistics.mEmptyChunks, 5);
        for (auto [block, mark] : live)
            pool.Free(block, size);
        EXPECT_EQ(pool.GetStatistics().mEmptyChunks, pool.GetStatistics().mChunkCount);
    }
}

TEST(TSmallBlockPool, CorruptReleasesEndTheProcess) {
    struct Case {
        const char *name;
        void (*release)();
        const char *message;
    };
    const std::vector<Case> cases = {
        {"pool never used",
         [] {
             TSmallBlockPool pool;
             int local = 0;
             // A pool without any allocation has no block size yet, so the size 8 cannot match.
             pool.Free(&local, 8);
         },
         "Size mismatch upon deallocation"},
        {"block start + 1",
         [] {
             TSmallBlockPool pool;
             auto *block = static_cast<char *>(pool.Allocate(8));
             // One byte behind a block start is inside the chunk but not on a multiple of 8 from
             // its first block.
             pool.Free(block + 1, 8);
         },
         "Misaligned deallocation"},
        {"block of another pool",
         [] {
             TSmallBlockPool pool;
             TSmallBlockPool other;
             // This allocation sets the pool up for size 8. Without it the release would end with
             // the size mismatch of the first case.
             pool.Allocate(8);
             pool.Free(other.Allocate(8), 8);
         },
         "Invalid deallocation"},
        {"released twice",
         [] {
             TSmallBlockPool pool;
             void *block = pool.Allocate(8);
             pool.Free(block, 8);
             pool.Free(block, 8);
         },
         "Invalid deallocation"},
    };
    for (const Case &c : cases) {
        // The statement runs in a child process, so neither the hook nor the damage reaches the
        // other tests. The expected text is a regular expression, hence the escaped brackets.
        EXPECT_EXIT(
            {
                probe::SInstallRecordingHook();
                c.release();
            },
            testing::ExitedWithCode(1), std::string("hook entry 1: \\[Memory corrupt: ") + c.message + "\\]")
            << c.name;
    }
}

TEST(TSmallBlockPool, CorruptChunkHeaderIsCaughtOnAllocation) {
    // The first block of a new chunk sits right behind the chunk's header.
    struct Case {
        void (*corrupt)(TSmallBlockChunk &);
        const char *message;
    };
    // After one allocation the chunk has 254 free blocks and is the only one in the table, so
    // neither a free count of 0 nor an index of 7 can be true. The second Allocate has to notice.
    const std::vector<Case> cases = {
        {[](TSmallBlockChunk &chunk) { chunk.mFreeCount = 0; }, "Heap corrupt on allocation \\(1\\)"},
        {[](TSmallBlockChunk &chunk) { chunk.mIndex = 7; }, "Heap corrupt on allocation \\(2\\)"},
    };
    for (const Case &c : cases) {
        EXPECT_EXIT(
            {
                probe::SInstallRecordingHook();
                TSmallBlockPool pool;
                auto *block = static_cast<std::byte *>(pool.Allocate(8));
                c.corrupt(*reinterpret_cast<TSmallBlockChunk *>(block - TSmallBlockPool::kChunkHeaderBytes));
                pool.Allocate(8);
            },
            testing::ExitedWithCode(1), std::string("hook entry 1: \\[Memory corrupt: ") + c.message + "\\]");
    }
}
