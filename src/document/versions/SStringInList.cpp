/*
 * Walks the array up to its null entry, without which the loop would run past the end.
 */
#include "document/versions/SStringInList.h"

namespace NDocumentVersions {

bool SStringInList(const char *const *names, const TString &text) {
    for (; *names != nullptr; ++names)
        if (TString(*names) == text)
            return true;
    return false;
}

} // namespace NDocumentVersions
