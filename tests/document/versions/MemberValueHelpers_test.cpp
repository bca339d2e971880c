/*
 * Checks the helpers that read and add values wrapped in compound members of a node. The adders
 * put a compound at the end of the node and a base-typed Value inside it; a name already taken is
 * refused. Other tests cover the check that scenes are named by their position, and the Manual
 * member that is derived from a parameter's manual value or, failing that, from its first
 * automation event.
 */
#include "document/versions/MemberValueHelpers.h"

#include "step_testing.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AddFloatList;
using step_testing::AddParameter;
using step_testing::Compound;
using step_testing::NodeError;
using step_testing::Value;

// The default is given for an absent member and for a null node, but not for a member of another
// type: Size is an Int, so asking for its text is an error.
TEST(SGetStringMember, ReadsTheTextOrGivesTheDefault) {
    const TPtr<LAbstractNode> file = Compound("FileRef");
    file->AddNewMember("String", NNodeKind::kBaseType, "Path");
    Value(file->Member("Path")).SetValue(TString("/samples/kick.wav"));
    file->AddInt("Size", 1);
    EXPECT_EQ(SGetStringMember(file.Get(), "Path", TString("none")), TString("/samples/kick.wav"));
    EXPECT_EQ(SGetStringMember(file.Get(), "Name", TString("none")), TString("none"));
    EXPECT_EQ(SGetStringMember(nullptr, "Path", TString("none")), TString("none"));
    EXPECT_EQ(NodeError([&] { SGetStringMember(file.Get(), "Size", TString()); }),
              "Type mismatch: expected to get a value of type String, but the document contained a value of type Int");
}

