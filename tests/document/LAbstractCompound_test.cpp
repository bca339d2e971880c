/*
 * Checks the named members of a compound node: adding, finding, renaming and removing them by
 * exact name. Members keep the order in which they were added, and a rename moves the member to
 * the end while keeping its node. Operations that cannot be carried out fail with a message and
 * leave the members as they were. MemberNames gives the order that several of the tests compare.
 */
#include "document/LAbstractCompound.h"

#include "node_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using node_testing::Compound;
using node_testing::NodeError;

namespace {

std::vector<std::string> MemberNames(const LAbstractNode &node) {
    std::vector<std::string> names;
    for (const LAbstractNode::TMember *member : node.Members()) {
        // Ids belong to list elements; members of a compound are told apart by name and carry 0.
        EXPECT_EQ(member->Id(), 0);
        names.push_back(member->Name().ToStdString());
    }
    return names;
}

TPtr<LAbstractNode> Abc() {
    TPtr<LAbstractNode> node = Compound("Track");
    node->AddInt("A", 1);
    node->AddInt("B", 2);
    node->AddInt("C", 3);
    return node;
}

} // namespace

TEST(LAbstractCompound, RenamingPutsTheMemberLast) {
    const TPtr<LAbstractNode> track = Abc();
    LAbstractNode *a = track->Member("A");
    track->RenameMember("A", "D");
    EXPECT_EQ(MemberNames(*track), (std::vector<std::string>{"B", "C", "D"}));
    // The same node pointer as before: renaming moves the node and does not copy it, so pointers
    // held by callers stay usable.
    EXPECT_EQ(track->Member("D"), a);
    EXPECT_FALSE(track->HasMember("A"));
}

TEST(LAbstractCompound, AFailingRenameLeavesTheCompoundAsItWas) {
    const TPtr<LAbstractNode> track = Compound("Track");
    LAbstractNode *clip = track->AddNewCompoundMember("Clip", "A");
    // The inner member makes it visible whether the failed renames left the subtree intact as well
    // as the entry.
    clip->AddInt("Inner", 4);
    track->AddInt("B", 2);
    // The new name is taken by B. The failure must not leave A already taken out, which the order
    // check below would show.
    EXPECT_EQ(NodeError([&] { track->RenameMember("A", "B"); }), "Class Track already has member B");
    EXPECT_EQ(NodeError([&] { track->RenameMember("X", "Y"); }), "Member \"X\" of Class Track is missing");
    EXPECT_EQ(MemberNames(*track), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(track->Member("A"), clip);
    EXPECT_TRUE(clip->HasMember("Inner"));
}

TEST(LAbstractCompound, RenamingAMemberToItsOwnNameMovesItLast) {
    const TPtr<LAbstractNode> track = Abc();
    // The member's own name does not count as a duplicate, so this succeeds and A, B, C becomes B,
    // C, A.
    track->RenameMember("A", "A");
    EXPECT_EQ(MemberNames(*track), (std::vector<std::string>{"B", "C", "A"}));
}

TEST(LAbstractCompound, MembersAreAddedFoundAndRemovedByExactName) {
    const TPtr<LAbstractNode> track = Abc();
    EXPECT_TRUE(track->HasMember(TString("B")));
    EXPECT_FALSE(track->HasMember("b"));
    EXPECT_EQ(NodeError([&] { track->Member("b"); }), "Member \"b\" of Class Track is missing");
    EXPECT_EQ(NodeError([&] { track->AddInt("B", 5); }), "Class Track already has member B");
    EXPECT_EQ(NodeError([&] { track->RemoveMember("Z"); }), "Member \"Z\" of Class Track is missing");

    // Bytes above 0x7F stand for the units the 8-bit constructor makes of them.
    track->AddNewCompoundMember("Gain", "L\xE9vel");
    // The byte 0xE9 is negative as a signed char, and widening it to 16 bits gives 0xFFE9, not the
    // letter U+00E9. The same 8-bit text always maps to the same name, so it also works for the
    // removal.
    EXPECT_EQ(track->Member(TString(u"L\uFFE9vel"))->ClassId(), TClassId(0, TString("Gain")));
    track->RemoveMember("L\xE9vel");

    track->RemoveMember("B");
    EXPECT_EQ(MemberNames(*track), (std::vector<std::string>{"A", "C"}));
    // A const reference selects the const lookup, which has to find the same members.
    const LAbstractNode &constTrack = *track;
    EXPECT_EQ(constTrack.Member("C")->Kind(), NNodeKind::kBaseType);
}

TEST(LAbstractCompound, RemovingAMemberReleasesItsNode) {
    const TPtr<LAbstractNode> track = Compound("Track");
    const TPtr<LAbstractNode> held(track->AddNewCompoundMember("Clip", "Clip"));
    // One reference belongs to the member entry and one to held. Removing the member gives up the
    // first, so the node lives on through held alone.
    EXPECT_EQ(held->GetReferenceCount(), 2);
    track->RemoveMember("Clip");
    EXPECT_EQ(held->GetReferenceCount(), 1);
}

TEST(LAbstractCompound, AddNewMemberWithAnUnknownKindAddsNothing) {
    const TPtr<LAbstractNode> track = Compound("Track");
    // 9 is not a node kind, so no node can be made. The result is null rather than a failure, and
    // no entry with an empty node stays behind.
    EXPECT_EQ(track->AddNewMember("Clip", 9, "Clip"), nullptr);
    EXPECT_TRUE(track->Members().IsEmpty());
}
