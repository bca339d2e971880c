#pragma once
// The VST2 scan: every module file (".so" in any letter case) in the folders of the "vst2" option
// and below, grouped by domain, each with the relative path of the sub-folder it was found in;
// checked unless the database knows it unchanged and settled; stored modules the folders no longer
// hold are removed from their domain.

#include "library/IFileSystemPlugins.h"
#include "scanner/IRunContext.h"
#include "scanner/IScannerAdapter.h"
#include "scanner/TPluginFolder.h"
#include "scanner/plugin_scan_driver.h"
#include "scanner/vst2_module_load_adapter.h"

#include <deque>
#include <utility>
#include <vector>

// Builds the scanner adapter ("VST2") over the run context and the module-load adapter with the
// language, and scans; returns 0. A TException (the database's failures) leaves it for the entry
// point, which logs "Scanning VST2 failed: " and its message. Any other standard exception (one
// thrown by plug-in code, a failed allocation) is caught here and logged on "cerr" at error as
// "Scanning VST2 failed: " and its what(), so that the final "done" still follows; the return value
// is 0 then as well.
int SScanVst2(IRunContext &runContext, IFileSystemPlugins &plugins, bool reset, const TString &language,
              const std::vector<TPluginFolder> &folders);

namespace NVst2 {

void ScanPlugins(IFileSystemPlugins &plugins, bool reset, const std::vector<TPluginFolder> &folders,
                 IModuleLoadAdapter &loader, NPlugins::IScannerAdapter &scanner);

// Folders still to walk, each by its canonical path with its relative path; first in, first out.
using TFolderWorkList = std::deque<std::pair<zorvant::filesystem::path, zorvant::filesystem::path>>;

// Breadth first below each folder; symbolic links are followed to folders and to module files, and
// a sub-folder reached through a link takes the link's name as its relative path. No folder is
// walked twice, and a module found twice keeps the relative path found first; the candidates come in
// the order the walk finds them. A folder that cannot be listed or entered, at any depth, is logged
// at warn with its path, and walkComplete turns false; the walk goes on with the other folders.
NPlugins::TCandidateList CollectCandidates(const std::vector<zorvant::filesystem::path> &folders, bool &walkComplete);

// One level of a folder, given by its canonical path: modules go into the result, sub-folders to the
// end of the work list. False when the folder cannot be opened, its entries cannot be reached (a
// folder that may be read but not searched) or its listing fails half way.
bool ScanFolder(const zorvant::filesystem::path &folder, const zorvant::filesystem::path &relativePath,
                NPlugins::TCandidateList &result, TFolderWorkList &workList);

} // namespace NVst2
