/*
 * Checks the table rows that drive range changes in device parameters. A TRangeConverter is a
 * compact description from which Make builds a live converter object; a TRangeRow joins such a
 * description with an operation and a path. SApplyRangeRow walks the path and runs the operation
 * on the node it reaches, SApplyRangeRowToElements does so below the elements of a list, and
 * SAppendRangeSet turns a shared set of members into rows under one parent path. Paths that lead
 * nowhere are skipped without an error.
 */
#include "document/versions/TRangeRow.h"

#include "range_step_testing.h"
#include "step_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace NDocumentVersions {
namespace {

using R = TRangeConverter;
using range_testing::LevelHigh;
using range_testing::LevelLow;
using step_testing::AddParameter;
using step_testing::Compound;
using step_testing::FloatAt;

TEST(TRangeConverter, MakesANewConverterOfItsClassAndState) {
    struct Case {
        const char *name;
        TRangeConverter converter;
        // A reference is enough, since type_info objects live until the program ends.
        const std::type_info &type;
        float ranges[4]; // output min, output max, input min, input max
        // These checks cast without testing, so the class named in a lambda has to agree with the
        // type given beside it.
        std::function<bool(const TUFITConverter &)> further;
    };
    const auto none = [](const TUFITConverter &) { return true; };
    // With two arguments Quanting uses the same range for input and output, and Bypass runs both
    // from its argument to 48. For the curved ones the ends belong together: 2^4 = 16, 10^3.477121
    // is about 3000 and 8.408964^4 is about 5000.
    const std::vector<Case> cases = {
        {"Linear", R::Linear(0, 131.25f, 0, 1.3125f), typeid(TUFITConverter), {0, 131.25f, 0, 1.3125f}, none},
        {"Level",
         R::Level(4),
         typeid(TUFITConverterLevel),
         {LevelLow(4), LevelHigh(4), 0, 1},
         [](const TUFITConverter &c) { return static_cast<const TUFITConverterLevel &>(c).GetVolumeType() == 4; }},
        {"Quanting",
         R::Quanting(-48, 48),
         typeid(TUFITConverterQuanting),
         {-48, 48, -48, 48},
         [](const TUFITConverter &c) { return static_cast<const TUFITConverterQuanting &>(c).GetQuantum() == 1.0f; }},
        {"Quanting from", R::Quanting(50, 200, 0.5f, 2), typeid(TUFITConverterQuanting), {50, 200, 0.5f, 2}, none},
        {"Bypass", R::Bypass(-2), typeid(TUFITConverterQuantingBypass), {-2, 48, -2, 48}, none},
        {"ExpBase2", R::ExpBase2(), typeid(TUFITConverterExpBase2), {1, 16, 0, 4}, none},
        {"Root", R::Root(0.01f, 20), typeid(TUFITConverterRoot), {0.01f, 20, 0, 1}, none},
        {"Exp",
         R::Exp(100),
         typeid(TUFITConverterExp),
         {0, 0.99f, 0, 1},
         [](const TUFITConverter &c) { return static_cast<const TUFITConverterExp &>(c).GetBase() == 100.0f; }},
        {"Reciprocal", R::Reciprocal(), typeid(TUFITConverterReciprocal), {1, range_testing::kHuge, 0, 1}, none},
        {"Log10", R::Log10(30, 22000), typeid(TUFITConverterLog10), {30, 22000, 0, 1}, none},
        {"Log",
         R::Log(0.01f, 3000, -2, 3.477121f),
         typeid(TUFITConverterLog),
         {0.01f, 3000, -2, 3.477121f},
         [](const TUFITConverter &c) { return static_cast<const TUFITConverterLog &>(c).GetBase() == 10.0f; }},
        {"ToPower",
         R::ToPower(0, 5000, 0, 8.408964f, 4),
         typeid(TUFITConverterToPower),
         {0, 5000, 0, 8.408964f},
         [](const TUFITConverter &c) { return static_cast<const TUFITConverterToPower &>(c).GetPower() == 4.0f; }},
    };
    for (const Case &c : cases) {
        const TPtr<TUFITConverter> made = c.converter.Make();
        // Stops the test on null, because the lines below dereference the pointer.
        ASSERT_NE(made.Get(), nullptr) << c.name;
        // A count of 1 means that the returned pointer is the sole owner.
        EXPECT_EQ(made->GetReferenceCount(), 1) << c.name;
        // Applied to a dereferenced polymorphic object, typeid gives the dynamic class, so a plain
        // base converter in place of a derived one is noticed.
        EXPECT_EQ(typeid(*made), c.type) << c.name;
        EXPECT_EQ(made->GetOutputMin(), c.ranges[0]) << c.name;
        EXPECT_EQ(made->GetOutputMax(), c.ranges[1]) << c.name;
        EXPECT_EQ(made->GetInputMin(), c.ranges[2]) << c.name;
        EXPECT_EQ(made->GetInputMax(), c.ranges[3]) << c.name;
        EXPECT_TRUE(c.further(*made)) << c.name;
        // A second Make has to build another object while the first is still held; converters are
        // not shared between calls.
        EXPECT_NE(c.converter.Make().Get(), made.Get()) << c.name;
    }
}

// Device {Holder: {Slot: {Value: [Element {Envelope: {Time: parameter}}]}}, Level: {Value: 0.5}}
TPtr<LAbstractNode> Device() {
    TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode *slot = device->AddNewCompoundMember("Holder", "Holder")->AddNewCompoundMember("Slot", "Slot");
    LAbstractNode *element = slot->AddNewMember("RemoteableList", NNodeKind::kList, "Value")
                                 ->AddNewElement("Element", NNodeKind::kCompound, 0);
    // Two automation events, 0.5 inside the input range 0 .. 2 used below and 3 beyond it, so one
    // row shows both scaling and clamping.
    AddParameter(*element->AddNewCompoundMember("Envelope", "Envelope"), "Time", {0.5f, 3}, 0.5f);
    device->AddNewCompoundMember("RemoteableFloat", "Level")->AddFloat("Value", 0.5f);
    return device;
}

TEST(SApplyRangeRow, PassesThePathPartByPartToTheRowsOperation) {
    struct Case {
        TRangeRow row;
        float time[2];
        float level;
    };
    const float quarter = 0.25f; // 0.5 on 0 .. 2 onto 0 .. 1
    // Linear(0, 1, 0, 2) takes the output range first. An event of 0.5 becomes 0.25, and 3 is held
    // at 2 and becomes 1. The rows also check the node they do not name, so a row that strays to
    // another parameter is caught.
    const std::vector<Case> cases = {
        {{ERangeOperation::kConvert, "Holder/Slot/Value/0/Envelope/Time", R::Linear(0, 1, 0, 2)}, {quarter, 1}, 0.5f},
        {{ERangeOperation::kClamp, "Level", R::Linear(0, 1, 0, 2)}, {0.5f, 3}, quarter},
        // Paths that lead nowhere: a missing member, an index past the list, a missing leaf.
        {{ERangeOperation::kConvert, "Holder/Slot/Value/1/Envelope/Time", R::Linear(0, 1, 0, 2)}, {0.5f, 3}, 0.5f},
        {{ERangeOperation::kConvert, "Holder/Lot/Value/0/Envelope/Time", R::Linear(0, 1, 0, 2)}, {0.5f, 3}, 0.5f},
        {{ERangeOperation::kClamp, "Gone", R::Linear(0, 1, 0, 2)}, {0.5f, 3}, 0.5f},
    };
    for (const Case &c : cases) {
        // Rows change the tree in place, so each case needs a fresh device.
        const TPtr<LAbstractNode> device = Device();
        SApplyRangeRow(device.Get(), c.row);
        const char *events = "Holder/Slot/Value/0/Envelope/Time/ArrangerAutomation/Events/";
        EXPECT_EQ(FloatAt(*device, (std::string(events) + "0/Value").c_str()), c.time[0]) << c.row.mPath;
        EXPECT_EQ(FloatAt(*device, (std::string(events) + "1/Value").c_str()), c.time[1]) << c.row.mPath;
        EXPECT_EQ(FloatAt(*device, "Level/Value"), c.level) << c.row.mPath;
    }
}

TEST(SApplyRangeRowToElements, AppliesTheRowBelowEachElementOfTheList) {
    const TPtr<LAbstractNode> device = Compound("Device");
    // The path is relative to a list element, not to the device. Quanting(0, 10) cuts to whole
    // numbers and holds them within 0 .. 10.
    const TRangeRow send{ERangeOperation::kConvert, "Send", R::Quanting(0, 10)};
    SApplyRangeRowToElements(device.Get(), "Sends", send); // no list: nothing
    LAbstractNode *sends = device->AddNewMember("RemoteableList", NNodeKind::kList, "Sends");
    // The list exists now but is empty, which must pass just as quietly.
    SApplyRangeRowToElements(device.Get(), "Sends", send);
    for (float value : {2.5f, 12.0f})
        AddParameter(*sends->AddNewElement("SendInfo", NNodeKind::kCompound, sends->Count()), "Send", {value}, value);
    sends->AddNewElement("SendInfo", NNodeKind::kCompound, sends->Count()); // without a send: skipped
    SApplyRangeRowToElements(device.Get(), "Sends", send);
    // 2.5 is truncated to 2, and the 12 below is held at the upper end 10.
    EXPECT_EQ(FloatAt(*sends, "0/Send/ArrangerAutomation/Events/0/Value"), 2.0f);
    EXPECT_EQ(FloatAt(*sends, "1/Send/ArrangerAutomation/Events/0/Value"), 10.0f);
    // kConvert has changed the event in the automation but not the parameter's own Value, which is
    // still 12.
    EXPECT_EQ(FloatAt(*sends, "1/Send/Value"), 12.0f);
}

TEST(SAppendRangeSet, AppendsAPathBelowTheParentForEachMemberInOrder) {
    // The set is constexpr, so such tables can be constants; a converter object comes into being
    // when Make is called.
    constexpr TRangeMember set[] = {{"AttackTime", R::Log10(0.1f, 20000)}, {"RepeatTime", R::Quanting(0, 14)}};
    // The row already present shows that the set is appended and does not replace what was there.
    std::vector<TRangeRow> rows = {{ERangeOperation::kClamp, "First", R::Reciprocal()}};
    SAppendRangeSet(rows, ERangeOperation::kConvert, "AuxEnv/Slot/Value/0", set);
    // Has to be fatal, as the checks below index rows 1 and 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].mPath, "AuxEnv/Slot/Value/0/AttackTime");
    EXPECT_EQ(rows[2].mPath, "AuxEnv/Slot/Value/0/RepeatTime");
    EXPECT_EQ(rows[2].mOperation, ERangeOperation::kConvert);
    // The converter is copied along with the path: the second row still makes the Quanting of the
    // second member.
    EXPECT_EQ(typeid(*rows[2].mConverter.Make()), typeid(TUFITConverterQuanting));
    EXPECT_EQ(rows[1].mConverter.Make()->GetOutputMax(), 20000.0f);
}

} // namespace
} // namespace NDocumentVersions
