/*
 * Checks the document steps 161 to 182, each of which turns the old parameter values of one device
 * or clip class into new ones. A table row gives a parameter's path, its old values and, in the
 * same order, the values expected after the step. Most tests hand the step, its version, the class
 * name and the rows to ExpectRangeStep. Where a tree needs more than rows can describe, the test
 * builds an old and an expected tree with RangeNode, runs the step on the old one and requires
 * Mismatch to return an empty string. The tests share no state, so their order does not matter.
 */
#include "document/versions/VersionSteps.h"

#include "range_step_testing.h"
#include "step_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using namespace range_testing;

TEST(TranslateV161, ConvertsTheSendOfEverySendInfoBeforeTheVolume) {
    // Values outside 0 to 1 end at the nearer limit: 2 gives the high level and -1 the low one,
    // and NaN counts as the bottom of the range. Sends and the volume use different level pairs, 0
    // and 1, so a mix-up of the two would show.
    ExpectRangeStep(TranslateV161, 161, "AudioBranchMixerDevice",
                    {{"SendInfos/0/Send", {0, 1, kNaN}, {LevelLow(0), LevelHigh(0), LevelLow(0)}},
                     {"SendInfos/1/Send", {2, -1}, {LevelHigh(0), LevelLow(0)}},
                     {"Volume", {0, 1}, {LevelLow(1), LevelHigh(1)}}});
    // Without sends, and with an empty list of them, only the volume.
    ExpectRangeStep(TranslateV161, 161, "AudioBranchMixerDevice", {{"Volume", {1}, {LevelHigh(1)}}});
    // The rows only describe parameters, so the case of a list with no entries needs trees built
    // by hand.
    const std::vector<TRowCase> volume = {{"Volume", {0}, {LevelLow(1)}}};
    const TPtr<LAbstractNode> node = RangeNode("AudioBranchMixerDevice", volume, ECaseState::kOld);
    const TPtr<LAbstractNode> expected = RangeNode("AudioBranchMixerDevice", volume, ECaseState::kExpected);
    // Both trees get the empty list. If only the old one had it, the comparison would fail on the
    // list itself and say nothing about the step.
    for (LAbstractNode *device : {node.Get(), expected.Get()})
        device->AddNewMember("RemoteableList", NNodeKind::kList, "SendInfos");
    TranslateV161(node.Get(), nullptr);
    EXPECT_EQ(Mismatch(*node, *expected), "");
}

TEST(TranslateV162, ClampsTheClipsValuesThemselves) {
    // The old numbers here are not positions between 0 and 1. A pitch of -5.5 only loses its
    // fraction, towards zero, and becomes -5 where rounding down would give -6, while 300 is cut
    // to 256.
    ExpectRangeStep(TranslateV162, 162, "AudioClip",
                    {Value("ComplexProEnvelope", 300, 256), Value("PitchCoarse", -5.5f, -5),
                     Value("SampleVolume", 1, LevelHigh(3)), Value("Straightening", kNaN, 0),
                     Value("TransientEnvelope", 0.25f, 25)});
}

TEST(TranslateV163, ChainSelectorsOfTheGroupDevicesBecomeWholeSteps) {
    struct Group {
        TStepFunction *step;
        std::int32_t version;
        const char *className;
    };
    // Three steps for three classes must agree on one table: 12.5 drops to 12, 130 stops at 127,
    // and both -1 and NaN become 0.
    for (const Group &g :
         {Group{TranslateV163, 163, "AudioEffectGroupDevice"}, Group{TranslateV172, 172, "DrumGroupDevice"},
          Group{TranslateV182, 182, "InstrumentGroupDevice"}})
        ExpectRangeStep(g.step, g.version, g.className, {{"ChainSelector", {12.5f, 130, -1, kNaN}, {12, 127, 0, 0}}});
}

TEST(TranslateV164, ConvertsTheLfoAndTheSideChainVolume) {
    // The frequency is also tested at 0.5 because its two ends alone would fit a straight line as
    // well as the logarithmic curve.
    ExpectRangeStep(TranslateV164, 164, "AutoFilter",
                    {{"Lfo/BeatRate", {3.5f, 22}, {3, 21}},
                     {"Lfo/Frequency", {0, 1, 0.5f}, {0.01f, 10, Log10Between(0.01f, 10, 0.5f)}},
                     {"SideChain/RoutedInput/Volume", {0, 1}, {LevelLow(3), LevelHigh(3)}}});
}

TEST(TranslateV165, ConvertsTheLfo) {
    // The frequency limits differ from those of step 164, 0.05 to 90 here against 0.01 to 10
    // there, so the two cannot share a range.
    ExpectRangeStep(
        TranslateV165, 165, "AutoPan",
        {{"Lfo/BeatRate", {kNaN, 21}, {0, 21}}, {"Lfo/Frequency", {1, 0.25f}, {90, Log10Between(0.05f, 90, 0.25f)}}});
}

