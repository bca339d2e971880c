/*
 * Checks the strategy that presents a compound's members as child nodes for generic iteration. The
 * nodes are the member definitions held by the class description, not the member values, so
 * ValueOf leads from a node to the storage inside one holder and NodeOfChild leads from a held
 * child back to its node. As the definitions belong to the class, the editing calls must leave
 * them unchanged.
 */
#include "document/TCompoundIterationStrategy.h"

#include "compound_testing.h"
#include "document/AComponentData.h"
#include "document/BaseTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace compound_testing;

TEST(TCompoundIterationStrategy, WalksTheMemberDefinitionsOfTheClass) {
    SLinkRegistryOnce();
    TPtr<ACmpHolder> holder = ACmpHolder::Create();
    const TComponentIterationStrategy &strategy = holder->IterationStrategy();
    // Addresses are compared, as the holder hands out the one shared instance rather than a
    // strategy of its own.
    EXPECT_EQ(&strategy, &TCompoundIterationStrategy::Instance());
    EXPECT_FALSE(strategy.IsList());

    std::vector<std::string> nodes;
    // The ids count up from 0 in member order, and the type is the declared class: "Held" and
    // "Cache" both report CmpHeld.
    for (UConstIterator node(strategy.Children(*holder)); !node.IsEnd(); node.Next())
        nodes.push_back(std::to_string(strategy.IdOf(*node.Current())) + " " +
                        strategy.TypeOf(*node.Current()).Name().ToStdString() + " " +
                        strategy.NameOf(*node.Current()).ToStdString());
    EXPECT_EQ(nodes, (std::vector<std::string>{"0 Int Count", "1 String Name", "2 Double Ratio", "3 Int Skipped",
                                               "4 Int Scratch", "5 CmpHeld Held", "6 CmpHeld Cache"}));

    const AComponentData *ratio = HolderDescription().FindMember(TString("Ratio"));
    const AComponentData *held = HolderDescription().FindMember(TString("Held"));
    // The result is an address inside this holder. For a plain member it is the field itself, for
    // a pointer member it is the pointer's AGlue part and not the object it points to.
    EXPECT_EQ(strategy.ValueOf(*holder, *ratio), &holder->mRatio);
    EXPECT_EQ(strategy.ValueOf(*holder, *held), static_cast<AGlue *>(&holder->mpHeld));
    EXPECT_EQ(strategy.NodeOfChild(holder->Held()), held);
    // The holder is not one of its own children, so there is no node for it and the answer is
    // null.
    EXPECT_EQ(strategy.NodeOfChild(*holder), nullptr);
}

TEST(TCompoundIterationStrategy, AMembersShapeCannotBeChanged) {
    SLinkRegistryOnce();
    TPtr<ACmpHolder> holder = ACmpHolder::Create();
    const TComponentIterationStrategy &strategy = holder->IterationStrategy();
    const std::int32_t count = strategy.Children(*holder).Count();
    // A real member definition is passed as the position, so the calls do not fail merely for want
    // of a valid node.
    TListable *first = HolderDescription().Members().First();
    strategy.InsertBefore(*holder, first, TPtr<ACompound>(ACmpHeld::Create()));
    strategy.InsertAfter(*holder, first, TPtr<ACompound>(ACmpHeld::Create()));
    strategy.Remove(*holder, first);
    // Two inserts and one removal would have given count + 1; an unchanged count shows that each
    // of them did nothing.
    EXPECT_EQ(strategy.Children(*holder).Count(), count);
}

} // namespace
