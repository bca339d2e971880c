/*
 * Checks what nodes of different kinds share: creation, path lookup, conversion, the search for a
 * node's path, iteration and cloning. SongTree builds the nested tree that most of the structural
 * tests walk, with a compound, a list, an array and a base type in it. Operations are called
 * through the common node interface, and one that does not suit the kind of the node fails with a
 * message naming its class and the expected kind. Lookup goes from a path to a node, and FindPath
 * goes the other way, but the two do not name array elements alike.
 */
#include "document/LAbstractNode.h"

#include "document/LAbstractBaseType.h"
#include "document/LAbstractByteBag.h"
#include "document/LAbstractListBase.h"
#include "node_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using node_testing::Compound;
using node_testing::NodeError;

namespace {

std::vector<std::string> Texts(const std::vector<TString> &path) {
    std::vector<std::string> texts;
    for (const TString &step : path)
        texts.push_back(step.ToStdString());
    return texts;
}

// Song { DeviceChain: list [ Chain { Devices: array [ Device, Device ] } ], Tempo: Float }
TPtr<LAbstractNode> SongTree() {
    TPtr<LAbstractNode> song = Compound("Song");
    // The add operations return plain pointers into the tree. The nodes stay alive through their
    // parent, so the pointers are good only while the song is held.
    LAbstractNode *chains = song->AddNewMember("ChainList", NNodeKind::kList, "DeviceChain");
    LAbstractNode *chain = chains->AddNewElement("Chain", NNodeKind::kCompound, 0);
    LAbstractNode *devices = chain->AddNewMember("DeviceArray", NNodeKind::kArray, "Devices");
    devices->AddNewElement("Device", NNodeKind::kCompound, 0);
    devices->AddNewElement("Device", NNodeKind::kCompound, 1);
    song->AddFloat("Tempo", 120.0F);
    return song;
}

} // namespace

TEST(LAbstractNode, CreateMakesTheNodeOfEachKind) {
    struct TCase {
        int mKind;
        const char *mClass;
        bool mMade;
    };
    // Kinds outside the known ones, 5 and -1, give a null node and not a failure.
    const std::vector<TCase> cases = {
        {NNodeKind::kBaseType, "Int", true},
        {NNodeKind::kCompound, "Song", true},
        {NNodeKind::kList, "Tracks", true},
        {NNodeKind::kArray, "Devices", true},
        {NNodeKind::kByteBag, "Blob", true},
        {5, "Song", false},
        {-1, "Song", false},
    };
    for (const TCase &c : cases) {
        const TPtr<LAbstractNode> node = LAbstractNode::CreateNamed(TString(c.mClass), c.mKind);
        // The assertion ends the test on a mismatch, so the block below runs only for nodes that
        // were expected.
        ASSERT_EQ(node != nullptr, c.mMade) << c.mKind;
        if (node) {
            EXPECT_EQ(node->Kind(), c.mKind);
        }
    }
    const TPtr<LAbstractNode> bag = LAbstractNode::CreateNamed(TString("Blob"), NNodeKind::kByteBag);
    // A new byte bag has position -1, which keeps it apart from one placed at 0.
    EXPECT_EQ(static_cast<LAbstractByteBag &>(*bag).Position(), -1);
    EXPECT_EQ(bag->ClassId(), TClassId(0, TString("Blob")));
}

TEST(LAbstractNode, CreateNamedLooksTheBaseTypeUp) {
    EXPECT_EQ(LAbstractNode::CreateNamed(TString("Double"), 0)->ClassId(), TClassId(23, TString("Double")));
    // The lookup depends on the name alone: even a compound called Double gets number 23. A name
    // that is no base type gets 0.
    EXPECT_EQ(LAbstractNode::CreateNamed(TString("Double"), 1)->ClassId(), TClassId(23, TString("Double")));
    EXPECT_EQ(LAbstractNode::CreateNamed(TString("Track"), 1)->ClassId(), TClassId(0, TString("Track")));
}

TEST(LAbstractNode, ABaseTypeNodeNeedsABaseTypeId) {
    // The number is shown in hexadecimal, so 52 appears as 0x34. The kind is valid in these calls;
    // it is the class number that has no value type.
    EXPECT_EQ(NodeError([] { LAbstractNode::Create(TClassId(0x7E, TString("Odd")), 0); }), "Unknown base type id 0x7E");
    EXPECT_EQ(NodeError([] { LAbstractNode::Create(TClassId(52, TString("Gap")), 0); }), "Unknown base type id 0x34");
    // Track is not a base type, so its lookup gives 0, and that is refused when the node is to
    // hold a value.
    EXPECT_EQ(NodeError([] { LAbstractNode::CreateNamed(TString("Track"), 0); }), "Unknown base type id 0x0");
}

