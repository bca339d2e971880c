/*
 * Joins the path walk and the base-value access on which the header's typed templates build.
 */
#include "document/versions/SValueAt.h"

#include "document/versions/StepNodeAccess.h"

namespace NDocumentVersions {

LAbstractBaseType &SValueAt(LAbstractNode &node, const char *path) { return SBaseValue(*node.NodeAtPath(path)); }

} // namespace NDocumentVersions
