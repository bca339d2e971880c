#pragma once
// The value maps of the UFIT converters as free functions of the value, the converter's ranges and
// its one extra parameter. The converters forward to these; all arithmetic is single precision
// where not said otherwise, in the order written, so that converted documents match bit for bit.

namespace NDocumentVersions {

// An old value range (input) and the new one it maps onto (output), in the converters' field order.
struct TUFITRanges {
    float mOutputMin;
    float mOutputMax;
    float mInputMin;
    float mInputMax;
};

// The largest value a converter hands out for "unbounded".
inline constexpr float kUFITHuge = 3.40282326e+38f;

// a when the value is not at least a (NaN included), else the value when not above b, else b.
float SUFITClamp(float value, float low, float high);
// Truncation toward zero to an int; NaN and values out of the int range give INT_MIN, as the
// processor's truncating conversion did when these formulas were fixed.
int SUFITTruncate(double value);

float SUFITLinear(float x, const TUFITRanges &ranges);
float SUFITQuanting(float x, const TUFITRanges &ranges, float quantum);
// Gain of the volume type's table at a position 0..1, not clamped to the output range.
float SUFITLevel(float x, int volumeType);
// Position 0..1 of a gain on the volume type's table, not clamped to the input range.
float SUFITLevelInverse(float y, int volumeType);
float SUFITExpBase2(float x, const TUFITRanges &ranges);
float SUFITRoot(float x, const TUFITRanges &ranges);
float SUFITExp(float x, const TUFITRanges &ranges, float base);
float SUFITReciprocal(float x, const TUFITRanges &ranges);
float SUFITLog10(float x, const TUFITRanges &ranges);
float SUFITLog(float x, const TUFITRanges &ranges, float base);
float SUFITToPower(float x, const TUFITRanges &ranges, float power);

} // namespace NDocumentVersions
