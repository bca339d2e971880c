#pragma once
// What each scan settles before it checks anything: the states interrupted runs left, judged by their
// crash records, so that the module whose code crashed is blamed and the one being checked at that
// moment is checked again.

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

// In one transaction. The crashed module is retried (4) when it crashed in its own first check and
// failed (2) otherwise; the modules of notReached sit the settling out with the states given.
void SettleUnfinishedScans(IFileSystemPlugins &plugins, const std::vector<TModuleCrash> &crashes,
                           const std::vector<TModuleState> &notReached = {});

// Settles only the modules the scan reaches, so that only a run that loads a module again spends its
// retry; other records go back to the record file (dropped once their module left the library). One
// marked for retry is stored in 0 and returned: the scan writes 4 just before the retry loads it.
using TRetriedModules = std::unordered_set<std::int32_t>;
TRetriedModules SettleUnfinishedScansOfReachedModules(IFileSystemPlugins &plugins,
                                                      const std::function<bool(std::int32_t moduleId)> &reached);

} // namespace NPlugins
