#pragma once
// Renames of the version steps that an old document may lack: each rename runs only when the node has
// the old member, which then moves to the end of the node's members under the new name. A new name
// the node has already is the node's "already has member" error.

#include "document/LAbstractNode.h"

#include <initializer_list>
#include <utility>

namespace NDocumentVersions {

// Whether the member was there (and is now renamed).
bool SRenameMemberIfPresent(LAbstractNode &node, const char *oldName, const char *newName);
// Each pair {old name, new name} in order.
void SRenameMembersIfPresent(LAbstractNode &node, std::initializer_list<std::pair<const char *, const char *>> names);

} // namespace NDocumentVersions
