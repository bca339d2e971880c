#pragma once
// Helpers of the parameter range step tests. A table of row cases names parameters below a step's
// node (by the paths of the step's rows), their stored values before the step and what the step must
// make of them; ExpectRangeStep builds the node from the table and checks the step on it directly,
// through the runner, with each case's parameter missing in turn (the row is skipped) and with each
// one broken in turn (the rows before it are applied, those after it are not: the order of the rows).
// The expected values come from the converters' formulas below, never from the converters.

#include "document/LAbstractNode.h"
#include "document/TVersionStep.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace range_testing {

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kHuge = 3.40282326e+38f; // one unit in the last place below the largest float

// Where a case's values are stored.
enum class EHeld {
    // In the automation events of a parameter, the first and the last also in its MIDI controller range
    // ("Min" and "Max"); the parameter's manual value holds the first and must stay.
    kEvents,
    // In the member's own "Value" (one value).
    kValue,
};

struct TRowCase {
    // Parts separated by "/"; a part of digits is an index into a list.
    std::string path;
    std::vector<float> old;
    std::vector<float> expected;
    EHeld held = EHeld::kEvents;
};

inline TRowCase Value(std::string path, float old, float expected) {
    return {std::move(path), {old}, {expected}, EHeld::kValue};
}

// What the node holds at a case's path.
enum class ECaseState { kOld, kExpected, kAbsent, kBroken };

// A node of the class with the parameters of the cases, each in its state. A broken events parameter
// lacks "ArrangerAutomation", a broken value lacks "Value". Members on the way are compounds, or lists
// where the next part is an index (with elements up to that index).
TPtr<LAbstractNode> RangeNode(const char *className, const std::vector<TRowCase> &cases,
                              const std::vector<ECaseState> &states);
TPtr<LAbstractNode> RangeNode(const char *className, const std::vector<TRowCase> &cases, ECaseState state);

// Empty when the trees are equal and every float and double in them has the same bits (the tree
// comparison alone takes NaN for equal to anything), else the first difference.
std::string Mismatch(const LAbstractNode &actual, const LAbstractNode &expected);

// The checks of the file's comment over the step's registration of the version.
void ExpectRangeStep(NDocumentVersions::TStepFunction *step, std::int32_t version, const char *className,
                     const std::vector<TRowCase> &cases);

// The converters' formulas, as the stored values must come out of them.

// A gain: 10 to the power 0.05 times the dB value, all in single precision.
float Gain(float db);
// The gains of the ends of a volume type's range (0 to 4).
float LevelLow(int volumeType);
float LevelHigh(int volumeType);
// Even steps in decades from min (x = 0) to max (x = 1): 10 to the power of the low logarithm plus x
// times the span of the logarithms (fused), in double.
float Log10Between(float min, float max, float x);
// Even steps in the square root from min (x = 0) to max (x = 1), single precision, held in min .. max.
float RootBetween(float min, float max, float x);
inline float Pow10(float x) { return std::pow(10.0f, x); }
// Logarithmic in the base from 0 (x = 0) to 0.99 (x = 1), single precision.
float ExpOf(float base, float x);

} // namespace range_testing
