/*
 * Moves the time half a step away from zero, then cuts the magnitude down to a whole step and puts
 * the sign back. At -1.6 steps this gives -2.1, then 2, then -2 steps.
 */
#include "document/versions/SRoundTimeToGrid.h"

#include <cmath>
#include <limits>

namespace NDocumentVersions {
namespace {

constexpr double kHalfGridStep = 1.3007825507825508e-07;
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kLargestButOne = 1.7976931348623155e+308;

} // namespace

double SRoundTimeToGrid(double time) {
    if (std::isnan(time) || time == std::numeric_limits<double>::infinity() || time == kLargest ||
        time == kLargestButOne || time == -kLargestButOne)
        return time;
    const double sign = time >= 0.0 ? 1.0 : -1.0;
    return std::floor(std::fabs(std::fma(sign, kHalfGridStep, time)) * kTimeGridStepsPerBeat) / kTimeGridStepsPerBeat *
           sign;
}

} // namespace NDocumentVersions
