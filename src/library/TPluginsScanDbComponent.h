#pragma once
// TPluginsScanDbComponent: the plug-in tables' part of TFileDatabase. It registers the statements
// of plugin_modules, plugin_domains and plugins and carries out the operations of
// IFileSystemPlugins on them; every write runs in an exclusive transaction that commits at the end
// of the operation and rolls back when an exception leaves it.

#include "library/IFileSystemPlugins.h"
#include "library/TDatabaseControl.h"

#include <optional>
#include <span>

class TFileDatabase;

// What the module lookup by path finds.
struct TPluginModuleLookupRow {
    std::int32_t mScanState = 0;
    zorvant::filesystem::path mRelativePath;
    bool mInDomain = false;
    std::int32_t mModuleId = 0;
};

class TPluginsScanDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TPluginsScanDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // The statements of the plug-in tables in the order RegisterStatements files them, each under
    // the address of its text.
    static std::span<const TStatementDef> StatementDefinitions();

    void RegisterStatements() override;

    TFindModuleResult FindOrAddModule(const zorvant::filesystem::path &path, std::int32_t arch,
                                      std::int32_t processorMask, const TString &domainId,
                                      const std::string &fingerprint, const zorvant::filesystem::path &relativePath);
    TPluginDataVector LoadModulePlugins(std::int32_t moduleId, const std::string &fingerprint, bool deleteStored);
    std::int32_t AddPluginCandidate(std::int32_t moduleId, const TString &name);
    void ConfirmPlugin(std::int32_t pluginId, const TString &deviceId, const TString &name, const TString &vendor,
                       const TString &version, const TString &sdkVersion, std::int32_t flags);
    void SetModuleScanStateOk(std::int32_t moduleId);
    void SetModuleScanState(std::int32_t moduleId, std::int32_t scanState);
    void MarkUnfinishedScansFailed(std::int32_t processorMask);
    void RemoveDomains(std::int32_t arch, std::int32_t processorMask, const std::vector<TString> &domainIds);
    TPluginModuleRows ModulesInDomain(std::int32_t arch, std::int32_t processorMask, const TString &domainId);
    TPluginModuleRows UnfinishedModules(std::int32_t processorMask);
    bool ModuleExists(std::int32_t moduleId);
    void RemoveModuleDomain(const std::vector<std::int32_t> &moduleIds, const TString &domainId);
    TPluginDataVector SelectPlugins(std::int32_t arch, std::int32_t processorMask, bool okOnly);
    void SetPluginEnabled(std::int32_t pluginId, bool enabled);
    void SetDomainEnabled(std::int32_t arch, std::int32_t processorMask, const TString &domainId, bool enabled);
    std::vector<TString> DeviceIdsByGlob(std::int32_t processorMask, const TString &pattern);
    bool ResetScannerVersionForPreliminaryDeviceIds(std::int32_t fileType);

private:
    // The registered statement of that text; throws when the database is not open.
    TDbStatementRef Statement(const char *sql) const;
    zorvant::database::Transaction BeginExclusive() const;
    void RemoveOrphans();

    std::optional<TPluginModuleLookupRow> FindModuleByPath(const zorvant::filesystem::path &path,
                                                           std::int32_t processorMask, const TString &domainId);
    std::int32_t AddModule(const zorvant::filesystem::path &path, std::int32_t arch, std::int32_t processorMask,
                           const TString &domainId, const std::string &fingerprint,
                           const zorvant::filesystem::path &relativePath);
    void InsertDomain(const TString &domainId, std::int32_t moduleId, const zorvant::filesystem::path &relativePath);
    void SetRelativePath(const TString &domainId, std::int32_t moduleId, const zorvant::filesystem::path &relativePath);

    TFileDatabase *mDatabase;
};