TEST(TranslateV166, ConvertsStepsFrequencyAndLevel) {
    ExpectRangeStep(TranslateV166, 166, "Kadrillo",
                    {{"BasePitch", {12.5f}, {12}},
                     {"Gate", {18.5f, -1}, {18, 0}},
                     {"Interval", {6.5f, 8}, {6, 7}},
                     {"MidFreq", {0, 2}, {50, 18000}},
                     {"Offset", {-3}, {0}},
                     {"WetLevel", {0, 1}, {LevelLow(1), LevelHigh(1)}}});
}

TEST(TranslateV167, ConvertsDelaysAndModulationOnRootCurves) {
    // ModFreq shows the limits at work on both sides: -1 gives the low end 0.03 and 2 the high end
    // 10, not a value further along the curve.
    ExpectRangeStep(TranslateV167, 167, "Chorus",
                    {{"DelayTime1",
                      {0, 1, 0.5f},
                      {RootBetween(0.01f, 20, 0), RootBetween(0.01f, 20, 1), RootBetween(0.01f, 20, 0.5f)}},
                     {"HighPassFreq", {1}, {15000}},
                     {"ModAmount", {0.5f}, {RootBetween(0, 6.5f, 0.5f)}},
                     {"ModFreq", {-1, 2}, {0.03f, 10}}});
}

TEST(TranslateV168, ConvertsRatesRangesAndTranspositionsIntoWholeSteps) {
    // Negative halves tell cutting towards zero from rounding down: -47.5 must become -47, not
    // -48.
    ExpectRangeStep(TranslateV168, 168, "Darnoth",
                    {{"Lfo1/SyncRate", {21.5f}, {21}},
                     {"PitchBendRange", {24, 25}, {24, 24}},
                     {"Resonator1/FineTranspose", {-50.5f}, {-50}},
                     {"Resonator2/Transpose", {-47.5f, 47.5f}, {-47, 47}}});
}

TEST(TranslateV169, ConvertsTheCompressorsTimesRatioAndLevels) {
    // The ratios follow 1 / (1 - x): 0.5 gives 1 / 0.5 = 2. At x = 1 the divisor is zero, so the
    // row expects kHuge instead, and NaN and -1 are taken as 0, which gives 1.
    ExpectRangeStep(TranslateV169, 169, "Compressor2",
                    {{"Attack", {0, 1}, {0.01f, 1000}},
                     {"Ratio", {1, kNaN, 0.5f, -1}, {kHuge, 1, 2, 1}},
                     {"Release", {0.5f}, {Log10Between(1, 3000, 0.5f)}},
                     {"SideChain/RoutedInput/Volume", {1}, {LevelHigh(3)}},
                     {"SideEqQ", {1}, {12}},
                     {"Threshold", {0, 1}, {LevelLow(4), LevelHigh(4)}}});
}

TEST(TranslateV170, ConvertsFrequencyAndTranspositions) {
    ExpectRangeStep(TranslateV170, 170, "Skelvin",
                    {{"FilterMidFreq", {1}, {18000}},
                     {"FineTranspose", {49.5f}, {49}},
                     {"LfoSyncRate", {-0.5f}, {0}},
                     {"Transpose", {-60}, {-48}}});
}

TEST(TranslateV171, ClampsTheSendingNoteIntoWholeNotes) {
    // The three rows name the same path, so each goes into a call of its own.
    for (const TRowCase &c : {Value("BranchInfo/SendingNote", 60.5f, 60), Value("BranchInfo/SendingNote", 128, 127),
                              Value("BranchInfo/SendingNote", kNaN, 0)})
        ExpectRangeStep(TranslateV171, 171, "DrumBranch", {c});
}

// The four parameters of each band, band by band, as the step converts them.
std::vector<TRowCase> Eq8Cases() {
    // Gives 8 bands x 2 sets x 2 parameters = 32 rows, from Bands[0]/ParameterA/Freq to
    // Bands[7]/ParameterB/Q. Both tests of step 173 use this table, so a change here affects both.
    std::vector<TRowCase> cases;
    for (int band = 0; band < 8; ++band) {
        const std::string b = "Bands[" + std::to_string(band) + "]/";
        for (const char *set : {"ParameterA/", "ParameterB/"}) {
            cases.push_back({b + set + "Freq", {0, 1, 0.5f}, {30, 22000, Log10Between(30, 22000, 0.5f)}});
            cases.push_back({b + set + "Q", {1, kNaN}, {18, 0.1f}});
        }
    }
    return cases;
}

TEST(TranslateV173, ConvertsFrequencyAndQOfBothSetsOfTheEightBandsInBandOrder) {
    ExpectRangeStep(TranslateV173, 173, "Eq8", Eq8Cases());
}

