#pragma once
// Removes the first element of a list that answers the test, for the steps that drop one stored
// object from a list (a preference, an audio device); the rest of the list stays in order. Whether an
// element was removed.

#include "document/LAbstractNode.h"

#include <cstdint>

namespace NDocumentVersions {

template <class F> bool SRemoveFirstElementWhere(LAbstractNode &list, F &&test) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        if (test(*list.ElementAt(i))) {
            list.RemoveElement(i);
            return true;
        }
    }
    return false;
}

} // namespace NDocumentVersions
