/*
 * Checks the helpers that append events to an automation list and those that build the chain from
 * parameter to list. SAddTimeableEvents creates the chain and returns its empty list, to which the
 * SAddEvent family then appends. SAddTimeableBoolEvent does both in one call and places its event
 * at the default time.
 */
#include "document/versions/TimeableEvents.h"

#include "event_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using event_testing::EventTimes;
using event_testing::EventValues;
using step_testing::Compound;
using step_testing::MemberNames;
using step_testing::Value;

TEST(SAddEvent, AppendsTimeThenValueWithAFreshId) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode &events = SAddTimeableEvents(*device, "TimeableBool", "On");
    SAddBoolEvent(events, true, 4.5);
    SAddBoolEvent(events, false, 6.0);
    // Events keep the order of the calls, and the reads of elements 0 and 1 below need both to
    // exist.
    ASSERT_EQ(events.Count(), 2);
    EXPECT_EQ(MemberNames(*events.ElementAt(0)), (std::vector<std::string>{"Time", "Value"}));
    // Ids within a list have to differ, so the second event may not reuse the first one's.
    EXPECT_NE(events.IdOf(events.ElementAt(0)), events.IdOf(events.ElementAt(1)));
    EXPECT_EQ(EventValues<bool>(*device->Member("On")), (std::vector<bool>{true, false}));
    EXPECT_EQ(EventTimes(*device->Member("On")), (std::vector<double>{4.5, 6.0}));

    struct Case {
        // A plain function pointer suffices because the lambdas below capture nothing; each fixes
        // its own value and time.
        void (*add)(LAbstractNode &);
        const char *eventClass;
        const char *valueClass;
    };
    for (const Case &c :
         std::vector<Case>{{[](LAbstractNode &list) { SAddBoolEvent(list, true, 1.0); }, "BoolEvent", "Bool"},
                           {[](LAbstractNode &list) { SAddFloatEvent(list, 0.25f, 1.0); }, "FloatEvent", "Float"},
                           {[](LAbstractNode &list) { SAddEnumEvent(list, -3, 1.0); }, "EnumEvent", "Int"}}) {
        // A new list for each case makes element 0 the event just added.
        const TPtr<LAbstractNode> list = LAbstractNode::CreateNamed(TString("RemoteableList"), NNodeKind::kList);
        c.add(*list);
        LAbstractNode *event = list->ElementAt(0);
        EXPECT_EQ(event->ClassId().Name(), TString(c.eventClass));
        EXPECT_EQ(event->Member("Time")->ClassId().Name(), TString("Double"));
        EXPECT_EQ(event->Member("Value")->ClassId().Name(), TString(c.valueClass)) << c.eventClass;
    }
}

TEST(SAddTimeableBoolEvent, BuildsTheChainWithTheDefaultEvent) {
    const TPtr<LAbstractNode> device = Compound("Device");
    device->AddInt("Id", 1);
    SAddTimeableBoolEvent(*device, "IsOn", true);
    EXPECT_EQ(MemberNames(*device), (std::vector<std::string>{"Id", "IsOn"}));
    LAbstractNode *parameter = device->Member("IsOn");
    EXPECT_EQ(parameter->ClassId().Name(), TString("TimeableBool"));
    // Unlike the builders that also add a manual value, this one leaves the parameter with its
    // automation alone.
    EXPECT_EQ(MemberNames(*parameter), (std::vector<std::string>{"ArrangerAutomation"}));
    EXPECT_EQ(parameter->Member("ArrangerAutomation")->ClassId().Name(), TString("ListAutomation"));
    EXPECT_EQ(SEventsOf(*parameter).ClassId().Name(), TString("RemoteableList"));
    EXPECT_EQ(SEventsOf(*parameter).Kind(), NNodeKind::kList);
    EXPECT_EQ(EventValues<bool>(*parameter), (std::vector<bool>{true}));
    EXPECT_EQ(EventTimes(*parameter), (std::vector<double>{-63072000.0}));
}

TEST(SAddTimeableEvents, GivesBackTheEmptyListOfTheClass) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode &events = SAddTimeableEvents(*device, "TimeableEnum", "Mode");
    EXPECT_EQ(device->Member("Mode")->ClassId().Name(), TString("TimeableEnum"));
    // Comparing addresses shows that the returned reference is the list inside the device, so
    // events added through it land in the tree.
    EXPECT_EQ(&events, device->NodeAtPath("Mode/ArrangerAutomation/Events"));
    EXPECT_EQ(events.Count(), 0);
}

} // namespace
} // namespace NDocumentVersions
