/*
 * Checks the upgrade steps 114 to 123 by building an old device or track in code, running the step
 * on it and comparing it with a tree built in the new form. The curve functions at the top
 * recompute the expected parameter values independently of the converters, and the builders apply
 * them to both events and controller ranges. Most steps have a pair of builders or one builder
 * with a flag, followed by tests for success, missing members and values out of range. The last
 * test sends several of these trees through the step table in one document, where the order of the
 * steps matters.
 */
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/ParameterConversion.h"
#include "document/versions/VersionSteps.h"
#include "exact_tree_testing.h"
#include "step_runner.h"
#include "timeable_trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::BoolTimeable;
using step_testing::Compound;
using step_testing::DefaultBoolTimeable;
using step_testing::DefaultEnumTimeable;
using step_testing::EnumTimeable;
using step_testing::ExactDifferenceOf;
using step_testing::FloatTimeable;
using step_testing::MemberNames;
using step_testing::NodeError;
using step_testing::Value;

using TNames = std::vector<std::string>;
using TCurve = std::function<float(float)>;

// The curves as the converters' formulas define them, written out here on their own.
constexpr float kHuge = 3.4028233e38f; // the float below the largest

// Brings every float into the finite range from -kHuge to kHuge: infinities land on the nearer
// end.
float Held(float value) {
    // The comparison is negated so that NaN, for which every ordering is false, takes this branch
    // too and becomes -kHuge. The curves below then treat it like any other value under their
    // minimum.
    if (!(value >= -kHuge))
        return -kHuge;
    return value > kHuge ? kHuge : value;
}

// The number of powers of ten a range spans, for instance about 5 for 0.01 to 1000. Both ends are
// widened before the division, so nothing is rounded to single precision here.
double Decades(float userMin, float userMax) {
    return std::log10(static_cast<double>(userMax) / static_cast<double>(userMin));
}

// user min · 10^(n · k) in double, rounded once.
TCurve Log10ToUser(float userMin, float userMax) {
    // Position 0 gives the user minimum and position 1 the maximum. There is no clamp, so a
    // position outside 0 to 1 runs on along the same curve. The result is compared exactly later,
    // so moving the cast to an earlier point could change the last bit and fail the tests.
    return [=](float n) { return static_cast<float>(userMin * std::pow(10.0, n * Decades(userMin, userMax))); };
}

// log10(u / user min) / k, the division in single; 0 for no positive u; held within 0 .. 1.
TCurve Log10FromUser(float userMin, float userMax) {
    // The inverse of Log10ToUser for a range that may differ from the one the value came from;
    // this is why the result can fall outside 0 to 1 and is clamped.
    return [=](float u) {
        u = Held(u);
        // A logarithm needs a positive value. Zero, negative values and NaN, which Held has turned
        // into -kHuge, all go to the lower end.
        if (!(u > 0.0f))
            return 0.0f;
        // Kept in a float variable on purpose: dividing in double would give a slightly different
        // logarithm and break the exact comparison.
        const float ratio = u / userMin;
        return std::clamp(static_cast<float>(std::log10(static_cast<double>(ratio)) / Decades(userMin, userMax)), 0.0f,
                          1.0f);
    };
}

// (v - 1) / v between 1 and the largest float.
float ReciprocalFromUser(float v) {
    // Maps a compression ratio to 0 for 1, 0.75 for 4 and 0.96 for 25. Anything below 1, NaN
    // included, gives 0.
    v = Held(v);
    if (!(v >= 1.0f))
        return 0.0f;
    // Infinity arrives here as kHuge, so this test gives exactly 1 for it as well as for the
    // largest floats.
    return v >= kHuge ? 1.0f : (v - 1.0f) / v;
}

// With a zero addend std::fmaf is a product that is rounded once to float, so neither extra
// precision nor a merge with a neighbouring operation can alter the last bit.
TCurve Scaled(float factor) {
    return [=](float u) { return std::fmaf(u, factor, 0.0f); };
}

// The curves one after the other.
TCurve Chain(std::vector<TCurve> curves) {
    // The list is captured by value because the returned function outlives the parameter. Each
    // stage receives a float, so rounding happens between the stages as well as at the end.
    return [curves](float x) {
        for (const TCurve &curve : curves)
            x = curve(x);
        return x;
    };
}

// Turns a position on one logarithmic range into the position of the same user value on another.
// From 30 .. 5000 to 30 .. 15000, position 0 stays 0, while position 1 means 5000 and becomes
// log10(166.7) / log10(500), about 0.823.
TCurve UserToUser(float fromMin, float fromMax, float toMin, float toMax) {
    return Chain({Log10ToUser(fromMin, fromMax), Log10FromUser(toMin, toMax)});
}

// Decibels to the fader position of their gain on the level curve of volume type 4.
float ThresholdPosition(float db) { return SLevelConverter(4)->ConvertBack(Held(std::pow(10.0f, db * 0.05f))); }

std::vector<float> Mapped(const std::vector<float> &values, const TCurve &curve) {
    std::vector<float> mapped;
    for (float value : values)
        mapped.push_back(curve(value));
    return mapped;
}

// A float timeable of the values with a MIDI controller range.
LAbstractNode &RangedTimeable(LAbstractNode &node, const char *name, const std::vector<float> &values, float min,
                              float max) {
    // AddNewCompoundMember takes the class first and the name second, so Min and Max are
    // RemoteableFloat members of the range. A range of its own lets a test tell whether a step
    // converts the controller limits along with the events.
    LAbstractNode &parameter = FloatTimeable(node, name, values);
    LAbstractNode *range = parameter.AddNewCompoundMember("MidiControllerRange", "MidiControllerRange");
    range->AddNewCompoundMember("RemoteableFloat", "Min")->AddFloat("Value", min);
    range->AddNewCompoundMember("RemoteableFloat", "Max")->AddFloat("Value", max);
    return parameter;
}

