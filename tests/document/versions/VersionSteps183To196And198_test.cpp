/*
 * Checks the steps for versions 183 to 196 and 198, which turn stored device parameters from
 * normalised values, fractions or exponents into the units and ranges given in the rows. Each test
 * hands ExpectRangeStep a step, its version, the class it applies to and rows that pair a member
 * path with the values put in and the values wanted. The inputs sit at the edges: beyond a bound,
 * between two whole numbers, halfway along a curve, or NaN, which comes out as the lower bound.
 */
#include "document/versions/VersionSteps.h"

#include "range_step_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using namespace range_testing;

// The 24 members of the three sets, each set index ascending.
std::vector<TRowCase> BrantokCases() {
    std::vector<TRowCase> cases;
    for (int i = 0; i < 8; ++i)
        cases.push_back(
            {"DecayDecay[" + std::to_string(i) + "]", {0, 1, 0.5f, kNaN}, {5, 10000, Log10Between(5, 10000, 0.5f), 5}});
    // The input 2 lies past the normalised range and ends at 18500, so the result is held at the
    // top of the curve.
    for (int i = 0; i < 8; ++i)
        cases.push_back({"FilterFreq[" + std::to_string(i) + "]", {0, 2}, {30, 18500}});
    for (int i = 0; i < 8; ++i)
        cases.push_back({"FilterQ[" + std::to_string(i) + "]", {1, 0.5f}, {10, Log10Between(0.3f, 10, 0.5f)}});
    return cases;
}

TEST(TranslateV183, ConvertsDecaysFrequenciesAndQsOnDecadeCurves) {
    ExpectRangeStep(TranslateV183, 183, "InstrumentBrantok", BrantokCases());
    // Half way is the geometric mean of the bounds.
    EXPECT_NEAR(Log10Between(5, 10000, 0.5f), std::sqrt(5.0 * 10000.0), 1e-3);
}

// The stored value is a power of ten: 2 gives 100 and 0 gives 1, while -3 would give 0.001 and is
// raised to 0.01, and 5 would give 100000 and is held at 3000.
TEST(TranslateV184, ConvertsTheReleaseFromAnExponent) {
    ExpectRangeStep(TranslateV184, 184, "Limiter", {{"Release", {0, -3, 5, 2}, {1, 0.01f, 3000, 100}}});
}

TEST(TranslateV185, ClampsTheScalingFactorIntoWholePercents) {
    // The five values share one member name, so each runs as a row list of its own. A factor of
    // 0.25 would be 25 percent and is raised to 50; 3 would be 300 and is lowered to 200.
    for (const TRowCase &c :
         {Value("GuiScalingFactor", 1, 100), Value("GuiScalingFactor", 1.25f, 125),
          Value("GuiScalingFactor", 0.25f, 50), Value("GuiScalingFactor", 3, 200), Value("GuiScalingFactor", kNaN, 50)})
        ExpectRangeStep(TranslateV185, 185, "OxilPreferences", {c});
}

TEST(TranslateV186, ConvertsTheKeyboardTranspositionIntoWholeSteps) {
    ExpectRangeStep(TranslateV186, 186, "Quorvane", {{"KeyboardTranspose", {12.5f, 30, -1}, {12, 24, 0}}});
}

// The factor is applied before the upper bound: 0.65625 becomes 65.625, but 2 would become 200 and
// stops at 131.25.
TEST(TranslateV187, MultipliesTheGrooveAmountByAHundred) {
    // The events stand at -63072000, 8 and 9; their times and the manual value stay.
    ExpectRangeStep(TranslateV187, 187, "MasterTrackDevice",
                    {{"GlobalGrooveAmount", {0.65625f, 2, kNaN}, {65.625f, 131.25f, 0}}});
}

// Fractions are cut towards zero, not rounded down: -23.5 becomes -23, where a floor would give
// -24.
TEST(TranslateV188, ConvertsRatesDecaysCountsAndSteps) {
    ExpectRangeStep(TranslateV188, 188, "MidiArpeggiator",
                    {{"FreeRate", {0.5f}, {Log10Between(10, 1000, 0.5f)}},
                     {"PatternOffset", {-8.5f, 7.5f}, {-8, 7}},
                     {"RetriggerInterval", {15}, {14}},
                     {"SyncedRate", {13.5f}, {13}},
                     {"TransposeDistance", {-23.5f}, {-23}},
                     {"VelocityDecay", {1}, {60000}}});
}

