/*
 * Passes the float values stored under one automated parameter through a conversion and writes
 * them back in place. SApplyValueConversion visits the event nodes and then, if wanted and
 * present, the two ends of the controller range; ConvertValue reads, converts and stores each one.
 * Nothing marks a value as converted, so a second pass over the same parameter would convert it
 * twice.
 */
#include "document/versions/ATimeableFloatValueConversion.h"

#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/UFITFormulas.h"
#include "shared/string/assert.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace NDocumentVersions {
namespace {

// Entry i is the new retrigger value of the old value i.
constexpr std::array<std::int32_t, 9> kRetriggerTable{0, 1, 3, 5, 8, 11, 12, 13, 14};

float HeldFinite(float value) { return SUFITClamp(value, -kUFITHuge, kUFITHuge); }

void ConvertValue(LAbstractNode &holder, const ATimeableFloatValueConversion &conversion) {
    LAbstractBaseType &value = SBaseValue(*holder.Member("Value"));
    value.SetValue(conversion.Convert(value.GetValue<float>()));
}

} // namespace

float AMultiplierOffsetConversion::Convert(float value) const { return std::fmaf(value, mMultiplier, mOffset); }

// 0 dB gives 1, 20 dB gives 10 and -20 dB gives 0.1.
float ADbToLevelConversion::Convert(float value) const { return std::pow(10.0f, value * 0.05f); }

// 4.7 is truncated to entry 4 and gives 8; 20 is held at entry 8 and gives 14.
float ARemapArpeggiatorRetrigger::Convert(float value) const {
    // Held within the table before truncating, so that NaN and huge values cannot index past it.
    const int index = SUFITTruncate(SUFITClamp(value, 0.0f, static_cast<float>(kRetriggerTable.size() - 1)));
    return static_cast<float>(std::clamp(kRetriggerTable[static_cast<std::size_t>(index)], 0, 14));
}

ATUFITConverterToUserFloatConversion::ATUFITConverterToUserFloatConversion(TPtr<TUFITConverter> converter)
    : mConverter(std::move(converter)) {
    ZRV_ASSERT(mConverter);
}

float ATUFITConverterToUserFloatConversion::Convert(float value) const {
    return mConverter->ConvertBack(HeldFinite(value));
}

float ADualUserFloatConversion::Convert(float value) const {
    // Starting from the input lets a missing mFrom pass it on as the user value; with neither
    // converter the result is the input itself.
    float user = value;
    if (mFrom)
        mFrom->NormalizedToUser(value, 0.0f, 1.0f, user);
    if (!mTo)
        return user;
    float normalized = 0.0f;
    mTo->UserToNormalized(HeldFinite(user), 0.0f, 1.0f, normalized);
    return normalized;
}

void SApplyValueConversion(LAbstractNode &parameter, const ATimeableFloatValueConversion &conversion,
                           bool skipControllerRange) {
    // Only the events are handled here; the parameter's "Manual" value is left to the caller.
    SForEachEvent(SEventsOf(parameter), [&conversion](LAbstractNode &event) { ConvertValue(event, conversion); });
    if (skipControllerRange || !parameter.HasMember("MidiControllerRange"))
        return;
    LAbstractNode *range = parameter.Member("MidiControllerRange");
    ConvertValue(*range->Member("Min"), conversion);
    ConvertValue(*range->Member("Max"), conversion);
}

} // namespace NDocumentVersions