// The expected form for steps that convert the range too: both limits go through the same curve as
// the events.
LAbstractNode &RangedTimeable(LAbstractNode &node, const char *name, const std::vector<float> &values, float min,
                              float max, const TCurve &curve) {
    return RangedTimeable(node, name, Mapped(values, curve), curve(min), curve(max));
}

void MappedTimeable(LAbstractNode &node, const char *name, const std::vector<float> &values, const TCurve &curve) {
    FloatTimeable(node, name, Mapped(values, curve));
}

// Both ends of the parameter range, where clamping shows, and two points between them.
const std::vector<float> kPositions = {0.0f, 0.25f, 0.5f, 1.0f};
// Thresholds are in decibels, not positions. The first and the last lie outside the new level
// curve and so test its clamping.
const std::vector<float> kThresholds = {-90.0f, -20.0f, 0.0f, 12.0f};

// The path has to lead to a float timeable with at least one event, because the nodes are used
// without a check.
float FirstEventOf(LAbstractNode &node, const char *path) {
    return Value(node.NodeAtPath(path)->NodeAtPath("ArrangerAutomation/Events/0/Value")).GetValue<float>();
}

// An old Compressor2 with every member that V114 reads. The two PeakOn events are always
// opposites, so a step that looked at the last event instead of the first would pick the wrong
// time factors.
TPtr<LAbstractNode> OldCompressor2(bool peakFirst) {
    TPtr<LAbstractNode> node = Compound("Compressor2");
    SAddRemoteableBool(*node, "ShowSomething", true);
    FloatTimeable(*node, "Freq", kPositions);
    FloatTimeable(*node, "SideGain", {0.3f});
    BoolTimeable(*node, "SideOn", {true});
    // The modes 0 and 1 trade places in the new device while 3 and 5 keep their numbers, so this
    // list covers both kinds.
    EnumTimeable(*node, "SideMode", {0, 1, 3, 5});
    BoolTimeable(*node, "PeakOn", {peakFirst, !peakFirst});
    RangedTimeable(*node, "Attack", kPositions, 0.125f, 0.75f);
    FloatTimeable(*node, "Release", kPositions);
    FloatTimeable(*node, "Ratio", kPositions);
    FloatTimeable(*node, "Threshold", kThresholds);
    return node;
}

TPtr<LAbstractNode> NewCompressor2(bool peakFirst) {
    // The first follower mode, 1 for a peak detector that was off and 2 for one that was on, scales times.
    const float attack = peakFirst ? 0.015625f : 0.33333334f;
    // The old peak detector makes attacks 64 times shorter and releases 6 times longer; without it
    // the factors are a third and 1.8.
    const float release = peakFirst ? 6.0f : 1.8f;
    TPtr<LAbstractNode> node = Compound("Compressor2");
    SAddRemoteableBool(*node, "ShowSomething", false);
    // With the peak factor, position 0 means 0.2 · 0.015625 = 0.003125, which is below the new
    // minimum of 0.01 and is therefore held at 0. With a third it is about 0.067 and stays inside
    // the range.
    RangedTimeable(*node, "Attack", kPositions, 0.125f, 0.75f,
                   Chain({Log10ToUser(0.2f, 150.0f), Scaled(attack), Log10FromUser(0.01f, 1000.0f)}));
    MappedTimeable(*node, "Release", kPositions,
                   Chain({Log10ToUser(2.0f, 3000.0f), Scaled(release), Log10FromUser(1.0f, 3000.0f)}));
    // The ratio leaves the logarithmic scale altogether: position 1 is a ratio of 25 and becomes
    // 24 / 25 = 0.96.
    MappedTimeable(*node, "Ratio", kPositions, Chain({Log10ToUser(1.0f, 25.0f), ReciprocalFromUser}));
    MappedTimeable(*node, "Threshold", kThresholds, ThresholdPosition);
    MappedTimeable(*node, "SideEqFreq", kPositions, UserToUser(30.0f, 5000.0f, 30.0f, 15000.0f));
    FloatTimeable(*node, "SideEqGain", {0.3f});
    BoolTimeable(*node, "SideEqOn", {true});
    EnumTimeable(*node, "SideEqMode", {1, 0, 3, 5});
    // Each PeakOn event becomes a mode, true as 2 and false as 1, while the times above are scaled
    // by the first event alone.
    EnumTimeable(*node, "EnvFollowerMode", {peakFirst ? 2 : 1, peakFirst ? 1 : 2});
    return node;
}

TEST(TranslateV114, RenamesTheSideChainAndMovesTimesRatioAndThresholdToTheNewCurves) {
    for (bool peakFirst : {false, true}) {
        // The step rewrites the tree in place, so each round needs a fresh one.
        const TPtr<LAbstractNode> node = OldCompressor2(peakFirst);
        TranslateV114(node.Get(), nullptr);
        EXPECT_EQ(ExactDifferenceOf(*node, *NewCompressor2(peakFirst)), "") << peakFirst;
        // The renamed members stand behind those that keep their name, although Freq and the side
        // chain came before Attack in the old device.
        EXPECT_EQ(MemberNames(*node), (TNames{"ShowSomething", "Attack", "Release", "Ratio", "Threshold", "SideEqFreq",
                                              "SideEqGain", "SideEqOn", "SideEqMode", "EnvFollowerMode"}));
    }
    // 0 on the old attack curve is 0.2 ms; a third of it sits at log10(6.67) / 5 on the new one.
    const TPtr<LAbstractNode> node = OldCompressor2(false);
    TranslateV114(node.Get(), nullptr);
    EXPECT_NEAR(FirstEventOf(*node, "Attack"), std::log10(0.2 / 3 / 0.01) / 5, 1e-6);
    // A plain number beside the formula above, so that an error in the formula itself would also
    // be noticed: log10(6.667) is 0.8239, and a fifth of that is 0.16478.
    EXPECT_NEAR(FirstEventOf(*node, "Attack"), 0.16478f, 1e-5f);
    // The thresholds beyond both ends of the level curve.
    EXPECT_EQ(FirstEventOf(*node, "Threshold"), 0.0f);
    EXPECT_EQ(Value(node->NodeAtPath("Threshold/ArrangerAutomation/Events/3/Value")).GetValue<float>(), 1.0f);
}

