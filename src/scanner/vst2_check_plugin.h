#pragma once
// The check of one VST2 module file that the scan decided to look at: the module's row with its
// relative path, the load, one plug-in row per plug-in of the module (for a shell, per sub-plug-in),
// and the module's outcome (state 1, or 3 when it cannot be loaded). The module stays loaded until
// its outcome is written. A plug-in that brings the process down leaves the module in state 0.

#include "library/IFileSystemPlugins.h"
#include "scanner/IScannerAdapter.h"
#include "scanner/plugin_check_steps.h"
#include "scanner/vst2_module_load_adapter.h"
#include "shared/filesystem/path.h"

namespace NVst2 {

using NPlugins::ModuleDisplayName;

// A candidate that cannot be made canonical (it went away since the walk) is dropped without a
// word. Database failures leave as TException.
void CheckPlugin(IFileSystemPlugins &plugins, const TString &domainId, const zorvant::filesystem::path &candidate,
                 const zorvant::filesystem::path &relativePath, IModuleLoadAdapter &loader,
                 NPlugins::IScannerAdapter &scanner);

} // namespace NVst2
