/*
 * Keeps the progress and results of plug-in scans in three linked tables: modules, the domains a
 * module belongs to, and the plug-ins inside it. A module is found or added, reset to unfinished,
 * given candidate plug-in rows that are confirmed one by one, and then settled. These steps commit
 * separately, so a scan that dies leaves rows in state 0, which later passes move to 4 and then to
 * 2, while 1 stands for success. After removals, modules without a domain and plug-ins without a
 * module are swept. Related writes share one exclusive transaction.
 */
#include "library/TPluginsScanDbComponent.h"

#include "library/FileRecordStatements.h"
#include "library/PluginDataReader.h"
#include "library/PluginScanColumns.h"
#include "library/TFileDatabase.h"
#include "shared/base/AFileTypes.h"
#include "shared/filesystem/path_utilities.h"

using zorvant::database::Transaction;
namespace fs = zorvant::filesystem;

namespace {

// Completes a candidate row and sets it to state 1. The enabled column is not touched, so a
// plug-in confirmed again on a rescan keeps its setting.
constexpr char KConfirmPluginStmt[] =
    "UPDATE plugins    SET dev_identifier = :devid,        name = :name,        version = :version,"
    "        vendor = :vendor,        sdk_version = :sdkversion,        scanstate = 1,"
    "        flags = :flags  WHERE plugin_id = :plugin_id";

// GLOB is case-sensitive and matches the whole identifier; a NULL identifier does not match.
// Without DISTINCT, an identifier stored for two plug-ins comes back twice.
constexpr char KDeviceIdsByGlobQuery[] =
    "SELECT dev_identifier FROM plugins  WHERE dev_identifier GLOB :pattern"
    "    AND module_id IN (SELECT module_id                        FROM plugin_modules"
    "                       WHERE processor & :processor_mask <> 0)";

// The domain is part of the condition, so a module stored only under another domain counts as not
// found, and the second column is 1 in any row returned.
constexpr char KFindModuleByPathQuery[] =
    "SELECT pm.module_id, pd.id = :domain_id, pd.relpath, pm.scanstate   FROM plugin_modules AS pm"
    "        JOIN plugin_domains as pd ON (pm.module_id = pd.module_id)  WHERE pm.path = :path"
    "    AND pd.id = :domain_id    AND pm.processor & :processor_mask <> 0";

// A new link between a module and a domain starts enabled, which the selecting queries require.
constexpr char KInsertDomainStmt[] = "INSERT INTO plugin_domains (id, module_id, relpath, enabled)"
                                     "     VALUES (:id, :module_id, :relpath, 1)";

// Leaves module_id to the database; AddModule reads the id back from the connection.
constexpr char KInsertModuleStmt[] = "INSERT INTO plugin_modules (path, arch, scanstate, fingerprint, processor)"
                                     "     VALUES (:path, :arch, :scanstate, :fingerprint, :processor)";

constexpr char KInsertModuleWithIdStmt[] =
    "INSERT INTO plugin_modules (module_id, path, arch, scanstate, fingerprint, processor)"
    "     VALUES (:module_id, :path, :arch, :scanstate, :fingerprint, :processor)";

// Stores just the name and state; the remaining details arrive with KConfirmPluginStmt.
constexpr char KInsertPluginCandidateStmt[] =
    "INSERT INTO plugins (module_id, name, scanstate)     VALUES (:module_id, :name, :scanstate)";

constexpr char KInsertPluginStmt[] =
    "INSERT INTO plugins (plugin_id, module_id, dev_identifier, name, vendor, version,"
    "                      sdk_version, flags, scanstate, enabled)"
    "     VALUES (:plugin_id, :module_id, :devid, :name, :vendor, :version, :sdkversion,"
    "             :flags, :scanstate, :enabled)";

// Has the same fourteen columns in the same order as the four plug-in selects below, since one
// reader takes them all: a change has to be made in all five. It does not test whether the domain
// is enabled, and a module in two domains yields each of its plug-ins twice.
constexpr char KLoadPluginDataForModuleStmt[] =
    "SELECT p.plugin_id, p.module_id, pm.path, pd.relpath, p.name, p.vendor, p.scanstate,"
    "        p.version, p.sdk_version, p.dev_identifier, p.enabled, pd.id, p.flags,        pm.processor"
    "   FROM plugins AS p        JOIN plugin_modules AS pm ON (p.module_id = pm.module_id)"
    "        JOIN plugin_domains AS pd ON (p.module_id = pd.module_id)  WHERE pm.module_id = :module_id ";

// The first seven columns are read by SModuleRow by position and have to stay in step with
// KUnfinishedModulesQuery.
constexpr char KModulesInArchAndDomainQuery[] =
    "SELECT pm.module_id, pm.path, pd.relpath, pm.scanstate, pd.id, pm.fingerprint,        pm.processor"
    "   FROM plugin_modules AS pm        JOIN plugin_domains AS pd ON (pm.module_id = pd.module_id)"
    "  WHERE pm.arch = :arch    AND pd.id = :domain_id   AND pm.processor & :processor_mask <> 0";

constexpr char KRemoveAllPluginsStmt[] = "DELETE FROM plugins";

// Removes the link alone. The module row stays until the orphan statements find it without a
// domain.
constexpr char KRemoveDomainForModuleAndDomainStmt[] =
    "DELETE FROM plugin_domains  WHERE module_id = :module_id    AND id = :domain_id";

// The LEFT JOIN gives a module without domains one row with NULL in pd.id, and the test keeps
// exactly those. A module that still has one domain is spared.
constexpr char KRemoveOrphanedModulesStmt[] =
    "DELETE FROM plugin_modules  WHERE module_id IN        (SELECT pm.module_id"
    "           FROM plugin_modules AS pm"
    "                LEFT JOIN plugin_domains AS pd ON (pd.module_id = pm.module_id)"
    "          WHERE pd.id IS NULL)";

// The same pattern one level down: it finds plug-ins whose module row is already gone, so it has
// to run after the modules are swept.
constexpr char KRemoveOrphanedPluginsStmt[] =
    "DELETE FROM plugins  WHERE plugin_id IN        (SELECT p.plugin_id           FROM plugins AS p"
    "                LEFT JOIN plugin_modules AS pm ON (p.module_id = pm.module_id)"
    "          WHERE pm.module_id IS NULL)";

// Arch and processor belong to the module, not to the domain row, hence the subquery.
constexpr char KRemovePluginDomainsForArchAndDomainStmt[] =
    "DELETE FROM plugin_domains  WHERE module_id IN        (SELECT pm.module_id"
    "           FROM plugin_modules AS pm          WHERE pm.arch = :arch"
    "            AND pm.processor & :processor_mask <> 0)    AND id = :domain_id";

constexpr char KRemovePluginsForModuleStmt[] = "DELETE FROM plugins  WHERE module_id = :module_id";

// Inside brackets GLOB takes "?" literally, so the last two patterns look for a parameter named
// exactly "pre", at the end or before another one. "device:x?pre" and "device:x?pre&n=1" match,
// while "device:x?prefix=1" does not. Version 0 differs from the current row version, so for
// plug-in rows the next UpdatePlugins writes them again.
constexpr char KResetScannerVersionForPreliminaryDeviceIdStmt[] =
    "UPDATE files    SET scanner_version = 0  WHERE file_type = :file_type"
    "    AND (device_id LIKE 'device:undefined:%'         OR device_id GLOB '*[?&]pre'"
    "         OR device_id GLOB '*[?&]pre&*')";

// Drops plug-ins of disabled domains, but returns a disabled plug-in with its enabled column, so
// that callers can tell it apart.
constexpr char KSelectAllPluginsForArchQuery[] =
    "SELECT p.plugin_id, p.module_id, pm.path, pd.relpath, p.name, p.vendor, p.scanstate,"
    "        p.version, p.sdk_version, p.dev_identifier, p.enabled, pd.id, p.flags,        pm.processor"
    "   FROM plugins AS p        JOIN plugin_modules AS pm ON (p.module_id = pm.module_id)"
    "        JOIN plugin_domains AS pd ON (p.module_id = pd.module_id)  WHERE pm.arch = :arch"
    "    AND pm.processor & :processor_mask <> 0    AND pd.enabled = 1";

constexpr char KSelectAllPluginsQuery[] =
    "SELECT p.plugin_id, p.module_id, pm.path, pd.relpath, p.name, p.vendor, p.scanstate,"
    "        p.version, p.sdk_version, p.dev_identifier, p.enabled, pd.id, p.flags,        pm.processor"
    "   FROM plugins AS p        JOIN plugin_modules AS pm ON (p.module_id = pm.module_id)"
    "        JOIN plugin_domains AS pd ON (p.module_id = pd.module_id)  WHERE pd.enabled = 1";

// The processor test is a bit test: a mask of 1 matches modules stored with 1 or 3, but not with
// 2.
constexpr char KSelectAllPluginsByProcessorQuery[] =
    "SELECT p.plugin_id, p.module_id, pm.path, pd.relpath, p.name, p.vendor, p.scanstate,"
    "        p.version, p.sdk_version, p.dev_identifier, p.enabled, pd.id, p.flags,        pm.processor"
    "   FROM plugins AS p        JOIN plugin_modules AS pm ON (p.module_id = pm.module_id)"
    "        JOIN plugin_domains AS pd ON (p.module_id = pd.module_id)  WHERE pd.enabled = 1"
    "    AND pm.processor & :processor_mask <> 0";

// Both levels have to be in state 1, so a confirmed plug-in stays out while its module is
// unfinished or failed.
constexpr char KSelectOkPluginsForArchQuery[] =
    "SELECT p.plugin_id, p.module_id, pm.path, pd.relpath, p.name, p.vendor, p.scanstate,"
    "        p.version, p.sdk_version, p.dev_identifier, p.enabled, pd.id, p.flags,        pm.processor"
    "   FROM plugins AS p        JOIN plugin_modules AS pm ON (p.module_id = pm.module_id)"
    "        JOIN plugin_domains AS pd ON (p.module_id = pd.module_id)  WHERE pm.arch = :arch"
    "    AND pm.processor & :processor_mask <> 0    AND pd.enabled = 1    AND pm.scanstate = 1"
    "    AND p.scanstate = 1";

// The subquery narrows the change to modules of the given arch and processor; the same domain id
// keeps its setting for other formats.
constexpr char KSetDomainEnabledStmt[] =
    " UPDATE plugin_domains     SET enabled = :enabled   WHERE id = :domain_id     AND module_id IN"
    "         (SELECT pm.module_id            FROM plugin_domains AS pd"
    "                 JOIN plugin_modules AS pm ON pd.module_id = pm.module_id"
    "           WHERE pm.arch = :arch             AND pm.processor & :processor_mask <> 0)";

constexpr char KSetPluginEnabledStateStmt[] =
    " UPDATE plugins     SET enabled = :enabled   WHERE plugin_id = :plugin_id";

constexpr char KSetRelativePathInDomainStmt[] =
    "UPDATE plugin_domains    SET relpath = :relpath  WHERE module_id = :module_id    AND id = :id";

// Picks unsettled modules that have a plug-in in state 2 or 3 and none in 1 or 0. Plug-in states 2
// and 3 fail the module, while 2 and 1 leave it alone. A module without plug-in rows is not in the
// set and is left to the retry steps.
constexpr char KUpdateFailedModulesScanStateStmt[] =
    "UPDATE plugin_modules    SET scanstate = 2  WHERE scanstate IN (0, 4)"
    "    AND module_ID IN (SELECT module_id                        FROM plugins"
    "                       WHERE scanstate IN (2, 3)                      EXCEPT"
    "                      SELECT module_id                        FROM plugins"
    "                       WHERE scanstate IN (1, 0))    AND processor & :processor_mask <> 0";

// The fingerprint and the state change together, so a module recorded with a new fingerprint is
// also recorded as not yet scanned.
constexpr char KUpdateModuleForRescanStmt[] =
    "UPDATE plugin_modules    SET fingerprint = :fingerprint,        scanstate = 0"
    "  WHERE module_id = :module_id";

constexpr char KUpdateModuleScanStateStmt[] =
    "UPDATE plugin_modules    SET scanstate = :scanstate  WHERE module_id = :module_id";

// Every condition stands inside the subquery, so LIMIT 1 picks a module that qualifies and one that
// does not cannot keep the others from being marked. A module with plug-in rows is marked too: a
// retry keeps the stored rows, often all confirmed, and a module that then dies in its load again
// would stay in 0 and be loaded, and crash the scan, on every run.
constexpr char KUpdateOneUnconfirmedModuleScanStateStmt[] =
    "UPDATE plugin_modules    SET scanstate = 4  WHERE module_id IN (SELECT module_id"
    "                        FROM plugin_modules                       WHERE scanstate = 0"
    "                         AND processor & :processor_mask <> 0"
    "                       LIMIT 1)";

// Marks at most one plug-in in each run. There is no ORDER BY, so which of several waiting rows it
// takes is not fixed.
constexpr char KUpdateOneUnconfirmedPluginScanStateStmt[] =
    "UPDATE plugins    SET scanstate = 4  WHERE plugin_id IN (SELECT plugin_id"
    "                        FROM plugins                       WHERE scanstate = 0"
    "                         AND module_id IN (SELECT module_id"
    "                                             FROM plugin_modules"
    "                                            WHERE processor & :processor_mask <> 0)"
    "                       LIMIT 1)";

// A module marked for retry by an earlier run fails now, with or without plug-in rows, since such
// modules are marked too (above).
constexpr char KUpdateRetriedModuleScanStateStmt[] =
    "UPDATE plugin_modules    SET scanstate = 2  WHERE scanstate = 4    AND processor & :processor_mask <> 0";

// Fails a plug-in that was marked 4 by an earlier run and has not been confirmed since.
constexpr char KUpdateRetriedPluginScanStateStmt[] =
    "UPDATE plugins    SET scanstate = 2  WHERE scanstate = 4    AND module_id IN (SELECT module_id"
    "                        FROM plugin_modules"
    "                       WHERE processor & :processor_mask <> 0)";

constexpr char KRemoveAllDomainsStmt[] = "DELETE FROM plugin_domains";

constexpr char KRemoveAllModulesStmt[] = "DELETE FROM plugin_modules";

// Every module whose scan has not ended, with each of its domain rows; an orphan comes with none.
constexpr char KUnfinishedModulesQuery[] =
    "SELECT pm.module_id, pm.path, pd.relpath, pm.scanstate, pd.id, pm.fingerprint,        pm.processor,"
    "        pm.arch   FROM plugin_modules AS pm"
    "        LEFT JOIN plugin_domains AS pd ON (pm.module_id = pd.module_id)  WHERE pm.scanstate IN (0, 4)"
    "    AND pm.processor & :processor_mask <> 0";

// Selects a constant, as the presence of a row is the whole answer.
constexpr char KModuleExistsQuery[] = "SELECT 1 FROM plugin_modules WHERE module_id = :module_id";

// Statement() is called with these same texts, so a new text has to be added here before a method
// can use it.
constexpr TStatementDef kStatements[] = {
    {"KConfirmPluginStmt", KConfirmPluginStmt},
    {"KDeviceIdsByGlobQuery", KDeviceIdsByGlobQuery},
    {"KFindModuleByPathQuery", KFindModuleByPathQuery},
    {"KInsertDomainStmt", KInsertDomainStmt},
    {"KInsertModuleStmt", KInsertModuleStmt},
    {"KInsertModuleWithIdStmt", KInsertModuleWithIdStmt},
    {"KInsertPluginCandidateStmt", KInsertPluginCandidateStmt},
    {"KInsertPluginStmt", KInsertPluginStmt},
    {"KLoadPluginDataForModuleStmt", KLoadPluginDataForModuleStmt},
    {"KModulesInArchAndDomainQuery", KModulesInArchAndDomainQuery},
    {"KRemoveAllPluginsStmt", KRemoveAllPluginsStmt},
    {"KRemoveDomainForModuleAndDomainStmt", KRemoveDomainForModuleAndDomainStmt},
    {"KRemoveOrphanedModulesStmt", KRemoveOrphanedModulesStmt},
    {"KRemoveOrphanedPluginsStmt", KRemoveOrphanedPluginsStmt},
    {"KRemovePluginDomainsForArchAndDomainStmt", KRemovePluginDomainsForArchAndDomainStmt},
    {"KRemovePluginsForModuleStmt", KRemovePluginsForModuleStmt},
    {"KResetScannerVersionForPreliminaryDeviceIdStmt", KResetScannerVersionForPreliminaryDeviceIdStmt},
    {"KSelectAllPluginsForArchQuery", KSelectAllPluginsForArchQuery},
    {"KSelectAllPluginsQuery", KSelectAllPluginsQuery},
    {"KSelectAllPluginsByProcessorQuery", KSelectAllPluginsByProcessorQuery},
    {"KSelectOkPluginsForArchQuery", KSelectOkPluginsForArchQuery},
    {"KSetDomainEnabledStmt", KSetDomainEnabledStmt},
    {"KSetPluginEnabledStateStmt", KSetPluginEnabledStateStmt},
    {"KSetRelativePathInDomainStmt", KSetRelativePathInDomainStmt},
    {"KUpdateFailedModulesScanStateStmt", KUpdateFailedModulesScanStateStmt},
    {"KUpdateModuleForRescanStmt", KUpdateModuleForRescanStmt},
    {"KUpdateModuleScanStateStmt", KUpdateModuleScanStateStmt},
    {"KUpdateOneUnconfirmedModuleScanStateStmt", KUpdateOneUnconfirmedModuleScanStateStmt},
    {"KUpdateOneUnconfirmedPluginScanStateStmt", KUpdateOneUnconfirmedPluginScanStateStmt},
    {"KUpdateRetriedModuleScanStateStmt", KUpdateRetriedModuleScanStateStmt},
    {"KUpdateRetriedPluginScanStateStmt", KUpdateRetriedPluginScanStateStmt},
    {"KRemoveAllDomainsStmt", KRemoveAllDomainsStmt},
    {"KRemoveAllModulesStmt", KRemoveAllModulesStmt},
    {"KUnfinishedModulesQuery", KUnfinishedModulesQuery},
    {"KModuleExistsQuery", KModuleExistsQuery},
};

// The form in which paths are stored and looked up.
std::string StoredPath(const fs::path &path) { return fs::native_form(path).u8string(); }

} // namespace

