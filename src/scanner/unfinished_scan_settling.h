#pragma once
// What each scan settles before it checks anything: the states that interrupted runs left behind
// (IFileSystemPlugins::MarkUnfinishedScansFailed), judged by the crash records of those runs where
// there are any. A record names the module whose code crashed and the module being checked at that
// moment:
// - the crashed module is blamed: one that crashed during its own check is marked for retry (4), or
//   failed (2) when that check was its retry; one that crashed after its check had ended (a thread
//   of its own, its unload) is failed at once;
// - a module whose check another module's crash interrupted keeps the state it held during the
//   check (0, or 4 for a retry), untouched by the settling, and is checked again.
// All of it in one transaction.

#include "library/IFileSystemPlugins.h"
#include "scanner/plugin_crash_record.h"

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace NPlugins {

// A module with the state the settling leaves it in.
struct TModuleState {
    std::int32_t mModuleId = 0;
    std::int32_t mScanState = 0;
};

// The modules of notReached sit the settling out with the states given.
void SettleUnfinishedScans(IFileSystemPlugins &plugins, const std::vector<TModuleCrash> &crashes,
                           const std::vector<TModuleState> &notReached = {});

// One scan's settling, of the modules it reaches (reached: stored in one of its domains and found by
// its walks) and of no other, so that only a run that loads a module again spends its retry: a
// module of a format not asked, of a domain not given or behind a folder that could not be read keeps
// its state. The crash records are taken; one whose crashed module the scan does not reach goes back
// to the record file for the run that reaches it (a module whose check that crash interrupted is
// spared at once when the scan reaches it). A reached module that the settling marks for retry is
// stored in 0 again and returned: the scan writes 4 just before its retry loads it, so that a scan
// that stops or ends before it spends nothing. Plug-in rows in 0 or 4, which the scanner never leaves behind (a
// module's rows are written together with its final state), are settled for every module as before.
using TRetriedModules = std::unordered_set<std::int32_t>;
TRetriedModules SettleUnfinishedScansOfReachedModules(IFileSystemPlugins &plugins,
                                                      const std::function<bool(std::int32_t moduleId)> &reached);

} // namespace NPlugins
