#pragma once
// Rewriting every stored value of a device parameter whose meaning changed. The automation is kept on
// the track, not on the device: an envelope finds its parameter through the parameter's
// "AutomationTarget/Id", which equals the envelope's "EnvelopeTarget/PointeeId". Track envelopes sit
// at "AutomationEnvelopes/Envelopes", clip envelopes at "ClipSlot/Value/0/Envelopes/Envelopes" of each
// clip slot of the main and the freeze sequencer. Missing members are skipped; an error ends the
// rewrite and leaves what was rewritten before.

#include "document/LAbstractNode.h"
#include "document/versions/EventValueRewriters.h"

#include <cstdint>

namespace NDocumentVersions {

// How one stored value is rewritten: through an enum table ("Enum out of range" outside it) or a
// float function. Float rewrites of automation accept only "FloatEvent" events.
class TParameterRemap {
public:
    using TFloatFunction = float (*)(float);

    static TParameterRemap Enum(TRemapTable table) noexcept { return TParameterRemap(table, nullptr); }
    static TParameterRemap Float(TFloatFunction function) noexcept { return TParameterRemap({}, function); }

    // The base-type value node.
    void RewriteValue(LAbstractNode &value) const;
    // The event's "Value", when it has one.
    void RewriteEvent(LAbstractNode &event) const;
    // The node at the path below the owner, when there is one.
    void RewriteValueAt(LAbstractNode &owner, const char *path) const;

private:
    TParameterRemap(TRemapTable table, TFloatFunction function) noexcept : mTable(table), mFunction(function) {}

    TRemapTable mTable;
    TFloatFunction mFunction;
};

// The events of the track's envelopes aimed at the parameter; nothing when the parameter has no
// "AutomationTarget/Id" or the track no envelopes.
void SRemapTrackAutomation(LAbstractNode &parameter, LAbstractNode &track, const TParameterRemap &remap);
// The events of the clip envelopes aimed at the id in the clip slots of the list.
void SRemapClipAutomation(LAbstractNode &clipSlots, std::int32_t pointeeId, const TParameterRemap &remap);
// Both: the track's envelopes, then the clips of its main sequencer and of its freeze sequencer.
void SRemapParameterAutomation(LAbstractNode &parameter, LAbstractNode &track, const TParameterRemap &remap);

} // namespace NDocumentVersions