std::span<const TStatementDef> TPluginsScanDbComponent::StatementDefinitions() { return kStatements; }

void TPluginsScanDbComponent::RegisterStatements() {
    for (const TStatementDef &definition : kStatements)
        TDatabaseControl::RegisterStatement(mDatabase->GetRegistry(), definition);
}

// The SQL text itself serves as the key to the registered statement; parameters are left for the
// caller to bind.
TDbStatementRef TPluginsScanDbComponent::Statement(const char *sql) const {
    return SRegisteredStatement(*mDatabase, sql);
}

// The writing methods open their transaction here. The helpers AddModule, InsertDomain,
// SetRelativePath and RemoveOrphans do not, and rely on their caller's.
Transaction TPluginsScanDbComponent::BeginExclusive() const { return mDatabase->BeginTransaction(true); }

// Returns the module's id, whether it was already stored, and its scan state. Arch and fingerprint
// are used only when a module is added; a known module keeps its stored values, and the new
// fingerprint is recorded later by LoadModulePlugins.
TFindModuleResult TPluginsScanDbComponent::FindOrAddModule(const fs::path &path, std::int32_t arch,
                                                           std::int32_t processorMask, const TString &domainId,
                                                           const std::string &fingerprint,
                                                           const fs::path &relativePath) {
    // The lookup and the insert share one exclusive transaction: between a lookup outside it and the
    // insert, another scanner on the same file could add the same module, and the pair would stay.
    Transaction transaction = BeginExclusive();
    if (const std::optional<TPluginModuleLookupRow> found = FindModuleByPath(path, processorMask, domainId)) {
        // The domain's folder may have changed while the file's full path stayed the same, so the
        // relative path is refreshed, and written only when it differs.
        if (found->mRelativePath != relativePath)
            SetRelativePath(domainId, found->mModuleId, relativePath);
        SCommitTransaction(transaction);
        return {found->mModuleId, true, found->mScanState};
    }
    const std::int32_t moduleId = AddModule(path, arch, processorMask, domainId, fingerprint, relativePath);
    SCommitTransaction(transaction);
    // The state is known without reading it back, because AddModule has just inserted the row with
    // it.
    return {moduleId, false, kScanStateUnfinished};
}

