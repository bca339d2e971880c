/*
 * Checks the steps that turn a parameter's automation into another value type, or move a member to
 * another node. Each test builds a node with AddTimeable, which gives the events the times 0, 1, 2
 * and so on, runs one step and reads the result with EventValues and EventTimes. Member names are
 * compared as ordered lists, so the tests also fix where a new member lands and whether the source
 * remains. Steps differ in that last point: some edit the source in place or keep it, others
 * remove it.
 */
#include "document/versions/EventTypeChanges.h"

#include "event_testing.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using event_testing::AddTimeable;
using event_testing::EventTimes;
using event_testing::EventValues;
using step_testing::Compound;
using step_testing::MemberNames;
using step_testing::NodeError;

// An enum whose 0 meant off is split in two: the flag is true for any value above 0, and the enum
// drops by one but not below 0. So 0 gives false and 0, 1 gives true and 0, and 3 gives true and
// 2. The flag goes behind the existing members and its events take over the times of the enum
// events.
TEST(SEnumEventsToBool, AddsTheFlagAndLowersTheEnum) {
    const TPtr<LAbstractNode> filter = Compound("Filter");
    LAbstractNode &type = AddTimeable<int>(*filter, "TimeableEnum", "Type", {0, 1, 3});
    filter->AddInt("Slope", 2);
    SEnumEventsToBool(*filter, "Type", "IsOn");
    EXPECT_EQ(MemberNames(*filter), (std::vector<std::string>{"Type", "Slope", "IsOn"}));
    LAbstractNode *on = filter->Member("IsOn");
    EXPECT_EQ(on->ClassId().Name(), TString("TimeableBool"));
    EXPECT_EQ(EventValues<bool>(*on), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(EventTimes(*on), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(EventValues<int>(type), (std::vector<int>{0, 0, 2}));
}

// The enum is looked up before the flag is created, so the error leaves no half-made IsOn member
// behind.
TEST(SEnumEventsToBool, AMissingEnumLeavesTheNodeAlone) {
    const TPtr<LAbstractNode> filter = Compound("Filter");
    EXPECT_EQ(NodeError([&] { SEnumEventsToBool(*filter, "Type", "IsOn"); }),
              "Member \"Type\" of Class Filter is missing");
    EXPECT_FALSE(filter->HasMember("IsOn"));
}

// The source member is gone afterwards and its neighbour stays. Negative values keep their sign,
// so -2 becomes -2.0, and the event times come along unchanged.
TEST(SConvertEventsToTimeableFloat, MovesTheEventsToTheTarget) {
    const TPtr<LAbstractNode> owner = Compound("Owner");
    const TPtr<LAbstractNode> target = Compound("Target");
    AddTimeable<int>(*owner, "TimeableEnum", "Steps", {4, -2});
    owner->AddInt("Keep", 1);
    SConvertEventsToTimeableFloat(*owner, "Steps", *target, "Amount");
    EXPECT_EQ(MemberNames(*owner), (std::vector<std::string>{"Keep"}));
    EXPECT_EQ(MemberNames(*target), (std::vector<std::string>{"Amount"}));
    LAbstractNode *amount = target->Member("Amount");
    EXPECT_EQ(amount->ClassId().Name(), TString("TimeableFloat"));
    EXPECT_EQ(EventValues<float>(*amount), (std::vector<float>{4.0f, -2.0f}));
    EXPECT_EQ(EventTimes(*amount), (std::vector<double>{0.0, 1.0}));
}

// With the same node and name for source and target, the old member has to go without taking the
// new one with it. The result stands at the end, behind After, rather than in the old place.
TEST(SConvertEventsToTimeableFloat, OneNodeAndOneNameLeaveOneMemberOfTheNewClass) {
    const TPtr<LAbstractNode> device = Compound("Device");
    AddTimeable<int>(*device, "TimeableEnum", "Steps", {3});
    device->AddInt("After", 0);
    SConvertEventsToTimeableFloat(*device, "Steps", *device, "Steps");
    EXPECT_EQ(MemberNames(*device), (std::vector<std::string>{"After", "Steps"}));
    EXPECT_EQ(device->Member("Steps")->ClassId().Name(), TString("TimeableFloat"));
    EXPECT_EQ(EventValues<float>(*device->Member("Steps")), (std::vector<float>{3.0f}));
}

// The last two arguments are the enum values for false and for true, in that order. With 4 and 9 a
// plain cast of the flag to 0 or 1 would not pass. The source stays on its owner here, unlike in
// the conversion to float.
TEST(SConvertBoolEventsToEnum, FollowsTheBoolEventsAndKeepsThem) {
    const TPtr<LAbstractNode> owner = Compound("Owner");
    const TPtr<LAbstractNode> target = Compound("Target");
    AddTimeable<bool>(*owner, "TimeableBool", "Sync", {true, false, true});
    SConvertBoolEventsToEnum(*owner, "Sync", *target, "SyncMode", 4, 9);
    EXPECT_TRUE(owner->HasMember("Sync"));
    LAbstractNode *mode = target->Member("SyncMode");
    EXPECT_EQ(mode->ClassId().Name(), TString("TimeableEnum"));
    EXPECT_EQ(EventValues<int>(*mode), (std::vector<int>{9, 4, 9}));
    EXPECT_EQ(EventTimes(*mode), (std::vector<double>{0.0, 1.0, 2.0}));
}

// Both member names are built into the step. Any value other than zero turns the flag on,
// including the negative one, and -0.0 counts as zero. NaN gives false, although a bare comparison
// with != 0 would yield true for it.
TEST(SConvertFilterToFilter2, BecomesTheControlleeFlagOnTheTarget) {
    const TPtr<LAbstractNode> node = Compound("Filter");
    const TPtr<LAbstractNode> target = Compound("Device");
    AddTimeable<float>(*node, "TimeableFloat", "FilterToFilter2",
                       {0.0f, 0.5f, -1.0f, std::numeric_limits<float>::quiet_NaN(), -0.0f});
    SConvertFilterToFilter2(*node, *target);
    EXPECT_FALSE(node->HasMember("FilterToFilter2"));
    EXPECT_EQ(MemberNames(*target), (std::vector<std::string>{"FilterControllee"}));
    LAbstractNode *flag = target->Member("FilterControllee");
    EXPECT_EQ(flag->ClassId().Name(), TString("TimeableBool"));
    EXPECT_EQ(EventValues<bool>(*flag), (std::vector<bool>{false, true, true, false, false}));
}

TEST(SMoveMember, MovesByReferenceUnderTheNewOrOldName) {
    const TPtr<LAbstractNode> from = Compound("From");
    const TPtr<LAbstractNode> to = Compound("To");
    // The pointers are kept so that the results can be compared by identity: the node itself
    // changes its parent and is not copied. Passing null as the new name keeps the old one, and
    // moved members are appended in call order behind First.
    LAbstractNode *gain = from->AddFloat("Gain", 0.5f);
    LAbstractNode *pan = from->AddFloat("Pan", 0.0f);
    to->AddInt("First", 1);
    EXPECT_EQ(SMoveMember(*from, *to, "Gain", "Volume", true), gain);
    EXPECT_EQ(SMoveMember(*from, *to, "Pan", nullptr, false), pan);
    EXPECT_EQ(MemberNames(*from), std::vector<std::string>{});
    EXPECT_EQ(MemberNames(*to), (std::vector<std::string>{"First", "Volume", "Pan"}));
}

// The last argument tells whether the member is required. If it isn't, a missing one gives null.
// If it is, an error names the member and the class of the source node. The target stays empty in
// both cases.
TEST(SMoveMember, AMissingMemberIsNullOrAnError) {
    const TPtr<LAbstractNode> from = Compound("From");
    const TPtr<LAbstractNode> to = Compound("To");
    EXPECT_EQ(SMoveMember(*from, *to, "Gain", nullptr, false), nullptr);
    EXPECT_EQ(NodeError([&] { SMoveMember(*from, *to, "Gain", nullptr, true); }),
              "Member \"Gain\" of Class From is missing");
    EXPECT_EQ(MemberNames(*to), std::vector<std::string>{});
}

} // namespace
} // namespace NDocumentVersions
