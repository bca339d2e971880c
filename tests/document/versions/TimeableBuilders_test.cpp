/*
 * Checks the builders that add a complete automatable parameter to a device node, and the
 * predicates that tell the kind of such a parameter from its class. One table of cases drives the
 * builder tests for bool, float and enum, so the three have to produce the same structure and
 * differ only in class names and value. A parameter holds an event list with a single event and a
 * manual value, both carrying the value given to the builder. Failing calls have to leave the
 * device as it was.
 */
#include "document/versions/TimeableBuilders.h"

#include "step_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::Compound;
using step_testing::MemberNames;
using step_testing::NodeError;
using step_testing::Value;

std::string ClassOf(const LAbstractNode &node) { return node.ClassId().Name().ToStdString(); }

// One row for each builder. The value is fixed inside build and checked by expectValue, which lets
// a single test body handle bool, float and integer values without knowing their type.
struct TBuilderCase {
    const char *kind;
    std::function<void(LAbstractNode &, const char *)> build; // with the case's value
    const char *parameterClass;
    const char *eventClass;
    const char *manualClass;
    const char *valueClass;
    std::function<void(LAbstractNode &)> expectValue; // of a "Value" node
};

const std::vector<TBuilderCase> &BuilderCases() {
    // An enum is stored in an Int node, and -3 shows that its sign survives. A new kind of
    // parameter needs only another row here to run through both builder tests.
    static const std::vector<TBuilderCase> cases = {
        {"bool", [](LAbstractNode &node, const char *name) { SAddTimeableBool(node, name, true); }, "TimeableBool",
         "BoolEvent", "RemoteableBool", "Bool",
         [](LAbstractNode &value) { EXPECT_TRUE(Value(&value).GetValue<bool>()); }},
        {"float", [](LAbstractNode &node, const char *name) { SAddTimeableFloat(node, name, 0.0f); }, "TimeableFloat",
         "FloatEvent", "RemoteableFloat", "Float",
         [](LAbstractNode &value) { EXPECT_EQ(Value(&value).GetValue<float>(), 0.0f); }},
        {"enum", [](LAbstractNode &node, const char *name) { SAddTimeableEnum(node, name, -3); }, "TimeableEnum",
         "EnumEvent", "RemoteableEnum", "Int",
         [](LAbstractNode &value) { EXPECT_EQ(Value(&value).GetValue<std::int32_t>(), -3); }}};
    return cases;
}

TEST(TimeableBuilders, AddACompleteParameterWithOneEventAndItsManualValue) {
    for (const TBuilderCase &c : BuilderCases()) {
        SCOPED_TRACE(c.kind);
        const TPtr<LAbstractNode> device = Compound("Reverb");
        // An existing member makes the order visible: the new parameter has to come after it.
        device->AddFloat("Old", 1.0f);
        c.build(*device, "Return");
        EXPECT_EQ(MemberNames(*device), (std::vector<std::string>{"Old", "Return"}));
        LAbstractNode &parameter = *device->Member("Return");
        EXPECT_EQ(ClassOf(parameter), c.parameterClass);
        // The order of members counts in this comparison, so ArrangerAutomation has to be added
        // before Manual.
        EXPECT_EQ(MemberNames(parameter), (std::vector<std::string>{"ArrangerAutomation", "Manual"}));
        LAbstractNode &automation = *parameter.Member("ArrangerAutomation");
        EXPECT_EQ(ClassOf(automation), "ListAutomation");
        EXPECT_EQ(MemberNames(automation), std::vector<std::string>{"Events"});
        LAbstractNode &events = *automation.Member("Events");
        EXPECT_EQ(ClassOf(events), "RemoteableList");
        EXPECT_EQ(events.Kind(), NNodeKind::kList);
        // ASSERT protects the access to element 0 below, which needs the event to exist.
        ASSERT_EQ(events.Count(), 1);
        LAbstractNode &event = *events.ElementAt(0);
        EXPECT_EQ(ClassOf(event), c.eventClass);
        // The initial event lies at this large negative time, the same for all three kinds.
        EXPECT_EQ(Value(event.Member("Time")).GetValue<double>(), -63072000.0);
        EXPECT_EQ(ClassOf(*event.Member("Value")), c.valueClass);
        c.expectValue(*event.Member("Value"));
        LAbstractNode &manual = *parameter.Member("Manual");
        EXPECT_EQ(ClassOf(manual), c.manualClass);
        EXPECT_EQ(MemberNames(manual), std::vector<std::string>{"Value"});
        EXPECT_EQ(ClassOf(*manual.Member("Value")), c.valueClass);
        // The manual value has to agree with the value of the event, so one builder argument ends
        // up in two separate nodes.
        c.expectValue(*manual.Member("Value"));
    }
}