// Takes the first row whose path, domain and processor fit. The path goes through StoredPath as it
// does on insert; otherwise equal files could miss each other. A mask of 3 finds modules stored
// with 1, 2 or 3, and a mask of 0 finds none.
std::optional<TPluginModuleLookupRow>
TPluginsScanDbComponent::FindModuleByPath(const fs::path &path, std::int32_t processorMask, const TString &domainId) {
    TDbStatementRef query = Statement(KFindModuleByPathQuery);
    query->BindText(":path", StoredPath(path))
        .BindText(":domain_id", domainId)
        .BindInt(":processor_mask", processorMask);
    // No row means not stored for this domain and processor, which makes FindOrAddModule insert
    // one.
    if (!query->Next())
        return std::nullopt;
    query->CheckColumnCount(4);
    TPluginModuleLookupRow row;
    row.mModuleId = SColumnInt(*query, 0);
    row.mInDomain = SColumnBool(*query, 1);
    row.mRelativePath = SColumnPath(*query, 2);
    row.mScanState = SColumnInt(*query, 3);
    return row;
}

// Writes the module and its first domain row. The two belong together: a module without a domain
// counts as an orphan and would be removed by the next sweep.
std::int32_t TPluginsScanDbComponent::AddModule(const fs::path &path, std::int32_t arch, std::int32_t processorMask,
                                                const TString &domainId, const std::string &fingerprint,
                                                const fs::path &relativePath) {
    {
        TDbStatementRef insert = Statement(KInsertModuleStmt);
        insert->BindText(":path", StoredPath(path))
            .BindInt(":arch", arch)
            .BindInt(":scanstate", kScanStateUnfinished)
            .BindText(":fingerprint", fingerprint)
            .BindInt(":processor", processorMask);
        insert->Execute();
    }
    // Has to be read before InsertDomain, whose own insert would replace the connection's last row
    // id and link the domain to the wrong module.
    const auto moduleId = static_cast<std::int32_t>(mDatabase->GetConnection()->GetLastInsertRowId());
    InsertDomain(domainId, moduleId, relativePath);
    return moduleId;
}

