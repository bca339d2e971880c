/*
 * Checks the steps for versions 197 and 200, which apply the same parameter rows to two different
 * sampler classes. One list of rows is run through both steps, so a row that differs between them
 * shows up as a failure. A second test builds the trees by hand, to see that a filter slot with
 * nothing in it does not disturb the other rows.
 */
#include "document/versions/VersionSteps.h"

#include "range_step_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace NDocumentVersions {
namespace {

using namespace range_testing;

struct Sampler {
    TStepFunction *step;
    std::int32_t version;
    const char *className;
};

const Sampler kSamplers[] = {{TranslateV197, 197, "MultiSampler"}, {TranslateV200, 200, "OriginalVandrel"}};

// Rows of every part of the instrument, in the order of the step's rows.
std::vector<TRowCase> SamplerCases() {
    // TuneCoarse keeps its fraction, 10.5 staying 10.5 between the bounds -2 and 48, unlike the
    // whole-step rows such as BeatRate, where 21.5 becomes 21.
    return {
        {"AuxEnv/Slot/Value/0/AttackTime", {kNaN, 0}, {0.1f, 0.1f}},
        {"AuxEnv/Slot/Value/0/TimeVelScale", {-100.5f}, {-100}},
        {"AuxLfos[0]/Slot/Value/0/BeatRate", {21.5f}, {21}},
        {"AuxLfos[1]/Slot/Value/0/Frequency", {1}, {30}},
        {"Filter/Slot/Value/0/Envelope/Amount", {-80, 10.5f}, {-72, 10}},
        {"Filter/Slot/Value/0/Envelope/LoopTime", {0}, {0.2f}},
        {"Filter/Slot/Value/0/Q", {0.5f}, {Log10Between(0.3f, 10, 0.5f)}},
        {"Globals/EnvScale/EnvTimeKeyScale", {99.5f}, {99}},
        Value("Globals/PitchBendRange", 30, 24),
        {"Globals/PortamentoTime", {1}, {10000}},
        {"Lfo/Slot/Value/0/Attack", {0}, {0.1f}},
        {"Pitch/Envelope/Slot/Value/0/DecayTime", {1.5f}, {60000}},
        {"Pitch/PitchLfoAmount", {0.5f, 2, -1}, {0.25f, 1, 0}},
        {"Player/SampleSelector", {127.5f}, {127}},
        {"Player/SubOsc/Slot/Value/0/Envelope/SustainLevel", {0, 1}, {LevelLow(0), LevelHigh(0)}},
        {"Player/SubOsc/Slot/Value/0/TuneCoarse", {-5, 50, 10.5f}, {-2, 48, 10.5f}},
        {"Player/SubOsc/Slot/Value/0/Volume", {1}, {LevelHigh(0)}},
        {"Shaper/Slot/Value/0/Amount", {100.5f}, {100}},
        Value("ViewSettings/VerticalSampleZoom", 0.5f, Log10Between(1, 5000, 0.5f)),
        {"VolumeAndPan/Envelope/AttackLevel", {0}, {LevelLow(0)}},
        {"VolumeAndPan/Envelope/TimeVelScale", {kNaN}, {-100}},
    };
}

TEST(TranslateV197, BothSamplersConvertTheSameRowsInOrder) {
    for (const Sampler &s : kSamplers)
        ExpectRangeStep(s.step, s.version, s.className, SamplerCases());
    EXPECT_NEAR(Log10Between(1, 5000, 0.5f), std::sqrt(5000.0), 1e-3);
}

TEST(TranslateV197, AnEmptyFilterHolderLeavesTheFilterRowsWithoutEffect) {
    std::vector<TRowCase> cases;
    // The filter rows are dropped because they would build a filter inside the slot; the prefix
    // match at position 0 leaves paths that merely contain the word alone.
    for (const TRowCase &c : SamplerCases())
        if (c.path.rfind("Filter/", 0) != 0)
            cases.push_back(c);
    for (const Sampler &s : kSamplers) {
        const TPtr<LAbstractNode> node = RangeNode(s.className, cases, ECaseState::kOld);
        const TPtr<LAbstractNode> expected = RangeNode(s.className, cases, ECaseState::kExpected);
        // Both trees get the same empty holder, so it cannot cause a mismatch by itself. The
        // filter paths then end at a list without an entry 0, and the step has to pass over them.
        for (LAbstractNode *sampler : {node.Get(), expected.Get()})
            sampler->AddNewCompoundMember("Holder", "Filter")
                ->AddNewCompoundMember("Holder", "Slot")
                ->AddNewMember("RemoteableList", NNodeKind::kList, "Value");
        s.step(node.Get(), nullptr);
        EXPECT_EQ(Mismatch(*node, *expected), "") << s.className;
    }
}

} // namespace
} // namespace NDocumentVersions
