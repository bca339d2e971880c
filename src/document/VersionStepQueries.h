#pragma once
// What the document layer asks of the version-step table. The table and its registrations belong to
// the version translation, which sits above this layer and installs the hooks at start-up
// (SInstallVersionStepHooks); the table is complete before the first document is read or saved.
// Until the hooks are installed the table counts as empty: version 0, no translated class.

#include "document/TClassId.h"
#include "document/TClassSet.h"

#include <cstdint>

namespace NDocumentVersions {

struct TVersionStepHooks {
    std::int32_t (*mCurrentVersion)() = nullptr;
    std::int32_t (*mNewestVersionFor)(const TClassSet &classes) = nullptr;
    bool (*mIsTranslatedClass)(const TClassId &classId) = nullptr;
    // Builds the table; the document system's start-up runs it last.
    void (*mInitVersionSteps)() = nullptr;
};

void SSetVersionStepHooks(const TVersionStepHooks &hooks);

// The version of the table's last entry, marker or step; 0 for an empty table.
std::int32_t SCurrentDocumentVersion();
// Whether any entry's class list names the class (base-type id and name). The readers keep arrays of
// classes no step touches in compact form.
bool SIsTranslatedClass(const TClassId &classId);
// The version of the newest entry whose classes meet the set: the stamp of a saved document holding
// those classes; 0 when no entry does.
std::int32_t SNewestVersionFor(const TClassSet &classes);
// Builds the table through the installed hook; nothing without one.
void SInitVersionSteps();

} // namespace NDocumentVersions