// These members are required, unlike the band parameters of V118, which may be absent. Each case
// removes one from a complete device, so the message can name only that one.
TEST(TranslateV114, FailsOnMissingMembersAndOldModesOutsideTheTable) {
    struct Case {
        const char *removed;
        std::string error;
    };
    const std::vector<Case> cases = {{"ShowSomething", "Member \"ShowSomething\" of Class Compressor2 is missing"},
                                     {"SideOn", "Member \"SideOn\" of Class Compressor2 is missing"},
                                     {"PeakOn", "Member \"PeakOn\" of Class Compressor2 is missing"},
                                     {"Threshold", "Member \"Threshold\" of Class Compressor2 is missing"},
                                     {"SideMode", "Member \"SideMode\" of Class Compressor2 is missing"}};
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> node = OldCompressor2(false);
        node->RemoveMember(c.removed);
        EXPECT_EQ(NodeError([&] { TranslateV114(node.Get(), nullptr); }), c.error) << c.removed;
    }
    const TPtr<LAbstractNode> odd = OldCompressor2(false);
    odd->RemoveMember("SideMode");
    // The valid 1 comes first, so the error has to come from checking the later event as well.
    EnumTimeable(*odd, "SideMode", {1, 6});
    EXPECT_EQ(NodeError([&] { TranslateV114(odd.Get(), nullptr); }), "Enum value out of range");
    // A detector without events leaves no first follower mode to read.
    const TPtr<LAbstractNode> silent = OldCompressor2(false);
    silent->RemoveMember("PeakOn");
    // PeakOn exists here but holds no events. That gives the index error of the list rather than
    // the message for a missing member.
    BoolTimeable(*silent, "PeakOn", {});
    EXPECT_EQ(NodeError([&] { TranslateV114(silent.Get(), nullptr); }),
              "List index out of range, class RemoteableList");
}

// The older compressor class has neither a side chain nor a peak detector. The controller range
// sits on Release here, while OldCompressor2 has it on Attack.
TPtr<LAbstractNode> OldCompressor() {
    TPtr<LAbstractNode> node = Compound("Compressor");
    SAddRemoteableBool(*node, "ShowSomething", true);
    FloatTimeable(*node, "Attack", kPositions);
    RangedTimeable(*node, "Release", kPositions, 0.0f, 1.0f);
    FloatTimeable(*node, "Threshold", kThresholds);
    FloatTimeable(*node, "Ratio", kPositions);
    FloatTimeable(*node, "Gain", {0.5f});
    return node;
}

TPtr<LAbstractNode> NewCompressor() {
    TPtr<LAbstractNode> node = Compound("Compressor2");
    SAddRemoteableBool(*node, "ShowSomething", false);
    // The old maximum of 150 becomes 800 after the factor of 16 / 3, so it still fits below 1000
    // and ends at log10(80000) / 5, about 0.981.
    MappedTimeable(*node, "Attack", kPositions,
                   Chain({Log10ToUser(0.01f, 150.0f), Scaled(5.3333335f), Log10FromUser(0.01f, 1000.0f)}));
    // The factor 1.8 is the one V114 uses for a detector that was off, in line with the
    // EnvFollowerMode of 1 that the new device gets below. The old maximum of 500 becomes 900, and
    // the range limits follow the same curve.
    RangedTimeable(*node, "Release", kPositions, 0.0f, 1.0f,
                   Chain({Log10ToUser(1.0f, 500.0f), Scaled(1.8f), Log10FromUser(1.0f, 3000.0f)}));
    MappedTimeable(*node, "Threshold", kThresholds, ThresholdPosition);
    MappedTimeable(*node, "Ratio", kPositions, Chain({Log10ToUser(1.0f, 35.0f), ReciprocalFromUser}));
    FloatTimeable(*node, "Gain", {0.5f});
    // The old class has none of these four parameters, so they are added at the end with fixed
    // defaults instead of being derived from old values.
    DefaultBoolTimeable(*node, "GainCompensation", false);
    DefaultEnumTimeable(*node, "Model", 0);
    DefaultEnumTimeable(*node, "EnvFollowerMode", 1);
    DefaultEnumTimeable(*node, "LookAhead", 1);
    return node;
}

