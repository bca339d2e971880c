#include "scanner/unfinished_scan_settling.h"

#include "diagnostics/log_line.h"
#include "scanner/plugin_crash_record_claim.h"

using namespace zorvant::logging;

namespace NPlugins {

namespace {

bool InterruptedAnotherCheck(const TModuleCrash &crash) {
    return crash.mCheckedModuleId != 0 && crash.mCheckedModuleId != crash.mCrashedModuleId;
}

std::int32_t BlamedState(const TModuleCrash &crash) {
    if (crash.mCheckedModuleId == crash.mCrashedModuleId && crash.mCheckedModuleState != kScanStateMarkedForRetry)
        return kScanStateMarkedForRetry;
    return kScanStateFailed;
}

} // namespace

void SettleUnfinishedScans(IFileSystemPlugins &plugins, const std::vector<TModuleCrash> &crashes,
                           const std::vector<TModuleState> &notReached) {
    if (crashes.empty() && notReached.empty()) {
        plugins.MarkUnfinishedScansFailed(kProcessorMaskNative);
        return;
    }
    TPluginTablesTransaction transaction = plugins.BeginPluginTablesTransaction();
    // The modules not reached and the interrupted ones sit out the settling in a state it does not
    // touch, and get theirs back.
    for (const TModuleState &module : notReached)
        plugins.SetModuleScanState(module.mModuleId, kScanStateScanned);
    for (const TModuleCrash &crash : crashes) {
        if (InterruptedAnotherCheck(crash))
            plugins.SetModuleScanState(crash.mCheckedModuleId, kScanStateScanned);
    }
    plugins.MarkUnfinishedScansFailed(kProcessorMaskNative);
    for (const TModuleState &module : notReached)
        plugins.SetModuleScanState(module.mModuleId, module.mScanState);
    for (const TModuleCrash &crash : crashes) {
        if (InterruptedAnotherCheck(crash)) {
            plugins.SetModuleScanState(crash.mCheckedModuleId, crash.mCheckedModuleState);
            openLine(kWarn) << "Plugins: module " << crash.mCheckedModuleId << " was being checked when module "
                            << crash.mCrashedModuleId << " crashed an earlier run; it is checked again";
        }
    }
    for (const TModuleCrash &crash : crashes) {
        const std::int32_t state = BlamedState(crash);
        plugins.SetModuleScanState(crash.mCrashedModuleId, state);
        openLine(kWarn) << "Plugins: module " << crash.mCrashedModuleId << " crashed an earlier run in its own code; "
                        << (state == kScanStateFailed ? "failed" : "marked for retry");
    }
    transaction.Commit();
}

TRetriedModules SettleUnfinishedScansOfReachedModules(IFileSystemPlugins &plugins,
                                                      const std::function<bool(std::int32_t moduleId)> &reached) {
    // Released only after the commit: a settling that fails or is killed before leaves the records
    // claimed, and the next settling takes them again.
    TPluginCrashRecordClaim claim;
    std::vector<TModuleCrash> crashes;
    // Modules whose check the crash of a module not reached interrupted: spared now, with the state
    // they held during the check.
    std::vector<TModuleState> spared;
    std::vector<TModuleCrash> unsettled;
    // The states are read inside the transaction: another scanner on the library may end a module's
    // check meanwhile, and a state read before would be written back over its result.
    TPluginTablesTransaction transaction = plugins.BeginPluginTablesTransaction();
    for (const TModuleCrash &crash : claim.Crashes()) {
        if (reached(crash.mCrashedModuleId)) {
            crashes.push_back(crash);
            continue;
        }
        // A module removed from the library (its file gone) is never reached again: its record goes.
        const bool crashedKept = plugins.ModuleExists(crash.mCrashedModuleId);
        if (InterruptedAnotherCheck(crash) && reached(crash.mCheckedModuleId)) {
            spared.push_back({crash.mCheckedModuleId, crash.mCheckedModuleState});
            if (crashedKept)
                unsettled.push_back({crash.mCrashedModuleId, 0, kScanStateUnfinished});
        } else if (crashedKept || (InterruptedAnotherCheck(crash) && plugins.ModuleExists(crash.mCheckedModuleId))) {
            unsettled.push_back(crash);
        }
    }
    std::vector<TModuleState> notReached = spared;
    std::unordered_set<std::int32_t> listed;
    for (const TPluginModuleRow &module : plugins.UnfinishedModules(kProcessorMaskNative)) {
        if (listed.insert(module.mModuleId).second && !reached(module.mModuleId))
            notReached.push_back({module.mModuleId, module.mScanState});
    }
    SettleUnfinishedScans(plugins, crashes, notReached);
    TRetriedModules retried;
    if (!listed.empty() || !crashes.empty() || !spared.empty()) {
        for (const TPluginModuleRow &module : plugins.UnfinishedModules(kProcessorMaskNative)) {
            if (module.mScanState == kScanStateMarkedForRetry && reached(module.mModuleId) &&
                retried.insert(module.mModuleId).second)
                plugins.SetModuleScanState(module.mModuleId, kScanStateUnfinished);
        }
    }
    transaction.Commit();
    claim.Release(unsettled);
    return retried;
}

} // namespace NPlugins
