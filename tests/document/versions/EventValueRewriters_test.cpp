/*
 * Checks the steps that rewrite automation values in place: table lookups for enums, truncation,
 * log range and fader law conversions, and a search for the largest value. AddTimeable builds a
 * parameter with one event per listed value and EventValues reads them back after the step. The
 * event versions leave the parameter's own Value alone, which has separate functions. The error
 * tests also compare the events afterwards, because a failing step keeps what it has written so
 * far.
 */
#include "document/versions/EventValueRewriters.h"

#include "document/versions/FaderLaws.h"
#include "event_testing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace NDocumentVersions {
namespace {

using event_testing::AddTimeable;
using event_testing::EventValues;
using step_testing::Compound;
using step_testing::NodeError;
using step_testing::Value;

// The results 5, 7 and 9 all lie outside the valid indices 0 to 2, so a value that is mapped twice
// raises an error instead of passing unnoticed.
constexpr std::array<std::int32_t, 3> kTable{5, 7, 9};

// Each event value is an index into the table, so 2, 0, 1 become 9, 5, 7. The manual value 1 would
// have become 7 had the step touched it.
TEST(SRemapEnumEvents, MapsEveryEventAndLeavesTheManualValue) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode &mode = AddTimeable<int>(*device, "TimeableEnum", "Mode", {2, 0, 1});
    mode.AddInt("Value", 1);
    SRemapEnumEvents(mode, kTable);
    EXPECT_EQ(EventValues<int>(mode), (std::vector<int>{9, 5, 7}));
    EXPECT_EQ(Value(mode.Member("Value")).GetValue<int>(), 1);
}

// The parameter has no automation, which this step accepts. Its value 4 lies outside the table and
// still raises no error, so it isn't looked up.
TEST(SRemapEnumEvents, WithoutAutomationNothingHappens) {
    const TPtr<LAbstractNode> mode = Compound("TimeableEnum");
    mode->AddInt("Value", 4);
    SRemapEnumEvents(*mode, kTable);
    EXPECT_EQ(Value(mode->Member("Value")).GetValue<int>(), 4);
}

// The bad values are the first index past the end and the one below the start. The first two
// events are already 5 and 7 when the error comes, while the bad one and the 2 behind it keep
// their old values.
TEST(SRemapEnumEvents, AValueOutsideTheTableFailsAfterTheEarlierEvents) {
    for (int bad : {3, -1}) {
        const TPtr<LAbstractNode> device = Compound("Device");
        LAbstractNode &mode = AddTimeable<int>(*device, "TimeableEnum", "Mode", {0, 1, bad, 2});
        EXPECT_EQ(NodeError([&] { SRemapEnumEvents(mode, kTable); }), "Enum value out of range") << bad;
        EXPECT_EQ(EventValues<int>(mode), (std::vector<int>{5, 7, bad, 2})) << bad;
    }
}

// The fraction is cut off before the range check, so 2.9 finds entry 2 and -0.5 finds entry 0. But
// -1.5 becomes -1 and ends the step, which leaves the 0.0 behind it unconverted.
TEST(SRemapFloatEnumEvents, TruncatesTowardZeroToFindTheEntry) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode &shape = AddTimeable<float>(*device, "TimeableFloat", "Shape", {2.9f, -0.5f, 1.0f, -1.5f, 0.0f});
    EXPECT_EQ(NodeError([&] { SRemapFloatEnumEvents(shape, kTable); }), "Enum (Float) value out of range");
    EXPECT_EQ(EventValues<float>(shape), (std::vector<float>{9.0f, 5.0f, 7.0f, -1.5f, 0.0f}));

    // One past the end, not a number, and too large for a 32-bit index: all three must end in the
    // range error, as the last two have no defined conversion to such an integer.
    for (float bad : {3.0f, std::numeric_limits<float>::quiet_NaN(), 1e10f}) {
        const TPtr<LAbstractNode> other = Compound("Device");
        LAbstractNode &parameter = AddTimeable<float>(*other, "TimeableFloat", "Shape", {bad});
        EXPECT_EQ(NodeError([&] { SRemapFloatEnumEvents(parameter, kTable); }), "Enum (Float) value out of range");
    }
}

// Unlike the enum version, the float version treats missing automation as an error.
TEST(SRemapFloatEnumEvents, TheAutomationListIsRequired) {
    const TPtr<LAbstractNode> shape = Compound("TimeableFloat");
    EXPECT_EQ(NodeError([&] { SRemapFloatEnumEvents(*shape, kTable); }),
              "Member \"ArrangerAutomation\" of Class TimeableFloat is missing");
}

// The second call fails on purpose: the 9 written by the first is no longer an index of the table.
// The float version cuts 1.75 to entry 1, stores 7.0 and then fails in the same way.
TEST(SRemapValue, RewritesTheNodesOwnValue) {
    const TPtr<LAbstractNode> mode = Compound("RemoteableEnum");
    mode->AddInt("Value", 2);
    SRemapEnumValue(*mode, kTable);
    EXPECT_EQ(Value(mode->Member("Value")).GetValue<int>(), 9);
    EXPECT_EQ(NodeError([&] { SRemapEnumValue(*mode, kTable); }), "Enum value out of range");

    const TPtr<LAbstractNode> shape = Compound("RemoteableFloat");
    shape->AddFloat("Value", 1.75f);
    SRemapFloatEnumValue(*shape, kTable);
    EXPECT_EQ(Value(shape->Member("Value")).GetValue<float>(), 7.0f);
    EXPECT_EQ(NodeError([&] { SRemapFloatEnumValue(*shape, kTable); }), "Enum (Float) value out of range");

    const TPtr<LAbstractNode> empty = Compound("RemoteableEnum");
    EXPECT_EQ(NodeError([&] { SRemapEnumValue(*empty, kTable); }),
              "Member \"Value\" of Class RemoteableEnum is missing");
}