TEST(TranslateV115, TheOldCompressorBecomesACompressor2) {
    const TPtr<LAbstractNode> node = OldCompressor();
    TranslateV115(node.Get(), nullptr);
    EXPECT_EQ(ExactDifferenceOf(*node, *NewCompressor()), "");
    EXPECT_EQ(MemberNames(*node), (TNames{"ShowSomething", "Attack", "Release", "Threshold", "Ratio", "Gain",
                                          "GainCompensation", "Model", "EnvFollowerMode", "LookAhead"}));
    // 16/3 of 0.01 ms is 0.0533 ms, log10(5.33) / 5 up the new curve.
    EXPECT_NEAR(FirstEventOf(*node, "Attack"), std::log10(16.0 / 3) / 5, 1e-6);

    // A node that has the new class already is refused before anything changes, which its
    // untouched member names confirm.
    const TPtr<LAbstractNode> converted = OldCompressor();
    converted->ConvertClass("Compressor", "Compressor2");
    EXPECT_EQ(NodeError([&] { TranslateV115(converted.Get(), nullptr); }), "Class mismatch at Compressor2");
    EXPECT_EQ(MemberNames(*converted), MemberNames(*OldCompressor()));
    const TPtr<LAbstractNode> bare = OldCompressor();
    // The message names Compressor2 although the input was a Compressor: the class is converted
    // before the members are, so a failure at this point leaves the new class in place.
    bare->RemoveMember("Ratio");
    EXPECT_EQ(NodeError([&] { TranslateV115(bare.Get(), nullptr); }),
              "Member \"Ratio\" of Class Compressor2 is missing");
}

// Called directly, the step accepts all four classes and sets ShowSomething to false. A device
// without that member is an error.
TEST(TranslateV116, HidesTheDisplayOfFourDevices) {
    for (const char *className : {"Gate", "AutoFilter", "MultibandDynamics", "Eq8"}) {
        const TPtr<LAbstractNode> node = Compound(className);
        SAddRemoteableBool(*node, "ShowSomething", true);
        TranslateV116(node.Get(), nullptr);
        EXPECT_FALSE(Value(node->NodeAtPath("ShowSomething/Value")).GetValue<bool>()) << className;
        const TPtr<LAbstractNode> bare = Compound(className);
        EXPECT_EQ(NodeError([&] { TranslateV116(bare.Get(), nullptr); }),
                  std::string("Member \"ShowSomething\" of Class ") + className + " is missing");
    }
    // One class per version, in the order of the versions.
    const TPtr<LAbstractNode> root = Compound("OxilDocument");
    for (const char *className : {"Gate", "AutoFilter", "MultibandDynamics", "Eq8"})
        SAddRemoteableBool(*root->AddNewCompoundMember(className, className), "ShowSomething", true);
    // Only two entries of the table are selected, so two devices are hidden and the other two keep
    // true. A single entry that handled all four classes would fail here.
    step_testing::RunSteps(step_testing::EntriesOf({117, 296}), *root, 0);
    EXPECT_TRUE(Value(root->NodeAtPath("Gate/ShowSomething/Value")).GetValue<bool>());
    EXPECT_FALSE(Value(root->NodeAtPath("AutoFilter/ShowSomething/Value")).GetValue<bool>());
    EXPECT_FALSE(Value(root->NodeAtPath("MultibandDynamics/ShowSomething/Value")).GetValue<bool>());
    EXPECT_TRUE(Value(root->NodeAtPath("Eq8/ShowSomething/Value")).GetValue<bool>());
}

TEST(TranslateV118, EachBandParameterThatIsThereMovesToTheWiderRange) {
    // The new range is wider at both ends, so positions move inwards: 0 means 40, which sits at
    // log10(40 / 30) / log10(22000 / 30), about 0.044.
    const TCurve freq = UserToUser(40.0f, 18500.0f, 30.0f, 22000.0f);
    // The minimum is unchanged, so 0 stays 0; position 1 means 12 and ends at log10(120) /
    // log10(180), about 0.922.
    const TCurve q = UserToUser(0.1f, 12.0f, 0.1f, 18.0f);
    struct Case {
        bool withFreq, withQ, withMode;
    };
    // Absent parameters are skipped one by one: a missing Q does not keep Mode from being
    // converted, and a band with none of them passes without an error.
    for (const Case &c :
         std::vector<Case>{{true, true, true}, {true, false, true}, {false, true, false}, {false, false, false}}) {
        const TPtr<LAbstractNode> node = Compound("Eq8BandParameter");
        const TPtr<LAbstractNode> expected = Compound("Eq8BandParameter");
        if (c.withFreq) {
            RangedTimeable(*node, "Freq", kPositions, 0.0f, 1.0f);
            RangedTimeable(*expected, "Freq", kPositions, 0.0f, 1.0f, freq);
        }
        if (c.withQ) {
            FloatTimeable(*node, "Q", kPositions);
            MappedTimeable(*expected, "Q", kPositions, q);
        }
        if (c.withMode) {
            // Modes 0 to 2 keep their numbers, while 3 and 4 move up by one and leave 3 unused.
            EnumTimeable(*node, "Mode", {0, 1, 2, 3, 4});
            EnumTimeable(*expected, "Mode", {0, 1, 2, 4, 5});
        }
        TranslateV118(node.Get(), nullptr);
        EXPECT_EQ(ExactDifferenceOf(*node, *expected), "") << c.withFreq << c.withQ << c.withMode;
    }
    const TPtr<LAbstractNode> odd = Compound("Eq8BandParameter");
    // The old modes end at 4, so 5 is refused, although it is a number that the step itself
    // produces.
    EnumTimeable(*odd, "Mode", {3, 5});
    EXPECT_EQ(NodeError([&] { TranslateV118(odd.Get(), nullptr); }), "Enum value out of range");
    // A mode parameter without automation has nothing to remap.
    const TPtr<LAbstractNode> manual = Compound("Eq8BandParameter");
    manual->AddNewCompoundMember("TimeableEnum", "Mode");
    EXPECT_EQ(NodeError([&] { TranslateV118(manual.Get(), nullptr); }), "no error");
}

