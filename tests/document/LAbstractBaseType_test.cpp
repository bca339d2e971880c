/*
 * Checks that a base-type node keeps one value of a fixed C++ type behind the untyped node
 * interface, and that it refuses access by another type. Nodes are made by class name, which
 * selects the value type, and are then cast so that the typed getter and setter can be called.
 * Failing calls run inside NodeError, whose result is compared as text, so the exact wording of
 * the messages is part of what is fixed here. The last test swaps in its own pool set to see where
 * nodes and their parts are allocated.
 */
#include "document/LAbstractBaseType.h"

#include "node_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using node_testing::Compound;
using node_testing::NodeError;

namespace {

// The cast is unchecked, so the node must be non-null and of the base-type kind.
LAbstractBaseType &Value(const TPtr<LAbstractNode> &node) { return static_cast<LAbstractBaseType &>(*node); }

TPtr<LAbstractNode> Node(const char *className) {
    return LAbstractNode::CreateNamed(TString(className), NNodeKind::kBaseType);
}

const std::string kGet = "Type mismatch: expected to get a value of type ";
const std::string kSet = "Type mismatch: expected to set a value of type ";
const std::string kContained = ", but the document contained a value of type ";

} // namespace

TEST(LAbstractBaseType, NewNodesStartEmpty) {
    EXPECT_TRUE(Value(Node("String")).GetValue<TString>().IsEmpty());
    EXPECT_TRUE(Value(Node("ArrayU16")).GetValue<TArray<unsigned short>>().IsEmpty());
    const TBasicRect<int> rect = Value(Node("Rect")).GetValue<TBasicRect<int>>();
    // The OR of the four sides is zero exactly when each of them is zero, so one comparison covers
    // the rectangle.
    EXPECT_EQ(rect.mTop | rect.mLeft | rect.mBottom | rect.mRight, 0);
    const TBasicPoint<int> point = Value(Node("Point")).GetValue<TBasicPoint<int>>();
    EXPECT_EQ(point.mX | point.mY, 0);
    EXPECT_EQ(Value(Node("ClassId")).GetValue<TClassId>(), TClassId());
    EXPECT_EQ(Value(Node("Char")).Kind(), NNodeKind::kBaseType);
}

TEST(LAbstractBaseType, ValuesGoInAndComeOutByTheirExactType) {
    const TPtr<LAbstractNode> number = Node("Int64");
    // 1 << 40 does not fit in 32 bits, so a value narrowed on its way in or out would fail the
    // next check.
    Value(number).SetValue(1LL << 40);
    EXPECT_EQ(Value(number).GetValue<long long>(), 1LL << 40);

    const TPtr<LAbstractNode> name = Node("String");
    Value(name).SetValue(TString("Bass"));
    EXPECT_EQ(Value(name).GetValue<TString>(), TString("Bass"));

    const TPtr<LAbstractNode> bytes = Node("ArrayU8");
    const unsigned char raw[] = {1, 2, 3};
    const TArray<unsigned char> given(raw, 3);
    Value(bytes).SetValue(given);
    // Shared, as the array's copies share their buffer.
    EXPECT_EQ(Value(bytes).GetValue<TArray<unsigned char>>().Data(), given.Data());

    const TPtr<LAbstractNode> type = Node("ClassId");
    Value(type).SetValue(TClassId(0, TString("Track")));
    EXPECT_EQ(Value(type).GetValue<TClassId>().Name(), TString("Track"));
}

