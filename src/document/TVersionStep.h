#pragma once
// One entry of the version-step table: a document version with the classes whose stored form
// changed at it and the step that rewrites a node of such a class from the older form. The table
// itself belongs to the version translation above this layer; the document layer asks it through
// VersionStepQueries.h.

#include "document/TClassId.h"
#include "document/TClassSet.h"

#include <cstdint>
#include <vector>

class LAbstractNode;

// Whether the list holds an id with the same base-type id and the same name (case counts).
bool SContainsClassId(const std::vector<TClassId> &list, const TClassId &id);

namespace NDocumentVersions {

// Rewrites the node, of one of its entry's classes, in place. The root is the document's top-level
// compound, or null; only a few steps read it. A document that cannot be upgraded is reported by
// throwing, never by a result.
using TStepFunction = void(LAbstractNode *node, LAbstractNode *root);

struct TVersionStep {
    // A version-only entry: it reserves the number and rewrites nothing.
    explicit TVersionStep(std::int32_t version) noexcept : mVersion(version) {}
    // The classes are the names of the comma-separated list, not looked up (base-type id 0).
    TVersionStep(std::int32_t version, TStepFunction *step, const char *classList);

    bool IsMarker() const noexcept { return mStep == nullptr; }
    bool Names(const TClassId &id) const { return SContainsClassId(mClasses, id); }
    // Whether one of the entry's classes is in the set; never for a marker.
    bool Touches(const TClassSet &classes) const { return SMeetsClassSet(mClasses, classes); }

    std::int32_t mVersion = 0;
    std::vector<TClassId> mClasses;
    TStepFunction *mStep = nullptr;
};

} // namespace NDocumentVersions
