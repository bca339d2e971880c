#pragma once
// Converters between a parameter's value in user units (Hz, ms, a ratio) and its normalised value
// within a range [low, high] (the callers pass 0 and 1). Counted objects, immutable once made.

#include "shared/base/TForgetable.h"

#include <utility>

namespace NDocumentVersions {

class AUserFloatConverter : public TForgetable {
public:
    AUserFloatConverter(float userMin, float userMax) noexcept : mUserMin(userMin), mUserMax(userMax) {}

    // Clamped to [low, high].
    virtual void UserToNormalized(float userValue, float low, float high, float &normalized) const = 0;
    virtual void NormalizedToUser(float normalized, float low, float high, float &userValue) const = 0;

    float GetUserMin() const noexcept { return mUserMin; }
    float GetUserMax() const noexcept { return mUserMax; }

protected:
    float mUserMin;
    float mUserMax;
};

// Linear between the user range and [low, high]; the value passes unchanged when the two are the same.
class ALinearUserFloatConverter : public AUserFloatConverter {
public:
    using AUserFloatConverter::AUserFloatConverter;

    void UserToNormalized(float userValue, float low, float high, float &normalized) const override;
    void NormalizedToUser(float normalized, float low, float high, float &userValue) const override;
};

// Even steps in decades of the user range.
class ALog10UserFloatConverter : public ALinearUserFloatConverter {
public:
    ALog10UserFloatConverter(float userMin, float userMax) noexcept;

    void UserToNormalized(float userValue, float low, float high, float &normalized) const override;
    void NormalizedToUser(float normalized, float low, float high, float &userValue) const override;

private:
    double mDecades; // log10(user max / user min)
};

// (v - 1) / v, the inverse of 1 / (1 - n).
class AReciprocalUserFloatConverter : public ALinearUserFloatConverter {
public:
    using ALinearUserFloatConverter::ALinearUserFloatConverter;

    void UserToNormalized(float userValue, float low, float high, float &normalized) const override;
    void NormalizedToUser(float normalized, float low, float high, float &userValue) const override;
};

// The conversions with the normalised range as a {low, high} pair.
float SUserToNormalized(const AUserFloatConverter &converter, float userValue, std::pair<float, float> range);
float SNormalizedToUser(const AUserFloatConverter &converter, float normalized, std::pair<float, float> range);

} // namespace NDocumentVersions
