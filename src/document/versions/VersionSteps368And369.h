#pragma once
// The operations of the step of version 369, which moves the arrangement automation of every
// timeable parameter below its node into the parameter's manual value (one event) or into an
// automation envelope of the track (two or more events), drawing new pointee ids from the root's
// "NextPointeeId".
//
// The step relies on the order in which the nodes of its classes are given to it: a track before the
// timeable parameters inside it, so that their automation becomes envelopes of that track. A
// parameter given the step before its track is taken for a preset's, and its automation is refused
// ("Preset contains automation"). Any runner of the table must keep that order.

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

// The action of step 369 on one node: a timeable parameter with arrangement automation loses it,
// into its manual value or into an envelope of the step's track.
class SMoveArrangerAutomation {
public:
    // envelopes is the track's envelope list; null when the step's node is no track, and then a
    // parameter with two or more events is the document error "Preset contains automation".
    SMoveArrangerAutomation(LAbstractNode *envelopes, LAbstractNode *root) noexcept
        : mEnvelopes(envelopes), mRoot(root) {}

    void operator()(LAbstractNode &node) const;

private:
    LAbstractNode *mEnvelopes;
    LAbstractNode *mRoot;
};

// Builds the envelope {Automation: the automation node, EnvelopeTarget: PtrBase {PointeeId}} of the
// parameter and appends it to the list with a new list id. The parameter keeps (or gains) an
// "AutomationTarget" whose "Id" of at least 1 is the envelope's pointee id; without one it takes the
// root's "NextPointeeId", which moves up by one.
void SAddAutomationEnvelope(LAbstractNode &envelopes, LAbstractNode &parameter, LAbstractNode &automation,
                            LAbstractNode *root);

} // namespace NDocumentVersions
