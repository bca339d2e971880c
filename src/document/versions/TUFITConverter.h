#pragma once
// Converters that move a stored parameter value of an old document from the parameter's old range
// (input) into its new one (output). Held by counted pointers; immutable once made, and a new one
// starts with no reference, so a converter made for one call dies when that call lets it go.

#include "document/versions/UFITFormulas.h"
#include "shared/base/TForgetable.h"

namespace NDocumentVersions {

// The plain linear map of the input range onto the output range.
class TUFITConverter : public TForgetable {
public:
    TUFITConverter(float outputMin, float outputMax, float inputMin, float inputMax) noexcept
        : mRanges{outputMin, outputMax, inputMin, inputMax} {}

    virtual float Convert(float oldValue) const;
    // Only the level converter can go back; the others hand the value through.
    virtual float ConvertBack(float newValue) const;

    float GetOutputMin() const noexcept { return mRanges.mOutputMin; }
    float GetOutputMax() const noexcept { return mRanges.mOutputMax; }
    float GetInputMin() const noexcept { return mRanges.mInputMin; }
    float GetInputMax() const noexcept { return mRanges.mInputMax; }

protected:
    TUFITRanges mRanges;
};

// A fader position 0..1 to its gain on the volume type's table, clamped to the output range.
class TUFITConverterLevel : public TUFITConverter {
public:
    TUFITConverterLevel(float outputMin, float outputMax, int volumeType) noexcept
        : TUFITConverter(outputMin, outputMax, 0.0f, 1.0f), mVolumeType(volumeType) {}

    float Convert(float oldValue) const override;
    float ConvertBack(float newValue) const override;

    int GetVolumeType() const noexcept { return mVolumeType; }

private:
    int mVolumeType;
};

// The linear map onto whole values (with the quantum of 1.0 that every converter keeps: truncated
// toward zero).
class TUFITConverterQuanting : public TUFITConverter {
public:
    TUFITConverterQuanting(float outputMin, float outputMax, float inputMin, float inputMax) noexcept
        : TUFITConverter(outputMin, outputMax, inputMin, inputMax) {}

    float Convert(float oldValue) const override;

    float GetQuantum() const noexcept { return mQuantum; }

private:
    float mQuantum = 1.0f;
};

// The linear map over ranges that both end at 48; the second argument is ignored, as the steps
// that make it have always passed one.
class TUFITConverterQuantingBypass : public TUFITConverter {
public:
    TUFITConverterQuantingBypass(float outputMin, float /*ignored*/, float inputMin) noexcept
        : TUFITConverter(outputMin, 48.0f, inputMin, 48.0f) {}
};

// 2 to the power of the whole part of the value, 0..4 onto 1..16.
class TUFITConverterExpBase2 : public TUFITConverter {
public:
    TUFITConverterExpBase2() noexcept : TUFITConverter(1.0f, 16.0f, 0.0f, 4.0f) {}

    float Convert(float oldValue) const override;
};

// Linear in the square root of the output, 0..1 onto the output range.
class TUFITConverterRoot : public TUFITConverter {
public:
    TUFITConverterRoot(float outputMin, float outputMax) noexcept : TUFITConverter(outputMin, outputMax, 0.0f, 1.0f) {}

    float Convert(float oldValue) const override;
};

// Logarithmic in the base, 0..1 onto 0..0.99.
class TUFITConverterExp : public TUFITConverter {
public:
    explicit TUFITConverterExp(float base) noexcept : TUFITConverter(0.0f, 0.99000001f, 0.0f, 1.0f), mBase(base) {}

    float Convert(float oldValue) const override;

    float GetBase() const noexcept { return mBase; }

private:
    float mBase;
};

// 1 / (1 - x), 0..1 onto 1..unbounded.
class TUFITConverterReciprocal : public TUFITConverter {
public:
    TUFITConverterReciprocal() noexcept : TUFITConverter(1.0f, kUFITHuge, 0.0f, 1.0f) {}

    float Convert(float oldValue) const override;
};

// Even steps in decades, 0..1 onto the output range.
class TUFITConverterLog10 : public TUFITConverter {
public:
    TUFITConverterLog10(float outputMin, float outputMax) noexcept : TUFITConverter(outputMin, outputMax, 0.0f, 1.0f) {}

    float Convert(float oldValue) const override;
};

// 10 to the power of the value clamped to the input range.
class TUFITConverterLog : public TUFITConverter {
public:
    TUFITConverterLog(float outputMin, float outputMax, float inputMin, float inputMax) noexcept
        : TUFITConverter(outputMin, outputMax, inputMin, inputMax) {}

    float Convert(float oldValue) const override;

    float GetBase() const noexcept { return mBase; }

private:
    float mBase = 10.0f;
};

// The clamped value's magnitude to a power, with the sign of the value.
class TUFITConverterToPower : public TUFITConverter {
public:
    TUFITConverterToPower(float outputMin, float outputMax, float inputMin, float inputMax, float power) noexcept
        : TUFITConverter(outputMin, outputMax, inputMin, inputMax), mPower(power) {}

    float Convert(float oldValue) const override;

    float GetPower() const noexcept { return mPower; }

private:
    float mPower;
};

} // namespace NDocumentVersions
