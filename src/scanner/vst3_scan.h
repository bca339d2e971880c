#pragma once
// The VST3 scan: every ".vst3" bundle in the folders of the "vst3" option, grouped by domain, checked
// unless the database knows it unchanged and settled; stored modules the folders no longer hold are
// removed from their domain.

#include "library/IFileSystemPlugins.h"
#include "scanner/IRunContext.h"
#include "scanner/IScannerAdapter.h"
#include "scanner/TPluginFolder.h"
#include "scanner/plugin_scan_driver.h"
#include "scanner/vst3_module_load_adapter.h"

#include <vector>

// Builds the scanner adapter ("VST3") over the run context and the module-load adapter, and scans;
// returns 0. A TException (the database's failures) leaves it for the entry point, which logs
// "Scanning VST3 failed: " and its message and goes on. Any other standard exception (one thrown by
// plug-in code while its classes are read, a failed allocation) is caught here and logged on "cerr"
// at error as "Scanning VST3 failed: " and its what(), so that the VST2 scan and the final "done"
// still follow; the return value is 0 then as well.
int SScanVst3(IRunContext &runContext, IFileSystemPlugins &plugins, bool reset,
              const std::vector<TPluginFolder> &folders);

namespace NVst3 {

void ScanPlugins(IFileSystemPlugins &plugins, bool reset, const std::vector<TPluginFolder> &folders,
                 IModuleLoadAdapter &loader, NPlugins::IScannerAdapter &scanner);

// Every ".vst3" bundle folder or file below the folders, exactly that extension, by its canonical
// path, in the order the walk finds them; the walk follows links to folders, enters no bundle and no
// folder twice. A folder it cannot list or enter, at any depth, is logged at warn with its path
// ("VST3: Failed to scan folder: "), and walkComplete turns false; the walk goes on with the rest. So
// is a folder of a bundle on the way to its module (the bundle, its Contents, Contents/x86_64-linux),
// and that bundle is then no candidate.
NPlugins::TCandidateList CollectCandidates(const std::vector<zorvant::filesystem::path> &folders, bool &walkComplete);

} // namespace NVst3