// The first sync event varies between the two chains, so a mix-up of the chains would show.
void AddOldChain119(LAbstractNode &node, const char *name, bool sync) {
    LAbstractNode &chain = *node.AddNewCompoundMember("OmbrevoxSignalChain1", name);
    FloatTimeable(chain, "OscillatorOct", {3.0f, 6.0f});
    FloatTimeable(chain, "OscillatorSemi", {12.0f});
    FloatTimeable(chain, "OscillatorBalance", {0.25f});
    BoolTimeable(chain, "OscillatorSync", {sync, true});
}

// Octaves lose 3, semitones lose 12, and the balance becomes 1 minus its old value. The sync
// switch gives way to an OscillatorMode of 1 where it was on and 0 where it was off.
void AddNewChain119(LAbstractNode &node, const char *name, bool sync) {
    LAbstractNode &chain = *node.AddNewCompoundMember("OmbrevoxSignalChain1", name);
    FloatTimeable(chain, "OscillatorOct", {0.0f, 3.0f});
    FloatTimeable(chain, "OscillatorSemi", {0.0f});
    FloatTimeable(chain, "OscillatorBalance", {0.75f});
    EnumTimeable(chain, "OscillatorMode", {sync ? 1 : 0, 1});
}

// The values are whole numbers or sums of powers of two, so the shifts and mirrored balances come
// out exact in float.
TPtr<LAbstractNode> OldOmbrevox119() {
    TPtr<LAbstractNode> node = Compound("Ombrevox");
    RangedTimeable(*node, "Octave", {3.0f, 5.0f}, 0.0f, 6.0f);
    FloatTimeable(*node, "Transpose", {12.0f, 0.0f});
    AddOldChain119(*node, "SignalChain1", false);
    AddOldChain119(*node, "SignalChain2", true);
    FloatTimeable(*node, "NoiseBalance", {0.0f, 1.0f, 0.125f});
    BoolTimeable(*node, "PortamentoProportional", {false, true});
    return node;
}

TEST(TranslateV119, CentresOctavesAndSemitonesAndMirrorsTheBalances) {
    const TPtr<LAbstractNode> node = OldOmbrevox119();
    TranslateV119(node.Get(), nullptr);
    const TPtr<LAbstractNode> expected = Compound("Ombrevox");
    // The range moves by the same 3 as the events: 0 .. 6 becomes -3 .. 3. Shifting only the
    // events would leave 0 at the lower limit of the controller.
    RangedTimeable(*expected, "Octave", {0.0f, 2.0f}, -3.0f, 3.0f);
    FloatTimeable(*expected, "Transpose", {0.0f, -12.0f});
    AddNewChain119(*expected, "SignalChain1", false);
    AddNewChain119(*expected, "SignalChain2", true);
    FloatTimeable(*expected, "NoiseBalance", {1.0f, 0.0f, 0.875f});
    EnumTimeable(*expected, "PortamentoMode", {0, 1});
    EXPECT_EQ(ExactDifferenceOf(*node, *expected), "");
    EXPECT_EQ(MemberNames(*node->Member("SignalChain2")),
              (TNames{"OscillatorOct", "OscillatorSemi", "OscillatorBalance", "OscillatorMode"}));

    // The member is missing in the second chain only, which shows that the step goes on to it
    // after the first.
    const TPtr<LAbstractNode> bare = OldOmbrevox119();
    bare->Member("SignalChain2")->RemoveMember("OscillatorSync");
    EXPECT_EQ(NodeError([&] { TranslateV119(bare.Get(), nullptr); }),
              "Member \"OscillatorSync\" of Class OmbrevoxSignalChain1 is missing");
}

// One track layout: the names of its class, chain and device, and which of the optional members it
// has.
struct TTrack120 {
    const char *className;
    const char *chainName;
    const char *deviceName;
    bool chooser;
    bool trackSize;
    bool selected;
};

// Builds the track before the step. The same function also starts the expected tree, because the
// step only adds members and leaves the old ones where they are.
TPtr<LAbstractNode> OldTrack120(const TTrack120 &t) {
    TPtr<LAbstractNode> track = Compound(t.className);
    LAbstractNode *chain = track->AddNewCompoundMember("DeviceChain", t.chainName);
    // The member is spelled EnvelopeChooerParent while its class is EnvelopeChooserParent. The
    // step looks for the member by this spelling, so changing it here would make the chooser count
    // as absent.
    if (t.chooser)
        chain->AddNewCompoundMember("EnvelopeChooserParent", "EnvelopeChooerParent")->AddInt("Lane", 4);
    LAbstractNode *device = chain->AddNewCompoundMember("TrackDevice", t.deviceName);
    // The height is stored on the device and the selection on the track; the step copies both to
    // the chooser.
    if (t.trackSize)
        SAddRemoteableInt(*device, "TrackSize", 80);
    if (t.selected)
        SAddRemoteableBool(*track, "SelectedForEdit", true);
    return track;
}