// Negative values move up to zero, so -2.9 becomes -2 and not -3.
TEST(STruncateFloatEvents, DropsTheFractionTowardZero) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode &steps = AddTimeable<float>(*device, "TimeableFloat", "Steps", {2.9f, -2.9f, 0.4f, 7.0f});
    STruncateFloatEvents(steps);
    EXPECT_EQ(EventValues<float>(steps), (std::vector<float>{2.0f, -2.0f, 0.0f, 7.0f}));
}

// The arguments are the old minimum and maximum, then the new ones. A position p stands for min *
// (max / min)^p. The events are converted to a frequency with the old range and back to a position
// with the new one, which takes 0.5 to about 0.4716. NaN ends up at 0.
TEST(SRescaleLog10Events, MovesPositionsBetweenLogRanges) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode &frequency =
        AddTimeable<float>(*device, "TimeableFloat", "Frequency", {0.0f, 1.0f, 0.5f, std::nanf("")});
    frequency.AddFloat("Value", 0.0f);
    SRescaleLog10Events(frequency, 0.05f, 20000.0f, 0.1f, 20000.0f);
    const std::vector<float> values = EventValues<float>(frequency);
    EXPECT_EQ(values[0], 0.0f); // 0.05 is held at the new minimum 0.1
    EXPECT_EQ(values[1], 1.0f);
    // 0.5 is 0.05 * sqrt(400000) = 31.62 Hz, log10(316.2) / log10(200000) of the new range.
    EXPECT_NEAR(values[2], std::log10(316.2278) / std::log10(200000.0), 1e-6);
    EXPECT_EQ(values[3], 0.0f);
    EXPECT_EQ(Value(frequency.Member("Value")).GetValue<float>(), 0.0f);
}

// The events must equal the direct conversion exactly, as both are meant to share one calculation.
TEST(SRecurveEvents, FollowsTheFaderLawConversionOfTheType) {
    for (int type : {0, 1, 2}) {
        const TPtr<LAbstractNode> device = Compound("Device");
        LAbstractNode &volume = AddTimeable<float>(*device, "TimeableFloat", "Volume", {0.0f, 0.7f, 1.0f});
        SRecurveEvents(volume, type);
        EXPECT_EQ(EventValues<float>(volume),
                  (std::vector<float>{SConvertFaderPosition(0.0f, type), SConvertFaderPosition(0.7f, type),
                                      SConvertFaderPosition(1.0f, type)}))
            << type;
    }
    // A check against a fixed number, since the loop above would also pass if the conversion
    // itself were wrong.
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode &volume = AddTimeable<float>(*device, "TimeableFloat", "Volume", {0.7f});
    SRecurveEvents(volume, 0);
    EXPECT_NEAR(EventValues<float>(volume)[0], 0.85f, 0.01f);
}

// The search starts from a fixed low number and NaN never replaces it, so no events and nothing
// but NaN both return that start. As a float, -3.4028233e38 lies one step above the lowest finite
// value. That is why an event with the lowest value returns the start as well.
TEST(SMaxFloatEvent, TheLargestValueOrTheLowestStart) {
    struct Case {
        std::vector<float> values;
        float maximum;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case &c : std::vector<Case>{{{}, -3.4028233e38f},
                                           {{-5.0f, 3.0f}, 3.0f},
                                           {{nan, -1.0f, nan}, -1.0f},
                                           {{nan}, -3.4028233e38f},
                                           {{-std::numeric_limits<float>::max()}, -3.4028233e38f}}) {
        const TPtr<LAbstractNode> device = Compound("Device");
        EXPECT_EQ(SMaxFloatEvent(AddTimeable<float>(*device, "TimeableFloat", "Gain", c.values)), c.maximum);
    }
}

TEST(SMaxFloatEvent, AValueOfAnotherClassIsATypeMismatch) {
    const TPtr<LAbstractNode> device = Compound("Device");
    EXPECT_EQ(NodeError([&] { SMaxFloatEvent(AddTimeable<int>(*device, "TimeableEnum", "Mode", {1})); }),
              "Type mismatch: expected to get a value of type Float, but the document contained a value of type Int");

    LAbstractNode &gain = AddTimeable<float>(*device, "TimeableFloat", "Gain", {1.0f});
    // The second event holds a compound where a plain value is expected. The first event is valid,
    // so the error comes from checking each value, and it names the class of the compound.
    SEventsOf(gain).AddNewElement("FloatEvent", NNodeKind::kCompound, 1)->AddNewCompoundMember("UserFloat", "Value");
    EXPECT_EQ(NodeError([&] { SMaxFloatEvent(gain); }),
              "Type mismatch: expected to get a value of type Float, but the document contained a value of type "
              "UserFloat");
}

} // namespace
} // namespace NDocumentVersions
