/*
 * Membership tests for version-step entries: one compares whole class ids, the other only the
 * names, which is all that a writer's set holds.
 */
#include "document/versions/TVersionStep.h"

#include <algorithm>

bool SContainsClassId(const std::vector<TClassId> &list, const TClassId &id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

namespace NDocumentVersions {

bool TVersionStep::MeetsClasses(const TClassNameSet &names) const {
    return std::any_of(mClasses.begin(), mClasses.end(),
                       [&names](const TClassId &id) { return names.contains(id.Name()); });
}

} // namespace NDocumentVersions
