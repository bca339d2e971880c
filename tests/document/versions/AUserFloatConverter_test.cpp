/*
 * Checks how linear, base-10 logarithmic and reciprocal curves carry a value between a user range
 * and a normalised one. Tables of inputs and expected results go through SUserToNormalized and
 * SNormalizedToUser. Toward the normalised side, results are held within the range asked for and
 * NaN goes to its low end. On the way back, the linear and logarithmic curves continue past their
 * ends, while the reciprocal one has limits.
 */
#include "document/versions/AUserFloatConverter.h"

#include "document/versions/UFITFormulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace NDocumentVersions {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::pair<float, float> kUnit = {0.0f, 1.0f};

struct Case {
    float input;
    float expected;
};

TEST(AUserFloatConverter, LinearOverTheSameRangePassesValuesThrough) {
    const ALinearUserFloatConverter linear(0, 1);
    const std::vector<Case> toNormalized = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.5f, 0.0f}, {kNaN, 0.0f}};
    for (const Case &c : toNormalized)
        EXPECT_EQ(SUserToNormalized(linear, c.input, kUnit), c.expected) << c.input;
    for (float value : {0.25f, 1.5f, -0.5f})
        EXPECT_EQ(SNormalizedToUser(linear, value, kUnit), value) << value;
}

TEST(AUserFloatConverter, LinearMapsTheUserRangeOntoTheNormalisedOne) {
    const ALinearUserFloatConverter linear(-12, 12);
    // The position is (x + 12) / 24, so 6 gives 18 / 24 = 0.75, and 24 is held at 1. Backwards, 2
    // gives 2 · 24 - 12 = 36.
    const std::vector<Case> cases = {{-12, 0}, {0, 0.5f}, {6, 0.75f}, {12, 1}, {24, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(SUserToNormalized(linear, c.input, kUnit), c.expected) << c.input;
    // The way back is not clamped.
    const std::vector<Case> back = {{0, -12}, {0.75f, 6}, {1, 12}, {2, 36}};
    for (const Case &c : back)
        EXPECT_EQ(SNormalizedToUser(linear, c.input, kUnit), c.expected) << c.input;
}

TEST(AUserFloatConverter, Log10StepsInDecades) {
    // The range spans three decades: 200 is one decade up, at 1/3, and going back from 2 climbs
    // six decades to 20000000. Logarithms and powers round, so these comparisons allow a few float
    // steps.
    const ALog10UserFloatConverter log10(20, 20000);
    const std::vector<Case> cases = {{20, 0}, {200, 1.0f / 3}, {20000, 1}, {40000, 1},
                                     {10, 0}, {0, 0},          {-5, 0},    {kNaN, 0}};
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(SUserToNormalized(log10, c.input, kUnit), c.expected) << c.input;
    const std::vector<Case> back = {{0, 20}, {1.0f / 3, 200}, {1, 20000}, {2, 20000000}};
    for (const Case &c : back)
        EXPECT_FLOAT_EQ(SNormalizedToUser(log10, c.input, kUnit), c.expected) << c.input;
    // A non-positive value lands on the low end of the range asked for.
    EXPECT_EQ(SUserToNormalized(log10, 0, {0.25f, 1.0f}), 0.25f);
}

TEST(AUserFloatConverter, ReciprocalInvertsOneOverOneMinus) {
    // A normalised n stands for 1 / (1 - n), so 0.75 gives 4. For 0.995 the result would be about
    // 200, above the maximum of 100, and becomes kUFITHuge; -0.1 would give about 0.91 and is
    // raised to 1.
    const AReciprocalUserFloatConverter reciprocal(1, 100);
    const std::vector<Case> cases = {{2, 0.5f}, {4, 0.75f}, {1, 0}, {0.5f, 0}, {kNaN, 0}, {kUFITHuge, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(SUserToNormalized(reciprocal, c.input, kUnit), c.expected) << c.input;
    // Above the user maximum the value is unbounded.
    const std::vector<Case> back = {{0.5f, 2}, {0.75f, 4}, {0.995f, kUFITHuge}, {1, kUFITHuge}, {-0.1f, 1}, {kNaN, 1}};
    for (const Case &c : back)
        EXPECT_EQ(SNormalizedToUser(reciprocal, c.input, kUnit), c.expected) << c.input;
}

} // namespace
} // namespace NDocumentVersions
