#pragma once
// Times in beats snapped to the host's time grid of 3843840 steps per beat (2^8 x 3 x 5 x 7 x 11 x
// 13, so that every usual note division is a whole number of steps).

namespace NDocumentVersions {

inline constexpr double kTimeGridStepsPerBeat = 3843840.0;

// The nearest grid point, halves away from zero, the sign kept (a tiny negative time becomes -0.0).
// NaN, +infinity and the largest doubles that stand for "no time" come back unchanged.
double SRoundTimeToGrid(double time);

} // namespace NDocumentVersions
