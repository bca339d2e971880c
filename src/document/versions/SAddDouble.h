#pragma once
// A base member of class "Double", the one base type that the node's own adders (AddBool, AddFloat,
// AddInt) lack; it goes to the end of the node's members ("Class $1 already has member $2" when the
// name is taken).

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

LAbstractNode *SAddDouble(LAbstractNode &node, const char *name, double value);

} // namespace NDocumentVersions