// Expects the module row to exist already and runs inside the caller's transaction.
void TPluginsScanDbComponent::InsertDomain(const TString &domainId, std::int32_t moduleId,
                                           const fs::path &relativePath) {
    TDbStatementRef insert = Statement(KInsertDomainStmt);
    insert->BindText(":id", domainId).BindInt(":module_id", moduleId).BindText(":relpath", StoredPath(relativePath));
    insert->Execute();
}

// Changes the path for this one domain; the module's rows in other domains keep theirs.
void TPluginsScanDbComponent::SetRelativePath(const TString &domainId, std::int32_t moduleId,
                                              const fs::path &relativePath) {
    TDbStatementRef update = Statement(KSetRelativePathInDomainStmt);
    update->BindText(":id", domainId).BindInt(":module_id", moduleId).BindText(":relpath", StoredPath(relativePath));
    update->Execute();
}

// Prepares a module for loading: its stored plug-ins are either deleted or returned, and the
// module goes back to unfinished with the new fingerprint. One transaction covers both, so
// plug-ins are not deleted without the module also being marked for scanning.
TPluginDataVector TPluginsScanDbComponent::LoadModulePlugins(std::int32_t moduleId, const std::string &fingerprint,
                                                             bool deleteStored) {
    Transaction transaction = BeginExclusive();
    // Stays empty when the stored plug-ins are deleted, so the caller starts from nothing.
    TPluginDataVector plugins;
    if (deleteStored) {
        TDbStatementRef remove = Statement(KRemovePluginsForModuleStmt);
        remove->BindInt(":module_id", moduleId);
        remove->Execute();
    } else {
        TDbStatementRef query = Statement(KLoadPluginDataForModuleStmt);
        query->BindInt(":module_id", moduleId);
        plugins = SQueryToPluginDataVector(*query);
        // The query has no ORDER BY, so the order is set here.
        SSortInPluginOrder(plugins);
    }
    {
        // Committed before the caller loads the module. If that load ends the process, the module
        // is still in state 0 and MarkUnfinishedScansFailed can find it.
        TDbStatementRef update = Statement(KUpdateModuleForRescanStmt);
        update->BindInt(":module_id", moduleId).BindText(":fingerprint", fingerprint);
        update->Execute();
    }
    SCommitTransaction(transaction);
    return plugins;
}

