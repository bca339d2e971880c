/*
 * Collects the addresses of the version-step functions in one structure and hands it over; this
 * function itself neither fills the table nor asks it anything.
 */
#include "document/versions/VersionStepHooks.h"

#include "document/VersionStepQueries.h"
#include "document/versions/TVersionStepTable.h"
#include "document/versions/VersionStepRegistrations.h"

void SInstallVersionStepHooks() {
    using namespace NDocumentVersions;
    TVersionStepHooks hooks;
    hooks.mCurrentVersion = &CurrentVersion;
    hooks.mNewestVersionFor = &NewestVersionFor;
    hooks.mIsTranslatedClass = &HasVersionSteps;
    hooks.mInitVersionSteps = &InitVersionSteps;
    SSetVersionStepHooks(hooks);
}
