/*
 * Checks the document translation steps 201 to 220, mostly with tables that pair old stored values
 * with the values expected after one step. A row names a member by its path from the node, with
 * slashes for nested nodes, and lists the old values and, at the same positions, the expected
 * ones; Value is used for rows with a single pair. ExpectRangeStep takes the step, its number, the
 * class and these rows. Step 220 adds a flag instead of converting a range, so its tests build
 * blob nodes by hand and also go through the step runner.
 */
#include "document/versions/VersionSteps.h"

#include "range_step_testing.h"
#include "step_runner.h"
#include "step_testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace NDocumentVersions {
namespace {

using namespace range_testing;
using step_testing::Compound;
using step_testing::NodeError;

TEST(TranslateV201, ConvertsTheMidFrequency) {
    // Half way between 50 and 20000 in decades is 1000.
    ExpectRangeStep(TranslateV201, 201, "Overdrive", {{"MidFreq", {0.5f, 0, 1}, {1000, 50, 20000}}});
    // Checks the helper against a number worked out by hand, since later tables take expected
    // values from it: the square root of 50 times 20000 is 1000.
    EXPECT_EQ(Log10Between(50, 20000, 0.5f), 1000.0f);
}

TEST(TranslateV202, ConvertsThePhaser) {
    // PoleCount shows both rules for whole numbers: 0 is raised to the lower bound 1, and 8.5
    // loses its fraction. Feedback 2 ends at the cap 0.99.
    ExpectRangeStep(TranslateV202, 202, "Phaser",
                    {{"CenterFrequency", {1}, {18500}},
                     {"Feedback", {0.5f, 1, 2}, {ExpOf(100, 0.5f), ExpOf(100, 1), 0.99f}},
                     {"Lfo/BeatRate", {20.5f}, {20}},
                     {"Lfo/Frequency", {0}, {0.01f}},
                     {"PoleCount", {0, 8.5f}, {1, 8}}});
}

TEST(TranslateV203, ConvertsTheMidFrequency) {
    // The middle value pins the logarithmic scale: half way gives the square root of 50 times
    // 18000, about 949, where a linear scale would give 9025.
    ExpectRangeStep(TranslateV203, 203, "PingPongDelay",
                    {{"MidFreq", {0.5f, 1}, {Log10Between(50, 18000, 0.5f), 18000}}});
}

TEST(TranslateV204, ConvertsTheHelperVolumes) {
    // NaN must land on the low end and not pass through into the converted document, and 2 is held
    // at the high end.
    ExpectRangeStep(TranslateV204, 204, "ProxyAudioEffectDevice",
                    {{"InputHelper/Volume", {0, 1}, {LevelLow(3), LevelHigh(3)}},
                     {"OutputHelper/Volume", {kNaN, 2}, {LevelLow(3), LevelHigh(3)}}});
}

TEST(TranslateV205, ConvertsTheInputHelperVolume) {
    ExpectRangeStep(TranslateV205, 205, "ProxyInstrumentDevice",
                    {{"InputHelper/Volume", {0, 1}, {LevelLow(3), LevelHigh(3)}}});
}

TEST(TranslateV206, ConvertsDepthAndResolutionIntoWholeSteps) {
    // BitDepth 0.5 would be cut to 0, so the lower bound 1 has to hold for the final value.
    ExpectRangeStep(TranslateV206, 206, "Redux",
                    {{"BitDepth", {16.5f, 0.5f}, {16, 1}}, {"SampleResRough", {100.5f}, {100}}});
}

TEST(TranslateV207, ClampsTheColourFromFractionsIntoWholeUnits) {
    // Fractions are scaled and then cut, not rounded: B 0.5 times 255 is 127.5 and gives 127. The
    // top value depends on the member, 255 for G but 360 for H.
    ExpectRangeStep(TranslateV207, 207, "RemoteableColor",
                    {Value("Alpha", kNaN, 0), Value("B", 0.5f, 127), Value("G", 1, 255), Value("H", 2, 360),
                     Value("R", -1, 0), Value("S", 0.25f, 25), Value("V", 0.75f, 75)});
}

TEST(TranslateV208, ClampsTheDenominatorToAPowerOfTwo) {
    // The old value acts as an exponent: 3.9 is cut to 3 and gives 2 to the power of 3, which is
    // 8. 5 is held at 4 and gives 16, and NaN counts as 0 and gives 1. The cases share one member
    // name, so they run one at a time.
    for (const TRowCase &c : {Value("Denominator", 3.9f, 8), Value("Denominator", 5, 16), Value("Denominator", kNaN, 1),
                              Value("Denominator", 0, 1), Value("Denominator", 2, 4)})
        ExpectRangeStep(TranslateV208, 208, "RemoteableTimeSignature", {c});
}

TEST(TranslateV209, ConvertsTheFilterAndTheResonatorGains) {
    ExpectRangeStep(TranslateV209, 209, "Resonator",
                    {{"InFilterFreq", {0}, {50}},
                     {"ResGain1", {0, 1}, {LevelLow(1), LevelHigh(1)}},
                     {"ResGain5", {1}, {LevelHigh(1)}}});
}

// Both ends of every range are checked, so a wrong bound shows up at 0 or 1. PreDelay also has the
// middle: the square root of 0.5 times 250 is about 11.18, where a linear scale would give 125.25.
TEST(TranslateV210, ConvertsTheTenReverbParameters) {
    // A reverb without one of them still has the other nine converted.
    ExpectRangeStep(TranslateV210, 210, "Reverb",
                    {{"BandFreq", {0, 1}, {50, 18000}},
                     {"DecayTime", {0, 1}, {200, 60000}},
                     {"EarlyReflectModDepth", {0, 1}, {2, 55}},
                     {"EarlyReflectModFreq", {0, 1}, {0.074f, 1.3f}},
                     {"PreDelay", {0, 1, 0.5f}, {0.5f, 250, Log10Between(0.5f, 250, 0.5f)}},
                     {"RoomSize", {0, 1}, {0.222f, 500}},
                     {"ShelfHiFreq", {0, 1}, {20, 16000}},
                     {"ShelfLoFreq", {0, 1}, {20, 15000}},
                     {"SizeModDepth", {0, 1}, {0.01f, 4}},
                     {"SizeModFreq", {0, 1}, {0.01f, 8}}});
}

TEST(TranslateV211, ClampsTheSamplesEnvelopesAndVolume) {
    ExpectRangeStep(TranslateV211, 211, "SampleData",
                    {Value("ComplexProEnvelope", 7, 8), Value("SampleVolume", 0, LevelLow(3)),
                     Value("TransientEnvelope", 0.5f, 50)});
}

TEST(TranslateV212, ConvertsTheColourFrequency) {
    ExpectRangeStep(TranslateV212, 212, "Saturator",
                    {{"ColorFrequency", {0.5f, 0}, {Log10Between(30, 18500, 0.5f), 30}}});
}

TEST(TranslateV213, ClampsTheAnalyzersSettingsIntoWholeNumbers) {
    // The lower bound of ScaleYMin is negative, so NaN gives -200 here and not 0. ScaleYRange 180
    // needs no change and must come out as it went in.
    ExpectRangeStep(TranslateV213, 213, "SpectrumAnalyzer",
                    {Value("MinRefreshTime", 30, 40), Value("NumAverages", 4.5f, 4), Value("ScaleYBegin", -250, -200),
                     Value("ScaleYMax", 30.5f, 30), Value("ScaleYMin", kNaN, -200), Value("ScaleYRange", 180, 180)});
}

TEST(TranslateV214, ConvertsSyncOctaveRangeAndTranspositionIntoWholeSteps) {
    // Negative fractions move toward zero, as in -12.5 to -12; rounding down would give -13.
    ExpectRangeStep(TranslateV214, 214, "Trisklen",
                    {{"LFOSync", {23.5f}, {23}},
                     {"Octave", {-3.5f, 2.5f}, {-3, 2}},
                     {"PitchBendRange", {13}, {12}},
                     {"Transpose", {-12.5f}, {-12}}});
}

TEST(TranslateV215, ConvertsEverySendBeforeTheVolumeOfBothTrackDevices) {
    for (const char *className : {"TrackDevice", "MasterTrackDevice"}) {
        ExpectRangeStep(TranslateV215, 215, className,
                        {{"Sends/0/Send", {0, 1}, {LevelLow(0), LevelHigh(0)}},
                         {"Sends/1/Send", {kNaN}, {LevelLow(0)}},
                         {"Volume", {0, 1}, {LevelLow(1), LevelHigh(1)}}});
        // Without sends, and with an empty list of them, only the volume.
        const std::vector<TRowCase> volume = {{"Volume", {1}, {LevelHigh(1)}}};
        // This node has no Sends member at all, which the step must take as no sends and not as an
        // error.
        ExpectRangeStep(TranslateV215, 215, className, volume);
        // A row path needs an element index and so cannot describe an empty list. The node pair is
        // therefore built by hand, and both sides get the list, so that they differ at most in
        // what the step did.
        const TPtr<LAbstractNode> node = RangeNode(className, volume, ECaseState::kOld);
        const TPtr<LAbstractNode> expected = RangeNode(className, volume, ECaseState::kExpected);
        for (LAbstractNode *device : {node.Get(), expected.Get()})
            device->AddNewMember("RemoteableList", NNodeKind::kList, "Sends");
        TranslateV215(node.Get(), nullptr);
        EXPECT_EQ(Mismatch(*node, *expected), "") << className;
    }
}

TEST(TranslateV216, ConvertsTheBiasTimes) {
    ExpectRangeStep(TranslateV216, 216, "Tube", {{"AutoBiasAttack", {1}, {400}}, {"AutoBiasRelease", {0}, {1}}});
}

TEST(TranslateV217, ConvertsBothSignalChainsIntoWholeSteps) {
    // Octave 4 and OscillatorSemi -13 test the bounds 3 and -12, while the fractional values test
    // the cut to whole steps.
    ExpectRangeStep(TranslateV217, 217, "Ombrevox",
                    {{"Octave", {4}, {3}},
                     {"SignalChain1/LFOSync", {22.5f}, {22}},
                     {"SignalChain1/OscillatorOct", {-2.5f}, {-2}},
                     {"SignalChain2/OscillatorSemi", {-13}, {-12}},
                     {"Transpose", {11.5f}, {11}}});
}

TEST(TranslateV218, ConvertsTheBandFrequenciesAndQs) {
    // The Q has a logarithmic scale too: half way from 0.1 to 3 is the square root of 0.3, about
    // 0.548.
    ExpectRangeStep(
        TranslateV218, 218, "Vinyl",
        {{"BandFreq1", {1}, {18000}}, {"BandFreq2", {0}, {50}}, {"BandQ2", {0.5f}, {Log10Between(0.1f, 3, 0.5f)}}});
}

// Apart from the two levels, the old values are base-10 exponents: 2 gives 100.
// DetectionLowerBound 3 would give 1000 but is held at 300, and 1 would give 10 but is raised to
// 30.
TEST(TranslateV219, ConvertsTheVocoderFromExponents) {
    // The exponent bounds are the decimals written: a value at a lower bound below the logarithm of its
    // output bound is raised, not held.
    ExpectRangeStep(TranslateV219, 219, "Vocoder",
                    {{"CarrierSource/DetectionLowerBound", {2, 1, 3, 1.477121f}, {100, 30, 300, Pow10(1.477121f)}},
                     {"CarrierSource/DetectionUpperBound", {3.477121f}, {Pow10(3.477121f)}},
                     {"CarrierSource/NoiseRate", {3}, {1000}},
                     {"CarrierSource/RoutedInput/Volume", {1}, {LevelHigh(3)}},
                     {"EnvelopeRate", {-1, 4}, {1, 1000}},
                     {"EnvelopeRelease", {4.477121f, 5}, {Pow10(4.477121f), 30000}},
                     {"HighFrequency", {2.30103f}, {Pow10(2.30103f)}},
                     {"LowFrequency", {1.30103f}, {Pow10(1.30103f)}},
                     {"UvdLevel", {0}, {LevelLow(0)}}});
}

// A blob of the bytes.
TPtr<LAbstractNode> Blob(std::initializer_list<signed char> bytes) {
    TPtr<LAbstractNode> blob = Compound("VxDBlob");
    // With an empty list the loop below does not run, and the member still exists with an array of
    // length zero.
    TArray<signed char> data(static_cast<std::int32_t>(bytes.size()));
    std::int32_t i = 0;
    for (signed char byte : bytes)
        data.WritableData()[i++] = byte;
    step_testing::AddValue(*blob, "Array8", "Blob", data);
    return blob;
}

bool HasData(LAbstractNode &blob) { return step_testing::Value(blob.Member("HasData")).GetValue<bool>(); }

TEST(TranslateV220, AddsWhetherTheBlobHoldsData) {
    struct Case {
        std::initializer_list<signed char> bytes;
        bool hasData;
    };
    // A single zero byte counts as data: the length decides, not the contents.
    for (const Case &c : {Case{{}, false}, Case{{0}, true}, Case{{1, -2, 3}, true}}) {
        const TPtr<LAbstractNode> blob = Blob(c.bytes);
        TranslateV220(blob.Get(), nullptr);
        EXPECT_EQ(step_testing::MemberNames(*blob), (std::vector<std::string>{"Blob", "HasData"}));
        EXPECT_EQ(blob->Member("HasData")->ClassId().Name().ToStdString(), "Bool");
        EXPECT_EQ(HasData(*blob), c.hasData) << c.bytes.size();
        // A second run leaves the flag as it is.
        step_testing::Value(blob->Member("HasData")).SetValue(!c.hasData);
        // The flag was turned to the wrong value first, so a step that worked it out again would
        // be caught here.
        TranslateV220(blob.Get(), nullptr);
        EXPECT_EQ(HasData(*blob), !c.hasData);
    }
}

// A direct call converts one node; the runner, starting from version 219, has to reach the nested
// blobs by itself.
TEST(TranslateV220, RunsOnEveryBlobOfTheDocument) {
    const TPtr<LAbstractNode> root = Compound("OxilDocument");
    root->AddMember(Blob({}).Get(), "Empty");
    root->AddMember(Blob({7}).Get(), "Full");
    step_testing::RunSteps(step_testing::EntriesOf({220}), *root, 219);
    EXPECT_FALSE(HasData(*root->Member("Empty")));
    EXPECT_TRUE(HasData(*root->Member("Full")));
}

TEST(TranslateV220, ABlobWithNeitherMemberFailsAndStaysAsItWas) {
    const TPtr<LAbstractNode> blob = Compound("VxDBlob");
    EXPECT_EQ(NodeError([&] { TranslateV220(blob.Get(), nullptr); }), "Member \"Blob\" of Class VxDBlob is missing");
    // The flag must not be added before Blob is read, or a failed step would leave a changed node.
    EXPECT_TRUE(step_testing::MemberNames(*blob).empty());
    // A flag that is there already needs no blob.
    blob->AddBool("HasData", true);
    // The flag is looked for first, so the missing Blob does not matter here.
    EXPECT_EQ(NodeError([&] { TranslateV220(blob.Get(), nullptr); }), "no error");
    EXPECT_TRUE(HasData(*blob));
}

} // namespace
} // namespace NDocumentVersions