// Records a plug-in before its details are known. If the scan dies before ConfirmPlugin, the
// unfinished row remains as evidence of which plug-in was being examined.
std::int32_t TPluginsScanDbComponent::AddPluginCandidate(std::int32_t moduleId, const TString &name) {
    Transaction transaction = BeginExclusive();
    {
        TDbStatementRef insert = Statement(KInsertPluginCandidateStmt);
        insert->BindInt(":module_id", moduleId).BindText(":name", name).BindInt(":scanstate", kScanStateUnfinished);
        insert->Execute();
    }
    // Read while the transaction is still open and right after the insert, so it is the id of this
    // candidate.
    const auto pluginId = static_cast<std::int32_t>(mDatabase->GetConnection()->GetLastInsertRowId());
    SCommitTransaction(transaction);
    return pluginId;
}

// Second half of AddPluginCandidate: takes the id returned there, fills in the details and ends
// the unfinished state. An id that is no longer stored updates no row.
void TPluginsScanDbComponent::ConfirmPlugin(std::int32_t pluginId, const TString &deviceId, const TString &name,
                                            const TString &vendor, const TString &version, const TString &sdkVersion,
                                            std::int32_t flags) {
    Transaction transaction = BeginExclusive();
    {
        TDbStatementRef update = Statement(KConfirmPluginStmt);
        update->BindInt(":plugin_id", pluginId)
            .BindText(":devid", deviceId)
            .BindText(":name", name)
            .BindText(":vendor", vendor)
            .BindText(":version", version)
            .BindText(":sdkversion", sdkVersion)
            .BindInt(":flags", flags);
        update->Execute();
    }
    SCommitTransaction(transaction);
}

