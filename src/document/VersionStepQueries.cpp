#include "document/VersionStepQueries.h"

namespace NDocumentVersions {

namespace {

// Set once on the main thread at start-up, before any document is read.
TVersionStepHooks gHooks;

} // namespace

void SSetVersionStepHooks(const TVersionStepHooks &hooks) { gHooks = hooks; }

std::int32_t SCurrentDocumentVersion() { return gHooks.mCurrentVersion != nullptr ? gHooks.mCurrentVersion() : 0; }

bool SIsTranslatedClass(const TClassId &classId) {
    return gHooks.mIsTranslatedClass != nullptr && gHooks.mIsTranslatedClass(classId);
}

std::int32_t SNewestVersionFor(const TClassSet &classes) {
    return gHooks.mNewestVersionFor != nullptr ? gHooks.mNewestVersionFor(classes) : 0;
}

void SInitVersionSteps() {
    if (gHooks.mInitVersionSteps != nullptr)
        gHooks.mInitVersionSteps();
}

} // namespace NDocumentVersions
