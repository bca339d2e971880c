/*
 * Hands the lower layers the functions they call back into, then brings the framework up. The
 * hooks go in first, so that the set-up steps after them already find them in place.
 */
#include "scanner/ScannerHooks.h"

#include "appenv/ApplicationSetup.h"
#include "diagnostics/crash_handling.h"
#include "document/DocumentSystem.h"
#include "document/versions/VersionStepHooks.h"
#include "library/TDatabaseControl.h"
#include "scanner/TVst3PresetMetadataReader.h"
#include "scanner/module_check_scope.h"
#include "scanner/plugin_fault_observer.h"
#include "shared/oxil-library/LFileSystem.h"
#include "shared/oxil-library/LibraryFrontEndHooks.h"

namespace {

// The plug-in interface is fetched at each call, because the hook is installed before the database
// is opened; without an interface the answer is empty.
std::vector<TString> deviceIdsByGlob(std::int32_t processorMask, const TString &pattern) {
    auto plugins = LFileSystem::Instance()->GetPluginsInterface();
    return plugins ? plugins->DeviceIdsByGlob(processorMask, pattern) : std::vector<TString>();
}

} // namespace

void SInstallScannerHooks() {
    SInstallLibraryFrontEndHooks();
    SInstallVersionStepHooks();
    SSetDeviceIdsByGlob(&deviceIdsByGlob);
    SSetFaultObserver(&NPlugins::SRecordPluginFault);
    SSetCommitGate(&NPlugins::SHoldWhileTheRunEndsAsCrash);
}

void SSetUpScannerFramework() {
    SInstallScannerHooks();
    SSetupApplication();
    SInitDocumentSystem();
    SRegisterVst3PresetMetadataReader();
}
