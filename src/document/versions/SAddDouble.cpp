/*
 * The member is created first and its number set afterwards, so a name clash throws before
 * anything is stored.
 */
#include "document/versions/SAddDouble.h"

#include "document/versions/StepNodeAccess.h"

namespace NDocumentVersions {

LAbstractNode *SAddDouble(LAbstractNode &node, const char *name, double value) {
    LAbstractNode *member = node.AddNewMember("Double", NNodeKind::kBaseType, name);
    SBaseValue(*member).SetValue(value);
    return member;
}

} // namespace NDocumentVersions
