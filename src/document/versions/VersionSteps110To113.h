#pragma once
// The operations that the steps of versions 110 to 113 share: plain settings of the built-in
// instruments become automatable parameters, and invert switches are folded into the sign of the
// amount they invert.

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

// The member's Int "Value" becomes a TimeableEnum of the same name with one event at the default time.
void SIntToTimeableEnum(LAbstractNode &node, const char *name);

// The owner's enum timeable name becomes the TimeableBool newName on the target, one event per event
// with its time: true for a value other than 0, or, inverted, for 0.
void SEnumToTimeableBool(LAbstractNode &owner, const char *name, LAbstractNode &target, const char *newName,
                         bool invert);

// When the switch's first event is true, the amount's first event changes sign (its sign bit flips, so
// 0 becomes -0 and a NaN keeps its payload); later events are left. The switch goes either way.
void SApplyInvertFlag(LAbstractNode &node, const char *amountName, const char *switchName);

} // namespace NDocumentVersions
