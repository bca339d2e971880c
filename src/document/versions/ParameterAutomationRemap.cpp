/*
 * Rewrites the automation of one parameter in place after its meaning changed. The parameter's
 * automation id selects the envelopes, RemapEnvelopes walks their events, and TParameterRemap
 * converts each value by table or function. SRemapParameterAutomation joins the track and clip
 * passes. A rewrite does not mark what it has converted, so running a pass twice for the same
 * parameter converts its values twice.
 */
#include "document/versions/ParameterAutomationRemap.h"

#include "document/SThrowDocumentError.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/TreeWalkers.h"

namespace NDocumentVersions {
namespace {

std::int32_t IntOf(LAbstractNode &node) { return SBaseValue(node).GetValue<std::int32_t>(); }

// Each event of the envelopes of the list aimed at the id.
void RemapEnvelopes(LAbstractNode &envelopes, std::int32_t id, const TParameterRemap &remap) {
    for (TStepMemberRange range = SMemberRange(&envelopes); LAbstractNode *envelope = range.Node(); range.Next()) {
        LAbstractNode *pointee = SNodeAtPath(envelope, "EnvelopeTarget/PointeeId");
        // An envelope without a target id is passed over just like one aimed at another parameter.
        if (pointee == nullptr || IntOf(*pointee) != id)
            continue;
        LAbstractNode *events = SNodeAtPath(envelope, "Automation/Events");
        for (TStepMemberRange each = SMemberRange(events); LAbstractNode *event = each.Node(); each.Next())
            remap.RewriteEvent(*event);
    }
}

} // namespace

void TParameterRemap::RewriteValue(LAbstractNode &value) const {
    LAbstractBaseType &stored = SBaseValue(value);
    // The function decides the mode: when it is set the value is read as a float and the table is
    // ignored, otherwise the value must be an integer index.
    if (mFunction != nullptr) {
        stored.SetValue(mFunction(stored.GetValue<float>()));
        return;
    }
    const std::int32_t old = stored.GetValue<std::int32_t>();
    // With a table {0, 2, 1} a stored 1 becomes 2, while 3 or -1 is an error and the value stays
    // as it was.
    if (old < 0 || static_cast<std::size_t>(old) >= mTable.size())
        SThrowDocumentErrorText("Enum out of range");
    stored.SetValue(mTable[static_cast<std::size_t>(old)]);
}

void TParameterRemap::RewriteEvent(LAbstractNode &event) const {
    // The class is checked only for float rewrites; an enum rewrite relies on the integer read in
    // RewriteValue.
    if (mFunction != nullptr && !SIsNodeOfClass(event, "FloatEvent"))
        SThrowDocumentErrorText("Unexpected event type while converting a float parameter automation.");
    RewriteValueAt(event, "Value");
}

void TParameterRemap::RewriteValueAt(LAbstractNode &owner, const char *path) const {
    if (LAbstractNode *value = SNodeAtPath(&owner, path))
        RewriteValue(*value);
}

void SRemapTrackAutomation(LAbstractNode &parameter, LAbstractNode &track, const TParameterRemap &remap) {
    LAbstractNode *id = SNodeAtPath(&parameter, "AutomationTarget/Id");
    LAbstractNode *envelopes = SNodeAtPath(&track, "AutomationEnvelopes/Envelopes");
    if (id != nullptr && envelopes != nullptr)
        RemapEnvelopes(*envelopes, IntOf(*id), remap);
}

void SRemapClipAutomation(LAbstractNode &clipSlots, std::int32_t pointeeId, const TParameterRemap &remap) {
    for (TStepMemberRange range = SMemberRange(&clipSlots); LAbstractNode *slot = range.Node(); range.Next()) {
        // The 0 in the path takes the first element of the slot's value; a slot where the path
        // leads nowhere is skipped.
        if (LAbstractNode *envelopes = SNodeAtPath(slot, "ClipSlot/Value/0/Envelopes/Envelopes"))
            RemapEnvelopes(*envelopes, pointeeId, remap);
    }
}

// The parameter's own stored value is not touched here; the caller converts it separately, for
// instance with RewriteValueAt.
void SRemapParameterAutomation(LAbstractNode &parameter, LAbstractNode &track, const TParameterRemap &remap) {
    SRemapTrackAutomation(parameter, track, remap);
    LAbstractNode *idNode = SNodeAtPath(&parameter, "AutomationTarget/Id");
    if (idNode == nullptr)
        return;
    const std::int32_t id = IntOf(*idNode);
    if (LAbstractNode *slots = SNodeAtPath(&track, "DeviceChain/MainSequencer/ClipSlotList"))
        SRemapClipAutomation(*slots, id, remap);
    LAbstractNode *freeze = SNodeAtPath(&track, "DeviceChain/FreezeSequencer");
    // The freeze sequencer is searched only when it is a compound, as the member can be of another
    // kind, which has no named members to walk.
    if (freeze == nullptr || freeze->Kind() != NNodeKind::kCompound)
        return;
    if (LAbstractNode *slots = SNodeAtPath(freeze, "ClipSlotList"))
        SRemapClipAutomation(*slots, id, remap);
}

} // namespace NDocumentVersions
