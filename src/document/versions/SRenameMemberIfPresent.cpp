/*
 * Tests for the old name first, so an absent member gives false without a rename being tried.
 */
#include "document/versions/SRenameMemberIfPresent.h"

namespace NDocumentVersions {

bool SRenameMemberIfPresent(LAbstractNode &node, const char *oldName, const char *newName) {
    if (!node.HasMember(oldName))
        return false;
    node.RenameMember(oldName, newName);
    return true;
}

void SRenameMembersIfPresent(LAbstractNode &node, std::initializer_list<std::pair<const char *, const char *>> names) {
    // A later pair sees earlier renames: {A, B}, {B, C} turns A into C.
    for (const auto &[oldName, newName] : names)
        SRenameMemberIfPresent(node, oldName, newName);
}

} // namespace NDocumentVersions
