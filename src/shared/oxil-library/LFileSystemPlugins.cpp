#include "shared/oxil-library/LFileSystem.h"

#include "library/TPluginsScanDbComponent.h"

// Without a usable database each operation answers as for an empty library.

TFindModuleResult LFileSystem::FindOrAddModule(const zorvant::filesystem::path &path, std::int32_t arch,
                                               std::int32_t processorMask, const TString &domainId,
                                               const std::string &fingerprint,
                                               const zorvant::filesystem::path &relativePath) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return {};
    return database->GetPluginsScanComponent().FindOrAddModule(path, arch, processorMask, domainId, fingerprint,
                                                               relativePath);
}

TPluginDataVector LFileSystem::LoadModulePlugins(std::int32_t moduleId, const std::string &fingerprint,
                                                 bool deleteStored) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return {};
    return database->GetPluginsScanComponent().LoadModulePlugins(moduleId, fingerprint, deleteStored);
}

std::int32_t LFileSystem::AddPluginCandidate(std::int32_t moduleId, const TString &name) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return 0;
    return database->GetPluginsScanComponent().AddPluginCandidate(moduleId, name);
}

void LFileSystem::ConfirmPlugin(std::int32_t pluginId, const TString &deviceId, const TString &name,
                                const TString &vendor, const TString &version, const TString &sdkVersion,
                                std::int32_t flags) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetPluginsScanComponent().ConfirmPlugin(pluginId, deviceId, name, vendor, version, sdkVersion, flags);
}

void LFileSystem::SetModuleScanStateOk(std::int32_t moduleId) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetPluginsScanComponent().SetModuleScanStateOk(moduleId);
}

void LFileSystem::SetModuleScanState(std::int32_t moduleId, std::int32_t scanState) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetPluginsScanComponent().SetModuleScanState(moduleId, scanState);
}

void LFileSystem::MarkUnfinishedScansFailed(std::int32_t processorMask) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetPluginsScanComponent().MarkUnfinishedScansFailed(processorMask);
}

void LFileSystem::RemoveDomains(std::int32_t arch, std::int32_t processorMask, const std::vector<TString> &domainIds) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetPluginsScanComponent().RemoveDomains(arch, processorMask, domainIds);
}

TPluginModuleRows LFileSystem::ModulesInDomain(std::int32_t arch, std::int32_t processorMask, const TString &domainId) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return {};
    return database->GetPluginsScanComponent().ModulesInDomain(arch, processorMask, domainId);
}

void LFileSystem::RemoveModuleDomain(const std::vector<std::int32_t> &moduleIds, const TString &domainId) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetPluginsScanComponent().RemoveModuleDomain(moduleIds, domainId);
}

TPluginDataVector LFileSystem::SelectPlugins(std::int32_t arch, std::int32_t processorMask, bool okOnly) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return {};
    return database->GetPluginsScanComponent().SelectPlugins(arch, processorMask, okOnly);
}

void LFileSystem::SetPluginEnabled(std::int32_t pluginId, bool enabled) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetPluginsScanComponent().SetPluginEnabled(pluginId, enabled);
}

void LFileSystem::SetDomainEnabled(std::int32_t arch, std::int32_t processorMask, const TString &domainId,
                                   bool enabled) {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetPluginsScanComponent().SetDomainEnabled(arch, processorMask, domainId, enabled);
}

std::vector<TString> LFileSystem::DeviceIdsByGlob(std::int32_t processorMask, const TString &pattern) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return {};
    return database->GetPluginsScanComponent().DeviceIdsByGlob(processorMask, pattern);
}

bool LFileSystem::ResetScannerVersionForPreliminaryDeviceIds(std::int32_t fileType) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return false;
    return database->GetPluginsScanComponent().ResetScannerVersionForPreliminaryDeviceIds(fileType);
}

TPluginTablesTransaction LFileSystem::BeginPluginTablesTransaction() {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return {};
    return {database->GetDatabase(), database->BeginTransaction(true)};
}