TEST(TranslateV173, ConvertsNothingElse) {
    const std::vector<TRowCase> cases = Eq8Cases();
    const TPtr<LAbstractNode> node = RangeNode("Eq8", cases, ECaseState::kOld);
    const TPtr<LAbstractNode> expected = RangeNode("Eq8", cases, ECaseState::kExpected);
    // Adds the same two parameters to both trees, a Gain inside a converted band and a Freq
    // directly under Bands[8]. Neither path is in the table, so both must keep 0.5, and a step
    // that touched either would make the trees differ.
    for (LAbstractNode *eq : {node.Get(), expected.Get()}) {
        step_testing::AddParameter(*eq->NodeAtPath("Bands[0]/ParameterA"), "Gain", {0.5f}, 0.5f);
        step_testing::AddParameter(*eq->AddNewCompoundMember("Holder", "Bands[8]"), "Freq", {0.5f}, 0.5f);
    }
    TranslateV173(node.Get(), nullptr);
    EXPECT_EQ(Mismatch(*node, *expected), "");
}

TEST(TranslateV174, ConvertsAmplitudeQAndFrequency) {
    ExpectRangeStep(TranslateV174, 174, "Erosion",
                    {{"Amplitude", {0.5f}, {RootBetween(0, 200, 0.5f)}}, {"BandQ", {1}, {2.5f}}, {"Freq", {0}, {300}}});
}

TEST(TranslateV175, ConvertsTheDelaysLevelsAndFrequencies) {
    ExpectRangeStep(TranslateV175, 175, "FilterDelay",
                    {{"DryVolume", {0, 1}, {LevelLow(0), LevelHigh(0)}},
                     {"MidFreq2", {0.5f}, {Log10Between(50, 18000, 0.5f)}},
                     {"Volume3", {0, 1}, {LevelLow(1), LevelHigh(1)}}});
}

TEST(TranslateV176, ConvertsTheFrequenciesAndGains) {
    ExpectRangeStep(TranslateV176, 176, "FilterEQ3",
                    {{"FreqHi", {1}, {18000}},
                     {"FreqLo", {0, 0.5f}, {50, Log10Between(50, 5000, 0.5f)}},
                     {"GainMid", {0, 1}, {LevelLow(1), LevelHigh(1)}}});
}

TEST(TranslateV177, ConvertsTheFeedbackOnABaseTwoCurve) {
    // For Feedback, 1 still yields the curve's own value, while 2 ends at the fixed cap of 0.99.
    ExpectRangeStep(TranslateV177, 177, "Flanger",
                    {{"DelayTime", {0}, {0.1f}},
                     {"Feedback", {0, 1, 0.5f, 2}, {ExpOf(2, 0), ExpOf(2, 1), ExpOf(2, 0.5f), 0.99f}},
                     {"Hipass", {1}, {5000}},
                     {"Lfo/Frequency", {1}, {10}}});
}

TEST(TranslateV178, ConvertsPowersAndExponents) {
    // Fine is cubed with its sign kept, so -2 gives -8, and 10 would give 1000 but stops at 500.
    // Lfo/Frequency is a power of ten: 0 gives 1, -3 would give 0.001 but is raised to 0.01, and 2
    // would give 100 but stops at 50. The limits therefore apply to the result, not to the old
    // value.
    ExpectRangeStep(TranslateV178, 178, "FrequencyShifter",
                    {{"Fine", {2, -2, 0, 10, -10}, {8, -8, 0, 500, -500}},
                     {"Lfo/BeatRate", {5.5f}, {5}},
                     {"Lfo/Frequency", {0, -3, 2}, {1, 0.01f, 50}},
                     {"LfoAmount", {2, -1}, {16, 0}},
                     {"RingModCoarse", {2, 5}, {100, 10000}}});
}

TEST(TranslateV179, ConvertsTimesAndLevels) {
    ExpectRangeStep(TranslateV179, 179, "Gate",
                    {{"Attack", {0.5f}, {Log10Between(0.02f, 150, 0.5f)}},
                     {"Hold", {0}, {1}},
                     {"SideChain/RoutedInput/Volume", {0}, {LevelLow(3)}},
                     {"Threshold", {0, 1}, {LevelLow(2), LevelHigh(2)}}});
}

TEST(TranslateV180, ConvertsFrequencyAndRootCurves) {
    ExpectRangeStep(TranslateV180, 180, "Mottrel",
                    {{"Freq", {1}, {150}},
                     {"RandomPitch", {0.5f}, {RootBetween(0, 161.2f, 0.5f)}},
                     {"Spray", {1}, {RootBetween(0, 500, 1)}}});
}

TEST(TranslateV181, ClampsTheGrooveAmountsIntoWholeNumbers) {
    // Two tables are needed because QuantizationAmount and VelocityAmount are each tried with two
    // values, one beyond the limit and one with a fraction. VelocityAmount reaches down to -100,
    // whereas RandomAmount stops at 0.
    const std::vector<std::vector<TRowCase>> tables = {
        {Value("QuantizationAmount", 150, 100), Value("RandomAmount", -5, 0), Value("TimingAmount", kNaN, 0),
         Value("VelocityAmount", -150, -100)},
        {Value("QuantizationAmount", 50.5f, 50), Value("VelocityAmount", -50.5f, -50)},
    };
    for (const std::vector<TRowCase> &cases : tables)
        ExpectRangeStep(TranslateV181, 181, "Groove", cases);
}

} // namespace
} // namespace NDocumentVersions
