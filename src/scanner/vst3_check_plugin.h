#pragma once
// The check of one VST3 candidate that the scan decided to look at: the module's row, the load, one
// plug-in row per class of the category "Audio Module Class", and the module's outcome (state 1, or
// 3 when it cannot be loaded). A plug-in that brings the process down during the load leaves the
// module in state 0, which the next scan settles.

#include "library/IFileSystemPlugins.h"
#include "scanner/IScannerAdapter.h"
#include "scanner/plugin_check_steps.h"
#include "scanner/vst3_module_load_adapter.h"
#include "shared/filesystem/path.h"

namespace NVst3 {

using NPlugins::ModuleDisplayName;

// A candidate that cannot be made canonical (it went away since the walk) is dropped without a
// word. Database failures leave as TException.
void CheckPlugin(IFileSystemPlugins &plugins, const TString &domainId, const zorvant::filesystem::path &candidate,
                 IModuleLoadAdapter &loader, NPlugins::IScannerAdapter &scanner);

} // namespace NVst3