// Ends a module's scan successfully. From then on the failure pass passes it over, as that looks
// only at states 0 and 4.
void TPluginsScanDbComponent::SetModuleScanStateOk(std::int32_t moduleId) {
    SetModuleScanState(moduleId, kScanStateScanned);
}

// Sets the state whatever it was before; the fingerprint and the plug-in rows are left alone.
void TPluginsScanDbComponent::SetModuleScanState(std::int32_t moduleId, std::int32_t scanState) {
    Transaction transaction = BeginExclusive();
    {
        TDbStatementRef update = Statement(KUpdateModuleScanStateStmt);
        update->BindInt(":module_id", moduleId).BindInt(":scanstate", scanState);
        update->Execute();
    }
    SCommitTransaction(transaction);
}

// Gives an unfinished scan one more chance before it counts as failed. A module left in 0 becomes
// 4 in the first run. If nothing has settled it by the second run, it becomes 2 and is no longer
// listed as unfinished. A module that reaches 1 in between is left alone.
void TPluginsScanDbComponent::MarkUnfinishedScansFailed(std::int32_t processorMask) {
    // In each table the rows go from 4 to 2 before one row is marked 4, so a row marked here waits
    // for the next run. The failed-modules step turns modules into 2 as well and so also runs before
    // the module mark, which then picks among the modules still unsettled.
    static constexpr const char *kSteps[] = {
        KUpdateRetriedPluginScanStateStmt, KUpdateOneUnconfirmedPluginScanStateStmt, KUpdateRetriedModuleScanStateStmt,
        KUpdateFailedModulesScanStateStmt, KUpdateOneUnconfirmedModuleScanStateStmt,
    };
    // The steps form one transaction, since a pass cut off halfway would leave plug-ins advanced
    // and their modules not.
    Transaction transaction = BeginExclusive();
    for (const char *sql : kSteps) {
        TDbStatementRef update = Statement(sql);
        // Each of the five statements has this single parameter, which is why one loop can bind
        // them.
        update->BindInt(":processor_mask", processorMask);
        update->Execute();
    }
    SCommitTransaction(transaction);
}

