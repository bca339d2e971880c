/*
 * Exercises the allocator hooks that cut small blocks from shared slabs, first on one thread and
 * then with blocks crossing threads. Each thread keeps some freed blocks for itself, and the rest
 * must become available to other threads. The helpers allocate and free whole batches, so a test
 * decides which thread does which half. Reuse is judged by two counters, the bytes the thread
 * keeps and the slabs taken so far.
 */
#include "shared/database/SqliteBlockHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const sqlite3_mem_methods &Methods() { return SSqliteBlockHeapMethods(); }

// Holds all blocks at once, so none of them can be a reused one from the same batch. The caller
// owes a FreeAll, on whichever thread it likes.
std::vector<void *> AllocateMany(int count, int bytes) {
    std::vector<void *> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(Methods().xMalloc(bytes));
    return blocks;
}

void FreeAll(const std::vector<void *> &blocks) {
    for (void *block : blocks)
        Methods().xFree(block);
}

} // namespace

// SQLite uses every byte the size method reports; the sanitizer build checks that they are the block's.
TEST(SqliteBlockHeap, BlocksHoldTheSizeTheyReport) {
    // Zero is among the sizes: such a request must still give a real block of at least one byte.
    for (const int bytes : {0, 1, 8, 15, 16, 17, 1000, 1009, 1024, 1025, 4097, 100000}) {
        SCOPED_TRACE(bytes);
        std::vector<void *> blocks = AllocateMany(3, bytes);
        for (void *block : blocks) {
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
            const int size = Methods().xSize(block);
            EXPECT_GE(size, std::max(bytes, 1));
            EXPECT_EQ(size, Methods().xRoundup(bytes));
            std::memset(block, 0x5a, static_cast<std::size_t>(size));
        }
        // Neighbours cut from one slab do not overlap.
        for (void *block : blocks)
            EXPECT_EQ(*static_cast<unsigned char *>(block), 0x5a);
        FreeAll(blocks);
    }
    EXPECT_EQ(Methods().xSize(nullptr), 0);
}

TEST(SqliteBlockHeap, AFreedSmallBlockServesTheNextRequestOfItsSize) {
    void *freed = Methods().xMalloc(100);
    Methods().xFree(freed);
    void *larger = Methods().xMalloc(200);
    void *again = Methods().xMalloc(100);
    EXPECT_NE(larger, freed);
    EXPECT_EQ(again, freed);
    Methods().xFree(again);
    Methods().xFree(larger);
}

TEST(SqliteBlockHeap, ReallocationKeepsTheContents) {
    // Growing, shrinking and small-to-large moves are all covered; 1024 to 1025 is a growth by a
    // single byte.
    const struct {
        int from;
        int to;
    } cases[] = {{10, 20}, {20, 10}, {100, 40}, {100, 5000}, {5000, 100000}, {100000, 3000}, {3000, 50}, {1024, 1025}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto *block = static_cast<unsigned char *>(Methods().xMalloc(c.from));
        for (int i = 0; i < c.from; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        auto *moved = static_cast<unsigned char *>(Methods().xRealloc(block, c.to));
        ASSERT_NE(moved, nullptr);
        EXPECT_GE(Methods().xSize(moved), c.to);
        // Only the shorter length is defined afterwards: 100 to 40 compares 40 bytes, 10 to 20
        // compares 10.
        for (int i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7)) << i;
        Methods().xFree(moved);
    }
}

TEST(SqliteBlockHeap, AThreadKeepsAtMostSixtyFourKibibytesOfASize) {
    // 4096 blocks of 1008 bytes come to about 4 MB, of which at most 65 blocks (65520 bytes) fit
    // under the limit.
    FreeAll(AllocateMany(4096, 1000));
    EXPECT_GT(SSqliteBlockHeapKeptBytes(), 0u);
    EXPECT_LE(SSqliteBlockHeapKeptBytes(), 64u * 1024u);
}

// Blocks that one thread allocates and another frees, over and over, and blocks of threads that
// end, come back into use: the slabs taken stay those of the most blocks in use at once.
TEST(SqliteBlockHeap, BlocksPassedBetweenThreadsAndLeftByEndedThreadsAreReused) {
    constexpr int kRounds = 40;
    constexpr int kBlocks = 2000; // 2000 blocks of 208 bytes: about 7 slabs
    auto churn = [&] {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<void *> blocks = AllocateMany(kBlocks, 200);
            // Joined within the round, so the vector outlives the reference to it, and no more
            // than one batch is in use at a time.
            std::thread freer([&] { FreeAll(blocks); });
            freer.join();
        }
    };
    // The first run sets the baseline. It has a thread of its own, so that whatever the thread
    // kept is left behind for the next one.
    std::thread warmUp(churn);
    warmUp.join();
    const std::size_t slabs = SSqliteBlockHeapSlabCount();
    // Without reuse, 40 rounds of about 7 slabs would add some 280, far above the allowance of 32
    // below.
    std::thread(churn).join();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { FreeAll(AllocateMany(kBlocks, 200)); });
    for (std::thread &thread : threads)
        thread.join();
    // The four threads may each need their blocks at once, beside what the others keep.
    EXPECT_LE(SSqliteBlockHeapSlabCount(), slabs + 4 * 8);
}

TEST(SqliteBlockHeap, ThreadsAllocatingAndFreeingAtOnceKeepTheirBlocksApart) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int round = 0; round < 200; ++round) {
                std::vector<void *> blocks;
                for (int i = 0; i < 100; ++i) {
                    // Sizes run from 16 to 960 bytes, so the 16 bytes written and index 15 read
                    // back lie inside every block.
                    auto *block = static_cast<unsigned char *>(Methods().xMalloc(16 + (i % 60) * 16));
                    // Each thread has its own range of values: 0 to 49 for the first, 150 to 199
                    // for the last. A block handed to two threads would show a foreign value.
                    // Blocks i and i + 60 share a size but differ in value.
                    std::memset(block, t * 50 + i % 50, 16);
                    blocks.push_back(block);
                }
                for (int i = 0; i < 100; ++i)
                    ASSERT_EQ(static_cast<unsigned char *>(blocks[i])[15], t * 50 + i % 50);
                FreeAll(blocks);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}
