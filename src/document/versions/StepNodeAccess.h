#pragma once
// How the version steps reach the nodes of an old document. Documents of older versions lack many of
// the members a step looks for, so these lookups answer null for a missing member or an index out of
// range and leave the test to the step; a path part of the wrong kind for its node (a name on a list,
// an index on a compound) is still the wrong-kind document error.

#include "document/LAbstractBaseType.h"
#include "document/LAbstractNode.h"

#include <cstdarg>

namespace NDocumentVersions {

// The path's parts are separated by "/". A part of blanks, an optional sign, decimal digits and
// blanks is a list index; every other part, empty ones included, is a member name as written. The
// empty path is the node itself.
LAbstractNode *SNodeAtPath(LAbstractNode *node, const char *path);

// The path as separate parts ended by a null pointer, e.g. SNodeAtPathV(node, "Slot", "0", "Value",
// nullptr). A part that begins with a digit is a list index (its leading digits); any other part a
// member name. A null node or a null first part answer the node itself.
LAbstractNode *SNodeAtPathV(LAbstractNode *node, const char *first, ...) __attribute__((sentinel));
// The same over parts that a variadic caller hands on; first is the first part, args the rest.
LAbstractNode *SNodeAtPathList(LAbstractNode *node, const char *first, va_list args);

// The member, or null for a null node or a missing member.
LAbstractNode *SMemberIfPresent(LAbstractNode *node, const char *name);
// Whether the member was there (and is now removed).
bool SRemoveMemberIfPresent(LAbstractNode *node, const char *name);

// The node as a base-type node for its typed value; any other kind is the wrong-kind document error.
LAbstractBaseType &SBaseValue(LAbstractNode &node);

} // namespace NDocumentVersions
