#pragma once
// One folder item of the "vst3" or "vst2" option: the folder to scan and the domain id that groups
// its modules in the plug-in tables. The scans take them in command-line order.

#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

struct TPluginFolder {
    zorvant::filesystem::path mFolder;
    TString mDomain;
};
