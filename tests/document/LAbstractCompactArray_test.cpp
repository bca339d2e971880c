/*
 * Checks an array that keeps its elements as packed bytes instead of as nodes. Inserting a node
 * runs a load function that fills one shared prototype object from it, and the prototype then
 * writes its bytes at the end of the buffer. The node itself is not kept, so operations that would
 * return an element node give null. TPackedPoint serves as the prototype for most tests, and its
 * Load is the step that can fail.
 */
#include "document/LAbstractCompactArray.h"

#include "document/LAbstractBaseType.h"
#include "node_testing.h"

#include <gtest/gtest.h>

#include <cstring>

using node_testing::Compound;
using node_testing::NodeError;

namespace {

// An element class that packs itself as two int32: its "X" and "Y".
class TPackedPoint : public TForgetable, public IRemoteableArrayTranslator {
public:
    // Two 32-bit values of 4 bytes each; this must match what WritePackedElement copies.
    std::int32_t PackedElementSize() const override { return 8; }
    void WritePackedElement(void *address) const override {
        const std::int32_t values[] = {mX, mY};
        // Copied bytewise, so the target address needs no particular alignment.
        std::memcpy(address, values, sizeof values);
    }

    // The same prototype is filled again for each element, so both coordinates have to be
    // overwritten or a value of the previous element would be packed again.
    static void Load(TForgetable &prototype, LAbstractNode &node, ABinStream &) {
        // A reference cast throws for a prototype of another class instead of giving null.
        auto &point = dynamic_cast<TPackedPoint &>(prototype);
        point.mX = static_cast<LAbstractBaseType *>(node.Member("X"))->GetValue<int>();
        point.mY = static_cast<LAbstractBaseType *>(node.Member("Y"))->GetValue<int>();
    }

    std::int32_t mX = 0;
    std::int32_t mY = 0;
};

TPtr<LAbstractNode> PointNode(int x, int y) {
    TPtr<LAbstractNode> node = Compound("PackedPoint");
    node->AddInt("X", x);
    node->AddInt("Y", y);
    return node;
}

TPtr<LAbstractNode> Points(TPtr<TForgetable> prototype) {
    return TPtr<LAbstractNode>(new LAbstractCompactArray(
        TClassId(TString("PointArray")), TClassId(TString("PackedPoint")), std::move(prototype), &TPackedPoint::Load));
}

} // namespace

TEST(LAbstractCompactArray, InsertedNodesArePackedAtTheEnd) {
    const TPtr<LAbstractNode> points = Points(TPtr<TForgetable>(new TPackedPoint));
    EXPECT_EQ(points->CompactData(), nullptr);
    points->InsertElement(PointNode(1, 2).Get(), 0, 0);
    // Position 0 and id 99 have no effect: the point lands behind the first one, giving 1, 2, 3, 4
    // and not 3, 4, 1, 2.
    points->InsertElement(PointNode(3, 4).Get(), 0, 99);
    EXPECT_EQ(points->Count(), 2);
    std::int32_t packed[4] = {};
    // Two elements of 8 bytes fill the four integers exactly.
    std::memcpy(packed, points->CompactData(), sizeof packed);
    EXPECT_EQ(std::vector<int>(packed, packed + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(points->Kind(), NNodeKind::kArray);
}

TEST(LAbstractCompactArray, ItHasNoElementNodes) {
    const TPtr<LAbstractNode> points = Points(TPtr<TForgetable>(new TPackedPoint));
    points->InsertElement(PointNode(1, 2).Get(), 0, 0);
    // Null although position 0 is occupied, so a caller cannot take null to mean that the array is
    // shorter.
    EXPECT_EQ(points->ElementAt(0), nullptr);
    EXPECT_EQ(points->ElementById(0), nullptr);
    EXPECT_TRUE(points->Members().IsEmpty());
    EXPECT_EQ(points->Clone(), nullptr);
    // Removal is silently without effect, which is why the count below stays at 1.
    points->RemoveElement(0);
    EXPECT_EQ(points->Count(), 1);
    EXPECT_EQ(NodeError([&] { points->IdOf(nullptr); }), "Using class PointArray as if it were a list");
}

TEST(LAbstractCompactArray, AnElementClassWithoutTranslatorCannotHoldElements) {
    // A plain TForgetable is no translator. The message shows that this is found out before Load
    // runs, whose cast would otherwise fail first.
    const TPtr<LAbstractNode> points = Points(TPtr<TForgetable>(new TForgetable));
    EXPECT_EQ(NodeError([&] { points->InsertElement(PointNode(1, 2).Get(), 0, 0); }),
              "Class PackedPoint has no array translator");
    EXPECT_EQ(points->Count(), 0);
}

TEST(LAbstractCompactArray, ANodeThatFailsToLoadLeavesTheArrayAsItWas) {
    const TPtr<LAbstractNode> points = Points(TPtr<TForgetable>(new TPackedPoint));
    const TPtr<LAbstractNode> broken = Compound("PackedPoint");
    // Load throws at the missing X before anything is packed, so neither the count nor the buffer
    // changes.
    EXPECT_EQ(NodeError([&] { points->InsertElement(broken.Get(), 0, 0); }),
              "Member \"X\" of Class PackedPoint is missing");
    EXPECT_EQ(points->Count(), 0);
    EXPECT_EQ(points->CompactData(), nullptr);
}

TEST(LAbstractCompactArray, AddNewElementHandsOutNoNodeBecauseNoneIsKept) {
    // AddNewElement starts from an empty compound, in which TPackedPoint::Load would not find X.
    // This loader reads nothing, so the prototype's zeros are packed.
    const auto keepZero = [](TForgetable &, LAbstractNode &, ABinStream &) {};
    const TPtr<LAbstractNode> points(new LAbstractCompactArray(TClassId(TString("PointArray")),
                                                               TClassId(TString("PackedPoint")),
                                                               TPtr<TForgetable>(new TPackedPoint), keepZero));
    // Null does not signal failure here: the count shows that the element was added.
    EXPECT_EQ(points->AddNewElement("PackedPoint", NNodeKind::kCompound, 0), nullptr);
    EXPECT_EQ(points->Count(), 1);
}