TEST(LAbstractNode, PathsWalkMembersAndElements) {
    const TPtr<LAbstractNode> song = SongTree();
    // Steps are separated by slashes: a member name enters a compound, and a number enters a list
    // or array by position.
    LAbstractNode *devices = song->NodeAtPath("DeviceChain/0/Devices");
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->ClassId().Name(), TString("DeviceArray"));
    // The last step counts positions. Both devices have id 0, so an id could not select the second
    // one.
    EXPECT_EQ(song->NodeAtPath("DeviceChain/0/Devices/1"), devices->ElementAt(1));
    EXPECT_EQ(song->NodeAtPath("Tempo")->ClassId().Name(), TString("Float"));
    // The const overload has to resolve the same path to the same node.
    const LAbstractNode &constSong = *song;
    EXPECT_EQ(constSong.NodeAtPath("DeviceChain/0"), song->Member("DeviceChain")->ElementAt(0));
}

TEST(LAbstractNode, BadPathsFailWithTheMessageOfTheStepThatFails) {
    const TPtr<LAbstractNode> song = SongTree();
    // A step made of digits is taken as a position, so "0" on a compound fails as list access. A
    // number too large for an integer is out of range and does not wrap around. An empty path, or
    // the empty step after a trailing slash, is looked up as a member with an empty name.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"DeviceChain/1", "List index out of range, class ChainList"},
        {"DeviceChain/0/Devices/2", "List index out of range, class DeviceArray"},
        {"DeviceChain/99999999999", "List index out of range, class ChainList"},
        {"", "Member \"\" of Class Song is missing"},
        {"Tempo/", "Using class Float as if it were a compound"},
        {"DeviceChain/0/", "Member \"\" of Class Chain is missing"},
        {"Mixer/Volume", "Member \"Mixer\" of Class Song is missing"},
        {"DeviceChain/Chain", "Using class ChainList as if it were a compound"},
        {"0", "Using class Song as if it were a list"},
    };
    for (const auto &[path, message] : cases)
        EXPECT_EQ(NodeError([&] { song->NodeAtPath(path); }), message) << path;
}

TEST(LAbstractNode, OperationsOfAnotherKindFailWithTheKindsWord) {
    const TPtr<LAbstractNode> list = LAbstractNode::CreateNamed(TString("Tracks"), NNodeKind::kList);
    const TPtr<LAbstractNode> song = Compound("Song");
    const TPtr<LAbstractNode> bag = LAbstractNode::CreateNamed(TString("Blob"), NNodeKind::kByteBag);
    const TPtr<LAbstractNode> array = LAbstractNode::CreateNamed(TString("Devices"), NNodeKind::kArray);
    // An array accepts positions but refuses IdOf and NextId, because its elements have no ids of
    // their own. The texts are compared exactly, including "a array", where the kind's word is put
    // into a fixed sentence.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {NodeError([&] { list->Member("Name"); }), "Using class Tracks as if it were a compound"},
        {NodeError([&] { list->HasMember("Name"); }), "Using class Tracks as if it were a compound"},
        {NodeError([&] { list->AddInt("Name", 1); }), "Using class Tracks as if it were a compound"},
        {NodeError([&] { list->RemoveMember("Name"); }), "Using class Tracks as if it were a compound"},
        {NodeError([&] { list->RenameMember("A", "B"); }), "Using class Tracks as if it were a compound"},
        {NodeError([&] { song->Count(); }), "Using class Song as if it were a list"},
        {NodeError([&] { song->ElementById(0); }), "Using class Song as if it were a list"},
        {NodeError([&] { song->AddNewElement("Track", 1, 0); }), "Using class Song as if it were a list"},
        {NodeError([&] { song->RemoveElement(0); }), "Using class Song as if it were a list"},
        {NodeError([&] { array->IdOf(song.Get()); }), "Using class Devices as if it were a list"},
        {NodeError([&] { array->NextId(); }), "Using class Devices as if it were a list"},
        {NodeError([&] { song->Holder(); }), "Using class Song as if it were a base type"},
        {NodeError([&] { bag->CompactData(); }), "Using class Blob as if it were a array"},
        {NodeError([&] { song->CompactData(); }), "Using class Song as if it were a array"},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);
    // For an array of nodes the question for packed data is allowed and answered with null; a
    // compound or a byte bag fails on it.
    EXPECT_EQ(array->CompactData(), nullptr);
    EXPECT_TRUE(bag->Members().IsEmpty());
}

