/*
 * Each converter passes its stored ranges, and its own parameter where it has one, to the matching
 * formula function. The conversions change no state, so one converter can serve many values.
 */
#include "document/versions/TUFITConverter.h"

namespace NDocumentVersions {

// TUFITConverterQuantingBypass has no override and lands here, which is why its values are not
// made whole.
float TUFITConverter::Convert(float oldValue) const { return SUFITLinear(oldValue, mRanges); }

float TUFITConverter::ConvertBack(float newValue) const { return newValue; }

float TUFITConverterLevel::Convert(float oldValue) const {
    // The level formula is given no ranges, so the output bounds are applied here.
    return SUFITClamp(SUFITLevel(oldValue, mVolumeType), mRanges.mOutputMin, mRanges.mOutputMax);
}

float TUFITConverterLevel::ConvertBack(float newValue) const {
    // Going back yields a fader position, hence the clamp to the input range, 0 to 1 for this
    // class.
    return SUFITClamp(SUFITLevelInverse(newValue, mVolumeType), mRanges.mInputMin, mRanges.mInputMax);
}

float TUFITConverterQuanting::Convert(float oldValue) const { return SUFITQuanting(oldValue, mRanges, mQuantum); }

float TUFITConverterExpBase2::Convert(float oldValue) const { return SUFITExpBase2(oldValue, mRanges); }

float TUFITConverterRoot::Convert(float oldValue) const { return SUFITRoot(oldValue, mRanges); }

float TUFITConverterExp::Convert(float oldValue) const { return SUFITExp(oldValue, mRanges, mBase); }

float TUFITConverterReciprocal::Convert(float oldValue) const { return SUFITReciprocal(oldValue, mRanges); }

float TUFITConverterLog10::Convert(float oldValue) const { return SUFITLog10(oldValue, mRanges); }

float TUFITConverterLog::Convert(float oldValue) const { return SUFITLog(oldValue, mRanges, mBase); }

float TUFITConverterToPower::Convert(float oldValue) const { return SUFITToPower(oldValue, mRanges, mPower); }

} // namespace NDocumentVersions
