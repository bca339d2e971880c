/*
 * Stores and answers what the library knows about plugin modules, the plugins found in them and
 * the domains they belong to. The methods hold no state of their own: each passes a lambda to
 * OnOpenDatabase, which hands it the open database, and all but the last forward their arguments
 * unchanged to the plugin scan component. The lambdas capture by reference, which works because
 * they run before the method returns. Modules and plugins are addressed by separate integer ids
 * that the compiler cannot tell apart. Callers that want several changes to count as one open a
 * transaction with BeginPluginTablesTransaction first.
 */
#include "library/TFileDatabase.h"
#include "shared/oxil-library/LFileSystem.h"

#include "library/TPluginsScanDbComponent.h"

// Without a usable database each operation answers as for an empty library.

TFindModuleResult LFileSystem::FindOrAddModule(const zorvant::filesystem::path &path, std::int32_t arch,
                                               std::int32_t processorMask, const TString &domainId,
                                               const std::string &fingerprint,
                                               const zorvant::filesystem::path &relativePath) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        // path comes first and relativePath last, both of the same type, so a swap would compile.
        // The same holds for arch and processorMask.
        return database.GetPluginsScanComponent().FindOrAddModule(path, arch, processorMask, domainId, fingerprint,
                                                                  relativePath);
    });
}

TPluginDataVector LFileSystem::LoadModulePlugins(std::int32_t moduleId, const std::string &fingerprint,
                                                 bool deleteStored) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetPluginsScanComponent().LoadModulePlugins(moduleId, fingerprint, deleteStored);
    });
}

// Takes just a name; device id, vendor, versions and flags follow through ConfirmPlugin, which
// addresses the plugin by plugin id and not by module id.
std::int32_t LFileSystem::AddPluginCandidate(std::int32_t moduleId, const TString &name) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetPluginsScanComponent().AddPluginCandidate(moduleId, name); });
}

void LFileSystem::ConfirmPlugin(std::int32_t pluginId, const TString &deviceId, const TString &name,
                                const TString &vendor, const TString &version, const TString &sdkVersion,
                                std::int32_t flags) {
    OnOpenDatabase([&](TFileDatabase &database) {
        // Five neighbouring arguments are TStrings, so their order here must match the component's
        // exactly; the compiler would accept any other.
        database.GetPluginsScanComponent().ConfirmPlugin(pluginId, deviceId, name, vendor, version, sdkVersion, flags);
    });
}

// The ok state has a call of its own, so callers need not know its number; SetModuleScanState
// takes the other states as a plain number, which is not checked here.
void LFileSystem::SetModuleScanStateOk(std::int32_t moduleId) {
    OnOpenDatabase([&](TFileDatabase &database) { database.GetPluginsScanComponent().SetModuleScanStateOk(moduleId); });
}

void LFileSystem::SetModuleScanState(std::int32_t moduleId, std::int32_t scanState) {
    OnOpenDatabase(
        [&](TFileDatabase &database) { database.GetPluginsScanComponent().SetModuleScanState(moduleId, scanState); });
}

void LFileSystem::MarkUnfinishedScansFailed(std::int32_t processorMask) {
    OnOpenDatabase(
        [&](TFileDatabase &database) { database.GetPluginsScanComponent().MarkUnfinishedScansFailed(processorMask); });
}

void LFileSystem::RemoveDomains(std::int32_t arch, std::int32_t processorMask, const std::vector<TString> &domainIds) {
    OnOpenDatabase([&](TFileDatabase &database) {
        database.GetPluginsScanComponent().RemoveDomains(arch, processorMask, domainIds);
    });
}

TPluginModuleRows LFileSystem::ModulesInDomain(std::int32_t arch, std::int32_t processorMask, const TString &domainId) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetPluginsScanComponent().ModulesInDomain(arch, processorMask, domainId);
    });
}

void LFileSystem::RemoveModuleDomain(const std::vector<std::int32_t> &moduleIds, const TString &domainId) {
    OnOpenDatabase(
        [&](TFileDatabase &database) { database.GetPluginsScanComponent().RemoveModuleDomain(moduleIds, domainId); });
}

TPluginModuleRows LFileSystem::UnfinishedModules(std::int32_t processorMask) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetPluginsScanComponent().UnfinishedModules(processorMask); });
}

// False has two meanings: the module is not stored, or there is no usable database. A caller that
// deletes or rescans on false should bear the second in mind.
bool LFileSystem::ModuleExists(std::int32_t moduleId) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetPluginsScanComponent().ModuleExists(moduleId); });
}

TPluginDataVector LFileSystem::SelectPlugins(std::int32_t arch, std::int32_t processorMask, bool okOnly) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetPluginsScanComponent().SelectPlugins(arch, processorMask, okOnly);
    });
}

void LFileSystem::SetPluginEnabled(std::int32_t pluginId, bool enabled) {
    OnOpenDatabase(
        [&](TFileDatabase &database) { database.GetPluginsScanComponent().SetPluginEnabled(pluginId, enabled); });
}

// Works on a domain within one arch and processorMask, so the same domain id under another pair
// needs its own call.
void LFileSystem::SetDomainEnabled(std::int32_t arch, std::int32_t processorMask, const TString &domainId,
                                   bool enabled) {
    OnOpenDatabase([&](TFileDatabase &database) {
        database.GetPluginsScanComponent().SetDomainEnabled(arch, processorMask, domainId, enabled);
    });
}

std::vector<TString> LFileSystem::DeviceIdsByGlob(std::int32_t processorMask, const TString &pattern) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetPluginsScanComponent().DeviceIdsByGlob(processorMask, pattern);
    });
}

bool LFileSystem::ResetScannerVersionForPreliminaryDeviceIds(std::int32_t fileType) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetPluginsScanComponent().ResetScannerVersionForPreliminaryDeviceIds(fileType);
    });
}

TPluginTablesTransaction LFileSystem::BeginPluginTablesTransaction() {
    return OnOpenDatabase([](TFileDatabase &database) {
        // Braced arguments are evaluated from left to right, so the database handle is taken
        // before the transaction begins. Both are handed over together. Without a usable database
        // the caller gets a result that holds no transaction.
        return TPluginTablesTransaction{database.GetDatabase(), database.BeginTransaction(true)};
    });
}
