/*
 * Checks that Delete, called through an AObject pointer, runs the derived destructor and returns
 * the block to the pool of the derived size.
 */
#include "shared/base/AObject.h"

#include <gtest/gtest.h>

namespace {

bool sDestroyed = false;

struct TPlain : AObject {
    ~TPlain() override { sDestroyed = true; }
    std::uint64_t mPayload = 0;
};

std::int32_t SUsedBlocks(std::size_t size) {
    const auto statistics = SSmallBlockPoolStatistics(size);
    return statistics.mChunkCount * statistics.mBlocksPerChunk - statistics.mFreeBlocks;
}

} // namespace

TEST(AObject, DeleteDestroysAndReleasesTheObjectsOwnSize) {
    // The virtual table pointer and the payload take 8 bytes each.
    static_assert(sizeof(TPlain) == 16);
    const std::int32_t used = SUsedBlocks(sizeof(TPlain));
    AObject *object = new TPlain;
    EXPECT_EQ(SUsedBlocks(sizeof(TPlain)), used + 1);
    object->Delete();
    EXPECT_TRUE(sDestroyed);
    EXPECT_EQ(SUsedBlocks(sizeof(TPlain)), used);
}
