#pragma once
// Hands the document layer its way to the process-wide version-step table (document/VersionStepQueries.h).
// The entry point calls it once, before the document system starts.

void SInstallVersionStepHooks();
