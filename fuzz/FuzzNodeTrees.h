#pragma once
// The node tree of an object as its saves carry it, so that what the three forms read back can be
// compared with the object itself (LAbstractNode::Equals): every member that is saved (transient
// ones are not), list elements with their ids, a byte bag as its chunks (members "0", "1", ...).
// Floats and doubles stand as the bits of their values, so that the comparison is exact, with every
// NaN as the one quiet NaN: the text form writes a NaN as "nan" and loses its payload and sign.

#include "document/ACompound.h"
#include "document/LAbstractNode.h"
#include "shared/base/TPtr.h"

namespace fuzzing {

// With numberedIds, each list's elements are numbered 0, 1, ... in their order, as a text document
// without element ids (format 2) reads them back.
TPtr<LAbstractNode> SNodeTreeOf(const ACompound &compound, bool numberedIds);

} // namespace fuzzing
