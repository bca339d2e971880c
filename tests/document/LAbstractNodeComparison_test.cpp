/*
 * Checks the comparison of two node trees and the difference it reports. Equals walks both trees
 * together and stops at the first mismatch, for which TDifference receives a message and the path
 * of member names and positions leading there. Compare runs each pair with and without a report,
 * so the two ways cannot disagree unnoticed. Small builders make trees that differ in a single
 * respect, which ties each message to its cause. Compact arrays need their own element class,
 * TPackedBytes, because their contents are compared as raw bytes.
 */
#include "document/LAbstractBaseType.h"
#include "document/LAbstractByteBag.h"
#include "document/LAbstractCompactArray.h"
#include "document/LAbstractListBase.h"
#include "node_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using node_testing::Compound;
using node_testing::NodeError;

namespace {

std::vector<std::string> Texts(const std::vector<TString> &path) {
    std::vector<std::string> texts;
    for (const TString &element : path)
        texts.push_back(element.ToStdString());
    return texts;
}

// The comparison of left with right: the message and path of a report, and that the answer without a
// report is the same.
struct TOutcome {
    bool mEqual;
    std::string mMessage;
    std::vector<std::string> mPath;
};

TOutcome Compare(const LAbstractNode &left, const LAbstractNode &right) {
    TDifference difference;
    const bool equal = left.Equals(right, &difference);
    // Passing no report must change only what is recorded, not the result.
    EXPECT_EQ(left.Equals(right, nullptr), equal);
    // The stack has to be empty again after each comparison, including one that ended early inside
    // a nested node. The position of the mismatch is read from mPath instead.
    EXPECT_TRUE(difference.mStack.empty());
    return {equal, difference.mMessage.ToStdString(), Texts(difference.mPath)};
}

TPtr<LAbstractNode> Node(const char *className, int kind) {
    return LAbstractNode::CreateNamed(TString(className), kind);
}

TPtr<LAbstractNode> Device(const char *name) {
    TPtr<LAbstractNode> device = Compound("Device");
    // The added node is a String base type by construction, which is what makes the unchecked cast
    // valid.
    static_cast<LAbstractBaseType *>(device->AddNewMember("String", NNodeKind::kBaseType, "Name"))
        ->SetValue(TString(name));
    return device;
}

// A chain whose member "Devices" lists one device per name.
TPtr<LAbstractNode> Chain(const std::vector<const char *> &names) {
    // The list elements get new ids in order, so in these chains the id of a device equals its
    // position.
    TPtr<LAbstractNode> chain = Compound("Chain");
    LAbstractNode *devices = chain->AddNewMember("Devices", NNodeKind::kList, "Devices");
    for (const char *name : names)
        devices->InsertElement(Device(name).Get(), devices->Count(), LAbstractNode::kNewId);
    return chain;
}

TEST(NodeComparison, CompoundsMatchMembersByNameInAnyOrder) {
    const TPtr<LAbstractNode> left = Compound("Mixer");
    left->AddInt("A", 1);
    left->AddFloat("B", 2.0F);
    const TPtr<LAbstractNode> right = Compound("Mixer");
    right->AddFloat("B", 2.0F);
    right->AddInt("A", 1);
    // The members were added in opposite order, so matching them by index would compare A with B.
    EXPECT_TRUE(Compare(*left, *right).mEqual);
    EXPECT_TRUE(Compare(*Chain({"Bass", "Lead"}), *Chain({"Bass", "Lead"})).mEqual);
}

TEST(NodeComparison, AMissingMemberIsReportedAtTheCompoundsOwnPosition) {
    const TPtr<LAbstractNode> both = Compound("Mixer");
    both->AddInt("A", 1);
    both->AddInt("B", 2);
    const TPtr<LAbstractNode> onlyA = Compound("Mixer");
    onlyA->AddInt("A", 1);
    // The missing member is found from either side; left and right in the message follow the order
    // of the operands.
    const TOutcome right = Compare(*both, *onlyA);
    EXPECT_FALSE(right.mEqual);
    EXPECT_EQ(right.mMessage, "member \"B\" does not exist in right node");
    // The path leads to the compound that lacks the member, here the root, so it is empty. The
    // member's name appears in the message alone.
    EXPECT_TRUE(right.mPath.empty());
    EXPECT_EQ(Compare(*onlyA, *both).mMessage, "member \"B\" does not exist in left node");
}

TEST(NodeComparison, ADeepDifferenceNamesItsPathOfMembersAndPositions) {
    const TOutcome outcome = Compare(*Chain({"Bass", "Lead", "Pad"}), *Chain({"Bass", "Lead", "Keys"}));
    EXPECT_FALSE(outcome.mEqual);
    // The first two devices are equal. The third sits at position 2 of the member Devices, and its
    // Name differs.
    EXPECT_EQ(outcome.mPath, (std::vector<std::string>{"Devices", "2", "Name"}));
    TDifference holders;
    // The expected text comes from comparing the two strings directly, so this test fixes that the
    // message is passed up unchanged and not how it is worded.
    SEqualBaseValues(TString("Pad"), TString("Keys"), &holders);
    EXPECT_EQ(outcome.mMessage, holders.mMessage.ToStdString());
}

TEST(NodeComparison, EachKindReportsItsFirstDifference) {
    struct Case {
        const char *mWhat;
        std::function<TPtr<LAbstractNode>()> mLeft;
        std::function<TPtr<LAbstractNode>()> mRight;
        std::string mMessage;
        std::vector<std::string> mPath;
    };
    // The elements share the value 7, so two such lists can differ only in their count or ids.
    const auto list = [](std::vector<std::int32_t> ids) {
        TPtr<LAbstractNode> node = Node("Ints", NNodeKind::kList);
        for (std::int32_t id : ids) {
            TPtr<LAbstractNode> element = Node("Int", NNodeKind::kBaseType);
            static_cast<LAbstractBaseType *>(element.Get())->SetValue(7);
            node->InsertElement(element.Get(), node->Count(), id);
        }
        return node;
    };
    const auto bag = [](std::int32_t position) {
        TPtr<LAbstractNode> node = Node("Blob", NNodeKind::kByteBag);
        static_cast<LAbstractByteBag *>(node.Get())->SetPosition(position);
        return node;
    };
    const auto converted = [](const char *baseType) {
        TPtr<LAbstractNode> node = Node(baseType, NNodeKind::kBaseType);
        // Both nodes end up with the class Level, so the class check passes and the comparison
        // gets as far as the differing value types.
        node->ConvertClass(baseType, "Level");
        return node;
    };
    // In the case of the base-type id the names are equal and the numbers differ, so the message
    // looks like a match. Create is used there with a bare name, because CreateNamed would look up
    // the number of Int for a compound too.
    const std::vector<Case> cases = {
        {"class",
         [] { return Compound("Mixer"); },
         [] { return Compound("Mixers"); },
         "ClassId \"Mixer\" != \"Mixers\"",
         {}},
        // A base type and a compound of the same name are different classes.
        {"base-type id",
         [] { return Node("Int", NNodeKind::kBaseType); },
         [] { return LAbstractNode::Create(TClassId(TString("Int")), NNodeKind::kCompound); },
         "ClassId \"Int\" != \"Int\"",
         {}},
        {"count",
         [&] { return list({1}); },
         [&] {
             // The first elements are equal. The difference in count is reported for the list
             // itself, so the path stays empty.
             return list({1, 2});
         },
         "number of members 1 != 2",
         {}},
        {"element id",
         [&] {
             // The second elements carry ids 3 and 4, yet the path says 1: it names the position,
             // not the id.
             return list({1, 3});
         },
         [&] {
             return list({1, 4});
         },
         "IntId 3 != 4",
         {"1"}},
        {"bag position", [&] { return bag(10); }, [&] { return bag(20); }, "file Position 10 != 20", {}},
        // Converted nodes keep the value type they were made with.
        {"value type",
         [&] { return converted("Int"); },
         [&] { return converted("Float"); },
         "value type Int != Float",
         {}},
    };
    for (const Case &c : cases) {
        const TOutcome outcome = Compare(*c.mLeft(), *c.mRight());
        EXPECT_FALSE(outcome.mEqual) << c.mWhat;
        EXPECT_EQ(outcome.mMessage, c.mMessage) << c.mWhat;
        EXPECT_EQ(outcome.mPath, c.mPath) << c.mWhat;
    }
    // Equal inputs from the same builders must compare as equal, so the failures above come from
    // the varied value.
    EXPECT_TRUE(Compare(*bag(10), *bag(10)).mEqual);
    EXPECT_TRUE(Compare(*list({1, 3}), *list({1, 3})).mEqual);
}

TEST(NodeComparison, ANodeOfAnotherKindWithTheSameClassFailsAsAWrongKind) {
    const TPtr<LAbstractNode> compound = Compound("Thing");
    compound->AddInt("A", 1);
    const TPtr<LAbstractNode> list = Node("Thing", NNodeKind::kList);
    // Both nodes have the same class id, so the class check passes. The left node then treats the
    // right one as its own kind, which throws instead of returning false.
    EXPECT_EQ(NodeError([&] { compound->Equals(*list, nullptr); }), "Using class Thing as if it were a compound");
    EXPECT_EQ(NodeError([&] { list->Equals(*compound, nullptr); }), "Using class Thing as if it were a list");
}

// An element class that packs itself as the bytes of its "Bytes" member, one to four of them.
class TPackedBytes : public TForgetable, public IRemoteableArrayTranslator {
public:
    // The size must not exceed the 4 bytes of mValue, since that many bytes are copied from it.
    explicit TPackedBytes(std::int32_t size) : mSize(size) {}
    std::int32_t PackedElementSize() const override { return mSize; }
    // Copies the leading bytes of the integer in memory order; on a little-endian machine these
    // are the low ones, so size 2 keeps the low 16 bits.
    void WritePackedElement(void *address) const override { std::memcpy(address, &mValue, mSize); }
    static void Load(TForgetable &prototype, LAbstractNode &node, ABinStream &) {
        dynamic_cast<TPackedBytes &>(prototype).mValue =
            static_cast<LAbstractBaseType *>(node.Member("Bytes"))->GetValue<int>();
    }

