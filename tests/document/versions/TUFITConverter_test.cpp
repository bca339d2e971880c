/*
 * Checks the formulas of the value converters, which map an input range onto an output range, some
 * of them along a curve. The base class is linear, and the derived classes replace the mapping in
 * Convert. The level converter is the one whose ConvertBack really inverts, by searching its
 * volume table; the others tested hand the value back as it is. Much of the data sits at or beyond
 * the range ends or is NaN, because the converters differ in whether they clamp and where NaN ends
 * up.
 */
#include "document/versions/TUFITConverter.h"

#include "document/versions/TUFITVolumeTables.h"
#include "shared/base/TPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace NDocumentVersions {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Case {
    float input;
    float expected;
};

void ExpectConverts(const TUFITConverter &converter, const std::vector<Case> &cases, const char *name) {
    // EXPECT_FLOAT_EQ allows a few units in the last place, which the computed curves need; tests
    // with exact results use EXPECT_EQ instead.
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(converter.Convert(c.input), c.expected) << name << " of " << c.input;
}

const std::vector<float> &Gains(int type) { return TUFITVolumeTables::Instance().GetTable(type).GetGains(); }

TEST(TUFITConverter, LevelReadsTheVolumeTableAndHoldsItsEnds) {
    const std::vector<float> &t = Gains(1);
    const TUFITConverterLevel level(t[0], t[100], 1);
    // NaN has to end at the low end along with zero and negative input, and must not become a
    // table index.
    for (float x : {0.0f, -1.0f, kNaN})
        EXPECT_EQ(level.Convert(x), t[0]) << x;
    for (float x : {1.0f, 7.0f})
        EXPECT_EQ(level.Convert(x), t[100]) << x;
    EXPECT_EQ(level.Convert(0.5f), t[50]);
    EXPECT_EQ(level.Convert(0.75f), t[75]);
    // The input is scaled by 100 to a table position: 0.255 gives 25.5, halfway between entries 25
    // and 26, so the result is their mean.
    EXPECT_FLOAT_EQ(level.Convert(0.255f), (t[25] + t[26]) / 2);
}

TEST(TUFITConverter, LevelIsClampedToItsOutputRange) {
    // Type 1 reaches +6 dB, beyond the unit range asked for here.
    const TUFITConverterLevel level(0.001f, 1.0f, 1);
    EXPECT_EQ(level.Convert(1.0f), 1.0f);
    EXPECT_EQ(level.Convert(0.0f), 0.001f);
}

TEST(TUFITConverter, LevelConvertsBackThroughTheUpperBound) {
    const std::vector<float> &t = Gains(0);
    const TUFITConverterLevel level(t[0], t[100], 0);
    // Gains outside the table are held at 0 or 1. NaN is less than no entry, so the search runs to
    // the end and gives 1, whereas Convert sends NaN to the low end.
    const std::vector<Case> cases = {{t[0] / 2, 0.0f}, {t[0], 0.0f}, {t[50], 0.5f},
                                     {t[100], 1.0f},   {2.0f, 1.0f}, {kNaN, 1.0f}};
    for (const Case &c : cases)
        EXPECT_EQ(level.ConvertBack(c.input), c.expected) << c.input;
    // The odd step lands between table entries, so the interpolation is checked in both
    // directions; the tolerance absorbs float rounding.
    for (float x = 0.011f; x < 1.0f; x += 0.0917f)
        EXPECT_NEAR(level.ConvertBack(level.Convert(x)), x, 1e-5f) << x;
}

TEST(TUFITConverter, EveryOtherConverterHandsAValueBackUnchanged) {
    const TUFITConverter linear(0, 1, 0, 2);
    const TUFITConverterQuanting quanting(0, 10, 0, 1);
    const TUFITConverterQuantingBypass bypass(1, 99, 1);
    const TUFITConverterExpBase2 expBase2;
    const TUFITConverterRoot root(1, 4);
    const TUFITConverterExp exp(100);
    const TUFITConverterReciprocal reciprocal;
    const TUFITConverterLog10 log10(20, 20000);
    const TUFITConverterLog log(0, 1, 0, 1);
    const TUFITConverterToPower toPower(-1, 1, -1, 1, 3);
    for (const TUFITConverter *converter : std::vector<const TUFITConverter *>{
             &linear, &quanting, &bypass, &expBase2, &root, &exp, &reciprocal, &log10, &log, &toPower})
        for (float value : {-5.0f, 0.3f, 1234.5f})
            EXPECT_EQ(converter->ConvertBack(value), value);
}

TEST(TUFITConverter, LinearMapsTheInputRangeOntoTheOutputRange) {
    // The plain converter does not clamp: 20 is twice the input range and gives -1 + 2 * 2 = 3.
    ExpectConverts(TUFITConverter(-1, 1, 0, 10), {{0, -1}, {5, 0}, {10, 1}, {20, 3}}, "linear");
    // Both ranges end at 48; the second argument plays no part.
    const TUFITConverterQuantingBypass bypass(0, 7, 24);
    EXPECT_EQ(bypass.GetOutputMax(), 48.0f);
    EXPECT_EQ(bypass.GetInputMax(), 48.0f);
    // Input 24 .. 48 is stretched onto output 0 .. 48, so 36, the midpoint, becomes 24.
    ExpectConverts(bypass, {{24, 0}, {36, 24}, {48, 48}}, "bypass");
}

