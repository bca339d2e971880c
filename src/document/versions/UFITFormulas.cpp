/*
 * Arithmetic that carries a number from an old parameter range to a new one, without state of its
 * own. Some maps are straight lines, some bend through a root, a logarithm or a power, and the
 * level maps look up a volume type's table. Clamping and truncation are shared helpers that also
 * settle what NaN becomes, so the maps that pass their input through them do not hand NaN on.
 */
#include "document/versions/UFITFormulas.h"

#include "document/versions/FaderLaws.h"
#include "document/versions/TUFITVolumeTables.h"

#include <climits>
#include <cmath>

namespace NDocumentVersions {

namespace {

const std::vector<float> &VolumeTable(int volumeType) {
    return TUFITVolumeTables::Instance().GetTable(volumeType).GetGains();
}

} // namespace

float SUFITClamp(float value, float low, float high) {
    // Written as a negation because NaN fails every comparison and so ends at the low bound.
    if (!(value >= low))
        return low;
    return value <= high ? value : high;
}

int SUFITTruncate(double value) {
    // The bounds are exact doubles; everything strictly between them truncates into the int range.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(value);
}

float SUFITLinear(float x, const TUFITRanges &r) {
    // Input 0 to 1 onto output -48 to 48 takes 0.75 to 96 * 0.75 - 48 = 24. The input bounds must
    // differ, as their distance is the divisor.
    return (r.mOutputMax - r.mOutputMin) * (x - r.mInputMin) / (r.mInputMax - r.mInputMin) + r.mOutputMin;
}

float SUFITQuanting(float x, const TUFITRanges &r, float quantum) {
    const int z = SUFITTruncate(SUFITLinear(x, r));
    const auto zf = static_cast<float>(z);
    double rounded;
    if (z >= 0) {
        // Half a quantum is added and the remainder dropped, which rounds to a multiple: with
        // quantum 5, z = 12 gives c = 14, remainder 4 and result 10, while z = 13 gives c = 15 and
        // result 15.
        const int c = SUFITTruncate(std::fmaf(quantum, 0.5f, zf));
        rounded = c - std::fmod(static_cast<double>(c), static_cast<double>(quantum)) + 0.5;
    } else {
        // The mirror image for negative values, so that -13 with quantum 5 becomes -15 just as 13
        // becomes 15.
        const int c = SUFITTruncate(std::fmaf(quantum, -0.5f, zf));
        rounded = c - std::fmod(static_cast<double>(c), static_cast<double>(quantum)) - 0.5;
    }
    return static_cast<float>(SUFITTruncate(rounded));
}

float SUFITLevel(float x, int volumeType) { return SInterpolateFaderGain(VolumeTable(volumeType), x, false); }

float SUFITLevelInverse(float y, int volumeType) { return SFaderPositionOf(VolumeTable(volumeType), y); }

float SUFITExpBase2(float x, const TUFITRanges &r) {
    // The exponent is cut to a whole number first, so 3.7 gives 2 to the power 3, which is 8.
    const float power = std::pow(2.0f, static_cast<float>(SUFITTruncate(x)));
    return SUFITClamp(power, r.mOutputMin, r.mOutputMax);
}

float SUFITRoot(float x, const TUFITRanges &r) {
    const float rootMin = std::sqrt(r.mOutputMin);
    // The line runs between the square roots of the output bounds and is squared afterwards: for
    // output 0 to 100 the middle of the input gives s = 5 and the result 25.
    const float s = (std::sqrt(r.mOutputMax) - rootMin) * (x - r.mInputMin) / (r.mInputMax - r.mInputMin) + rootMin;
    return SUFITClamp(s * s, r.mOutputMin, r.mOutputMax);
}

float SUFITExp(float x, const TUFITRanges &r, float base) {
    // x is not offset by the input minimum: the exponential converters start their input at 0.
    const float b0 = std::pow(base, r.mOutputMin);
    const float b1 = std::pow(base, r.mOutputMax);
    return std::log((b1 - b0) * x / (r.mInputMax - r.mInputMin) + b0) / std::log(base);
}

float SUFITReciprocal(float x, const TUFITRanges &r) {
    if (!(x >= 0.0f))
        return 1.0f;
    if (x >= 1.0f)
        return kUFITHuge;
    const float y = 1.0f / (1.0f - x);
    // Above the output maximum the result jumps to the unbounded value instead of stopping there:
    // 0.75 gives 4, which a maximum of 3 turns into kUFITHuge.
    return y > r.mOutputMax ? kUFITHuge : y;
}

float SUFITLog10(float x, const TUFITRanges &r) {
    const double low = std::log10(static_cast<double>(r.mOutputMin));
    const double high = std::log10(static_cast<double>(r.mOutputMax));
    // The value is used as the share of the way between the two logarithms, and the input range is
    // not read: 0.5 between 10 and 1000 gives 100.
    return static_cast<float>(std::pow(10.0, std::fma(high - low, static_cast<double>(x), low)));
}

float SUFITLog(float x, const TUFITRanges &r, float base) {
    return std::pow(base, SUFITClamp(x, r.mInputMin, r.mInputMax));
}

float SUFITToPower(float x, const TUFITRanges &r, float power) {
    // The sign comes from the value before clamping.
    const float sign = (x == 0.0f || std::isnan(x)) ? 0.0f : (x > 0.0f ? 1.0f : -1.0f);
    const float clamped = SUFITClamp(x, r.mInputMin, r.mInputMax);
    // The power is taken of the magnitude, since a negative base with a fractional power would
    // give NaN; -3 within the range and power 2 give -9.
    return std::pow(std::fabs(clamped), power) * sign;
}

} // namespace NDocumentVersions