    std::int32_t mSize;
    std::int32_t mValue = 0;
};

TPtr<LAbstractNode> Packed(std::int32_t size, const std::vector<int> &values) {
    TPtr<LAbstractNode> array(new LAbstractCompactArray(TClassId(TString("Packs")), TClassId(TString("Pack")),
                                                        TPtr<TForgetable>(new TPackedBytes(size)),
                                                        &TPackedBytes::Load));
    // The elements are inserted at position 0 and still end up in the order of values, because a
    // compact array appends.
    for (int value : values) {
        TPtr<LAbstractNode> element = Compound("Pack");
        element->AddInt("Bytes", value);
        array->InsertElement(element.Get(), 0, 0);
    }
    return array;
}

TEST(NodeComparison, CompactArraysCompareTheirCountsAndPackedBytes) {
    EXPECT_TRUE(Compare(*Packed(4, {1, 2}), *Packed(4, {1, 2})).mEqual);
    EXPECT_EQ(Compare(*Packed(4, {1}), *Packed(4, {1, 2})).mMessage, "number of members 1 != 2");
    // In little-endian order the second elements are 02 00 00 00 and 02 03 00 00. They start at
    // byte 4, so the first difference is byte 5, counted over the whole buffer.
    EXPECT_EQ(Compare(*Packed(4, {1, 2}), *Packed(4, {1, 0x302})).mMessage, "data differs at position 5");
    // The counts agree at two elements, so the sizes decide: 2 * 4 = 8 bytes against 2 * 2 = 4.
    EXPECT_EQ(Compare(*Packed(4, {1, 2}), *Packed(2, {1, 2})).mMessage, "data size 8 !=4");
    // An array of element nodes of the same count holds no packed bytes.
    const TPtr<LAbstractNode> nodes = Node("Packs", NNodeKind::kArray);
    nodes->InsertElement(Compound("Pack").Get(), 0, 0);
    // Both arrays count one element, so the comparison moves on to the packed bytes, of which the
    // right side has none.
    EXPECT_EQ(Compare(*Packed(4, {1}), *nodes).mMessage, "data size 4 !=0");
    // With the node array on the left, member entries are compared instead. A compact array has no
    // entries whatever its count, hence 0.
    EXPECT_EQ(Compare(*nodes, *Packed(4, {1})).mMessage, "number of members 1 != 0");
}

TEST(NodeComparison, MembersWithoutNodesMatchOnlyEachOther) {
    // A clone leaves the member that held a compact array without a node.
    const TPtr<LAbstractNode> source = Compound("Song");
    source->AddMember(Packed(4, {1}).Get(), "Levels");
    // Cloning a compact array gives null, and the clone of the compound still keeps the entry
    // Levels for it.
    const TPtr<LAbstractNode> clone = source->Clone();
    EXPECT_TRUE(Compare(*clone, *source->Clone()).mEqual);
    const TOutcome outcome = Compare(*clone, *source);
    // A member without a node is reported with an empty class name, so the mismatch shows up as a
    // class difference at that member and no null node is entered.
    EXPECT_EQ(outcome.mMessage, "ClassId \"\" != \"Packs\"");
    EXPECT_EQ(outcome.mPath, (std::vector<std::string>{"Levels"}));
}

} // namespace