// With a specific arch, unlinks the given domains and sweeps what is left without one. With
// kPluginFormatAll it empties the three tables and ignores both the mask and the domain list.
void TPluginsScanDbComponent::RemoveDomains(std::int32_t arch, std::int32_t processorMask,
                                            const std::vector<TString> &domainIds) {
    Transaction transaction = BeginExclusive();
    if (arch != kPluginFormatAll) {
        for (const TString &domainId : domainIds) {
            TDbStatementRef remove = Statement(KRemovePluginDomainsForArchAndDomainStmt);
            remove->BindInt(":arch", arch).BindText(":domain_id", domainId).BindInt(":processor_mask", processorMask);
            remove->Execute();
        }
        // Once after the loop is enough: a module in two of the given domains becomes an orphan
        // only when the second link is gone.
        RemoveOrphans();
    } else {
        // No sweep is needed on this path, since nothing is left that could be orphaned.
        for (const char *sql : {KRemoveAllDomainsStmt, KRemoveAllPluginsStmt, KRemoveAllModulesStmt})
            Statement(sql)->Execute();
    }
    SCommitTransaction(transaction);
}

// The order matters: removing a module is what orphans its plug-ins, so with the steps swapped
// those plug-ins would remain until a later sweep.
void TPluginsScanDbComponent::RemoveOrphans() {
    Statement(KRemoveOrphanedModulesStmt)->Execute();
    Statement(KRemoveOrphanedPluginsStmt)->Execute();
}

namespace {

// Columns 0 to 6 of the module queries: module id, path, relpath, scan state, domain id, fingerprint,
// processor.
TPluginModuleRow SModuleRow(TDbStatement &query) {
    TPluginModuleRow module;
    // Read by position, so both queries that come here have to keep their first seven columns in
    // this order.
    module.mModuleId = SColumnInt(query, 0);
    module.mPath = SColumnPath(query, 1);
    module.mRelativePath = SColumnPath(query, 2);
    module.mScanState = SColumnInt(query, 3);
    module.mDomainId = SColumnText(query, 4);
    query.GetColumnText(5, module.mFingerprint);
    module.mProcessor = SColumnInt(query, 6);
    return module;
}

} // namespace

// Lists the modules of one format and domain in module order, whatever their scan state and
// whether or not the domain is enabled.
TPluginModuleRows TPluginsScanDbComponent::ModulesInDomain(std::int32_t arch, std::int32_t processorMask,
                                                           const TString &domainId) {
    TDbStatementRef query = Statement(KModulesInArchAndDomainQuery);
    query->BindInt(":arch", arch).BindText(":domain_id", domainId).BindInt(":processor_mask", processorMask);
    TPluginModuleRows modules;
    while (query->Next()) {
        query->CheckColumnCount(7);
        TPluginModuleRow &module = modules.emplace_back(SModuleRow(*query));
        // The query does not return the arch; it selects by it, so the argument is the value of
        // each row.
        module.mArch = arch;
    }
    // Sorting comes last because it may move the rows, and the reference used in the loop points
    // into the vector.
    SSortInModuleOrder(modules);
    return modules;
}

// Lists modules in state 0 or 4 across all formats, in the order the database returns them. A
// module linked to two domains appears twice, once for each.
TPluginModuleRows TPluginsScanDbComponent::UnfinishedModules(std::int32_t processorMask) {
    TDbStatementRef query = Statement(KUnfinishedModulesQuery);
    query->BindInt(":processor_mask", processorMask);
    TPluginModuleRows modules;
    while (query->Next()) {
        query->CheckColumnCount(8);
        TPluginModuleRow &module = modules.emplace_back(SModuleRow(*query));
        // Formats are mixed here, so the arch comes from the extra eighth column, which SModuleRow
        // does not read.
        module.mArch = SColumnInt(*query, 7);
    }
    return modules;
}

// Tests for the id alone, regardless of scan state, processor or domain.
bool TPluginsScanDbComponent::ModuleExists(std::int32_t moduleId) {
    TDbStatementRef query = Statement(KModuleExistsQuery);
    query->BindInt(":module_id", moduleId);
    return query->Next();
}

