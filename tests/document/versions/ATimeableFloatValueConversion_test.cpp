/*
 * Checks the conversions that rewrite stored float values, first as plain functions of one number
 * and then applied to a parameter node. The first tests pass inputs through Convert, with
 * infinities, NaN and values outside the range where a conversion has to deal with them. The last
 * ones build a small device tree, run SApplyValueConversion on a parameter and read back its
 * events, MIDI controller range and manual value. They also fix the order of work: events first,
 * then the range.
 */
#include "document/versions/ATimeableFloatValueConversion.h"

#include "event_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace NDocumentVersions {
namespace {

using event_testing::EventTimes;
using event_testing::EventValues;
using step_testing::AddParameter;
using step_testing::Compound;
using step_testing::FloatAt;
using step_testing::NodeError;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();
// Just below the largest finite float, about 3.4028235e38. The conversion to user floats gives
// this value for infinity and its negative for minus infinity.
constexpr float kHuge = 3.4028233e38f;

struct Case {
    float in;
    float out;
};

void ExpectConverts(const ATimeableFloatValueConversion &conversion, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        const float out = conversion.Convert(c.in);
        // NaN compares unequal even to itself, so an expected NaN needs its own check. The other
        // results must match exactly, and the input is printed to show which case failed.
        if (std::isnan(c.out))
            EXPECT_TRUE(std::isnan(out)) << c.in;
        else
            EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(AMultiplierOffsetConversion, IsOneFusedMultiplyAdd) {
    // The arguments are the multiplier and then the offset. A multiplier of 0 gives the offset for
    // every finite input, and -1 with offset 1 mirrors the range 0 to 1.
    ExpectConverts(AMultiplierOffsetConversion(0.0f, 2.5f), {{0.0f, 2.5f}, {-7.0f, 2.5f}, {1e30f, 2.5f}});
    ExpectConverts(AMultiplierOffsetConversion(1.0f, 0.0f), {{0.3f, 0.3f}, {-12.0f, -12.0f}});
    ExpectConverts(AMultiplierOffsetConversion(-1.0f, 1.0f), {{0.0f, 1.0f}, {1.0f, 0.0f}});
    // One rounding: 0.1f · 10 - 1 keeps the error of 0.1f that two roundings would lose.
    EXPECT_EQ(AMultiplierOffsetConversion(10.0f, -1.0f).Convert(0.1f), std::fmaf(0.1f, 10.0f, -1.0f));
    // 0.1f is really about 0.1000000015, so the exact product is 1.000000015. Rounded to float
    // before the subtraction it would be 1 and the result 0; fused, about 1.5e-8 remains.
    EXPECT_NE(AMultiplierOffsetConversion(10.0f, -1.0f).Convert(0.1f), 0.0f);
}

TEST(ADbToLevelConversion, DecibelsBecomeGains) {
    const ADbToLevelConversion conversion;
    // The gain is 10 to the power of dB / 20: -20 dB gives 0.1 and 6 dB about 1.995. Minus
    // infinity has to give exactly 0, hence the equality check there.
    EXPECT_EQ(conversion.Convert(0.0f), 1.0f);
    EXPECT_NEAR(conversion.Convert(-20.0f), 0.1f, 1e-7f);
    EXPECT_NEAR(conversion.Convert(6.0f), 1.9952623f, 1e-6f);
    EXPECT_EQ(conversion.Convert(-kInf), 0.0f);
}

TEST(ARemapArpeggiatorRetrigger, TruncatesAndLooksUp) {
    // The fraction is dropped toward zero before the lookup: 4.9 becomes 4 and gives 8, and -0.5
    // becomes 0. Infinity and NaN fit no integer type, and casting them is undefined in C++, so
    // they need handling before the cast.
    ExpectConverts(ARemapArpeggiatorRetrigger(), {{0.0f, 0.0f},
                                                  {1.0f, 1.0f},
                                                  {2.0f, 3.0f},
                                                  {3.0f, 5.0f},
                                                  {4.9f, 8.0f},
                                                  {5.0f, 11.0f},
                                                  {6.0f, 12.0f},
                                                  {7.0f, 13.0f},
                                                  {8.0f, 14.0f},
                                                  {-0.5f, 0.0f},
                                                  // outside the old range: held at its ends
                                                  {-3.0f, 0.0f},
                                                  {9.0f, 14.0f},
                                                  {1e10f, 14.0f},
                                                  {kInf, 14.0f},
                                                  {kNan, 0.0f}});
}

TEST(ATUFITConverterToUserFloatConversion, GoesBackWithinTheFiniteRange) {
    // The limits are those of finite floats, not the numbers given to the converter: -1e38 passes
    // unchanged. NaN ends at the lower limit.
    ExpectConverts(ATUFITConverterToUserFloatConversion(TPtr<TUFITConverter>(new TUFITConverter(0, 1, 0, 100))),
                   {{42.5f, 42.5f}, {-1e38f, -1e38f}, {kInf, kHuge}, {-kInf, -kHuge}, {kNan, -kHuge}});

    const TPtr<TUFITConverterLevel> level(new TUFITConverterLevel(0.0f, 1.0f, 0));
    // The conversion runs the converter backwards, from its normalised side to the user value.
    EXPECT_EQ(ATUFITConverterToUserFloatConversion(level).Convert(0.5f), level->ConvertBack(0.5f));
}

TEST(ATUFITConverterToUserFloatConversion, HoldsTheConverterForItsLifetime) {
    const TPtr<TUFITConverter> converter(new TUFITConverter(0, 1, 0, 1));
    {
        const ATUFITConverterToUserFloatConversion conversion(converter);
        // One reference is the test's and one the conversion's, so a caller may drop its own
        // pointer while the conversion lives.
        EXPECT_EQ(converter->GetReferenceCount(), 2);
    }
    EXPECT_EQ(converter->GetReferenceCount(), 1);
}

TEST(ADualUserFloatConversion, MovesBetweenCurvesOrHalfOfTheWay) {
    const TPtr<AUserFloatConverter> oldCurve(new ALog10UserFloatConverter(10.0f, 10000.0f));
    const TPtr<AUserFloatConverter> newCurve(new ALog10UserFloatConverter(100.0f, 10000.0f));

    // The first curve turns a normalised value into a user value, and the second turns a user
    // value into a normalised one. A null curve leaves out its half, so with two nulls even NaN
    // and infinity come through untouched.
    ExpectConverts(ADualUserFloatConversion(nullptr, nullptr), {{0.3f, 0.3f}, {kNan, kNan}, {-kInf, -kInf}});

    const ADualUserFloatConversion toUser(oldCurve, nullptr);
    // 10 to 10000 spans three decades, so a third of the way is one decade up: 10 · 10 = 100.
    EXPECT_NEAR(toUser.Convert(1.0f / 3.0f), 100.0f, 1e-3f);

    const ADualUserFloatConversion toNormalized(nullptr, newCurve);
    // 100 to 10000 spans two decades, and 1000 lies one decade up, at 0.5. Values outside the
    // curve are held at 0 or 1, and NaN goes to 0.
    EXPECT_NEAR(toNormalized.Convert(1000.0f), 0.5f, 1e-6f);
    ExpectConverts(toNormalized, {{kNan, 0.0f}, {kInf, 1.0f}, {50.0f, 0.0f}});

    const ADualUserFloatConversion both(oldCurve, newCurve);
    EXPECT_NEAR(both.Convert(2.0f / 3.0f), 0.5f, 1e-6f); // 1000 Hz on both curves
    EXPECT_EQ(both.Convert(0.0f), 0.0f);                 // 10 Hz is below the new curve
    // The curves are still held by the conversions built above, so the counts are compared with
    // their present values instead of fixed numbers.
    const std::int32_t oldCount = oldCurve->GetReferenceCount();
    const std::int32_t newCount = newCurve->GetReferenceCount();
    {
        const ADualUserFloatConversion held(oldCurve, newCurve);
        EXPECT_EQ(oldCurve->GetReferenceCount(), oldCount + 1);
        EXPECT_EQ(newCurve->GetReferenceCount(), newCount + 1);
    }
    EXPECT_EQ(oldCurve->GetReferenceCount(), oldCount);
    EXPECT_EQ(newCurve->GetReferenceCount(), newCount);
}

// A parameter with events at times 0, 1, 2 ..., the manual value 7 and a MIDI controller range of
// the bounds.
LAbstractNode *AddRangedParameter(LAbstractNode &device, const std::vector<float> &events, float min, float max) {
    LAbstractNode *parameter = &event_testing::AddTimeable<float>(device, "TimeableFloat", "Gain", events);
    // This manual value sits beside the events and the range, and shows whether a conversion
    // touched more than those two.
    parameter->AddFloat("Value", 7.0f);
    LAbstractNode *range = parameter->AddNewCompoundMember("MidiControllerRange", "MidiControllerRange");
    // Each bound is a compound with its own Value, which gives paths such as
    // MidiControllerRange/Min/Value.
    range->AddNewCompoundMember("RemoteableFloat", "Min")->AddFloat("Value", min);
    range->AddNewCompoundMember("RemoteableFloat", "Max")->AddFloat("Value", max);
    return parameter;
}

TEST(SApplyValueConversion, ConvertsEventsAndControllerRangeOnly) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode *gain = AddRangedParameter(*device, {0.0f, 1.0f, 0.25f}, 0.0f, 1.0f);
    // Taken before the conversion, to show that only the values change and the events stay at
    // their times.
    const std::vector<double> times = EventTimes(*gain);
    SApplyValueConversion(*gain, AMultiplierOffsetConversion(-1.0f, 1.0f), false);
    EXPECT_EQ(EventValues<float>(*gain), (std::vector<float>{1.0f, 0.0f, 0.75f}));
    EXPECT_EQ(EventTimes(*gain), times);
    // Each bound is converted by itself and they are not sorted afterwards: with 1 - x, the range
    // 0 to 1 becomes Min 1 and Max 0.
    EXPECT_EQ(FloatAt(*gain, "MidiControllerRange/Min/Value"), 1.0f);
    EXPECT_EQ(FloatAt(*gain, "MidiControllerRange/Max/Value"), 0.0f);
    EXPECT_EQ(FloatAt(*gain, "Value"), 7.0f);
}

TEST(SApplyValueConversion, AnEmptyListStillConvertsTheRangeUnlessSkipped) {
    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode *gain = AddRangedParameter(*device, {}, -20.0f, 0.0f);
    SApplyValueConversion(*gain, ADbToLevelConversion(), false);
    EXPECT_EQ(EventValues<float>(*gain), std::vector<float>{});
    EXPECT_NEAR(FloatAt(*gain, "MidiControllerRange/Min/Value"), 0.1f, 1e-7f);
    EXPECT_EQ(FloatAt(*gain, "MidiControllerRange/Max/Value"), 1.0f);

    // Skipped, the range is not even read: a broken one is no error.
    const TPtr<LAbstractNode> other = Compound("Device");
    LAbstractNode *pan = AddParameter(*other, "Pan", {2.0f}, 0.0f);
    // The range is left without Min and Max, so reading it would fail.
    pan->AddNewCompoundMember("MidiControllerRange", "MidiControllerRange");
    SApplyValueConversion(*pan, AMultiplierOffsetConversion(2.0f, 0.0f), true);
    EXPECT_EQ(EventValues<float>(*pan), std::vector<float>{4.0f});
    // The error comes when the events are already converted, and nothing is rolled back: the 4
    // from the call before has become 8. A caller that catches it holds a half-converted
    // parameter.
    EXPECT_EQ(NodeError([&] { SApplyValueConversion(*pan, AMultiplierOffsetConversion(2.0f, 0.0f), false); }),
              "Member \"Min\" of Class MidiControllerRange is missing");
    EXPECT_EQ(EventValues<float>(*pan), std::vector<float>{8.0f}); // the events came first
}

TEST(SApplyValueConversion, RequiresFloatEventValues) {
    const TPtr<LAbstractNode> bare = Compound("TimeableFloat");
    // A missing event list is an error, unlike the empty list in the test above.
    EXPECT_EQ(NodeError([&] { SApplyValueConversion(*bare, ADbToLevelConversion(), false); }),
              "Member \"ArrangerAutomation\" of Class TimeableFloat is missing");

    const TPtr<LAbstractNode> device = Compound("Device");
    LAbstractNode &mode = event_testing::AddTimeable<int>(*device, "TimeableEnum", "Mode", {3});
    // The stored type is checked before the value is replaced, so the integer event still reads 3
    // after the error.
    EXPECT_EQ(NodeError([&] { SApplyValueConversion(mode, ADbToLevelConversion(), false); }),
              "Type mismatch: expected to get a value of type Float, but the document contained a value of type Int");
    EXPECT_EQ(EventValues<int>(mode), std::vector<int>{3});
}

} // namespace
} // namespace NDocumentVersions