TEST(TranslateV120, TheEnvelopeChooserBecomesTheFirstEnvelopeParentOfTheChain) {
    const std::vector<TTrack120> tracks = {{"AudioTrack", "DeviceChain", "TrackDevice", true, true, true},
                                           {"MidiBrowserTrack", "DeviceChain", "TrackDevice", true, false, false},
                                           {"MasterTrack", "MasterChain", "MasterDevice", true, true, false},
                                           {"Track", "DeviceChain", "TrackDevice", true, false, true},
                                           // without a chooser nothing changes, not even for a selected track
                                           {"SendTrack", "DeviceChain", "TrackDevice", false, true, true}};
    // The expected tree is the old track completed by hand: first the chooser gets its additions,
    // then the new parent list is built from it.
    for (const TTrack120 &t : tracks) {
        const TPtr<LAbstractNode> track = OldTrack120(t);
        TranslateV120(track.Get(), nullptr);
        const TPtr<LAbstractNode> expected = OldTrack120(t);
        if (t.chooser) {
            LAbstractNode *chain = expected->Member(t.chainName);
            LAbstractNode *chooser = chain->Member("EnvelopeChooerParent");
            // LaneHeight takes the TrackSize of the device and IsContentSelected the
            // SelectedForEdit of the track. Each is added only if its source exists.
            if (t.trackSize)
                SAddRemoteableInt(*chooser, "LaneHeight", 80);
            if (t.selected)
                SAddRemoteableBool(*chooser, "IsContentSelected", true);
            // The chooser has to be complete before it is cloned, since members added to it later
            // would not reach the clone.
            chain->AddNewCompoundMember("TrackAutomationEnvelopeParent", "AutomationEnvelopeParent")
                ->AddNewMember("RemoteableList", NNodeKind::kList, "EnvelopeParents")
                ->InsertElement(chooser->Clone().Get(), 0, LAbstractNode::kNewId);
        }
        EXPECT_EQ(ExactDifferenceOf(*track, *expected), "") << t.className;
        if (t.chooser) {
            LAbstractNode *chain = track->Member(t.chainName);
            // The comparison above accepts an equal copy, so the identity is checked apart: the
            // list must hold the chain's own chooser node, and a later change to one is then a
            // change to both.
            EXPECT_EQ(chain->NodeAtPath("AutomationEnvelopeParent/EnvelopeParents/0"),
                      chain->Member("EnvelopeChooerParent"))
                << t.className;
        }
    }
    // A master track's chain is its master chain, whatever else it has.
    const TPtr<LAbstractNode> master = OldTrack120({"MasterTrack", "DeviceChain", "TrackDevice", true, true, true});
    EXPECT_EQ(NodeError([&] { TranslateV120(master.Get(), nullptr); }),
              "Member \"MasterChain\" of Class MasterTrack is missing");
    // The chooser is present here, so the step needs the device for the track height and fails
    // when the chain has none under the expected name.
    const TPtr<LAbstractNode> deviceless = OldTrack120({"MidiTrack", "DeviceChain", "Device", true, true, true});
    EXPECT_EQ(NodeError([&] { TranslateV120(deviceless.Get(), nullptr); }),
              "Member \"TrackDevice\" of Class DeviceChain is missing");
}

// Shared by the builder and the checks for V121. The last name has a role of its own: the partial
// case removes it to make the step fail as late as possible.
const char *const kFolds[] = {"NoteEditorFoldInZoom", "NoteEditorFoldInScroll", "NoteEditorFoldOutZoom",
                              "NoteEditorFoldOutScroll"};

void AddFolds(LAbstractNode &node) {
    // Raised before each use, so the settings get 2.5, 3.5, 4.5 and 5.5. Four different values
    // would reveal two settings that were swapped.
    double value = 1.5;
    for (const char *name : kFolds)
        SAddRemoteableDouble(node, name, value += 1.0);
}

// A MIDI track with two arrangement clips and two clip slots, the second one empty.
TPtr<LAbstractNode> MidiTrack121(const char *className, bool folds) {
    // With the folds flag this is the input for V121; without it, it is the bare track to which
    // the test adds the expected settings clip by clip.
    TPtr<LAbstractNode> track = Compound(className);
    if (folds)
        AddFolds(*track);
    LAbstractNode *sequencer =
        track->AddNewCompoundMember("DeviceChain", "DeviceChain")->AddNewCompoundMember("Sequencer", "MainSequencer");
    LAbstractNode *clips = sequencer->AddNewCompoundMember("TimeableClips", "ClipTimeable")
                               ->AddNewCompoundMember("ListAutomation", "ArrangerAutomation")
                               ->AddNewMember("RemoteableList", NNodeKind::kList, "Events");
    for (std::int32_t i = 0; i < 2; ++i)
        clips->AddNewElement("MidiClip", NNodeKind::kCompound, i)->AddInt("Id", i);
    LAbstractNode *slots = sequencer->AddNewMember("RemoteableList", NNodeKind::kList, "ClipSlotList");
    // A slot is nested: the list element holds a ClipSlot member whose Value list contains one
    // clip or nothing. The empty second slot checks that the step passes over it.
    for (std::int32_t i = 0; i < 2; ++i) {
        LAbstractNode *slot = slots->AddNewElement("ClipSlot", NNodeKind::kCompound, i)
                                  ->AddNewCompoundMember("RemoteableSlot", "ClipSlot")
                                  ->AddNewMember("Slot<Compound>", NNodeKind::kList, "Value");
        if (i == 0)
            slot->AddNewElement("MidiClip", NNodeKind::kCompound, 0)->AddInt("Id", 7);
    }
    return track;
}

