/*
 * Runs the step to version 199 over the parameters of one synthesizer class and compares old
 * values with the expected new ones. Each row names a parameter path, its old values and the
 * results.
 */
#include "document/versions/VersionSteps.h"

#include "range_step_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace NDocumentVersions {
namespace {

using namespace range_testing;

TEST(TranslateV199, ConvertsTheSynthesizersParametersInOrder) {
    // The inputs lie on or beyond the limits, or between whole numbers. A PitchBendRange of 30 is
    // held to 24 and 12.5 loses its fraction; -47.5 becomes -47, so fractions are cut towards
    // zero. Tune/Coarse is limited to 0 to 48 but keeps 20.5.
    ExpectRangeStep(TranslateV199, 199, "Quellan",
                    {{"EnvScale/EnvTime", {-101}, {-100}},
                     {"Filter/Envelope/AttackTime", {kNaN}, {0.1f}},
                     {"Filter/Resonance", {1}, {10}},
                     {"Globals/PitchBendRange", {30, 12.5f}, {24, 12}},
                     {"Globals/Volume", {0, 1}, {LevelLow(1), LevelHigh(1)}},
                     {"Lfo/LfoEnv/ReleaseTime", {1.5f}, {60000}},
                     {"Lfo/LfoEnv/SustainLevel", {1}, {LevelHigh(0)}},
                     {"Lfo/LfoRateSynced", {14.5f}, {14}},
                     {"Quellan[0]/Envelope/AttackLevel", {0, 1}, {LevelLow(0), LevelHigh(0)}},
                     {"Quellan[0]/Tune/FixedFrequency", {0, 1, 0.5f}, {10, 2000, Log10Between(10, 2000, 0.5f)}},
                     {"Quellan[0]/Volume", {1}, {LevelHigh(0)}},
                     {"Quellan[1]/Phase", {-1}, {0}},
                     {"Quellan[2]/Tune/Coarse", {-1, 60, 20.5f}, {0, 48, 20.5f}},
                     {"Quellan[3]/Envelope/RepeatTime", {14.5f}, {14}},
                     {"Quellan[3]/VelScale", {50.5f}, {50}},
                     {"PitchEnv/PitchEnv/AttackLevel", {-47.5f}, {-47}},
                     {"PitchEnv/PitchEnv/SustainLevel", {60, -60}, {48, -48}},
                     {"Shaper/DryWet", {100.5f}, {100}}});
    // Checks the helper itself: halfway on a logarithmic scale is the geometric mean, about 141.4
    // here.
    EXPECT_NEAR(Log10Between(10, 2000, 0.5f), std::sqrt(10.0 * 2000.0), 1e-3);
}

} // namespace
} // namespace NDocumentVersions
