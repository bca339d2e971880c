/*
 * Checks the handle that walks the children of a node, be they members of a compound or elements
 * of a list. Node gives the current child or null at the end, and Next moves on; a value node, an
 * empty compound or a null pointer gives a range that is over from the start. The handle owns a
 * small heap block for its iterator, so the last test counts pool blocks to show that it is moved
 * without a copy and freed once.
 */
#include "document/versions/TStepMemberRange.h"

#include "shared/base/AAllocatable.h"
#include "step_testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AddFloatList;
using step_testing::Compound;

std::vector<LAbstractNode *> Walk(const LAbstractNode *node) {
    std::vector<LAbstractNode *> nodes;
    // The condition both fetches the child and ends the loop, since Node is null once the range is
    // over.
    for (TStepMemberRange range = SMemberRange(node); LAbstractNode *member = range.Node(); range.Next())
        nodes.push_back(member);
    return nodes;
}

TEST(SMemberRange, GivesMembersOrElementsInOrderAndNothingForValues) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode *on = device->AddBool("On", true);
    LAbstractNode *slots = AddFloatList(*device, "Slots", "Slot", {1.0f, 2.0f});
    EXPECT_EQ(Walk(device.Get()), (std::vector<LAbstractNode *>{on, slots}));
    EXPECT_EQ(Walk(slots), (std::vector<LAbstractNode *>{slots->ElementAt(0), slots->ElementAt(1)}));
    EXPECT_TRUE(Walk(on).empty());
    // The temporary compound lives to the end of the full expression, so the raw pointer stays
    // valid during the walk.
    EXPECT_TRUE(Walk(Compound("Empty").Get()).empty());
    EXPECT_TRUE(Walk(nullptr).empty());
}

TEST(SMemberRange, AnEmptyHandleIsAnEndedRangeAndStaysEnded) {
    TStepMemberRange range;
    EXPECT_EQ(range.Node(), nullptr);
    // Next on an empty or finished range has to do nothing, so callers need no check before it.
    range.Next();
    EXPECT_EQ(range.Node(), nullptr);

    const TPtr<LAbstractNode> device = Compound("Device");
    device->AddBool("On", true);
    range = SMemberRange(device.Get());
    range.Next();
    EXPECT_EQ(range.Node(), nullptr);
    range.Next();
    EXPECT_EQ(range.Node(), nullptr);
    // Release can be called before the scope ends and leaves the handle empty.
    range.Release();
    EXPECT_TRUE(range.IsEmpty());
}

TEST(SMemberRange, TakesOneSmallBlockPerLoopAndGivesItBack) {
    const TPtr<LAbstractNode> device = Compound("Device");
    device->AddBool("On", true);
    const std::size_t size = sizeof(LAbstractNode::TMemberIterator);
    // The iterator must be below the limit to come from the small block pool; otherwise the counts
    // below would not show it.
    ASSERT_LT(size, AAllocatable::kSmallBlockLimit);
    // Blocks handed out are those in the pool's chunks less those on its free list. The test
    // compares differences, so blocks held elsewhere do not matter.
    const auto blocksInUse = [size] {
        const TSmallBlockPool::TStatistics statistics = SSmallBlockPoolStatistics(size);
        return statistics.mChunkCount * statistics.mBlocksPerChunk - statistics.mFreeBlocks;
    };
    {
        TStepMemberRange range = SMemberRange(device.Get());
        // Taken while range is alive, so its block is already counted.
        const int inUse = blocksInUse();
        {
            const TStepMemberRange moved = std::move(range);
            EXPECT_TRUE(range.IsEmpty());
            // Moving passes the block on: the number in use stays the same, and range is left
            // empty.
            EXPECT_EQ(blocksInUse(), inUse);
        }
        // The block went back when moved ended; range, still in scope, no longer owns one.
        EXPECT_EQ(blocksInUse(), inUse - 1);
    }
}

} // namespace
} // namespace NDocumentVersions
