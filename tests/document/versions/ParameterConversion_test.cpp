/*
 * Checks the conversion of stored float values through a converter, from a single value up to the
 * events and controller range of a whole parameter. TTenths is a simple converter that records how
 * often it is used and when it is deleted. SClampValue borrows its converter, while the calls that
 * take a path also take over a converter made with new. The last tests check the gain range that
 * belongs to each volume type.
 */
#include "document/versions/ParameterConversion.h"

#include "step_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AddFloatList;
using step_testing::AddParameter;
using step_testing::Compound;
using step_testing::FloatAt;
using step_testing::NodeError;
using step_testing::Value;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// 0..10 onto 0..1, counting the values it is asked to convert and telling when it is deleted.
class TTenths : public TUFITConverter {
public:
    // The base takes the output range before the input range, so 5 converts to 0.5.
    explicit TTenths(bool *deleted = nullptr) : TUFITConverter(0.0f, 1.0f, 0.0f, 10.0f), mDeleted(deleted) {}
    ~TTenths() override {
        if (mDeleted != nullptr)
            *mDeleted = true;
    }
    // Counting here shows whether a value was really converted or just replaced by an end of the
    // range; the counter is mutable because Convert is const.
    float Convert(float x) const override {
        ++mConversions;
        return TUFITConverter::Convert(x);
    }
    mutable int mConversions = 0;

private:
    bool *mDeleted;
};

// The two ends of the input range are still converted. Values beyond them get the nearest output
// end without a call to Convert, and NaN gets the lower end.
TEST(SClampValue, HoldsValuesOutsideTheInputRangeAtTheOutputEnds) {
    struct Case {
        float value;
        float expected;
        int conversions;
    };
    const std::vector<Case> cases = {
        {kNaN, 0.0f, 0},
        {-0.5f, 0.0f, 0},
        {0.0f, 0.0f, 1},
        {5.0f, 0.5f, 1},
        {10.0f, 1.0f, 1},
        {10.5f, 1.0f, 0},
        {std::numeric_limits<float>::infinity(), 1.0f, 0},
    };
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> node = Compound("UserFloat");
        node->AddFloat("Value", c.value);
        const TTenths converter;
        SClampValue(*node, converter);
        EXPECT_EQ(FloatAt(*node, "Value"), c.expected) << c.value;
        EXPECT_EQ(converter.mConversions, c.conversions) << c.value;
    }
}

TEST(SClampValue, NeedsAFloatValue) {
    const TPtr<LAbstractNode> node = Compound("UserFloat");
    const TTenths converter;
    EXPECT_EQ(NodeError([&] { SClampValue(*node, converter); }), "Member \"Value\" of Class UserFloat is missing");
    node->AddInt("Value", 3);
    EXPECT_EQ(NodeError([&] { SClampValue(*node, converter); }),
              "Type mismatch: expected to get a value of type Float, but the document contained a value of type Int");
}

// The path is a list of names or element indexes closed by nullptr. Index 1 is the second slot,
// where 20 is held to 1.0; index 2 lies past the end and Gone doesn't exist, so those calls change
// nothing.
TEST(SClampValueAt, RewritesTheValueAtThePathAndNothingWhenAbsent) {
    const TPtr<LAbstractNode> device = Compound("Device");
    AddFloatList(*device, "Slots", "Slot", {2.0f, 20.0f});
    SClampValueAt(device.Get(), new TTenths, "Slots", "1", nullptr);
    SClampValueAt(device.Get(), new TTenths, "Slots", "2", nullptr);
    SClampValueAt(device.Get(), new TTenths, "Gone", nullptr);
    EXPECT_EQ(FloatAt(*device, "Slots/0/Value"), 2.0f);
    EXPECT_EQ(FloatAt(*device, "Slots/1/Value"), 1.0f);
}

// Of the events, 5 becomes 0.5, 12 lies above the range and becomes 1.0, and NaN becomes 0.0. The
// controller's Min and Max are converted too, but the parameter's own Value stays at 5.
TEST(SConvertParameter, ConvertsEventsAndControllerRangeButNotTheManualValue) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode *parameter = AddParameter(*device, "Gain", {5.0f, 12.0f, kNaN}, 5.0f);
    LAbstractNode *range = parameter->AddNewCompoundMember("MidiControllerRange", "MidiControllerRange");
    range->AddNewCompoundMember("UserFloat", "Min")->AddFloat("Value", 2.0f);
    range->AddNewCompoundMember("UserFloat", "Max")->AddFloat("Value", 8.0f);

    SConvertParameter(device.Get(), new TTenths, "Gain", nullptr);

    EXPECT_EQ(FloatAt(*parameter, "ArrangerAutomation/Events/0/Value"), 0.5f);
    EXPECT_EQ(FloatAt(*parameter, "ArrangerAutomation/Events/1/Value"), 1.0f);
    EXPECT_EQ(FloatAt(*parameter, "ArrangerAutomation/Events/2/Value"), 0.0f);
    EXPECT_FLOAT_EQ(FloatAt(*parameter, "MidiControllerRange/Min/Value"), 0.2f);
    EXPECT_FLOAT_EQ(FloatAt(*parameter, "MidiControllerRange/Max/Value"), 0.8f);
    EXPECT_EQ(FloatAt(*parameter, "Value"), 5.0f);
}