TEST(LAbstractBaseType, AMismatchIsRefusedAndChangesNothing) {
    const TPtr<LAbstractNode> gain = Node("Float");
    Value(gain).SetValue(0.5F);
    const TPtr<LAbstractNode> bytes = Node("ArrayU8");
    const TPtr<LAbstractNode> count = Node("Int");
    Value(count).SetValue(3);
    // The C++ type of the argument decides what is asked for: 0.25 is a double, so setting it on a
    // Float node fails although the value would fit. There is no widening either, as reading an
    // Int node as long long fails too.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {NodeError([&] { Value(gain).GetValue<double>(); }), kGet + "Double" + kContained + "Float"},
        {NodeError([&] { Value(gain).SetValue(0.25); }), kSet + "Double" + kContained + "Float"},
        {NodeError([&] { Value(bytes).SetValue(TArray<signed char>()); }), kSet + "Array8" + kContained + "ArrayU8"},
        {NodeError([&] { Value(count).GetValue<long long>(); }), kGet + "Int64" + kContained + "Int"},
        {NodeError([&] { Value(count).GetValue<float>(); }), kGet + "Float" + kContained + "Int"},
        {NodeError([&] { Value(count).GetValue<char16_t>(); }), kGet + "Char" + kContained + "Int"},
        {NodeError([&] { Value(count).SetValue(true); }), kSet + "Bool" + kContained + "Int"},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);
    // The refused setters above have already run while the table was built, so these reads show
    // that the old values survived them.
    EXPECT_EQ(Value(gain).GetValue<float>(), 0.5F);
    EXPECT_EQ(Value(count).GetValue<int>(), 3);
}

TEST(LAbstractBaseType, AConvertedClassKeepsItsValueType) {
    const TPtr<LAbstractNode> gain = Node("Float");
    Value(gain).SetValue(0.5F);
    // Conversion replaces the class id and leaves the stored float alone. The new id has number 0
    // even though Double is a known base type, because the name is not looked up.
    gain->ConvertClass("Float", "Double");
    EXPECT_EQ(gain->ClassId(), TClassId(0, TString("Double")));
    EXPECT_EQ(Value(gain).GetValue<float>(), 0.5F);
    // The contained type in the message is taken from the class name, not from the stored value,
    // hence Double against Double for a node that holds a float.
    EXPECT_EQ(NodeError([&] { Value(gain).GetValue<double>(); }), kGet + "Double" + kContained + "Double");
    const TPtr<LAbstractNode> clone = gain->Clone();
    EXPECT_EQ(clone->ClassId(), gain->ClassId());
    EXPECT_EQ(Value(clone).GetValue<float>(), 0.5F);
}

TEST(LAbstractBaseType, TheAddOperationsSetTheValue) {
    const TPtr<LAbstractNode> track = Compound("Track");
    LAbstractNode *count = track->AddInt("Count", 7);
    // 17 is the number that belongs to Int, so the typed add operations do look the base type up,
    // unlike a conversion.
    EXPECT_EQ(count->ClassId(), TClassId(17, TString("Int")));
    EXPECT_EQ(static_cast<LAbstractBaseType *>(track->Member("Count"))->GetValue<int>(), 7);
    EXPECT_TRUE(static_cast<LAbstractBaseType *>(track->AddBool("Mute", true))->GetValue<bool>());
    EXPECT_EQ(static_cast<LAbstractBaseType *>(track->AddFloat("Gain", 0.5F))->GetValue<float>(), 0.5F);
}

TEST(LAbstractBaseType, TypedAccessOnAnotherKindFailsAsABaseType) {
    const TPtr<LAbstractNode> track = Compound("Track");
    EXPECT_EQ(NodeError([&] { static_cast<LAbstractNode &>(*track).Holder(); }),
              "Using class Track as if it were a base type");
}

TEST(LAbstractBaseType, NodesAndHoldersComeFromTheCurrentPools) {
    TNodePoolSet pools;
    // Declared after the pools so that it is destroyed before them; the pool set has to outlive
    // the scope that points to it.
    const TNodePoolScope scope(&pools);
    {
        // The inner block releases the track and its member before the pools are queried, while
        // the scope is still active.
        const TPtr<LAbstractNode> track = Compound("Track");
        track->AddInt("Count", 1);
    }
    // Pools are found by object size. One AddInt needs three allocations of interest: the node,
    // the member entry that links it to the track, and the holder of the int.
    EXPECT_NE(pools.PoolFor(sizeof(LAbstractBaseType)), nullptr);
    EXPECT_NE(pools.PoolFor(sizeof(LAbstractNode::TMember)), nullptr);
    EXPECT_NE(pools.PoolFor(sizeof(TConcreteBaseTypeHolder<int>)), nullptr);
}
