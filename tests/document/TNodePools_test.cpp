/*
 * Checks the pools that hand out memory blocks of fixed size. A set keeps one pool per block size,
 * so Free has to be given the size that Allocate got; scopes decide which set SNodePools returns.
 */
#include "document/TNodePools.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(TNodePools, ChunksHoldAThousandAndTwentyFourBlocksAndFreedBlocksComeBackFirst) {
    TNodePoolSet pools;
    std::vector<void *> blocks;
    for (int i = 0; i < TNodePool::kBlocksPerChunk; ++i)
        blocks.push_back(pools.Allocate(40));
    EXPECT_EQ(pools.PoolFor(40)->ChunkCount(), 1);
    EXPECT_EQ(std::set<void *>(blocks.begin(), blocks.end()).size(), blocks.size());
    // One block more than a chunk holds, so a second chunk is made.
    blocks.push_back(pools.Allocate(40));
    EXPECT_EQ(pools.PoolFor(40)->ChunkCount(), 2);

    pools.Free(blocks[3], 40);
    pools.Free(blocks[7], 40);
    // Freed blocks are reused last in, first out: block 7 was freed after block 3.
    EXPECT_EQ(pools.Allocate(40), blocks[7]);
    EXPECT_EQ(pools.Allocate(40), blocks[3]);
    EXPECT_EQ(pools.PoolFor(40)->ChunkCount(), 2);
}

TEST(TNodePools, EachSizeHasItsOwnPool) {
    TNodePoolSet pools;
    void *small = pools.Allocate(24);
    void *large = pools.Allocate(72);
    ASSERT_NE(pools.PoolFor(24), nullptr);
    ASSERT_NE(pools.PoolFor(72), nullptr);
    EXPECT_NE(pools.PoolFor(24), pools.PoolFor(72));
    EXPECT_GE(pools.PoolFor(72)->BlockSize(), 72U);
    // Asking for a pool does not create one, and nothing of size 100 was allocated.
    EXPECT_EQ(pools.PoolFor(100), nullptr);
    // Blocks are aligned for any member a node may have.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small) % alignof(std::max_align_t), 0U);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % alignof(std::max_align_t), 0U);
    pools.Free(small, 24);
    pools.Free(large, 72);
}

TEST(TNodePools, ScopesInstallASetAndPutThePreviousOneBack) {
    TNodePoolSet &process = SNodePools();
    TNodePoolSet outer;
    TNodePoolSet inner;
    {
        const TNodePoolScope outerScope(&outer);
        EXPECT_EQ(&SNodePools(), &outer);
        {
            const TNodePoolScope innerScope(&inner);
            EXPECT_EQ(&SNodePools(), &inner);
        }
        EXPECT_EQ(&SNodePools(), &outer);
    }
    EXPECT_EQ(&SNodePools(), &process);
    // Null means that no set was installed, although SNodePools still gives the process-wide one.
    // The second swap takes outer out again before it is destroyed.
    EXPECT_EQ(SSwapNodePools(&outer), nullptr);
    EXPECT_EQ(SSwapNodePools(nullptr), &outer);
}
