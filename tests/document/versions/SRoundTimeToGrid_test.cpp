/*
 * Checks the snapping of beat times to a fixed grid, and the extreme values that must pass through
 * it unchanged because they stand for no time.
 */
#include "document/versions/SRoundTimeToGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace NDocumentVersions {
namespace {

const double kLargest = std::numeric_limits<double>::max();
const double kInfinity = std::numeric_limits<double>::infinity();

TEST(SRoundTimeToGrid, SnapsToTheNearestGridPointKeepingTheSign) {
    const double step = 1.0 / kTimeGridStepsPerBeat;
    struct Case {
        double time;
        double expected;
    };
    // The expected points are written as a whole number of steps divided by the steps per beat: 2
    // beats plus 0.4 of a step falls back to 2, plus 0.6 goes up to the next point.
    const std::vector<Case> cases = {
        {0.0, 0.0},
        {1.0, 1.0},
        {1.0 / 3.0, 1.0 / 3.0},
        {-0.25, -0.25},
        {2.0 + 0.4 * step, 2.0},
        {2.0 + 0.6 * step, (2.0 * kTimeGridStepsPerBeat + 1.0) / kTimeGridStepsPerBeat},
        {-(2.0 + 0.6 * step), -(2.0 * kTimeGridStepsPerBeat + 1.0) / kTimeGridStepsPerBeat},
        {-0.0000001, -0.0},
        {0.0000001, 0.0},
        {1.0e-9, 0.0},
    };
    for (const Case &c : cases) {
        const double rounded = SRoundTimeToGrid(c.time);
        EXPECT_EQ(rounded, c.expected) << c.time;
        // Needed beside the equality check, because -0.0 compares equal to 0.0.
        EXPECT_EQ(std::signbit(rounded), std::signbit(c.expected)) << c.time;
    }
}

TEST(SRoundTimeToGrid, LeavesTheMarksOfNoTimeAlone) {
    const double largestButOne = std::nextafter(kLargest, 0.0);
    // The exemption is lopsided: -largestButOne still comes back as it was, while -kLargest, the
    // next double beyond it, does not.
    for (double time : {kInfinity, kLargest, largestButOne, -largestButOne})
        EXPECT_EQ(SRoundTimeToGrid(time), time) << time;
    EXPECT_TRUE(std::isnan(SRoundTimeToGrid(std::numeric_limits<double>::quiet_NaN())));
    // Not exempt: they overflow on the grid and come out as minus infinity.
    EXPECT_EQ(SRoundTimeToGrid(-kInfinity), -kInfinity);
    EXPECT_EQ(SRoundTimeToGrid(-kLargest), -kInfinity);
}

} // namespace
} // namespace NDocumentVersions
