#pragma once
// Conversions that version steps pass an automated float parameter's values through when the
// parameter's stored scale changes: its automation event values and its MIDI controller range.
// Steps make them as local objects of their own class and drop them when done; the converters a
// conversion refers to are borrowed by counted reference for its lifetime.

#include "document/LAbstractNode.h"
#include "document/versions/AUserFloatConverter.h"
#include "document/versions/TUFITConverter.h"
#include "shared/base/TPtr.h"

#include <utility>

namespace NDocumentVersions {

class ATimeableFloatValueConversion {
public:
    virtual float Convert(float value) const = 0;

protected:
    ATimeableFloatValueConversion() = default;
    ATimeableFloatValueConversion(const ATimeableFloatValueConversion &) = default;
    ATimeableFloatValueConversion &operator=(const ATimeableFloatValueConversion &) = default;
    // Never destroyed through the base: each conversion lives as its own class.
    ~ATimeableFloatValueConversion() = default;
};

// x · multiplier + offset with one rounding.
class AMultiplierOffsetConversion final : public ATimeableFloatValueConversion {
public:
    AMultiplierOffsetConversion(float multiplier, float offset) noexcept : mMultiplier(multiplier), mOffset(offset) {}
    float Convert(float value) const override;

private:
    float mMultiplier;
    float mOffset;
};

// Decibels to a linear gain, 10^(x · 0.05) in single precision.
class ADbToLevelConversion final : public ATimeableFloatValueConversion {
public:
    float Convert(float value) const override;
};

// The old arpeggiator retrigger index (0 to 8) to the new one (0 to 14). Indexes outside the old
// range are held at its ends.
class ARemapArpeggiatorRetrigger final : public ATimeableFloatValueConversion {
public:
    float Convert(float value) const override;
};

// The converter's way back, of the value held within the finite float range.
class ATUFITConverterToUserFloatConversion final : public ATimeableFloatValueConversion {
public:
    explicit ATUFITConverterToUserFloatConversion(TPtr<TUFITConverter> converter);
    float Convert(float value) const override;

private:
    TPtr<TUFITConverter> mConverter;
};

// A value normalised for the from curve to the user value (when there is a from), then to the value
// normalised for the to curve (when there is a to).
class ADualUserFloatConversion final : public ATimeableFloatValueConversion {
public:
    ADualUserFloatConversion(TPtr<AUserFloatConverter> from, TPtr<AUserFloatConverter> to) noexcept
        : mFrom(std::move(from)), mTo(std::move(to)) {}
    float Convert(float value) const override;

private:
    TPtr<AUserFloatConverter> mFrom;
    TPtr<AUserFloatConverter> mTo; // declared last, so released first
};

// Every automation event value of the parameter, then, unless skipped or absent, the "Min" and "Max"
// of its "MidiControllerRange". The automation list is required.
void SApplyValueConversion(LAbstractNode &parameter, const ATimeableFloatValueConversion &conversion,
                           bool skipControllerRange);

} // namespace NDocumentVersions
