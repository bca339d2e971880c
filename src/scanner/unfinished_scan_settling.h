#pragma once
// What the first scan of a run settles before it checks anything: the states that interrupted runs
// left behind (IFileSystemPlugins::MarkUnfinishedScansFailed), judged by the crash records of those
// runs where there are any. A record names the module whose code crashed and the module being
// checked at that moment:
// - the crashed module is blamed: one that crashed during its own check is marked for retry (4), or
//   failed (2) when that check was its retry; one that crashed after its check had ended (a thread
//   of its own, its unload) is failed at once;
// - a module whose check another module's crash interrupted keeps the state it held during the
//   check (0, or 4 for a retry), untouched by the settling, and is checked again.
// All of it in one transaction.

#include "library/IFileSystemPlugins.h"
#include "scanner/plugin_crash_record.h"

#include <vector>

namespace NPlugins {

void SettleUnfinishedScans(IFileSystemPlugins &plugins, const std::vector<TModuleCrash> &crashes);

} // namespace NPlugins