TEST(TranslateV121, TheFoldSettingsMoveFromTheMidiTrackToItsClips) {
    const TPtr<LAbstractNode> track = MidiTrack121("MidiTrack", true);
    TranslateV121(track.Get(), nullptr);
    // Built without the settings, because the step takes them off the track. They are then added
    // to the three clips it has to find, two in the arrangement and one in the first slot.
    const TPtr<LAbstractNode> expected = MidiTrack121("MidiTrack", false);
    LAbstractNode *sequencer = expected->NodeAtPath("DeviceChain/MainSequencer");
    AddFolds(*sequencer->NodeAtPath("ClipTimeable/ArrangerAutomation/Events/0"));
    AddFolds(*sequencer->NodeAtPath("ClipTimeable/ArrangerAutomation/Events/1"));
    AddFolds(*sequencer->NodeAtPath("ClipSlotList/0/ClipSlot/Value/0"));
    EXPECT_EQ(ExactDifferenceOf(*track, *expected), "");
    // Every clip has copies of its own.
    EXPECT_NE(track->NodeAtPath("DeviceChain/MainSequencer/ClipTimeable/ArrangerAutomation/Events/0/"
                                "NoteEditorFoldInZoom"),
              track->NodeAtPath("DeviceChain/MainSequencer/ClipTimeable/ArrangerAutomation/Events/1/"
                                "NoteEditorFoldInZoom"));

    // The other track classes of the entry pass unchanged, with or without the settings.
    for (const char *className : {"MidiBrowserTrack", "AudioTrack", "PlayerTrack"}) {
        // Even with the settings present these classes keep them, and without them no missing
        // member is reported, so the step acts on MidiTrack alone.
        for (bool folds : {true, false}) {
            const TPtr<LAbstractNode> other = MidiTrack121(className, folds);
            TranslateV121(other.Get(), nullptr);
            EXPECT_EQ(ExactDifferenceOf(*other, *MidiTrack121(className, folds)), "") << className;
        }
    }
    // All four settings are taken before any clip gets one.
    const TPtr<LAbstractNode> partial = MidiTrack121("MidiTrack", true);
    // The last of the four is missing, so the step has already met the other three when it fails.
    // The clip still has nothing but its Id, which shows that nothing was handed out yet.
    partial->RemoveMember("NoteEditorFoldOutScroll");
    EXPECT_EQ(NodeError([&] { TranslateV121(partial.Get(), nullptr); }),
              "Member \"NoteEditorFoldOutScroll\" of Class MidiTrack is missing");
    EXPECT_EQ(MemberNames(*partial->NodeAtPath("DeviceChain/MainSequencer/ClipTimeable/ArrangerAutomation/Events/0")),
              TNames{"Id"});
}

// One chain of the analogue instrument with the first events of its two envelope switches.
void AddChain122(LAbstractNode &node, const char *name, bool filterOn, bool ampOn, bool cleared) {
    // With cleared false this builds the input, with cleared true the expected result for the same
    // switch settings, so both sides stay in step when a parameter is added.
    const float zero = 0.0f;
    LAbstractNode &chain = *node.AddNewCompoundMember("OmbrevoxSignalChain1", name);
    LAbstractNode &filter = *chain.AddNewCompoundMember("OmbrevoxEnvelope", "Envelope[0]");
    LAbstractNode &amp = *chain.AddNewCompoundMember("OmbrevoxEnvelope", "Envelope[1]");
    // The switches exist only in the input. Their second event is the opposite of the first, so
    // reading any event but the first would reverse the outcome.
    if (!cleared) {
        BoolTimeable(filter, "Toggle", {filterOn, !filterOn});
        BoolTimeable(amp, "Toggle", {ampOn, !ampOn});
    }
    // Values are replaced only in the result and only for an envelope whose first event was off.
    // One that was on just loses its switch.
    const bool filterCleared = cleared && !filterOn;
    const bool ampCleared = cleared && !ampOn;
    // Without range: the controller ranges stay as they were.
    RangedTimeable(chain, "FilterEnvCutoffMod", {filterCleared ? zero : 0.2f, filterCleared ? zero : 0.7f}, 0.1f, 0.9f);
    // An unused filter envelope has all its modulation amounts set to 0, each event and not just
    // the first.
    RangedTimeable(chain, "FilterEnvQMod", {filterCleared ? zero : 0.4f}, 0.3f, 0.6f);
    RangedTimeable(amp, "AttackTime", {ampCleared ? zero : 0.3f, ampCleared ? zero : 0.35f}, 0.05f, 0.95f);
    // An amplifier envelope that was off becomes a neutral one: attack time 0, and sustain level
    // and sustain time both 1.
    RangedTimeable(amp, "SustainLevel", {ampCleared ? 1.0f : 0.5f}, 0.25f, 0.5f);
    FloatTimeable(amp, "SustainTime", {ampCleared ? 1.0f : 0.6f});
    // The keyboard modulation changes sign in both chains whatever the switches say, and here the
    // controller limits are negated as well, unlike those above.
    if (cleared)
        RangedTimeable(chain, "AmplifierKbdAmpMod", {-0.5f, 0.25f}, -0.2f, -0.8f);
    else
        RangedTimeable(chain, "AmplifierKbdAmpMod", {0.5f, -0.25f}, 0.2f, 0.8f);
}

TPtr<LAbstractNode> Ombrevox122(bool finger, bool cleared) {
    TPtr<LAbstractNode> node = Compound("Ombrevox");
    // SelectedFinger goes from 2 to 7 where it exists; the step does not add it to a device
    // without one.
    if (finger)
        SAddRemoteableInt(*node, "SelectedFinger", cleared ? 7 : 2);
    AddChain122(*node, "SignalChain1", false, false, cleared);
    AddChain122(*node, "SignalChain2", true, true, cleared);
    return node;
}

