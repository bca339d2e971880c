#pragma once
// Walkers of the version steps: they visit a start node and every node below it, pre-order and depth
// first, and act on the nodes that match. The action on a node runs before that node's own members
// are walked, so members it adds are walked too and members it removes are not. Errors of an action
// end the walk; what was changed before stays changed.

#include "document/LAbstractNode.h"
#include "document/TClassId.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace NDocumentVersions {

// Whether the node is of the compound class of that name (base-type id 0, the same units).
bool SIsNodeOfClass(const LAbstractNode &node, const char *className);

// The action on the start node and on every node below it.
void SForEachNode(LAbstractNode *start, const std::function<void(LAbstractNode &)> &action);

// Raises the maximum to the int "Id" of every node of one of the classes that has an "Id"; the
// maximum is what the caller put in until a larger id is found.
void SMaxIdOfClasses(LAbstractNode *start, const std::vector<TClassId> &classes, std::int32_t &maximum);

// Sets the Bool node false when a node of one of the classes is found.
void SClearFlagIfClassFound(LAbstractNode *start, const std::vector<TClassId> &classes, LAbstractNode &flag);

// Every "MultiSamplePart" loses "StoreAnalysisData" and gains the Bool "NeedsAnalysisData" of the flag.
void SMarkNeedsAnalysisData(LAbstractNode *start, bool needsAnalysisData);

// Called for each automation event of an envelope, in list order.
struct TEventFunction {
    void (*mFunction)(LAbstractNode &event, void *data, std::int32_t argument) = nullptr;
    std::int32_t mArgument = 0;
    void *mData = nullptr;

    void operator()(LAbstractNode &event) const { mFunction(event, mData, mArgument); }
};

// The event function on every event of the "ClipEnvelope" nodes whose "EnvelopeTarget/PointeeId" is
// the id. An envelope without "EnvelopeTarget/PointeeId" or "Automation/Events" is the missing-member
// error.
void SForEachClipEnvelopeEvent(LAbstractNode *start, std::int32_t pointeeId, const TEventFunction &function);
// The same for one envelope node, whatever its class.
void SForEachEnvelopeEvent(LAbstractNode &envelope, std::int32_t pointeeId, const TEventFunction &function);

} // namespace NDocumentVersions
