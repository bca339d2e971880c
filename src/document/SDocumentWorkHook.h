#pragma once
// The document work hook: a process-wide function that the document layer calls before each piece of
// reading or writing work (each node read, each compound loaded, read or written), so that a host
// can keep its user interface alive or account for progress during long loads. None by default.

using TDocumentWorkHook = void (*)();

// Installs the hook (null removes it) and answers the one installed before.
TDocumentWorkHook SSetDocumentWorkHook(TDocumentWorkHook hook) noexcept;
TDocumentWorkHook SDocumentWorkHook() noexcept;
// Calls the hook when one is installed.
void SCallDocumentWorkHook();
