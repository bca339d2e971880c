/*
 * Replaces the split description of a file reference by the two texts "RelativePath" and "Path".
 * Reading comes first, then the old members are removed, and the new ones are added last.
 * "RelativePath" is an old name as well as a new one, so the old member has to be gone before the
 * new text is added.
 */
#include "document/versions/FileRefPaths.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableBuilders.h"
#include "document/versions/VersionSteps.h"
#include "streams/FileUtilities.h"

#include <cstdint>

namespace NDocumentVersions {

// Both path texts are computed from the old members before any of them goes.
void TranslateV403(LAbstractNode *node, LAbstractNode *) {
    const zorvant::filesystem::path name = SPathFromString(SGetStringMember(node, "Name", TString()));
    LAbstractNode *hasRelativeMember = SMemberIfPresent(node, "HasRelativePath");
    const bool hasRelative = hasRelativeMember != nullptr && SBaseValue(*hasRelativeMember).GetValue<bool>();
    const TString relativeText = SFileRefRelativePath(hasRelative, *node, name);
    LAbstractNode *typeMember = SMemberIfPresent(node, "Type");
    // A reference without "Type" counts as type 1; the member itself is not among those removed
    // below and stays.
    const std::int32_t type = typeMember != nullptr ? SBaseValue(*typeMember).GetValue<std::int32_t>() : 1;
    const TString pathText = SFileRefPath(type, *node, name);
    for (const char *old : {"HasRelativePath", "RelativePath", "Name", "RefersToFolder", "Data"})
        SRemoveMemberIfPresent(node, old);
    if (LAbstractNode *hint = SMemberIfPresent(node, "SearchHint")) {
        SRemoveMemberIfPresent(hint, "PathHint");
        SRemoveMemberIfPresent(hint, "MaxCrcSize");
    }
    // A reference that names no existing file keeps at least its name.
    if (hasRelative || pathText.IsEmpty())
        SAddString(*node, "RelativePath", relativeText);
    // "Path" is added even when its text is empty, so an upgraded node has the member either way.
    SAddString(*node, "Path", pathText);
}

} // namespace NDocumentVersions
