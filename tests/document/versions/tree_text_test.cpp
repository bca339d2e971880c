/*
 * Checks that the tree notation survives a round trip and that malformed text is refused. Most
 * cases go through Tree and TreeText together, so a fault in either direction shows up as a
 * differing string. Where both could be wrong in the same way, the tests look into the tree
 * itself: the kinds of nodes, class ids, bytes and float values.
 */
#include "tree_text.h"

#include "step_testing.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace step_testing {
namespace {

TEST(TreeText, ReadsAndWritesTreesWithTheirOrderIdsAndBits) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A{}", "A{}"},
        {"Song{ Z: Int -3 ,A: Bool true, Bands[0] : Float 0.1}", "Song{Z: Int -3, A: Bool true, Bands[0]: Float 0.1}"},
        {"L[X{}, #7 Y{}, Z{}]", "L[#0 X{}, #7 Y{}, #8 Z{}]"},
        {"Slot<Info>[]", "Slot<Info>[]"},
        {"A{E: RemoteableArray(X{}, #4 Int 3), F: RemoteableArray()}",
         "A{E: RemoteableArray(X{}, Int 3), F: RemoteableArray()}"},
        {"A{S: String \"a, \\\"b\\\"}\", D: Double -63072000, F: Float 0.850000024, G: Float -0, N: Int64 "
         "-5000000000}",
         "A{S: String \"a, \\\"b\\\"}\", D: Double -63072000, F: Float 0.85, G: Float -0, N: Int64 -5000000000}"}};
    for (const auto &[text, written] : cases) {
        EXPECT_EQ(Canonical(text), written) << text;
        // The written form must also be a fixed point: reading it and writing it again changes
        // nothing.
        EXPECT_EQ(Canonical(written), written) << written;
    }
    EXPECT_EQ(Value(Tree("F{V: Float 0.850000024}")->Member("V")).GetValue<float>(), 0.850000024f);
    EXPECT_EQ(FloatText(0.1f), "0.1");
    EXPECT_EQ(DoubleText(0.1), "0.1");
    // The two numbers round to neighbouring floats, so this fails if the writer rounds to too few
    // digits.
    EXPECT_NE(Canonical("F{V: Float 0.850000024}"), Canonical("F{V: Float 0.85000006}"));
}

TEST(TreeText, TellsArraysFromLists) {
    const TPtr<LAbstractNode> tree = Tree("A{E: RemoteableArray(X{}), L: RemoteableList[X{}]}");
    EXPECT_EQ(tree->Member("E")->Kind(), NNodeKind::kArray);
    EXPECT_EQ(tree->Member("L")->Kind(), NNodeKind::kList);
    // The array is opened with "(" and closed with "]", which must not pass.
    EXPECT_THROW(Tree("A{E: RemoteableArray(X{}]}"), std::invalid_argument);
}

TEST(TreeText, ReadsClassIdValuesByTheirNames) {
    const TPtr<LAbstractNode> tree = Tree("A{C: ClassId Eq8, B: ClassId Int}");
    EXPECT_EQ(TreeText(*tree), "A{C: ClassId Eq8, B: ClassId Int}");
    const TClassId compound = Value(tree->Member("C")).GetValue<TClassId>();
    // "Eq8" names no base type, so its id is 0 and the name alone carries the value.
    EXPECT_EQ(compound.Id(), 0);
    EXPECT_EQ(compound.Name(), TString("Eq8"));
    // A base-type name takes its base-type id, as the stream readers resolve it.
    EXPECT_EQ(Value(tree->Member("B")).GetValue<TClassId>().Id(), 17);
}

TEST(TreeText, ReadsAndWritesByteArraysInHexadecimal) {
    const TPtr<LAbstractNode> tree = Tree("A{D: ArrayU8 x2F00aB, E: ArrayU8 x}");
    // Digits are read in either case and written in lower case; "x" by itself stands for an empty
    // array.
    EXPECT_EQ(TreeText(*tree), "A{D: ArrayU8 x2f00ab, E: ArrayU8 x}");
    const TArray<unsigned char> bytes = Value(tree->Member("D")).GetValue<TArray<unsigned char>>();
    ASSERT_EQ(bytes.Size(), 3);
    EXPECT_EQ(bytes[0], 0x2F);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0xAB);
    EXPECT_EQ(Value(tree->Member("E")).GetValue<TArray<unsigned char>>().Size(), 0);
}

TEST(TreeText, RefusesWhatItCannotRead) {
    // The cases stop at different stages. "x2" already has the wrong length, while "xg0" and "x-1"
    // have a valid one and fail at their digits; "A{} B{}" fails only after a complete tree has
    // been read.
    for (const char *text :
         {"A{", "A{B Int 1}", "A{B: Int x}", "A{B: Bool yes}", "A{B: Point 1}", "A{B: Unknown 1}", "A{B: ArrayU8 2f}",
          "A{B: ArrayU8 x2}", "A{B: ArrayU8 xg0}", "A{B: ArrayU8 x-1}", "A{} B{}", "L[#x A{}]"})
        EXPECT_THROW(Tree(text), std::invalid_argument) << text;
}

TEST(TreeText, WritesEventsAndTimeables) {
    // The values take the times 0 and 1 from their positions, and whole numbers are written
    // without a decimal point.
    EXPECT_EQ(Timeable("TimeableFloat", FloatEvents({0.5f, 2})),
              "TimeableFloat{ArrangerAutomation: ListAutomation{Events: RemoteableList[FloatEvent{Time: Double 0, "
              "Value: Float 0.5}, FloatEvent{Time: Double 1, Value: Float 2}]}}");
    EXPECT_EQ(EnumEvents({3}), "EnumEvent{Time: Double 0, Value: Int 3}");
    EXPECT_EQ(BoolEvents({true, false}),
              "BoolEvent{Time: Double 0, Value: Bool true}, BoolEvent{Time: Double 1, Value: Bool false}");
}

} // namespace
} // namespace step_testing
