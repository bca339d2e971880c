/*
 * Checks the nodes whose elements are reached by position: lists, which give each element an id,
 * and arrays, which do not. A list hands out new ids from a counter that explicit ids can raise,
 * so ids are independent of the order of the elements. Insertion places an element before the
 * given position, and a position equal to the count appends. The helper Ids reads the ids in
 * element order, which shows position and id in one comparison.
 */
#include "document/LAbstractListBase.h"

#include "node_testing.h"

#include <gtest/gtest.h>

#include <vector>

using node_testing::Compound;
using node_testing::NodeError;

namespace {

TPtr<LAbstractNode> List(const char *className = "Tracks") {
    return LAbstractNode::CreateNamed(TString(className), NNodeKind::kList);
}

std::vector<int> Ids(const LAbstractNode &list) {
    std::vector<int> ids;
    for (const LAbstractNode::TMember *member : list.Members()) {
        // Elements have no name, the reverse of compound members, which have a name and id 0.
        EXPECT_TRUE(member->Name().IsEmpty());
        ids.push_back(member->Id());
    }
    return ids;
}

} // namespace

TEST(LAbstractList, NewIdsCountUpAndExplicitIdsOnlyRaiseTheCounter) {
    LAbstractList list{TClassId(TString("Tracks"))};
    EXPECT_EQ(list.AllocateId(LAbstractNode::kNewId), 0);
    EXPECT_EQ(list.AllocateId(LAbstractNode::kNewId), 1);
    EXPECT_EQ(list.AllocateId(LAbstractNode::kNewId), 2);
    // An explicit id is returned unchanged and moves the counter behind it, here from 3 to 11.
    EXPECT_EQ(list.AllocateId(10), 10);
    EXPECT_EQ(list.AllocateId(LAbstractNode::kNewId), 11);
    // 5 lies below the counter, which stays at 12. Lowering it to 6 would later hand out 10 and 11
    // a second time.
    EXPECT_EQ(list.AllocateId(5), 5);
    EXPECT_EQ(list.NextId(), 12);
    EXPECT_EQ(list.AllocateId(INT32_MAX), INT32_MAX);
}

TEST(LAbstractList, ElementsGoBeforeTheirPositionWithTheirIds) {
    const TPtr<LAbstractNode> list = List();
    list->AddNewElement("Track", 1, 0);                                     // id 0
    list->AddNewElement("Track", 1, 1);                                     // id 1, appended
    list->InsertElement(Compound("Track").Get(), 0, 7);                     // first
    // The explicit 7 before it raised the counter from 2 to 8, so the new element gets 8. It goes
    // in at position 2, between ids 0 and 1.
    list->InsertElement(Compound("Track").Get(), 2, LAbstractNode::kNewId); // id 8, before id 1
    EXPECT_EQ(Ids(*list), (std::vector<int>{7, 0, 8, 1}));
    EXPECT_EQ(list->NextId(), 9);
    EXPECT_EQ(list->IdOf(list->ElementAt(2)), 8);
    EXPECT_EQ(list->ElementById(7), list->ElementAt(0));
    // An unknown id gives null, whereas an unknown position fails.
    EXPECT_EQ(list->ElementById(42), nullptr);

    // The last position goes first, so that position 0 still means id 7 in the next call.
    list->RemoveElement(3);
    list->RemoveElement(0);
    EXPECT_EQ(Ids(*list), (std::vector<int>{0, 8}));
    // The counter does not go back on removal, so the id of a removed element is not handed out
    // again.
    EXPECT_EQ(list->NextId(), 9);
}

TEST(LAbstractList, PositionsOutsideTheListFail) {
    const TPtr<LAbstractNode> list = List();
    list->AddNewElement("Track", 1, 0);
    list->AddNewElement("Track", 1, 1);
    const TPtr<LAbstractNode> track = Compound("Track");
    const std::string message = "List index out of range, class Tracks";
    EXPECT_EQ(NodeError([&] { list->ElementAt(2); }), message);
    EXPECT_EQ(NodeError([&] { list->ElementAt(-1); }), message);
    // With two elements, position 2 would still be accepted as an append; 3 is the first one that
    // fails. Reading and removing already fail at 2.
    EXPECT_EQ(NodeError([&] { list->InsertElement(track.Get(), 3, 0); }), message);
    EXPECT_EQ(NodeError([&] { list->InsertElement(track.Get(), -1, 0); }), message);
    EXPECT_EQ(NodeError([&] { list->RemoveElement(2); }), message);
    EXPECT_EQ(NodeError([&] { list->RemoveElement(-1); }), message);
    EXPECT_EQ(list->Count(), 2);
    // This message names the class of the node that was looked for, not that of the list.
    EXPECT_EQ(NodeError([&] { list->IdOf(track.Get()); }), "Object not found in list: Track");
}

TEST(LAbstractList, PositionsAreFoundFromEitherEnd) {
    const TPtr<LAbstractNode> list = List();
    std::vector<LAbstractNode *> nodes;
    // Nine elements give positions close to the front, close to the back and in the middle, so a
    // search that starts from the nearer end is tried both ways.
    for (int i = 0; i < 9; ++i)
        nodes.push_back(list->AddNewElement("Track", 1, i));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(list->ElementAt(i), nodes[static_cast<std::size_t>(i)]) << i;
    // The insertion point lies in the back half. The former element 7 has to move to position 8,
    // and its pointer stays the same.
    list->InsertElement(Compound("Track").Get(), 7, 100);
    EXPECT_EQ(list->IdOf(list->ElementAt(7)), 100);
    EXPECT_EQ(list->ElementAt(8), nodes[7]);
}

TEST(LAbstractArray, ElementsAllCarryIdZero) {
    const TPtr<LAbstractNode> array = LAbstractNode::CreateNamed(TString("Devices"), NNodeKind::kArray);
    array->AddNewElement("Device", 1, 0);
    // The requested id 12 is dropped: an array stores 0 for both elements.
    array->InsertElement(Compound("Device").Get(), 0, 12);
    EXPECT_EQ(Ids(*array), (std::vector<int>{0, 0}));
    // With equal ids the first match wins, so an id cannot tell array elements apart.
    EXPECT_EQ(array->ElementById(0), array->ElementAt(0));
    const TPtr<LAbstractNode> clone = array->Clone();
    EXPECT_EQ(clone->Kind(), NNodeKind::kArray);
    EXPECT_EQ(clone->Count(), 2);
}
