/*
 * Builds a table entry by parsing its class list once at construction, and tests membership with a
 * linear search ending at the first match.
 */
#include "document/TVersionStep.h"

#include "document/SParseClassIdList.h"

#include <algorithm>

bool SContainsClassId(const std::vector<TClassId> &list, const TClassId &id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

namespace NDocumentVersions {

TVersionStep::TVersionStep(std::int32_t version, TStepFunction *step, const char *classList)
    : mVersion(version), mClasses(SParseClassIdList(classList)), mStep(step) {}

} // namespace NDocumentVersions
