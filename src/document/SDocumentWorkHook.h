#pragma once
// The document work hook: the framework's document-step hook (shared/base), which the document layer
// calls before each piece of reading or writing work (each node read, each compound loaded, read or
// written), so that a host can keep its user interface alive or account for progress during long
// loads. None by default; the document layer passes no arguments of its own (all four are 0).

#include "shared/base/FatalExit.h"

using TDocumentWorkHook = TDocumentStepHook;

// Installs the hook (null removes it) and answers the one installed before.
TDocumentWorkHook SSetDocumentWorkHook(TDocumentWorkHook hook) noexcept;
TDocumentWorkHook SDocumentWorkHook() noexcept;
// Calls the hook when one is installed.
void SCallDocumentWorkHook();
