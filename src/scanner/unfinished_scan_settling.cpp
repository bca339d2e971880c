#include "scanner/unfinished_scan_settling.h"

#include "diagnostics/log_line.h"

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

void SettleUnfinishedScans(IFileSystemPlugins &plugins, const std::vector<TModuleCrash> &crashes) {
    if (crashes.empty()) {
        plugins.MarkUnfinishedScansFailed(kProcessorMaskNative);
        return;
    }
    TPluginTablesTransaction transaction = plugins.BeginPluginTablesTransaction();
    // The interrupted modules sit out the settling in a state it does not touch, and get theirs back.
    for (const TModuleCrash &crash : crashes) {
        if (InterruptedAnotherCheck(crash))
            plugins.SetModuleScanState(crash.mCheckedModuleId, kScanStateScanned);
    }
    plugins.MarkUnfinishedScansFailed(kProcessorMaskNative);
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

} // namespace NPlugins
