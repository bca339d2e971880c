/*
 * Calls SQLite's allocator hooks straight from the method table, without installing them in
 * SQLite, and checks the sizes, the reuse and the contents of the blocks. Freed blocks are kept
 * per thread, so the tests that look at reuse or at the kept total allocate, free and read the
 * counter on one thread.
 */
#include "shared/database/SqliteBlockCache.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const sqlite3_mem_methods &Methods() { return SSqliteBlockCacheMethods(); }

} // namespace

// SQLite uses every byte the size method reports; the sanitizer build checks that they are the block's.
TEST(SqliteBlockCache, BlocksHoldTheSizeTheyReport) {
    for (const int bytes : {1, 8, 15, 16, 17, 1000, 1024, 1025, 4097, 100000}) {
        SCOPED_TRACE(bytes);
        void *block = Methods().xMalloc(bytes);
        ASSERT_NE(block, nullptr);
        // SQLite requires 8-byte alignment of every block its allocator returns.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        const int size = Methods().xSize(block);
        EXPECT_GE(size, bytes);
        EXPECT_EQ(size, Methods().xRoundup(bytes));
        std::memset(block, 0x5a, static_cast<std::size_t>(size));
        Methods().xFree(block);
    }
}

TEST(SqliteBlockCache, AFreedSmallBlockServesTheNextRequestOfItsSize) {
    void *freed = Methods().xMalloc(100);
    Methods().xFree(freed);
    // The 200-byte request comes in between to show that a kept block of another size is passed
    // over.
    void *larger = Methods().xMalloc(200);
    void *again = Methods().xMalloc(100);
    EXPECT_NE(larger, freed);
    EXPECT_EQ(again, freed);
    Methods().xFree(again);
    Methods().xFree(larger);
}

TEST(SqliteBlockCache, ReallocationKeepsTheContents) {
    const struct {
        int from;
        int to;
    } cases[] = {{10, 20}, {100, 40}, {100, 5000}, {5000, 100000}, {100000, 3000}, {3000, 50}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto *block = static_cast<unsigned char *>(Methods().xMalloc(c.from));
        // The pattern wraps at 256 and, 7 being odd, repeats only after 256 bytes, so contents
        // shifted by a few bytes would show.
        for (int i = 0; i < c.from; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        auto *moved = static_cast<unsigned char *>(Methods().xRealloc(block, c.to));
        ASSERT_NE(moved, nullptr);
        EXPECT_GE(Methods().xSize(moved), c.to);
        for (int i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7)) << i;
        Methods().xFree(moved);
    }
}

TEST(SqliteBlockCache, AThreadKeepsAtMostOneMebibyte) {
    std::vector<void *> blocks;
    // All blocks are held before the first is freed; otherwise one block would be reused and
    // nothing would pile up. 4096 blocks of 1008 bytes are nearly four times the limit.
    for (int i = 0; i < 4096; ++i)
        blocks.push_back(Methods().xMalloc(1000));
    for (void *block : blocks)
        Methods().xFree(block);
    EXPECT_GT(SSqliteBlockCacheKeptBytes(), 0u);
    EXPECT_LE(SSqliteBlockCacheKeptBytes(), 1024u * 1024u);
}

// Each thread keeps its own blocks, and what a thread kept goes back to malloc when it ends.
TEST(SqliteBlockCache, AThreadGivesItsBlocksBackWhenItEnds) {
    const std::size_t keptHere = SSqliteBlockCacheKeptBytes();
    const std::size_t inUse = mallinfo2().uordblks;
    std::size_t keptThere = 0;
    std::thread other([&] {
        std::vector<void *> blocks;
        for (int i = 0; i < 256; ++i)
            blocks.push_back(Methods().xMalloc(1000));
        for (void *block : blocks)
            Methods().xFree(block);
        keptThere = SSqliteBlockCacheKeptBytes();
    });
    other.join();
    // 1000 bytes round up to 1008, and 256 such blocks stay below the limit, so all of them are
    // kept.
    EXPECT_EQ(keptThere, 256u * 1008u);
    EXPECT_EQ(SSqliteBlockCacheKeptBytes(), keptHere);
    // The sanitizer build's allocator answers no figures; its leak check finds blocks not given back.
    EXPECT_LT(mallinfo2().uordblks, inUse + keptThere / 2);
}
