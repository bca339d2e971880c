/*
 * One recursive walk, SForEachNode, carries the tree-wide searches and edits: they hand it a
 * lambda that tests a node's class and then reads or changes something. Results leave through
 * references the caller owns, such as the running maximum or the flag node. For clip envelopes the
 * walk picks the envelopes, and a flat loop over each matching one's list calls the event
 * function.
 */
#include "document/versions/TreeWalkers.h"

#include "document/TVersionStep.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"

#include <algorithm>

namespace NDocumentVersions {
namespace {

bool IsOfOneOf(const LAbstractNode &node, const std::vector<TClassId> &classes) {
    return SContainsClassId(classes, node.ClassId());
}

} // namespace

bool SIsNodeOfClass(const LAbstractNode &node, const char *className) {
    const TClassId &id = node.ClassId();
    // The id test keeps out a node of another base type that happens to share the name.
    return id.Id() == 0 && id.Name() == className;
}

void SForEachNode(LAbstractNode *start, const std::function<void(LAbstractNode &)> &action) {
    // A null start counts as an empty tree, so the functions built on the walk accept null as
    // well.
    if (start == nullptr)
        return;
    action(*start);
    for (TStepMemberRange range = SMemberRange(start); LAbstractNode *member = range.Node(); range.Next())
        SForEachNode(member, action);
}

void SMaxIdOfClasses(LAbstractNode *start, const std::vector<TClassId> &classes, std::int32_t &maximum) {
    SForEachNode(start, [&](LAbstractNode &node) {
        if (!IsOfOneOf(node, classes))
            return;
        if (LAbstractNode *id = SMemberIfPresent(&node, "Id"))
            maximum = std::max(maximum, SBaseValue(*id).GetValue<std::int32_t>());
    });
}

void SClearFlagIfClassFound(LAbstractNode *start, const std::vector<TClassId> &classes, LAbstractNode &flag) {
    SForEachNode(start, [&](LAbstractNode &node) {
        // The flag is only ever lowered: without a match it keeps the caller's value, and further
        // matches write false again.
        if (IsOfOneOf(node, classes))
            SBaseValue(flag).SetValue(false);
    });
}

void SMarkNeedsAnalysisData(LAbstractNode *start, bool needsAnalysisData) {
    SForEachNode(start, [needsAnalysisData](LAbstractNode &node) {
        if (!SIsNodeOfClass(node, "MultiSamplePart"))
            return;
        // Both edits run before the walk opens its range over this node's members, so that range
        // never sees them change.
        SRemoveMemberIfPresent(&node, "StoreAnalysisData");
        node.AddBool("NeedsAnalysisData", needsAnalysisData);
    });
}

void SForEachEnvelopeEvent(LAbstractNode &envelope, std::int32_t pointeeId, const TEventFunction &function) {
    // The target is compared before the events are looked up, so an envelope aimed elsewhere may
    // lack its events list without raising an error.
    if (SBaseValue(*envelope.NodeAtPath("EnvelopeTarget/PointeeId")).GetValue<std::int32_t>() != pointeeId)
        return;
    LAbstractNode *events = envelope.NodeAtPath("Automation/Events");
    for (TStepMemberRange range = SMemberRange(events); LAbstractNode *event = range.Node(); range.Next())
        function(*event);
}

void SForEachClipEnvelopeEvent(LAbstractNode *start, std::int32_t pointeeId, const TEventFunction &function) {
    SForEachNode(start, [&](LAbstractNode &node) {
        if (SIsNodeOfClass(node, "ClipEnvelope"))
            SForEachEnvelopeEvent(node, pointeeId, function);
    });
}

} // namespace NDocumentVersions
