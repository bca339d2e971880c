#pragma once
// The document layer's use of the framework's document-step hook (shared/base): it is called before
// each piece of reading or writing work (each node read, each compound loaded, read or written), so
// that a host could keep its user interface alive or account for progress during long loads. Nothing
// in this system installs one; the document layer passes no arguments of its own (all four are 0).

#include "shared/base/FatalExit.h"

// Calls the hook when one is installed.
void SCallDocumentWorkHook();