TEST(SAddValued, AddsAValueCompoundLastWithItsBaseTypedValue) {
    const TPtr<LAbstractNode> scene = Compound("Scene");
    scene->AddInt("Id", 3);
    SAddIntValued(*scene, "RemoteableInt", "TimeSignatureId", 201);
    SAddUserFloat(*scene, "Tempo", 120.5f);
    SAddRemoteableBool(*scene, "IsTempoEnabled", true);

    std::vector<std::string> names;
    for (const LAbstractNode::TMember *member : scene->Members())
        names.push_back(member->Name().ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Id", "TimeSignatureId", "Tempo", "IsTempoEnabled"}));

    struct Case {
        const char *path;
        const char *className;
        const char *valueClass;
        std::int32_t valueTypeId;
    };
    // The outer compound is expected with class number 0, while its Value carries the number of
    // its base type: 17 for Int, 18 for Float, 16 for Bool.
    for (const Case &c : std::vector<Case>{{"TimeSignatureId", "RemoteableInt", "Int", 17},
                                           {"Tempo", "UserFloat", "Float", 18},
                                           {"IsTempoEnabled", "RemoteableBool", "Bool", 16}}) {
        LAbstractNode *holder = scene->Member(c.path);
        EXPECT_EQ(holder->ClassId(), TClassId(0, TString(c.className))) << c.path;
        EXPECT_EQ(holder->Member("Value")->ClassId(), TClassId(c.valueTypeId, TString(c.valueClass))) << c.path;
    }
    EXPECT_EQ(Value(scene->NodeAtPath("TimeSignatureId/Value")).GetValue<int>(), 201);
    EXPECT_EQ(Value(scene->NodeAtPath("Tempo/Value")).GetValue<float>(), 120.5f);
    EXPECT_TRUE(Value(scene->NodeAtPath("IsTempoEnabled/Value")).GetValue<bool>());
}

TEST(SAddValued, TheRemoteableAddersGiveBackTheNewMember) {
    const TPtr<LAbstractNode> device = Compound("Device");
    const std::vector<LAbstractNode *> added{
        &SAddRemoteableBool(*device, "On", true), &SAddRemoteableDouble(*device, "Length", 2.5),
        &SAddRemoteableEnum(*device, "Mode", 3), &SAddRemoteableInt(*device, "Count", -7),
        &SAddRemoteableString(*device, "Label", TString("Lead"))};
    // Comparing addresses shows that each adder returns the member now held by the node, not a
    // copy and not the inner Value.
    EXPECT_EQ(added,
              (std::vector<LAbstractNode *>{device->Member("On"), device->Member("Length"), device->Member("Mode"),
                                            device->Member("Count"), device->Member("Label")}));

    struct Case {
        const char *name;
        const char *className;
        const char *valueClass;
    };
    // RemoteableEnum has no value class of its own: its Value is a plain Int.
    for (const Case &c : std::vector<Case>{{"On", "RemoteableBool", "Bool"},
                                           {"Length", "RemoteableDouble", "Double"},
                                           {"Mode", "RemoteableEnum", "Int"},
                                           {"Count", "RemoteableInt", "Int"},
                                           {"Label", "RemoteableString", "String"}}) {
        EXPECT_EQ(device->Member(c.name)->ClassId().Name(), TString(c.className)) << c.name;
        EXPECT_EQ(device->Member(c.name)->Member("Value")->ClassId().Name(), TString(c.valueClass)) << c.name;
    }
    EXPECT_TRUE(Value(device->NodeAtPath("On/Value")).GetValue<bool>());
    EXPECT_EQ(Value(device->NodeAtPath("Length/Value")).GetValue<double>(), 2.5);
    EXPECT_EQ(Value(device->NodeAtPath("Mode/Value")).GetValue<int>(), 3);
    EXPECT_EQ(Value(device->NodeAtPath("Count/Value")).GetValue<int>(), -7);
    EXPECT_EQ(Value(device->NodeAtPath("Label/Value")).GetValue<TString>(), TString("Lead"));
}

TEST(SAddValued, ANameTakenAlreadyIsAnError) {
    const TPtr<LAbstractNode> scene = Compound("Scene");
    SAddRemoteableBool(*scene, "IsOn", false);
    EXPECT_EQ(NodeError([&] { SAddRemoteableBool(*scene, "IsOn", true); }), "Class Scene already has member IsOn");
    // The refused call asked for true; the value still being false shows that the first member
    // wasn't overwritten.
    EXPECT_FALSE(Value(scene->NodeAtPath("IsOn/Value")).GetValue<bool>());
}

// A list of scenes named by the texts.
TPtr<LAbstractNode> Scenes(const std::vector<const char *> &names) {
    TPtr<LAbstractNode> scenes = LAbstractNode::CreateNamed(TString("RemoteableList"), NNodeKind::kList);
    for (const char *name : names) {
        LAbstractNode *scene = scenes->AddNewElement("Scene", NNodeKind::kCompound, scenes->Count());
        // Null makes a scene with no Name member at all, as opposed to "", which makes one with an
        // empty text.
        if (name == nullptr)
            continue;
        LAbstractNode *holder = scene->AddNewCompoundMember("String", "Name");
        holder->AddNewMember("String", NNodeKind::kBaseType, "Value");
        Value(holder->Member("Value")).SetValue(TString(name));
    }
    return scenes;
}

// The expected number is the element's index plus one. Space around the number, a plus sign and
// leading zeros are accepted; trailing letters, a space after the sign, a lone sign, an empty text
// or a missing name are not. 4294967298 is 2^32 + 2, which would wrap to 2 in 32 bits and wrongly
// match the second scene.
TEST(SAllNamedByNumber, AsksEveryElementToBeNamedByItsOwnNumber) {
    struct Case {
        std::vector<const char *> names;
        bool expected;
    };
    const std::vector<Case> cases = {
        {{}, true},
        {{"1", "2", "3"}, true},
        {{"1", " 2 ", "+3"}, true},
        {{"1", "\t2\r\n"}, true},
        {{"1", "3"}, false},
        {{"1", "2a"}, false},
        {{"1", "+ 2"}, false},
        {{"1", ""}, false},
        {{"1", "-"}, false},
        {{"1", nullptr}, false},
        {{"0"}, false},
        {{"01", "02"}, true},
        {{"1", "4294967298"}, false},
    };
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> scenes = Scenes(c.names);
        EXPECT_EQ(SAllNamedByNumber(0, scenes->Count(), *scenes), c.expected) << testing::PrintToString(c.names);
    }
    const TPtr<LAbstractNode> scenes = Scenes({"x", "2", "3"});
    // The numbers are a first index and the index past the last: x at index 0 is left out, while 2
    // and 3 are still matched by their place in the whole list, not in the range.
    EXPECT_TRUE(SAllNamedByNumber(1, 3, *scenes));
}

