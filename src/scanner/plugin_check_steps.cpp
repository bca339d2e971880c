/*
 * Keeps the library's plug-in tables in step with the check of one module, before and after its
 * code is loaded. FindCheckedModule settles the module's row first and commits, so no transaction
 * of its own stays open during the load. Afterwards either RecordLoadFailure closes the matter, or
 * RefindCheckedModule reads the rows again inside the caller's transaction, MatchStoredPlugin
 * compares each class with them, and WritePlugin stores those that are new or retried. The map in
 * TCheckedModule links these steps, since a match points into it.
 */
#include "scanner/plugin_check_steps.h"

#include "diagnostics/log_line.h"
#include "library/device_id.h"
#include "scanner/module_check_scope.h"
#include "shared/filesystem/path_utilities.h"

using namespace zorvant::logging;

namespace NPlugins {

namespace {

// Of two stored plug-ins with one device id the first wins.
void KeepByDeviceId(TPluginDataVector plugins, TStoredPlugins &stored) {
    for (TPluginData &plugin : plugins) {
        const TString deviceId = plugin.mDeviceId;
        stored.emplace(deviceId, std::move(plugin));
    }
}

} // namespace

// Serves module rows and plug-in rows alike: 0 and 4 give true, the settled states 1, 2 and 3 give
// false.
bool IsRetryState(std::int32_t scanState) {
    return scanState == kScanStateUnfinished || scanState == kScanStateMarkedForRetry;
}

TCheckedModule FindCheckedModule(IFileSystemPlugins &plugins, std::string_view formatName, std::int32_t arch,
                                 const TString &domainId, const zorvant::filesystem::path &modulePath,
                                 const std::string &fingerprint, const zorvant::filesystem::path &relativePath) {
    // What the module's load may rely on is durable before any plug-in code runs, with one commit.
    TPluginTablesTransaction transaction = plugins.BeginPluginTablesTransaction();
    TCheckedModule checked;
    checked.mModule =
        plugins.FindOrAddModule(modulePath, arch, kProcessorMaskNative, domainId, fingerprint, relativePath);
    // A row just added has no stored plug-ins, so the map stays empty and the state stays 0.
    if (!checked.mModule.mFound) {
        SNoteCandidateModule(checked.mModule.mModuleId, checked.mStateWhileChecked);
        transaction.Commit();
        return checked;
    }
    const bool retry = IsRetryState(checked.mModule.mScanState);
    openLine(kInfo, "plugscan") << formatName << ": plugin already scanned. " << (retry ? "Retry" : "Rescan");
    // The last argument asks for deletion: state 4 passes false and gets its rows back, state 3
    // passes true and loses them.
    KeepByDeviceId(plugins.LoadModulePlugins(checked.mModule.mModuleId, fingerprint, !retry), checked.mStored);
    // Loading the plug-ins has set the row to 0, so the 4 can only be written back after it.
    if (checked.mModule.mScanState == kScanStateMarkedForRetry) {
        plugins.SetModuleScanState(checked.mModule.mModuleId, kScanStateMarkedForRetry);
        checked.mStateWhileChecked = kScanStateMarkedForRetry;
    }
    SNoteCandidateModule(checked.mModule.mModuleId, checked.mStateWhileChecked);
    transaction.Commit();
    return checked;
}

TCheckedModule RefindCheckedModule(IFileSystemPlugins &plugins, std::int32_t arch, const TString &domainId,
                                   const zorvant::filesystem::path &modulePath, const std::string &fingerprint,
                                   const zorvant::filesystem::path &relativePath) {
    // Opens no transaction, as the caller's is running, and leaves mStateWhileChecked at its
    // default even if the row held 4.
    TCheckedModule checked;
    checked.mModule =
        plugins.FindOrAddModule(modulePath, arch, kProcessorMaskNative, domainId, fingerprint, relativePath);
    // This sets the module's state to 0 once more; its final state follows in the same transaction.
    KeepByDeviceId(plugins.LoadModulePlugins(checked.mModule.mModuleId, fingerprint, false), checked.mStored);
    return checked;
}

void RecordLoadFailure(IFileSystemPlugins &plugins, std::string_view formatName, std::int32_t moduleId,
                       bool fromTheMachine) {
    // The fingerprint stays as stored here, which is what ties the next load to a changed file.
    if (!fromTheMachine) {
        plugins.SetModuleScanState(moduleId, kScanStateNotAPlugin);
        return;
    }
    // One transaction for both writes, so that the passing state 0, which counts as a retry, is
    // never committed alone.
    TPluginTablesTransaction transaction = plugins.BeginPluginTablesTransaction();
    // Keeps the stored plug-ins and empties the fingerprint (with state 0, which the next line ends).
    plugins.LoadModulePlugins(moduleId, std::string(), false);
    plugins.SetModuleScanState(moduleId, kScanStateNotAPlugin);
    transaction.Commit();
    openLine(kWarn) << formatName << ": the module is loaded again by the next run: this machine kept it from loading";
}

// The result may point into the map, which must therefore outlive it. An unknown id leaves both
// fields unset, and WritePlugin then adds a row.
TPluginMatch MatchStoredPlugin(const TStoredPlugins &stored, const std::string &rawDeviceId) {
    TPluginMatch match;
    match.mDeviceId = TString::FromUtf8(zorvant::oxil_library::normalizeDeviceId(rawDeviceId));
    const auto found = stored.find(match.mDeviceId);
    if (found != stored.end()) {
        if (IsRetryState(found->second.mScanState)) {
            match.mRetried = &found->second;
        } else {
            match.mKeepStored = true;
        }
    }
    return match;
}

// Does not look at mKeepStored: the caller has to skip such a match, or the plug-in would get a
// second row.
void WritePlugin(IFileSystemPlugins &plugins, std::int32_t moduleId, const TPluginMatch &match,
                 const TPluginRecord &record) {
    const std::int32_t pluginId =
        match.mRetried != nullptr ? match.mRetried->mPluginId : plugins.AddPluginCandidate(moduleId, record.mName);
    plugins.ConfirmPlugin(pluginId, match.mDeviceId, record.mName, record.mVendor, record.mVersion, record.mSdkVersion,
                          record.mFlags);
    plugins.SetPluginEnabled(pluginId, true);
}

TString ModuleDisplayName(const zorvant::filesystem::path &modulePath) {
    zorvant::filesystem::path name = zorvant::filesystem::filename_of(modulePath);
    name.replace_extension();
    return TString(name.native());
}

} // namespace NPlugins
