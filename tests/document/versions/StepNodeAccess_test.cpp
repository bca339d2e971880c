/*
 * Checks the helpers that walk a document tree by path and read, find or remove members. A part
 * that is merely absent gives null or false, while a part that asks the wrong kind of node, such
 * as a name of a list, raises an error. SNodeAtPath takes one slash-separated string and
 * SNodeAtPathV a null-terminated argument list, and the two differ in what they accept as an
 * index. The tests share a small device tree, built anew for each.
 */
#include "document/versions/StepNodeAccess.h"

#include "step_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AddFloatList;
using step_testing::Compound;
using step_testing::NodeError;

const std::string kNoError = "no error";

// A device with "Slots", a list of four "Slot" elements, element i holding the Float "Value" i.
struct Tree {
    TPtr<LAbstractNode> device = Compound("Device");
    // Has to be declared after device, because members are initialized in order of declaration.
    // The pointer is borrowed: device owns the list.
    LAbstractNode *slots = AddFloatList(*device, "Slots", "Slot", {0.0f, 1.0f, 2.0f, 3.0f});
    LAbstractNode *Slot(int i) { return slots->ElementAt(i); }
};

TEST(SNodeAtPath, ReadsIndicesWithBlanksAndSignsAndNamesAsWritten) {
    Tree tree;
    struct Case {
        const char *path;
        LAbstractNode *expected;
    };
    // A part counts as an index when the whole of it is a number, with blanks, a sign or leading
    // zeros allowed. Member names are taken literally, so "Value " with a blank is missing. Empty
    // parts are names too: "Slots/0/" looks up an empty name in the slot and finds none.
    const std::vector<Case> cases = {
        {"", tree.device.Get()},      {"Slots", tree.slots},       {"Slots/2", tree.Slot(2)},
        {"Slots/ 2 ", tree.Slot(2)},  {"Slots/+2", tree.Slot(2)},  {"Slots/002/Value", tree.Slot(2)->Member("Value")},
        {"Slots/-1", nullptr},        {"Slots/4", nullptr},        {"Slots/99999999999999", nullptr},
        {"Slots/0/", nullptr},        {"/Slots", nullptr},         {"Slots/0//Value", nullptr},
        {"Missing/0/Value", nullptr}, {"Slots/0/Value ", nullptr}, {"2x", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SNodeAtPath(tree.device.Get(), c.path), c.expected) << '"' << c.path << '"';
}

TEST(SNodeAtPath, APartOfTheWrongKindIsTheWrongKindError) {
    Tree tree;
    // "2x" is not a number as a whole, so it is taken as a name, and a list has no named members.
    // On the device itself the same part is just a missing member.
    EXPECT_EQ(NodeError([&] { SNodeAtPath(tree.device.Get(), "Slots/2x"); }),
              "Using class RemoteableList as if it were a compound");
    EXPECT_EQ(NodeError([&] { SNodeAtPath(tree.device.Get(), "Slots/"); }),
              "Using class RemoteableList as if it were a compound");
    // The reverse case: a number always asks for a list element, and the device is a compound.
    EXPECT_EQ(NodeError([&] { SNodeAtPath(tree.device.Get(), "0"); }), "Using class Device as if it were a list");
    EXPECT_EQ(NodeError([&] { SNodeAtPath(tree.device.Get(), "Slots/0/Value/0"); }),
              "Using class Float as if it were a list");
}

TEST(SNodeAtPathV, TakesLeadingDigitsAsIndexAndStopsAtTheFirstMissingPart) {
    Tree tree;
    EXPECT_EQ(SNodeAtPathV(tree.device.Get(), "Slots", "3", "Value", nullptr), tree.Slot(3)->Member("Value"));
    // Here leading digits are enough: "1st" reads as index 1, where SNodeAtPath would take such a
    // part as a name.
    EXPECT_EQ(SNodeAtPathV(tree.device.Get(), "Slots", "1st", nullptr), tree.Slot(1));
    EXPECT_EQ(SNodeAtPathV(tree.device.Get(), "Slots", "4", nullptr), nullptr);
    // 4294967297 is 2^32 + 1; cut to 32 bits it would wrongly reach slot 1.
    EXPECT_EQ(SNodeAtPathV(tree.device.Get(), "Slots", "4294967297", nullptr), nullptr);
    EXPECT_EQ(SNodeAtPathV(tree.device.Get(), "Gone", "0", "Value", nullptr), nullptr);
    EXPECT_EQ(SNodeAtPathV(tree.device.Get(), " 1", nullptr), nullptr) << "a blank first is a member name";
    // A null first part means there are no parts, so the start node itself comes back.
    EXPECT_EQ(SNodeAtPathV(tree.device.Get(), nullptr, nullptr), tree.device.Get());
    EXPECT_EQ(SNodeAtPathV(nullptr, "Slots", nullptr), nullptr);
    EXPECT_EQ(NodeError([&] { SNodeAtPathV(tree.device.Get(), "Slots", "Value", nullptr); }),
              "Using class RemoteableList as if it were a compound");
}

TEST(SMemberIfPresent, AnswersNullForNoNodeOrNoMember) {
    Tree tree;
    EXPECT_EQ(SMemberIfPresent(tree.device.Get(), "Slots"), tree.slots);
    EXPECT_EQ(SMemberIfPresent(tree.device.Get(), "Gone"), nullptr);
    // Accepting a null node lets lookups be chained without a check in between.
    EXPECT_EQ(SMemberIfPresent(nullptr, "Slots"), nullptr);
}

TEST(SRemoveMemberIfPresent, RemovesOnlyWhatIsThere) {
    Tree tree;
    EXPECT_FALSE(SRemoveMemberIfPresent(tree.device.Get(), "Gone"));
    EXPECT_TRUE(SRemoveMemberIfPresent(tree.device.Get(), "Slots"));
    EXPECT_FALSE(tree.device->HasMember("Slots"));
    // Repeating a removal is harmless and just reports false.
    EXPECT_FALSE(SRemoveMemberIfPresent(tree.device.Get(), "Slots"));
}

TEST(SBaseValue, RefusesANodeWithoutAValue) {
    Tree tree;
    EXPECT_EQ(SBaseValue(*tree.Slot(1)->Member("Value")).GetValue<float>(), 1.0f);
    EXPECT_EQ(NodeError([&] { SBaseValue(*tree.slots); }), "Using class RemoteableList as if it were a base type");
}

} // namespace
} // namespace NDocumentVersions
