/*
 * Checks how a glue, the link between a compound's member and its child, finds its definition and
 * owner, and how attaching and detaching keep the child's back pointer and reference count in
 * step.
 */
#include "document/AMemberBase.h"

#include "compound_testing.h"
#include "document/AComponentData.h"

#include <gtest/gtest.h>

namespace {

using namespace compound_testing;

TEST(AMemberBase, ALinkedGlueNamesItsMemberAndFindsItsOwner) {
    SLinkRegistryOnce();
    TPtr<ACmpHolder> holder = ACmpHolder::Create();
    EXPECT_TRUE(holder->mpHeld.IsRegistered());
    EXPECT_EQ(holder->mpHeld.Name(), TString("Held"));
    EXPECT_EQ(holder->mpHeld.DisplayName(), TString("Held"));
    EXPECT_EQ(holder->mpHeld.SourceName(), TString("mpHeld"));
    EXPECT_EQ(holder->mpHeld.Index(), 5);
    EXPECT_EQ(holder->mpHeld.Owner(), holder.Get());
    EXPECT_EQ(holder->mpCache.Owner(), holder.Get());
    EXPECT_EQ(holder->mpHeld.Descriptor(), HolderDescription().FindMember(TString("Held")));
}

TEST(AMemberBase, AGlueWithoutADefinitionIsUnregistered) {
    // No owner has linked this glue, so it has no definition to take names or an index from and
    // reports fixed substitutes.
    AMemberBase glue(ACmpHeld::Create());
    EXPECT_FALSE(glue.IsRegistered());
    EXPECT_EQ(glue.SourceName(), TString("Unregistered"));
    EXPECT_EQ(glue.Name(), TString());
    EXPECT_EQ(glue.Index(), AComponentData::kNoIndex);
    EXPECT_EQ(glue.Owner(), nullptr);
}

TEST(AMemberBase, TheChildPointsBackWhileItIsAttached) {
    TPtr<ACmpHeld> first = ACmpHeld::Create();
    TPtr<ACmpHeld> second = ACmpHeld::Create();
    {
        // The glue holds a second reference next to the local one. Replacing the child or
        // destroying the glue must return it and clear Holder, which would otherwise point to a
        // dead glue.
        AMemberBase glue(first);
        EXPECT_EQ(first->Holder(), &glue);
        EXPECT_EQ(first->GetReferenceCount(), 2);
        glue.SetChild(second);
        EXPECT_EQ(first->Holder(), nullptr);
        EXPECT_EQ(first->GetReferenceCount(), 1);
        EXPECT_EQ(second->Holder(), &glue);
    }
    EXPECT_EQ(second->Holder(), nullptr);
    EXPECT_EQ(second->GetReferenceCount(), 1);
}

} // namespace
