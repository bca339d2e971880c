#pragma once
// One entry of the version-step table: a document version with the classes whose stored form
// changed at it and the step that rewrites a node of such a class from the older form.

#include "document/TClassId.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class LAbstractNode;

// Whether the list holds an id with the same base-type id and the same name (case counts).
bool SContainsClassId(const std::vector<TClassId> &list, const TClassId &id);

namespace NDocumentVersions {

// The names of the classes a document holds, as its writer collects them.
using TClassNameSet = std::unordered_set<TString>;

// Rewrites the node, of one of its entry's classes, in place. The root is the document's top-level
// compound, or null; only a few steps read it. A document that cannot be upgraded is reported by
// throwing, never by a result.
using TStepFunction = void(LAbstractNode *node, LAbstractNode *root);

struct TVersionStep {
    std::int32_t mVersion = 0;
    // Empty for a version-only entry.
    std::vector<TClassId> mClasses;
    // Null marks a version-only entry: it reserves the number and rewrites nothing.
    TStepFunction *mStep = nullptr;

    bool ContainsClass(const TClassId &id) const { return SContainsClassId(mClasses, id); }
    // Whether one of the entry's classes is named in the set.
    bool MeetsClasses(const TClassNameSet &names) const;
};

} // namespace NDocumentVersions
