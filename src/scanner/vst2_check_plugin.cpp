/*
 * Checks one candidate file and stores the outcome. The canonical path leads to a fingerprint and
 * to the module's row, whose id goes into a check scope before the load runs plug-in code. A
 * module that does not load is recorded as a load failure; otherwise its plug-ins are matched with
 * the stored rows and written, with the module's final state, in one transaction. The process
 * state is put back before either kind of write.
 */
#include "scanner/vst2_check_plugin.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "library/device_id.h"
#include "scanner/module_check_scope.h"
#include "scanner/run_process_state.h"
#include "shared/filesystem/canonical.h"

#include <memory>
#include <string>

namespace fs = zorvant::filesystem;
using namespace zorvant::logging;
using zorvant::oxil_library::DeviceType;

namespace NVst2 {

namespace {

void logFoundPlugin(const zorvant::vst2::PluginInfo &info, const TString &pluginName, bool retry,
                    const std::string &rawDeviceId, const fs::path &modulePath, const std::string &fingerprint) {
    auto line = openLine(kInfo, "plugscan");
    line << "VST2: found" << (retry ? " [retry]" : "") << ": " << outsideText(pluginName);
    line << "\n   vendor: " << outsideText(info.vendor);
    line << "\n   device-class-id: " << zorvant::oxil_library::deviceIdWithNameParameter(rawDeviceId);
    line << "\n   version: " << info.version;
    line << "\n   sdkVersion: " << info.vstVersion;
    line << "\n   path: " << modulePath;
    line << "\n   fp: " << fingerprint;
}

} // namespace

void CheckPlugin(IFileSystemPlugins &plugins, const TString &domainId, const fs::path &candidate,
                 const fs::path &relativePath, IModuleLoadAdapter &loader, NPlugins::IScannerAdapter &scanner) {
    std::error_code ec;
    const fs::path modulePath = fs::canonical(candidate, ec);
    if (ec) {
        return;
    }
    openLine(kInfo, "plugscan") << "VST2: check plugin at path: " << modulePath << " [" << relativePath << "]";

    const std::string fingerprint = loader.Fingerprint(modulePath, ec);
    if (ec) {
        // A missing fingerprint does not end the check: the string the loader gave goes on to the
        // lookups below as it is.
        openLine(kWarn, "plugscan") << "VST2: couldn't determine plugin's fingerprint: " << ec;
    }
    // This lookup has to come before the load, because the scope below needs the module's id and
    // state while plug-in code runs.
    const NPlugins::TCheckedModule checked = NPlugins::FindCheckedModule(plugins, "VST2", kPluginFormatVst2, domainId,
                                                                         modulePath, fingerprint, relativePath);
    const std::int32_t moduleId = checked.mModule.mModuleId;
    // Until the module is unloaded again, a crash of plug-in code interrupts this module's check.
    const NPlugins::TModuleCheckScope checking(moduleId, checked.mStateWhileChecked);

    scanner.ReportCurrentPlugin(ModuleDisplayName(modulePath), TString());

    // Being declared after the scope, the module is destroyed before it, so a crash in a static
    // destructor still counts against this module.
    const std::unique_ptr<zorvant::vst2::IModule> module = loader.Load(modulePath);
    if (module == nullptr) {
        // A load that failed may have run plug-in code too, static initialisers for instance, so
        // the process state is put back here as well.
        NPlugins::SPutBackRunProcessState();
        openLine(kInfo, "plugscan") << "VST2: not a plugin";
        NPlugins::RecordLoadFailure(plugins, "VST2", moduleId, loader.LastLoadFailureCameFromTheMachine());
        return;
    }
    // Every row of the module and its final state in one commit. Declared after the module, so that
    // it is over before the module is unloaded (unloading runs plug-in code).
    // What the module's code changed of the process is put back before anything is written through it.
    NPlugins::SPutBackRunProcessState();
    TPluginTablesTransaction writes = plugins.BeginPluginTablesTransaction();
    // Looked up again because the first answer dates from before the load: the matches and writes
    // below rest on rows read inside their own transaction.
    const NPlugins::TCheckedModule stored =
        NPlugins::RefindCheckedModule(plugins, kPluginFormatVst2, domainId, modulePath, fingerprint, relativePath);
    const TString moduleName = TString::FromUtf8(module->Name());
    const std::int32_t flags = module->IsShell() ? 1 : 0;
    for (const zorvant::vst2::PluginInfo &info : module->Plugins()) {
        const TString pluginName = TString::FromUtf8(info.name);
        const DeviceType kind = info.isInstrument ? zorvant::oxil_library::kInstrumentDeviceType
                                                  : zorvant::oxil_library::kAudioEffectDeviceType;
        const std::string rawDeviceId = zorvant::vst2::makeDeviceId(info.id, kind, info.name);
        const NPlugins::TPluginMatch match = NPlugins::MatchStoredPlugin(stored.mStored, rawDeviceId);
        if (match.mKeepStored) {
            // A kept row is left untouched, and skipping here also keeps its plug-in out of the
            // progress report and the log.
            continue;
        }
        scanner.ReportCurrentPlugin(moduleName, pluginName);
        logFoundPlugin(info, pluginName, match.mRetried != nullptr, rawDeviceId, modulePath, fingerprint);
        NPlugins::WritePlugin(plugins, stored.mModule.mModuleId, match,
                              {pluginName, TString::FromUtf8(info.vendor), TString::FromFormat("%d", info.version),
                               TString::FromFormat("%d", info.vstVersion), flags});
    }
    // Reached also when the module listed no plug-ins, as an empty shell does, so such a module
    // ends as ok too.
    plugins.SetModuleScanStateOk(stored.mModule.mModuleId);
    writes.Commit();
}

} // namespace NVst2
