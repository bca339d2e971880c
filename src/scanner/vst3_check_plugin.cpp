/*
 * Checks one VST3 candidate and stores the outcome. CheckPlugin first finds the module's row, then
 * loads the module under a scope that marks the check as running, and ends either in a recorded
 * load failure or in one transaction holding the plug-in rows and the module's final state. The
 * loader hands back plain class data, so the database work after the load calls no code of the
 * module. The row is looked up twice, before the load and again inside the transaction.
 */
#include "scanner/vst3_check_plugin.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "library/device_id.h"
#include "scanner/module_check_scope.h"
#include "scanner/run_process_state.h"
#include "shared/filesystem/canonical.h"

#include <string>

namespace fs = zorvant::filesystem;
using namespace zorvant::logging;
using zorvant::oxil_library::DeviceType;

namespace NVst3 {

namespace {

// Compared with the whole category text, letter case included; a class of another category gets no
// row.
constexpr const char *kAudioModuleClass = "Audio Module Class";

void logFoundClass(const zorvant::vst3::ClassInfo &info, const Steinberg::PFactoryInfo &factory,
                   const TString &className, bool retry, const std::string &rawDeviceId, const fs::path &modulePath,
                   const std::string &fingerprint) {
    // One line object gathers the whole entry, so its parts stay together in the log. Texts that
    // the module supplies pass through outsideText first.
    auto line = openLine(kInfo, "plugscan");
    line << "VST3: found" << (retry ? " [retry]" : "") << ": " << outsideText(className);
    line << "\n   vendor: " << outsideText(info.vendor);
    line << "\n   url: " << outsideText(zorvant::vst3::factoryUrl(factory));
    line << "\n   email: " << outsideText(zorvant::vst3::factoryEmail(factory));
    line << "\n   device-class-id: " << zorvant::oxil_library::deviceIdWithNameParameter(rawDeviceId);
    line << "\n   cardinality: " << info.cardinality;
    line << "\n   version: " << outsideText(info.version);
    line << "\n   sdkVersion: " << outsideText(info.sdkVersion);
    line << "\n   subCategories: " << outsideText(info.subCategoriesString);
    line << "\n   path: " << modulePath;
    line << "\n   fp: " << fingerprint;
}

} // namespace

void CheckPlugin(IFileSystemPlugins &plugins, const TString &domainId, const fs::path &candidate,
                 IModuleLoadAdapter &loader, NPlugins::IScannerAdapter &scanner) {
    std::error_code ec;
    // The canonical path, not the candidate, is what gets logged, fingerprinted, looked up and
    // loaded below.
    const fs::path modulePath = fs::canonical(candidate, ec);
    if (ec) {
        return;
    }
    openLine(kInfo, "plugscan") << "VST3: check plugin at path: " << modulePath;

    const std::string fingerprint = loader.Fingerprint(modulePath, ec);
    // Only a warning: the check goes on with whatever text Fingerprint returned.
    if (ec) {
        openLine(kWarn) << "VST3: couldn't determine plugin's fingerprint: " << ec;
    }
    const NPlugins::TCheckedModule checked =
        NPlugins::FindCheckedModule(plugins, "VST3", kPluginFormatVst3, domainId, modulePath, fingerprint, {});
    // This id serves the scope and a load failure; the rows written after the load use the id of
    // the second lookup.
    const std::int32_t moduleId = checked.mModule.mModuleId;
    // Until the module is unloaded again, a crash of plug-in code interrupts this module's check.
    const NPlugins::TModuleCheckScope checking(moduleId, checked.mStateWhileChecked);

    const TString name = ModuleDisplayName(modulePath);
    // No class is known before the load, so the plug-in name is empty; the loop reports again with
    // each class it writes.
    scanner.ReportCurrentPlugin(name, TString());

    const std::optional<TModuleInfo> info = loader.Load(modulePath);
    if (!info) {
        NPlugins::SPutBackRunProcessState();
        openLine(kInfo, "plugscan") << "VST3: not a plugin";
        NPlugins::RecordLoadFailure(plugins, "VST3", moduleId, loader.LastLoadFailureCameFromTheMachine());
        return;
    }
    // What the module's code changed of the process is put back before anything is written through it.
    NPlugins::SPutBackRunProcessState();
    // The module is unloaded already: every row of it and its final state in one commit.
    TPluginTablesTransaction writes = plugins.BeginPluginTablesTransaction();
    // The load lies between the two lookups, so the stored plug-ins to match against are read anew
    // within the transaction that changes them.
    const NPlugins::TCheckedModule stored =
        NPlugins::RefindCheckedModule(plugins, kPluginFormatVst3, domainId, modulePath, fingerprint, {});
    for (const zorvant::vst3::ClassInfo &classInfo : info->mClasses) {
        if (classInfo.category != kAudioModuleClass) {
            continue;
        }
        const TString className = TString::FromUtf8(classInfo.name);
        // "Fx|Instrument" gives the instrument type, "Fx|Reverb" the effect type. The type becomes
        // part of the device id made next.
        const DeviceType kind = zorvant::vst3::hasInstrumentSubCategory(classInfo.subCategories)
                                    ? zorvant::oxil_library::kInstrumentDeviceType
                                    : zorvant::oxil_library::kAudioEffectDeviceType;
        const std::string rawDeviceId = zorvant::vst3::makeDeviceId(classInfo.cid, kind, classInfo.name);
        const NPlugins::TPluginMatch match = NPlugins::MatchStoredPlugin(stored.mStored, rawDeviceId);
        // A stored plug-in that is kept is neither reported, logged nor written again.
        if (match.mKeepStored) {
            continue;
        }
        scanner.ReportCurrentPlugin(name, className);
        logFoundClass(classInfo, info->mFactoryInfo, className, match.mRetried != nullptr, rawDeviceId, modulePath,
                      fingerprint);
        NPlugins::WritePlugin(plugins, stored.mModule.mModuleId, match,
                              {className, TString::FromUtf8(classInfo.vendor), TString::FromUtf8(classInfo.version),
                               TString::FromUtf8(classInfo.sdkVersion), 1});
    }
    // Reached even when no class was of the audio category: such a module still ends as checked,
    // without new plug-in rows. An exception in the loop skips both this and the commit.
    plugins.SetModuleScanStateOk(stored.mModule.mModuleId);
    writes.Commit();
}

} // namespace NVst3
