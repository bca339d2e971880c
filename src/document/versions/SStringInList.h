#pragma once
// Whether a stored text is one of a step's fixed names (device ids, file names): the names are 8-bit
// texts, the list ends with a null entry, and the comparison is unit by unit, case counting.

#include "shared/base/TString.h"

namespace NDocumentVersions {

bool SStringInList(const char *const *names, const TString &text);

} // namespace NDocumentVersions
