/*
 * Maps single values between user units and a normalised range, along a linear, a logarithmic or a
 * reciprocal curve. The linear curve scales to the caller's low and high, the logarithmic one uses
 * them only as limits on the way to normalised, and the reciprocal one ignores them and works on 0
 * to 1. The two free functions at the end turn the output parameter into a return value.
 */
#include "document/versions/AUserFloatConverter.h"

#include "document/versions/UFITFormulas.h"

#include <cmath>

namespace NDocumentVersions {

namespace {

// Exact comparison is intended: only identical ranges may skip the scaling.
bool IsOtherRange(double low, double high, double userMin, double userMax) { return low != userMin || high != userMax; }

// from - t * from + t * to, rounded once per step.
double Lerp(double t, double from, double to) { return std::fma(t, to, std::fma(-t, from, from)); }

} // namespace

// With a user range of 20 to 120 and a target of 0 to 1, 70 gives t = 0.5 and so 0.5.
void ALinearUserFloatConverter::UserToNormalized(float userValue, float low, float high, float &normalized) const {
    double r = userValue;
    if (IsOtherRange(low, high, mUserMin, mUserMax)) {
        const double t = (static_cast<double>(userValue) - mUserMin) / (static_cast<double>(mUserMax) - mUserMin);
        r = Lerp(t, low, high);
    }
    normalized = SUFITClamp(static_cast<float>(r), low, high);
}

// The result is not clamped: 1.5 on 0 to 1 with a user range of 0 to 100 gives 150.
void ALinearUserFloatConverter::NormalizedToUser(float normalized, float low, float high, float &userValue) const {
    double r = normalized;
    if (IsOtherRange(low, high, mUserMin, mUserMax)) {
        const double t = (static_cast<double>(normalized) - low) / (static_cast<double>(high) - low);
        r = Lerp(t, mUserMin, mUserMax);
    }
    userValue = static_cast<float>(r);
}

ALog10UserFloatConverter::ALog10UserFloatConverter(float userMin, float userMax) noexcept
    : ALinearUserFloatConverter(userMin, userMax),
      mDecades(std::log10(static_cast<double>(userMax) / static_cast<double>(userMin))) {}

void ALog10UserFloatConverter::UserToNormalized(float userValue, float low, float high, float &normalized) const {
    // Zero and negative values have no usable logarithm; the negated test sends NaN to low as
    // well.
    if (!(userValue > 0.0f)) {
        normalized = low;
        return;
    }
    // For 20 to 20000 mDecades is 3, so 200 has the ratio 10 and gives 1 / 3; the way back
    // multiplies 20 by 10 again.
    const float ratio = userValue / mUserMin;
    normalized = SUFITClamp(static_cast<float>(std::log10(static_cast<double>(ratio)) / mDecades), low, high);
}

void ALog10UserFloatConverter::NormalizedToUser(float normalized, float, float, float &userValue) const {
    userValue = static_cast<float>(mUserMin * std::pow(10.0, normalized * mDecades));
}

void AReciprocalUserFloatConverter::UserToNormalized(float userValue, float, float, float &normalized) const {
    if (!(userValue >= 1.0f))
        normalized = 0.0f;
    else if (userValue >= kUFITHuge)
        normalized = 1.0f;
    else
        normalized = (userValue - 1.0f) / userValue;
}

void AReciprocalUserFloatConverter::NormalizedToUser(float normalized, float, float, float &userValue) const {
    // The negated test also catches NaN. Taking 1 and above in the next branch keeps the divisor
    // below positive.
    if (!(normalized >= 0.0f)) {
        userValue = 1.0f;
    } else if (normalized >= 1.0f) {
        userValue = kUFITHuge;
    } else {
        // 0.75 gives 4. A result above mUserMax becomes kUFITHuge, not mUserMax, so the top of the
        // scale stands for a practically unlimited value.
        const float y = 1.0f / (1.0f - normalized);
        userValue = y > mUserMax ? kUFITHuge : y;
    }
}

float SUserToNormalized(const AUserFloatConverter &converter, float userValue, std::pair<float, float> range) {
    float normalized = 0.0f;
    converter.UserToNormalized(userValue, range.first, range.second, normalized);
    return normalized;
}

float SNormalizedToUser(const AUserFloatConverter &converter, float normalized, std::pair<float, float> range) {
    float userValue = 0.0f;
    converter.NormalizedToUser(normalized, range.first, range.second, userValue);
    return userValue;
}

} // namespace NDocumentVersions