// The first chain starts with both switches off and the second with both on, so one device covers
// the cleared and the kept values.
TEST(TranslateV122, EnvelopesThatWereOffNoLongerModulateAndTheirSwitchesGo) {
    for (bool finger : {true, false}) {
        const TPtr<LAbstractNode> node = Ombrevox122(finger, false);
        TranslateV122(node.Get(), nullptr);
        EXPECT_EQ(ExactDifferenceOf(*node, *Ombrevox122(finger, true)), "") << finger;
    }
    // Only the first event of a switch counts: the first chain's switches are off then on.
    const TPtr<LAbstractNode> node = Ombrevox122(false, false);
    TranslateV122(node.Get(), nullptr);
    EXPECT_EQ(FirstEventOf(*node, "SignalChain1/FilterEnvQMod"), 0.0f);
    EXPECT_EQ(FirstEventOf(*node, "SignalChain2/FilterEnvQMod"), 0.4f);

    const TPtr<LAbstractNode> silent = Ombrevox122(false, false);
    // Despite its name the variable points to the envelope that holds the switch. The switch is
    // replaced by one without events, so there is no first state to read.
    LAbstractNode *toggle = silent->NodeAtPath("SignalChain2/Envelope[1]");
    toggle->RemoveMember("Toggle");
    BoolTimeable(*toggle, "Toggle", {});
    EXPECT_EQ(NodeError([&] { TranslateV122(silent.Get(), nullptr); }),
              "List index out of range, class RemoteableList");
    const TPtr<LAbstractNode> bare = Ombrevox122(false, false);
    bare->RemoveMember("SignalChain2");
    EXPECT_EQ(NodeError([&] { TranslateV122(bare.Get(), nullptr); }),
              "Member \"SignalChain2\" of Class Ombrevox is missing");
}

TEST(TranslateV123, ArpeggiatorRatesRetriggerChoicesAndDecayMoveToTheirNewScales) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Old retrigger choices are truncated; those outside 0 to 8 are held at the table's ends, NaN at 0.
    const std::vector<float> retrigger = {0.0f, 1.0f, 2.0f,  3.0f, 4.9f,   5.0f,  6.0f,
                                          7.0f, 8.0f, -0.5f, 9.0f, 100.0f, -3.0f, nan};
    // The table widens the choices from 0 .. 8 to 0 .. 14. As an example, 4.9 is cut to 4 and
    // gives 8, -0.5 is cut to 0 and gives 0, and 100 is held at 8 and gives 14.
    const std::vector<float> remapped = {0.0f,  1.0f,  3.0f, 5.0f,  8.0f,  11.0f, 12.0f,
                                         13.0f, 14.0f, 0.0f, 14.0f, 14.0f, 0.0f,  0.0f};
    // The new range starts at 10 instead of 0.01, so the low positions collapse: 0 and 0.25 mean
    // 0.01 and about 0.5 and both become 0. Position 0.5 means about 24.5 and becomes roughly
    // 0.103.
    const TCurve decay = UserToUser(0.01f, 60000.0f, 10.0f, 60000.0f);
    struct Case {
        bool rate, retrigger, decay;
    };
    // The three parameters are optional and independent, so the cases mix present and absent ones,
    // down to an arpeggiator with none.
    for (const Case &c :
         std::vector<Case>{{true, true, true}, {true, false, true}, {false, true, false}, {false, false, false}}) {
        const TPtr<LAbstractNode> node = Compound("MidiArpeggiator");
        const TPtr<LAbstractNode> expected = Compound("MidiArpeggiator");
        if (c.rate) {
            // The rates move up by 4 and so do the limits of the range, 0 .. 9 to 4 .. 13.
            RangedTimeable(*node, "SyncedRate", {2.0f, 0.0f}, 0.0f, 9.0f);
            RangedTimeable(*expected, "SyncedRate", {6.0f, 4.0f}, 4.0f, 13.0f);
        }
        if (c.retrigger) {
            FloatTimeable(*node, "RetriggerInterval", retrigger);
            FloatTimeable(*expected, "RetriggerInterval", remapped);
        }
        if (c.decay) {
            FloatTimeable(*node, "VelocityDecay", kPositions);
            MappedTimeable(*expected, "VelocityDecay", kPositions, decay);
        }
        TranslateV123(node.Get(), nullptr);
        EXPECT_EQ(ExactDifferenceOf(*node, *expected), "") << c.rate << c.retrigger << c.decay;
    }
}

// Runs the entries together to show what single calls cannot: how a step treats a tree that an
// earlier step in the same run has changed.
TEST(VersionSteps114To123, RunInTheTableOverADocument) {
    const TPtr<LAbstractNode> root = Compound("OxilDocument");
    LAbstractNode *devices = root->AddNewMember("RemoteableList", NNodeKind::kList, "Devices");
    // This device has to go through 114 once, while the old Compressor beside it must miss 114 and
    // be converted by 115 alone.
    devices->InsertElement(OldCompressor2(true).Get(), 0, LAbstractNode::kNewId);
    // 115 makes a Compressor2 after 114 has run: it is not converted twice.
    devices->InsertElement(OldCompressor().Get(), 1, LAbstractNode::kNewId);
    devices->InsertElement(MidiTrack121("MidiTrack", true).Get(), 2, LAbstractNode::kNewId);

    const TPtr<LAbstractNode> expected = Compound("OxilDocument");
    LAbstractNode *newDevices = expected->AddNewMember("RemoteableList", NNodeKind::kList, "Devices");
    newDevices->InsertElement(NewCompressor2(true).Get(), 0, LAbstractNode::kNewId);
    newDevices->InsertElement(NewCompressor().Get(), 1, LAbstractNode::kNewId);
    const TPtr<LAbstractNode> track = MidiTrack121("MidiTrack", true);
    // The expected track comes from the step itself, whose result is checked in its own test
    // above. V120 also sees this track but changes nothing, because its chain has no envelope
    // chooser.
    TranslateV121(track.Get(), nullptr);
    newDevices->InsertElement(track.Get(), 2, LAbstractNode::kNewId);

    // The run starts from 113, just below the first entry, so each of the ten steps applies. Those
    // whose classes do not occur in the document leave it as it is.
    step_testing::RunSteps(step_testing::EntriesOf({114, 115, 116, 117, 118, 119, 120, 121, 122, 123}), *root, 113);
    EXPECT_EQ(ExactDifferenceOf(*root, *expected), "");
}

} // namespace
} // namespace NDocumentVersions
