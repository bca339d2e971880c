/*
 * Rewrites stored parameter values in place, leaving event times and the order of events alone.
 * Most of the functions hand a small per-value rewrite to one shared loop over the parameter's
 * events, while the remaps share their range check and table lookup between events and a node's
 * own value. Values are converted one at a time as the loop reaches them, so nothing is checked
 * ahead for the whole list.
 */
#include "document/versions/EventValueRewriters.h"

#include "document/SThrowDocumentError.h"
#include "document/versions/AUserFloatConverter.h"
#include "document/versions/FaderLaws.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/UFITFormulas.h"
#include "shared/base/SFormat.h"
#include "shared/base/TPtr.h"

#include <cmath>

namespace NDocumentVersions {
namespace {

LAbstractBaseType &ValueOf(LAbstractNode &holder) { return SBaseValue(*holder.Member("Value")); }

// The rewrite of the "Value" of every event of the parameter.
template <class F> void ForEachEventValue(LAbstractNode &parameter, F &&rewrite) {
    SForEachEvent(SEventsOf(parameter), [&rewrite](LAbstractNode &event) { rewrite(ValueOf(event)); });
}

void RemapInt(LAbstractBaseType &value, TRemapTable table) {
    const std::int32_t old = value.GetValue<std::int32_t>();
    // The negative test comes before the cast, which would turn -1 into a huge index. A table of 3
    // entries accepts 0, 1 and 2.
    if (old < 0 || static_cast<std::size_t>(old) >= table.size())
        SThrowDocumentErrorText("Enum value out of range");
    value.SetValue(table[static_cast<std::size_t>(old)]);
}

void RemapFloat(LAbstractBaseType &value, TRemapTable table) {
    // Truncation comes before the range check: 2.9 selects entry 2, and -0.5 becomes 0 and is
    // accepted, while -1.0 is rejected.
    const std::int32_t index = SUFITTruncate(value.GetValue<float>());
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        SThrowDocumentErrorText("Enum (Float) value out of range");
    value.SetValue(static_cast<float>(table[static_cast<std::size_t>(index)]));
}

} // namespace

void SRemapEnumEvents(LAbstractNode &parameter, TRemapTable table) {
    LAbstractNode *events = SNodeAtPath(&parameter, "ArrangerAutomation/Events");
    // Walks the list by path instead of through SEventsOf, so that a parameter without automation
    // is passed over and raises no error.
    for (TStepMemberRange range = SMemberRange(events); LAbstractNode *event = range.Node(); range.Next())
        RemapInt(ValueOf(*event), table);
}

void SRemapFloatEnumEvents(LAbstractNode &parameter, TRemapTable table) {
    ForEachEventValue(parameter, [table](LAbstractBaseType &value) { RemapFloat(value, table); });
}

void SRemapEnumValue(LAbstractNode &node, TRemapTable table) { RemapInt(ValueOf(node), table); }

void SRemapFloatEnumValue(LAbstractNode &node, TRemapTable table) { RemapFloat(ValueOf(node), table); }

void STruncateFloatEvents(LAbstractNode &parameter) {
    ForEachEventValue(parameter, [](LAbstractBaseType &value) {
        value.SetValue(static_cast<float>(SUFITTruncate(value.GetValue<float>())));
    });
}

void SRescaleLog10Events(LAbstractNode &parameter, float oldMin, float oldMax, float newMin, float newMax) {
    const TPtr<AUserFloatConverter> from(new ALog10UserFloatConverter(oldMin, oldMax));
    const TPtr<AUserFloatConverter> to(new ALog10UserFloatConverter(newMin, newMax));
    ForEachEventValue(parameter, [&](LAbstractBaseType &value) {
        float user = 0.0f;
        // The value goes through user units because the same normalised number means different
        // user values in the two ranges.
        from->NormalizedToUser(value.GetValue<float>(), 0.0f, 1.0f, user);
        // Written as a negated comparison so that NaN also ends at newMin. With a newMax of 20000,
        // a user value of 30000 is held at 20000.
        if (!(user >= newMin))
            user = newMin;
        else if (user > newMax)
            user = newMax;
        float normalized = 0.0f;
        to->UserToNormalized(user, 0.0f, 1.0f, normalized);
        value.SetValue(normalized);
    });
}

void SRecurveEvents(LAbstractNode &parameter, int volumeType) {
    ForEachEventValue(parameter, [volumeType](LAbstractBaseType &value) {
        value.SetValue(SConvertFaderPosition(value.GetValue<float>(), volumeType));
    });
}

float SMaxFloatEvent(LAbstractNode &parameter) {
    float maximum = -kUFITHuge;
    SForEachEvent(SEventsOf(parameter), [&maximum](LAbstractNode &event) {
        LAbstractNode *value = event.Member("Value");
        // The class is compared before the value is read, so that an event of another type ends in
        // this error and does not take part in the maximum.
        if (value->ClassId().Id() != NBaseTypeId::kFloat)
            SThrowDocumentError(SFormat(
                TFormatter("Type mismatch: expected to get a value of type $1, but the document contained a value of "
                           "type $2")
                    .Arg(TString("Float"))
                    .Arg(value->ClassId().Name())));
        const float candidate = SBaseValue(*value).GetValue<float>();
        // A comparison with NaN is false, which is how such values are passed over.
        if (candidate > maximum)
            maximum = candidate;
    });
    return maximum;
}

} // namespace NDocumentVersions