TEST(LAbstractNode, ConvertClassRenamesWithoutLookingTheNameUp) {
    const TPtr<LAbstractNode> node = Compound("F");
    // The old name is a precondition: conversion is refused unless it equals the current class
    // name, and the node stays F.
    EXPECT_EQ(NodeError([&] { node->ConvertClass("G", "H"); }), "Class mismatch at F");
    node->ConvertClass("F", "Int");
    // CreateNamed would give Int the number 17. Conversion leaves 0, and the kind stays compound
    // as well.
    EXPECT_EQ(node->ClassId(), TClassId(0, TString("Int")));
    EXPECT_EQ(node->Kind(), NNodeKind::kCompound);
    EXPECT_EQ(NodeError([&] { node->ConvertClass("F", "G"); }), "Class mismatch at Int");
}

TEST(LAbstractNode, FindPathNamesTheStepsFromTheRootDown) {
    const TPtr<LAbstractNode> song = SongTree();
    LAbstractNode *device = song->NodeAtPath("DeviceChain/0/Devices/1");
    // The caller puts the root's name in first; FindPath only appends the steps below it.
    std::vector<TString> path = {TString("Song")};
    ASSERT_TRUE(LAbstractNode::FindPath(path, song.Get(), device));
    // Array elements carry id 0, so the id names the element, not its position.
    EXPECT_EQ(Texts(path), (std::vector<std::string>{"Song", "DeviceChain", "0", "Devices", "0"}));

    path = {TString("Song")};
    // The root is found at once, so the result is true and nothing is added.
    EXPECT_TRUE(LAbstractNode::FindPath(path, song.Get(), song.Get()));
    EXPECT_EQ(Texts(path), std::vector<std::string>{"Song"});

    const TPtr<LAbstractNode> stranger = Compound("Device");
    EXPECT_FALSE(LAbstractNode::FindPath(path, song.Get(), stranger.Get()));
    // A failed search has to take back the steps it tried, leaving just the entry that the caller
    // supplied.
    EXPECT_EQ(path.size(), 1U);
}

TEST(LAbstractNode, TheMemberIteratorYieldsEachNodeInOrderThenNone) {
    const TPtr<LAbstractNode> song = SongTree();
    // The iterator starts on the first entry, so Node can be read before any call of Next.
    LAbstractNode::TMemberIterator members(song->Members());
    EXPECT_EQ(members.Node(), song->Member("DeviceChain"));
    EXPECT_EQ(members.Entry()->Name(), TString("DeviceChain"));
    members.Next();
    EXPECT_EQ(members.Node(), song->Member("Tempo"));
    members.Next();
    EXPECT_TRUE(members.IsEnd());
    // Past the end Node gives null, so a loop may test either the node or IsEnd.
    EXPECT_EQ(members.Node(), nullptr);
}

TEST(LAbstractNode, ACloneIsAnIndependentTree) {
    const TPtr<LAbstractNode> song = SongTree();
    LAbstractNode *chains = song->Member("DeviceChain");
    // The explicit id 10 moves the list's counter to 11. The clone must copy the counter as well
    // as the ids, or its next new id could repeat one in use.
    chains->InsertElement(Compound("Chain").Get(), 1, 10);
    const TPtr<LAbstractNode> clone = song->Clone();

    LAbstractNode *clonedChains = clone->Member("DeviceChain");
    EXPECT_NE(clonedChains, chains);
    EXPECT_EQ(clonedChains->NextId(), 11);
    EXPECT_EQ(clonedChains->Count(), 2);
    EXPECT_EQ(clonedChains->IdOf(clonedChains->ElementAt(1)), 10);
    EXPECT_EQ(clone->NodeAtPath("DeviceChain/0/Devices")->Count(), 2);

    // The changes are made to the clone at two depths, and the checks that follow read the
    // original.
    clonedChains->RemoveElement(0);
    clone->NodeAtPath("Tempo")->ConvertClass("Float", "Speed");
    EXPECT_EQ(chains->Count(), 2);
    EXPECT_EQ(song->NodeAtPath("Tempo")->ClassId().Name(), TString("Float"));
    // The copied value is still a float after the clone's class was renamed to Speed.
    EXPECT_EQ(static_cast<LAbstractBaseType *>(clone->Member("Tempo"))->GetValue<float>(), 120.0F);
}

TEST(LAbstractNode, AByteBagCannotBeCloned) {
    const TPtr<LAbstractNode> song = Compound("Song");
    song->AddNewMember("Sample", NNodeKind::kByteBag, "Data");
    // The failure comes from inside the tree and stops the whole clone. It names the bag's class,
    // Sample, not the member name Data.
    EXPECT_EQ(NodeError([&] { song->Clone(); }),
              "Internal error; please report as a bug. (Trying to clone ByteBag Sample.)");
}