TEST(TUFITConverter, QuantingTruncatesTowardZero) {
    const TUFITConverterQuanting quanting(-100, 100, -100, 100);
    EXPECT_EQ(quanting.GetQuantum(), 1.0f);
    // With equal ranges the mapping changes nothing and just the truncation shows: -2.7 goes to
    // -2, not down to -3.
    const std::vector<Case> cases = {{2.7f, 2.0f}, {-2.7f, -2.0f}, {0.4f, 0.0f}, {-0.4f, 0.0f}, {100.0f, 100.0f}};
    for (const Case &c : cases)
        EXPECT_EQ(quanting.Convert(c.input), c.expected) << c.input;
    // Scaling comes before truncation: 0.55 becomes 5.5 and then 5.
    ExpectConverts(TUFITConverterQuanting(0, 10, 0, 1), {{0.55f, 5}, {0.99f, 9}}, "quanting 0..10");
    // A value outside every int stays defined: the truncation gives the lowest int.
    EXPECT_EQ(quanting.Convert(kNaN), -2147483648.0f);
}

TEST(TUFITConverter, ExpBase2RaisesTwoToTheWholePartAndClamps) {
    const TUFITConverterExpBase2 expBase2;
    // 3.9 is cut to 3 and gives 2^3 = 8. For 5 the power would be 32, which is held at the top,
    // 16, and -1 is held at 1.
    const std::vector<Case> cases = {{0.0f, 1.0f}, {3.9f, 8.0f}, {4.0f, 16.0f}, {5.0f, 16.0f}, {-1.0f, 1.0f}};
    for (const Case &c : cases)
        EXPECT_EQ(expBase2.Convert(c.input), c.expected) << c.input;
}

TEST(TUFITConverter, CurvedConvertersFollowTheirFormulas) {
    // Below the input range the root goes negative and its square comes back up: callers clamp first.
    ExpectConverts(TUFITConverterRoot(0, 100), {{0, 0}, {0.5f, 25}, {1, 100}, {2, 100}, {-1, 100}}, "root");
    // The input runs linearly from 1 to 100^0.99, about 95.4993, and the result is its logarithm
    // to base 100. For 0.5 that is the midpoint 48.2496; for 1 it is exactly the exponent 0.99.
    ExpectConverts(TUFITConverterExp(100), {{0, 0}, {0.5f, std::log(48.2496f) / std::log(100.0f)}, {1, 0.99f}}, "exp");
    // Equal input steps multiply the output: 20 * 1000^0.5 is about 632.46. There is no clamp, so
    // 2 gives 20 * 1000^2.
    ExpectConverts(TUFITConverterLog10(20, 20000), {{0, 20}, {0.5f, 632.455532f}, {1, 20000}, {2, 20000000}}, "log10");
    // The result is 10 to the power of the input, held within -1 .. 2: -3 counts as -1 and gives
    // 0.1, and 5 counts as 2 and gives 100.
    ExpectConverts(TUFITConverterLog(0, 100, -1, 2), {{-3, 0.1f}, {0, 1}, {1, 10}, {5, 100}}, "log");
}

TEST(TUFITConverter, ReciprocalGrowsWithoutBound) {
    const TUFITConverterReciprocal reciprocal;
    // The curve is 1 / (1 - x): 0.75 gives 4. From 1 upward, where the divisor would be zero or
    // negative, the result is kUFITHuge; -0.1 would give about 0.91 and is held at 1.
    const std::vector<Case> cases = {{0.5f, 2.0f},      {0.0f, 1.0f},  {0.75f, 4.0f}, {1.0f, kUFITHuge},
                                     {3.0f, kUFITHuge}, {-0.1f, 1.0f}, {kNaN, 1.0f}};
    for (const Case &c : cases)
        EXPECT_EQ(reciprocal.Convert(c.input), c.expected) << c.input;
}

TEST(TUFITConverter, ToPowerKeepsTheSignOfTheUnclampedValue) {
    // The power is even on purpose: squaring -0.5 loses the sign, which must be put back to give
    // -0.25.
    const TUFITConverterToPower toPower(-1, 1, -1, 1, 2);
    const std::vector<Case> cases = {{-3.0f, -1.0f},  {0.0f, 0.0f}, {0.5f, 0.25f},
                                     {-0.5f, -0.25f}, {3.0f, 1.0f}, {kNaN, 0.0f}};
    for (const Case &c : cases)
        EXPECT_EQ(toPower.Convert(c.input), c.expected) << c.input;
}

TEST(TUFITConverter, AConverterDiesWithItsLastPointer) {
    // A new converter starts with a count of 0 and has no owner until a TPtr takes it.
    auto *level = new TUFITConverterLevel(0, 1, 0);
    EXPECT_EQ(level->GetReferenceCount(), 0);
    TWeakPtr<TUFITConverter> watch(level);
    {
        const TPtr<TUFITConverter> held(level);
        // The weak pointer does not count as an owner, so held is the single reference.
        EXPECT_EQ(held->GetReferenceCount(), 1);
    }
    // The weak pointer was told of the destruction and tests as empty instead of dangling.
    EXPECT_FALSE(watch);
}

} // namespace
} // namespace NDocumentVersions