// Unlinks the listed modules from one domain. A module that also belongs to another domain keeps
// its row and its plug-ins; one that does not is deleted with them. An empty list changes nothing.
void TPluginsScanDbComponent::RemoveModuleDomain(const std::vector<std::int32_t> &moduleIds, const TString &domainId) {
    Transaction transaction = BeginExclusive();
    for (const std::int32_t moduleId : moduleIds) {
        {
            TDbStatementRef remove = Statement(KRemoveDomainForModuleAndDomainStmt);
            remove->BindInt(":module_id", moduleId).BindText(":domain_id", domainId);
            remove->Execute();
        }
        // Runs within the same transaction, so a module without a domain is not visible to others
        // in between.
        RemoveOrphans();
    }
    SCommitTransaction(transaction);
}

// Picks one of four statements. A specific arch applies the mask as given, so a mask of 0 matches
// nothing there, while for all formats 0 means no restriction. Plug-ins of disabled domains are
// left out in each case.
TPluginDataVector TPluginsScanDbComponent::SelectPlugins(std::int32_t arch, std::int32_t processorMask, bool okOnly) {
    // The ok-only statement needs an arch, so this combination gives an empty list without a
    // query.
    if (arch == kPluginFormatAll && okOnly)
        return {};
    TDbStatementRef query;
    if (arch != kPluginFormatAll) {
        // Both texts take the same two parameters, so the binding below serves either.
        query = Statement(okOnly ? KSelectOkPluginsForArchQuery : KSelectAllPluginsForArchQuery);
        query->BindInt(":arch", arch).BindInt(":processor_mask", processorMask);
    } else if (processorMask == 0 || processorMask == 3) {
        // Masks 0 and 3 share the text without a processor test; a bit test with 0 would reject
        // every module.
        query = Statement(KSelectAllPluginsQuery);
    } else {
        query = Statement(KSelectAllPluginsByProcessorQuery);
        query->BindInt(":processor_mask", processorMask);
    }
    // The rows are not sorted here, unlike those of LoadModulePlugins.
    return SQueryToPluginDataVector(*query);
}

// Changes the plug-in's own flag. SelectPlugins still returns a disabled plug-in and reports the
// flag with it.
void TPluginsScanDbComponent::SetPluginEnabled(std::int32_t pluginId, bool enabled) {
    Transaction transaction = BeginExclusive();
    {
        TDbStatementRef update = Statement(KSetPluginEnabledStateStmt);
        update->BindInt(":plugin_id", pluginId).BindBool(":enabled", enabled);
        update->Execute();
    }
    SCommitTransaction(transaction);
}

// Hides or shows a whole domain for one format. The plug-ins' own enabled flags are not changed,
// so the earlier choices are back when the domain is enabled again.
void TPluginsScanDbComponent::SetDomainEnabled(std::int32_t arch, std::int32_t processorMask, const TString &domainId,
                                               bool enabled) {
    Transaction transaction = BeginExclusive();
    {
        TDbStatementRef update = Statement(KSetDomainEnabledStmt);
        update->BindBool(":enabled", enabled)
            .BindText(":domain_id", domainId)
            .BindInt(":arch", arch)
            .BindInt(":processor_mask", processorMask);
        update->Execute();
    }
    SCommitTransaction(transaction);
}

// Returns the identifiers in database order, including those of plug-ins that are disabled or
// failed; no match gives an empty list.
std::vector<TString> TPluginsScanDbComponent::DeviceIdsByGlob(std::int32_t processorMask, const TString &pattern) {
    TDbStatementRef query = Statement(KDeviceIdsByGlobQuery);
    query->BindText(":pattern", pattern).BindInt(":processor_mask", processorMask);
    std::vector<TString> deviceIds;
    while (query->Next()) {
        query->CheckColumnCount(1);
        deviceIds.push_back(SColumnText(*query, 0));
    }
    return deviceIds;
}

// Marks file rows with a preliminary device id as outdated and tells whether there were any. It
// works on the files table, not on the scan tables.
bool TPluginsScanDbComponent::ResetScannerVersionForPreliminaryDeviceIds(std::int32_t fileType) {
    TDbStatementRef update = Statement(KResetScannerVersionForPreliminaryDeviceIdStmt);
    // The files table stores the type as its id, so the file type is converted before it is
    // compared.
    update->BindInt64(":file_type", AFileTypes::GetTypeId(fileType));
    update->Execute();
    // Has to follow the update directly, as the count belongs to the last statement that changed
    // rows. SQLite also counts rows that already held 0, so true means that rows matched, not that
    // a value changed.
    return mDatabase->GetConnection()->GetChanges() > 0;
}