TEST(TranslateV189, ConvertsTheShiftsIntoWholeSteps) {
    ExpectRangeStep(TranslateV189, 189, "MidiChord",
                    {{"Shift1", {-35.5f}, {-35}}, {"Shift4", {40}, {36}}, {"Shift6", {kNaN, 36}, {-36, 36}}});
}

TEST(TranslateV190, ConvertsTheChainSelectorIntoWholeSteps) {
    ExpectRangeStep(TranslateV190, 190, "MidiEffectGroupDevice", {{"ChainSelector", {127.5f, 0.5f}, {127, 0}}});
}

TEST(TranslateV191, ConvertsTheLengthsAndTheDecay) {
    ExpectRangeStep(TranslateV191, 191, "MidiNoteLength",
                    {{"DecayTime", {0}, {10}}, {"SyncedLength", {9.5f}, {9}}, {"TimeLength", {1}, {60000}}});
}

TEST(TranslateV192, ConvertsNotesAndPitchIntoWholeSteps) {
    ExpectRangeStep(TranslateV192, 192, "MidiPitcher",
                    {{"Lowest", {127.5f}, {127}}, {"Pitch", {-130, 127.5f}, {-128, 127}}, {"Range", {0.5f}, {0}}});
}

TEST(TranslateV193, ConvertsChoicesAndScaleIntoWholeSteps) {
    ExpectRangeStep(TranslateV193, 193, "MidiRandom", {{"Choices", {0, 24.5f}, {1, 24}}, {"Scale", {12.5f}, {12}}});
}

TEST(TranslateV194, ConvertsTheMappingsInTheOrderOfTheirNames) {
    std::vector<TRowCase> cases = {{"Base", {11.5f}, {11}}, {"Lowest", {-1}, {0}}};
    // The names are in text order, not number order: the digit after "1" sorts before the closing
    // bracket, so 10 and 11 come ahead of 1. The value -1 is itself the lower bound and survives,
    // while -2 is raised to it.
    for (const char *mapping : {"Mapping[0]", "Mapping[10]", "Mapping[11]", "Mapping[1]", "Mapping[2]", "Mapping[3]",
                                "Mapping[4]", "Mapping[5]", "Mapping[6]", "Mapping[7]", "Mapping[8]", "Mapping[9]"})
        cases.push_back({mapping, {-1, 12.5f, -2, 3.5f}, {-1, 12, -1, 3}});
    cases.push_back({"Range", {128.5f}, {128}});
    cases.push_back({"Transpose", {40, -40}, {36, -36}});
    ExpectRangeStep(TranslateV194, 194, "MidiScale", cases);
}

TEST(TranslateV195, ConvertsTheVelocitiesIntoWholeSteps) {
    ExpectRangeStep(
        TranslateV195, 195, "MidiVelocity",
        {{"Lowest", {0.5f}, {0}}, {"MinOut", {200}, {127}}, {"Random", {64.5f}, {64}}, {"Range", {kNaN}, {0}}});
}

TEST(TranslateV196, ClampsTuningKeyAndVolume) {
    ExpectRangeStep(TranslateV196, 196, "MultiSamplePart",
                    {Value("Detune", -50.5f, -50), Value("ReleaseLoop/Detune", 1300, 1200), Value("RootKey", 60.5f, 60),
                     Value("SustainLoop/Detune", -1199.5f, -1199), Value("TuneScale", kNaN, -200),
                     Value("Volume", 1, LevelHigh(3))});
}

// AttackHigh shows both bounds: exponent 4 would give 10000 and stops at 5000, and -2 would give
// 0.01 and is raised to 0.1.
TEST(TranslateV198, ConvertsTimesAndSplitsFromExponents) {
    // The splits' exponent bounds are the decimals written, below the logarithms of their bounds: a value
    // at the lower bound is raised, not held at 30.
    ExpectRangeStep(TranslateV198, 198, "MultibandDynamics",
                    {{"AttackHigh", {0, 4, -2}, {1, 5000, 0.1f}},
                     {"AttackMid", {3.69897f}, {Pow10(3.69897f)}},
                     {"GlobalTime", {0.5f, 2}, {Pow10(0.5f), 10}},
                     {"ReleaseMid", {1}, {10}},
                     {"SplitLowMid", {2, 1, 3.5f, 1.477121f}, {100, 30, 3000, Pow10(1.477121f)}},
                     {"SplitMidHigh", {3, 5, 2.4f, 4.176091f}, {1000, 15000, 300, Pow10(4.176091f)}}});
}

} // namespace
} // namespace NDocumentVersions