TEST(SConvertParameter, WithoutControllerRangeConvertsTheEventsOnly) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode *parameter = AddParameter(*device, "Gain", {10.0f}, 10.0f);
    SConvertParameter(device.Get(), new TTenths, "Gain", nullptr);
    EXPECT_EQ(FloatAt(*parameter, "ArrangerAutomation/Events/0/Value"), 1.0f);
    EXPECT_FALSE(parameter->HasMember("MidiControllerRange"));
}

// An absent parameter is passed over in silence, but one that exists without ArrangerAutomation is
// an error. NodeError gives the text "no error" when nothing is thrown.
TEST(SConvertParameter, AnExistingParameterNeedsItsAutomation) {
    const TPtr<LAbstractNode> device = Compound("Device");
    device->AddNewCompoundMember("TimeableFloat", "Gain");
    EXPECT_EQ(NodeError([&] { SConvertParameter(device.Get(), new TTenths, "Gain", nullptr); }),
              "Member \"ArrangerAutomation\" of Class TimeableFloat is missing");
    EXPECT_EQ(NodeError([&] { SConvertParameter(device.Get(), new TTenths, "Gone", nullptr); }), "no error");
}

// The three names lead to a normal end, a path that isn't found and an error on the way. The
// converter must be deleted each time, or it would leak, since the caller keeps no pointer to it.
TEST(SConvertParameter, ReleasesAConverterMadeForTheCallOnEveryWayOut) {
    const TPtr<LAbstractNode> device = Compound("Device");
    AddParameter(*device, "Gain", {1.0f}, 1.0f);
    device->AddNewCompoundMember("TimeableFloat", "Broken");
    for (const char *name : {"Gain", "Gone", "Broken"}) {
        bool deleted = false;
        NodeError([&] { SConvertParameter(device.Get(), new TTenths(&deleted), name, nullptr); });
        EXPECT_TRUE(deleted) << name;
    }
    bool deleted = false;
    SClampValueAt(device.Get(), new TTenths(&deleted), "Gain", nullptr);
    EXPECT_TRUE(deleted);
}

TEST(SLevelConverter, MapsPositionsOntoTheGainRangeOfTheType) {
    struct Case {
        int type;
        float min;
        float max;
    };
    // Types 6 and 17 get the same ends as type 3, so a type without a volume table still has a
    // range, and GetVolumeType gives back the number as passed.
    const std::vector<Case> cases = {
        {0, 0.000316227757f, 1.0f},        {1, 0.000316227757f, 1.99526238f},  {2, 0.00999999978f, 1.41253757f},
        {3, 0.000316227757f, 15.8489332f}, {4, 0.000501187285f, 1.99526238f},  {5, 0.00794328004f, 1.0f},
        {6, 0.000316227757f, 15.8489332f}, {17, 0.000316227757f, 15.8489332f},
    };
    for (const Case &c : cases) {
        const TPtr<TUFITConverterLevel> level = SLevelConverter(c.type);
        EXPECT_EQ(level->GetReferenceCount(), 1) << c.type;
        EXPECT_EQ(level->GetVolumeType(), c.type);
        EXPECT_EQ(level->GetInputMin(), 0.0f);
        EXPECT_EQ(level->GetInputMax(), 1.0f);
        EXPECT_EQ(level->GetOutputMin(), c.min) << c.type;
        EXPECT_EQ(level->GetOutputMax(), c.max) << c.type;
    }
    const TPtr<TUFITConverterLevel> unity = SLevelConverter(0);
    EXPECT_FLOAT_EQ(unity->Convert(1.0f), 1.0f);
}

// Only the types 0 to 5 have a volume table; converting with another type is an internal fault.
TEST(SLevelConverterDeathTest, ConvertingWithATypeWithoutATableEndsTheProcess) {
    const TPtr<TUFITConverterLevel> level = SLevelConverter(6);
    // Making the converter succeeds; only using it ends the process. EXPECT_DEATH runs the call in
    // a child process and matches the text against its error output.
    EXPECT_DEATH(level->Convert(0.5f), "volumeType < kTypeCount");
    EXPECT_DEATH(level->ConvertBack(0.5f), "volumeType < kTypeCount");
}

} // namespace
} // namespace NDocumentVersions