// Each manual value differs from the parameter's event, so the result shows which one was used. An
// enum drops the fraction, so -2.75 gives -2 and not -3. A bool is true for 0.5, which would be
// lost if it were cut to a whole number first.
TEST(SMakeManual, TakesTheManualValueWhenItHoldsOne) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode *mode = AddParameter(*device, "Mode", {1.0f}, 0.0f);
    mode->AddFloat("ManualValue", -2.75f);
    LAbstractNode *on = AddParameter(*device, "On", {0.0f}, 0.0f);
    on->AddFloat("ManualValue", 0.5f);
    LAbstractNode *gain = AddParameter(*device, "Gain", {0.0f}, 0.0f);
    gain->AddFloat("ManualValue", 0.25f);

    SMakeManualEnum(*mode);
    SMakeManualBool(*on);
    SMakeManualFloat(*gain);

    EXPECT_EQ(mode->Member("Manual")->ClassId().Name(), TString("RemoteableEnum"));
    EXPECT_EQ(Value(mode->NodeAtPath("Manual/Value")).GetValue<int>(), -2);
    EXPECT_EQ(on->Member("Manual")->ClassId().Name(), TString("RemoteableBool"));
    EXPECT_TRUE(Value(on->NodeAtPath("Manual/Value")).GetValue<bool>());
    EXPECT_EQ(gain->Member("Manual")->ClassId().Name(), TString("RemoteableFloat"));
    EXPECT_EQ(Value(gain->NodeAtPath("Manual/Value")).GetValue<float>(), 0.25f);
}

TEST(SMakeManual, FallsBackOnTheFirstEventWithoutAManualValue) {
    // The largest float and NaN both mark a ManualValue that holds nothing, so the first event,
    // 0.625, is used and not the later 0.0.
    for (float mark : {std::numeric_limits<float>::max(), std::numeric_limits<float>::quiet_NaN()}) {
        const TPtr<LAbstractNode> device = Compound("Device");
        LAbstractNode *gain = AddParameter(*device, "Gain", {0.625f, 0.0f}, 0.0f);
        gain->AddFloat("ManualValue", mark);
        SMakeManualFloat(*gain);
        EXPECT_EQ(Value(gain->NodeAtPath("Manual/Value")).GetValue<float>(), 0.625f) << mark;
    }
    // Here ManualValue is absent altogether, and the event holds an Int, which the enum takes over
    // as it is.
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode *mode = device->AddNewCompoundMember("TimeableEnum", "Mode");
    LAbstractNode *events = mode->AddNewCompoundMember("ArrangerAutomation", "ArrangerAutomation")
                                ->AddNewMember("RemoteableList", NNodeKind::kList, "Events");
    events->AddNewElement("EnumEvent", NNodeKind::kCompound, 0)->AddInt("Value", 3);
    SMakeManualEnum(*mode);
    EXPECT_EQ(Value(mode->NodeAtPath("Manual/Value")).GetValue<int>(), 3);

    // With neither a manual value nor automation there is nothing to derive from. The call fails
    // without adding Manual, so the parameter isn't left half changed.
    LAbstractNode *bare = device->AddNewCompoundMember("TimeableBool", "Bare");
    EXPECT_EQ(NodeError([&] { SMakeManualBool(*bare); }),
              "Member \"ArrangerAutomation\" of Class TimeableBool is missing");
    EXPECT_FALSE(bare->HasMember("Manual"));
}

} // namespace
} // namespace NDocumentVersions
