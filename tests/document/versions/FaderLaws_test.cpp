/*
 * Checks the tables and conversions that carry fader positions from the old law to the new one at
 * equal gain. A law is a table of 101 gains, one per percent of travel. A conversion reads the
 * gain at a position in the old table and looks up its position in the new one. The tests go from
 * the dB values to the tables, then to reading and inverting them, and last to the whole
 * conversion. Positions run from 0 to 1 there, but from 0 to 100 in SOldFaderLawPosition.
 */
#include "document/versions/FaderLaws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace NDocumentVersions {
namespace {

// Both return a reference to the table that the function hands out, so no test copies or changes
// it.
const std::vector<float> &NewLaw(int type) { return SFaderLawTable(type, TFaderLaw::kNew); }
const std::vector<float> &OldLaw(int type) { return SFaderLawTable(type, TFaderLaw::kOld); }

// The pairs are the bottom and top in dB. Types outside 0 to 6 give INT_MIN twice instead of an
// error.
TEST(FaderLaws, DbRangesByVolumeType) {
    const std::vector<std::pair<int, std::pair<int, int>>> cases = {
        {0, {-70, 0}}, {1, {-70, 6}}, {2, {-40, 3}},           {3, {-70, 24}},          {4, {-66, 6}},
        {5, {-42, 0}}, {6, {-70, 6}}, {7, {INT_MIN, INT_MIN}}, {-1, {INT_MIN, INT_MIN}}};
    for (const auto &[type, range] : cases)
        EXPECT_EQ(SFaderDbRange(type), range) << "type " << type;
}

// Entries count down from the top, the reverse of the gain tables. Sixty steps of 0.4 dB reach -24
// dB, then each step is 0.04 larger than the one before: 0.44, 0.48, 0.52. From entry 98 on they
// shrink again, from 1.88 to about 1.45, 1.03 and 0.6, so that the last entry meets the bottom
// exactly.
TEST(FaderLaws, NewLawDbOfTypeZeroStepsEvenlyThenGrowsAndLandsOnTheBottom) {
    const TFaderLawDb db = SNewFaderLawDb(0, -70.0f, 0.0f);
    const std::vector<std::pair<int, float>> cases = {{0, 0.0f},     {1, -0.4f},      {59, -23.6f},  {60, -24.0f},
                                                      {61, -24.44f}, {62, -24.92f},   {63, -25.44f}, {96, -65.04f},
                                                      {97, -66.92f}, {98, -68.3733f}, {99, -69.4f}};
    for (const auto &[entry, expected] : cases)
        EXPECT_NEAR(db[entry], expected, 2e-4f) << "entry " << entry;
    EXPECT_EQ(db[100], -70.0f);
    // The flush keeps the accumulated steps from leaving a tiny non-zero level at the top.
    EXPECT_EQ(SNewFaderLawDb(5, -42.0f, 0.0f)[0], 0.0f);
}

// Here entry 100 is the top. Entry 75 lies 25 steps of 0.4 dB below it, at -10 dB, which is a gain
// of 10^(-10 / 20) = 0.316. Entry 50 is at -20 dB and entry 0 at -70 dB.
TEST(FaderLaws, NewLawTableOfTypeZeroHasTheKnownGains) {
    const std::vector<float> &table = NewLaw(0);
    ASSERT_EQ(table.size(), 101u);
    EXPECT_EQ(table[100], 1.0f);
    EXPECT_EQ(table[75], 0.316227794f);
    EXPECT_EQ(table[50], 0.100000113f);
    EXPECT_EQ(table[0], 0.000316227757f);
}

TEST(FaderLaws, OldLawTablesPassThroughTheirBreakpoints) {
    struct Case {
        int type;
        int percent;
        float dB;
    };
    const std::vector<Case> cases = {{0, 0, -70.0f},  {0, 20, -30.0f}, {0, 70, -6.0f}, {0, 100, 0.0f}, {1, 0, -70.0f},
                                     {1, 20, -30.0f}, {1, 60, -6.0f},  {1, 100, 6.0f}, {2, 0, -40.0f}, {2, 60, -6.0f},
                                     {2, 100, 3.0f},  {3, 60, -6.0f},  {3, 100, 24.0f}};
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(OldLaw(c.type)[c.percent], SFaderGainOfDb(c.dB)) << "type " << c.type << " at " << c.percent;
}

// Between breakpoints the position is linear in dB: for type 0, -50 dB is halfway between -70 at 0
// % and -30 at 20 %, so it gives 10. Levels below the bottom and NaN give 0, as do types 4 and 6,
// which have no segments.
TEST(FaderLaws, OldLawPositionFollowsItsSegments) {
    struct Case {
        int type;
        float dB;
        float position;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {{0, 0.0f, 100.0f},  {0, -6.0f, 70.0f},  {0, -30.0f, 20.0f}, {0, -50.0f, 10.0f},
                                     {0, -70.0f, 0.0f},  {0, -71.0f, 0.0f},  {0, nan, 0.0f},     {1, 6.0f, 100.0f},
                                     {1, -18.0f, 40.0f}, {2, -35.0f, 10.0f}, {2, -40.0f, 0.0f},  {2, -41.0f, 0.0f},
                                     {3, 24.0f, 100.0f}, {4, 0.0f, 0.0f},    {6, -6.0f, 0.0f}};
    for (const Case &c : cases)
        EXPECT_NEAR(SOldFaderLawPosition(c.type, c.dB), c.position, 1e-4f) << "type " << c.type << " dB " << c.dB;
}

TEST(FaderLaws, GainAtInterpolatesAndHoldsTheEnds) {
    const std::vector<float> &table = NewLaw(0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float position : {0.0f, -1.0f, nan})
        EXPECT_EQ(SFaderGainAt(table, position), table[0]) << position;
    for (float position : {1.0f, 1.5f})
        EXPECT_EQ(SFaderGainAt(table, position), table[100]) << position;
    EXPECT_EQ(SFaderGainAt(table, 0.5f), table[50]);
    // Position 0.505 falls halfway between entries 50 and 51, so the result is their mean.
    EXPECT_FLOAT_EQ(SFaderGainAt(table, 0.505f), (table[50] + table[51]) / 2);
}

// Gains outside the table are held at 0 and 1, and an empty table gives 0.
TEST(FaderLaws, PositionOfInvertsGainAt) {
    const std::vector<float> &table = NewLaw(1);
    EXPECT_EQ(SFaderPositionOf(table, table[0] / 2), 0.0f);
    EXPECT_EQ(SFaderPositionOf(table, table[0]), 0.0f);
    // The upper bound passes an equal entry, which leaves no fraction.
    EXPECT_EQ(SFaderPositionOf(table, table[50]), 0.5f);
    EXPECT_EQ(SFaderPositionOf(table, table[100]), 1.0f);
    EXPECT_EQ(SFaderPositionOf(table, table[100] * 2), 1.0f);
    EXPECT_EQ(SFaderPositionOf({}, 0.5f), 0.0f);
    // The start and the step are chosen so that the positions fall between entries, where the
    // interpolation has to be undone.
    for (float position = 0.013f; position < 1.0f; position += 0.0731f)
        EXPECT_NEAR(SFaderPositionOf(table, SFaderGainAt(table, position)), position, 1e-5f) << position;
}

TEST(FaderLaws, ConvertingAnOldPositionKeepsItsGain) {
    // -6 dB sits at 70 % on the old law of type 0 and at 85 % on the new one.
    EXPECT_NEAR(SConvertFaderPosition(0.7f, 0), 0.85f, 1e-5f);
    // On the old law of type 1, 60 % is -6 dB, so the result must be the place of that gain in the
    // new table.
    EXPECT_NEAR(SConvertFaderPosition(0.6f, 1), SFaderPositionOf(NewLaw(1), SFaderGainOfDb(-6.0f)), 1e-5f);
}

// For these types the old table is the new one, so a conversion looks a gain up in the table it
// came from. The tolerance covers the rounding of that round trip.
TEST(FaderLaws, TypesWithoutAnOldLawConvertToThemselves) {
    for (int type : {4, 5, 6}) {
        EXPECT_EQ(OldLaw(type), NewLaw(type)) << type;
        for (float position : {0.0f, 0.25f, 0.333f, 0.9f, 1.0f})
            EXPECT_NEAR(SConvertFaderPosition(position, type), position, 1e-5f) << type << " at " << position;
    }
}

// The inverse lookup searches a sorted table and interpolates between neighbours. Two equal
// entries would leave no distance to divide by, so the rise has to be strict.
TEST(FaderLaws, EveryTableRisesFromBottomToTop) {
    for (int type = 0; type <= 6; ++type)
        for (TFaderLaw law : {TFaderLaw::kOld, TFaderLaw::kNew}) {
            const std::vector<float> &table = SFaderLawTable(type, law);
            ASSERT_EQ(table.size(), 101u);
            for (int p = 1; p <= 100; ++p)
                EXPECT_LT(table[p - 1], table[p]) << "type " << type << " at " << p;
        }
}

} // namespace
} // namespace NDocumentVersions
