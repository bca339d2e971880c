#include "document/versions/VersionStepHooks.h"

#include "document/VersionStepQueries.h"
#include "document/versions/TVersionStepTable.h"

void SInstallVersionStepHooks() {
    using namespace NDocumentVersions;
    TVersionStepHooks hooks;
    hooks.mCurrentVersion = &CurrentVersion;
    hooks.mNewestVersionFor = &NewestVersionFor;
    hooks.mIsTranslatedClass = &HasVersionSteps;
    // The table's registrations come with the version steps; until then start-up builds nothing.
    hooks.mInitVersionSteps = nullptr;
    SSetVersionStepHooks(hooks);
}
