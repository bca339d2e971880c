#pragma once
// The hooks through which the lower layers reach the layers above them at run time: the library
// front end's own (exit step, reader clean-up, metadata-key lookup), the document layer's way to the
// version-step table, the preset reader's plug-in table query, and the crash handling's fault
// observer, which records whose plug-in code faulted. Installed once by the entry point before the
// set-up.

void SInstallScannerHooks();

// The entry point's start of the framework once logging runs: the hooks above, the application
// set-up, the document system and the preset reader.
void SSetUpScannerFramework();
