/*
 * Checks a helper that moves settings out of an old node: a take returns the value of the named
 * member and removes that member in the same call. A missing member or a null node gives a default
 * and changes nothing. A member that is there gets removed even when its value is absent or of the
 * wrong type. STakeStringValue does the same for a node's own Value text, and SRemoveMemberOnExit
 * ties a removal to the end of a scope.
 */
#include "document/versions/TMemberTaker.h"

#include "step_testing.h"

#include <gtest/gtest.h>

namespace NDocumentVersions {
namespace {

using step_testing::Compound;
using step_testing::NodeError;

TEST(TMemberTaker, AMissingMemberGivesTheDefaultAndLeavesTheNode) {
    const TPtr<LAbstractNode> clip = Compound("Clip");
    clip->AddInt("Other", 1);
    TMemberTaker taker(clip.Get());
    // The follow time defaults to 1.0 and an int to 0, while a float takes its default from the
    // caller.
    EXPECT_EQ(taker.TakeFollowTime(), 1.0);
    EXPECT_EQ(taker.TakeInt("Count"), 0);
    EXPECT_EQ(taker.TakeFloat("Chance", 0.5f), 0.5f);
    EXPECT_TRUE(clip->HasMember("Other"));

    TMemberTaker none(nullptr);
    EXPECT_EQ(none.TakeFollowTime(), 1.0);
    EXPECT_EQ(none.TakeFloat("Chance", 0.25f), 0.25f);
}

TEST(TMemberTaker, TakesTheValueAndRemovesTheMember) {
    const TPtr<LAbstractNode> clip = Compound("Clip");
    clip->AddNewCompoundMember("TimeableDouble", "FollowTime")->AddNewMember("Double", NNodeKind::kBaseType, "Value");
    // The cast is valid because the line above created Value as a base type node.
    static_cast<LAbstractBaseType *>(clip->NodeAtPath("FollowTime/Value"))->SetValue(4.5);
    clip->AddNewCompoundMember("RemoteableInt", "Count")->AddInt("Value", 7);
    clip->AddNewCompoundMember("UserFloat", "Chance")->AddFloat("Value", 0.75f);
    TMemberTaker taker(clip.Get());
    EXPECT_EQ(taker.TakeFollowTime(), 4.5);
    EXPECT_EQ(taker.TakeInt("Count"), 7);
    EXPECT_EQ(taker.TakeFloat("Chance", 0.5f), 0.75f);
    for (const char *name : {"FollowTime", "Count", "Chance"})
        EXPECT_FALSE(clip->HasMember(name)) << name;
}

TEST(TMemberTaker, AMemberWithoutValueGivesTheDefaultAndIsRemoved) {
    const TPtr<LAbstractNode> clip = Compound("Clip");
    // The compound exists but holds no Value, so the default is returned and the empty shell still
    // goes.
    clip->AddNewCompoundMember("TimeableDouble", "FollowTime");
    EXPECT_EQ(TMemberTaker(clip.Get()).TakeFollowTime(), 1.0);
    EXPECT_FALSE(clip->HasMember("FollowTime"));
}

TEST(TMemberTaker, AValueOfAnotherTypeIsAnErrorAndTheMemberStillGoes) {
    const TPtr<LAbstractNode> clip = Compound("Clip");
    clip->AddNewCompoundMember("UserFloat", "Count")->AddFloat("Value", 2.0f);
    // The removal has to happen while the error passes through, so a caller that catches it finds
    // the member gone.
    EXPECT_EQ(NodeError([&] { TMemberTaker(clip.Get()).TakeInt("Count"); }),
              "Type mismatch: expected to get a value of type Int, but the document contained a value of type Float");
    EXPECT_FALSE(clip->HasMember("Count"));
}

TEST(STakeStringValue, TakesTheTextAndRemovesTheValue) {
    const TPtr<LAbstractNode> scene = Compound("Scene");
    scene->AddInt("Other", 1);
    EXPECT_EQ(STakeStringValue(*scene).ToStdString(), "");
    EXPECT_TRUE(scene->HasMember("Other"));
    step_testing::AddString(*scene, "Value", u"Verse");
    EXPECT_EQ(STakeStringValue(*scene).ToStdString(), "Verse");
    EXPECT_FALSE(scene->HasMember("Value"));
    // Same rule as for the taker: the mismatch is reported, yet the Int does not stay behind.
    scene->AddInt("Value", 3);
    EXPECT_EQ(NodeError([&] { STakeStringValue(*scene); }),
              "Type mismatch: expected to get a value of type String, but the document contained a value of type Int");
    EXPECT_FALSE(scene->HasMember("Value"));
}

TEST(SRemoveMemberOnExit, RemovesWhenTheScopeEnds) {
    const TPtr<LAbstractNode> clip = Compound("Clip");
    clip->AddInt("Value", 1);
    {
        // The result must be kept in a named variable; a discarded temporary would end with the
        // statement and remove the member at once.
        const TScopeExit removal = SRemoveMemberOnExit(clip.Get(), "Value");
        EXPECT_TRUE(clip->HasMember("Value"));
    }
    EXPECT_FALSE(clip->HasMember("Value"));
}

} // namespace
} // namespace NDocumentVersions