TEST(TimeableBuilders, ANameTheNodeHasIsAnErrorAndKeepsTheOldMember) {
    for (const TBuilderCase &c : BuilderCases()) {
        SCOPED_TRACE(c.kind);
        const TPtr<LAbstractNode> device = Compound("Reverb");
        c.build(*device, "Return");
        // The address is kept to show afterwards that the same node is still there, not an equal
        // one built in its place.
        LAbstractNode *first = device->Member("Return");
        EXPECT_EQ(NodeError([&] { c.build(*device, "Return"); }), "Class Reverb already has member Return");
        EXPECT_EQ(device->Member("Return"), first);
        EXPECT_EQ(MemberNames(*device), std::vector<std::string>{"Return"});
        // A count of 1 shows that the refused call did not add its event to the existing list
        // either.
        EXPECT_EQ(device->Member("Return")->NodeAtPath("ArrangerAutomation/Events")->Count(), 1);

        // Named members belong to compounds, so a list refuses the parameter with an error of its
        // own before any name could clash.
        const TPtr<LAbstractNode> list = LAbstractNode::CreateNamed(TString("RemoteableList"), NNodeKind::kList);
        EXPECT_EQ(NodeError([&] { c.build(*list, "Return"); }), "Using class RemoteableList as if it were a compound");
    }
}

// The kind follows from a comparison of the whole class name, not from a prefix or from the
// members. TimeableTimeSignature therefore counts as an enum and TimeableSongTempo as a float,
// while TimeableValue is none of the three. A different first letter or a trailing blank is enough
// to fail.
TEST(TimeableKindTests, TellTheKindByTheClass) {
    struct Case {
        TClassId classId;
        bool isBool, isEnum, isFloat;
    };
    const std::vector<Case> cases = {
        {TClassId(0, TString("TimeableBool")), true, false, false},
        {TClassId(0, TString("TimeableEnum")), false, true, false},
        {TClassId(0, TString("TimeablePluginEnum")), false, true, false},
        {TClassId(0, TString("TimeableTimeSignature")), false, true, false},
        {TClassId(0, TString("TimeableFloat")), false, false, true},
        {TClassId(0, TString("TimeablePluginFloat")), false, false, true},
        {TClassId(0, TString("TimeableSongTempo")), false, false, true},
        {TClassId(0, TString("TimeableValue")), false, false, false},
        {TClassId(0, TString("timeableFloat")), false, false, false},
        {TClassId(0, TString("TimeableFloat ")), false, false, false},
    };
    for (const Case &c : cases) {
        // The node stays empty, which shows that the predicates need nothing but the class.
        const TPtr<LAbstractNode> node = LAbstractNode::Create(c.classId, NNodeKind::kCompound);
        const std::string name = c.classId.Name().ToStdString();
        EXPECT_EQ(SIsTimeableBool(*node), c.isBool) << name;
        EXPECT_EQ(SIsTimeableEnum(*node), c.isEnum) << name;
        EXPECT_EQ(SIsTimeableFloat(*node), c.isFloat) << name;
    }
    // A base-type node of a listed name has another class id.
    const TPtr<LAbstractNode> value = LAbstractNode::CreateNamed(TString("Float"), NNodeKind::kBaseType);
    EXPECT_FALSE(SIsTimeableFloat(*value));
}

} // namespace
} // namespace NDocumentVersions
