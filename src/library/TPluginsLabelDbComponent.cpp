/*
 * Builds the queries that list plug-ins and their presets for the browser, and keeps the stored
 * plug-in rows in step with the host's list. A listing goes through a bind function that picks a
 * registered SQL text by search pattern and hot-swap filter; the component then runs it and turns
 * the rows into file data. An update takes a snapshot of the rows keyed by device id, path and
 * name, compares the host's entries with it and enables or disables rows by file id. The
 * statements have to be registered before these calls.
 */
#include "library/TPluginsLabelDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/LibraryDeviceNames.h"
#include "library/PluginScanColumns.h"
#include "library/TFileDatabase.h"
#include "library/TPluginEntry.h"
#include "shared/database/TextDisplayWidth.h"

#include <set>

// clang-format off
#define SEARCHED(x) ZRV_SQL_SEARCH_MATCH(x, ":pattern")
// Supplies the aliases md and mv that DEVICE_TYPE_IS tests, so the two macros have to be used
// together.
#define OF_THE_DEVICE_TYPE                                                                                             \
    " INNER JOIN metadata AS md ON (f.file_id = md.file_id) INNER JOIN metadata_values AS mv ON (md.value_id = mv.id)"
#define DEVICE_TYPE_IS " AND md.key = metadatakeyid('device-type') AND mv.value = :devicetype"
#define WITH_PRESET_DEVICES " AND f.device_id IN " ZRV_SQL_SEARCHED_PRESET_DEVICES
// The parentheses keep the OR below the given test; without them a row with matching presets would
// pass whatever its device type. UNION drops the rows that both halves yield.
#define SEARCHED_PLUGINS(joins, test)                                                                                  \
    ZRV_SQL_PLUGIN_ROWS_HEAD joins ZRV_SQL_PLUGIN_ROWS_TAIL test                                                       \
    " AND (" SEARCHED("f") " OR f.device_id IN " ZRV_SQL_SEARCHED_PRESET_DEVICES ")"                                   \
    " UNION " ZRV_SQL_PLUGIN_ROWS_HEAD joins ZRV_SQL_PLUGIN_ROWS_TAIL test WITH_PRESET_DEVICES
#define PLUGIN_PRESETS                                                                                                 \
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files f WHERE f.device_id = :deviceid"                                    \
    " AND f.file_kind & :presetfilekind <> 0 AND " ZRV_SQL_VISIBLE("f")                                                \
    " AND " ZRV_SQL_EXISTS_BELOW_LIBRARY_ROOTS("f")

const char KLoadAllEnabledPluginsQuery[] = ZRV_SQL_PLUGIN_ROWS;
const char KLoadAllEnabledPlugins_FilterSearchQuery[] = SEARCHED_PLUGINS("", "");
const char KLoadAllEnabledPlugins_HotswapQuery[] =
    ZRV_SQL_PLUGIN_ROWS_HEAD OF_THE_DEVICE_TYPE ZRV_SQL_PLUGIN_ROWS_TAIL DEVICE_TYPE_IS;
const char KLoadAllEnabledPlugins_SearchHotswapQuery[] = SEARCHED_PLUGINS(OF_THE_DEVICE_TYPE, DEVICE_TYPE_IS);
// Reads disabled rows too, since flags are returned and not tested. A row without "device-path"
// metadata drops out of the join. 1886156135 is 0x706C7567, the bytes of 'plug', the type
// KLoadPluginsStmt spells out.
const char KLoadAllPluginsQuery[] =
    "SELECT f.file_id, f.name, f.flags, devpaths.value, f.device_id, f.scanner_version   FROM files f,        "
    "(SELECT md.file_id as file_id, mv.value AS value           FROM metadata md, metadata_values mv          "
    "WHERE md.value_id = mv.id            AND md.key = metadatakeyid('device-path')) AS devpaths  "
    "WHERE f.file_type = 1886156135    AND devpaths.file_id = f.file_id ";
// Needs no metadata, so DeleteAllPlugins also reaches rows that KLoadAllPluginsQuery leaves out.
const char KLoadPluginsStmt[] = "SELECT file_id   FROM files  WHERE file_type = str2fourcc('plug')";
const char KPluginPresetsQuery[] = PLUGIN_PRESETS;
// file_type is an integer column: the plug-in entry's type is compared as its four-character id.
const char KPluginPresetsWithSearchQuery[] =
    PLUGIN_PRESETS " AND " SEARCHED("f")
    " UNION " PLUGIN_PRESETS " AND EXISTS (SELECT 1 FROM files AS f2 WHERE f2.device_id = :deviceid"
    " AND f2.file_type = " ZRV_SQL_PLUGIN_TYPE " AND " SEARCHED("f2") ")";
// Sets one bit and keeps the others: flags 5 become 21. Running it again changes nothing further.
const char KSetDisabledPluginStmt[] =
    "UPDATE files    SET flags = flags | 16,        place_id = 0  WHERE file_id = :fileid";
// Clears the same bit, 21 back to 5, and needs a place because disabling has overwritten the old
// one with 0.
const char KUnsetDisabledPluginStmt[] =
    "UPDATE files    SET flags = flags & ~16,        place_id = :placeid  WHERE file_id = :fileid";
// clang-format on

namespace {

constexpr TStatementDef kStatements[] = {
    {"KLoadAllEnabledPluginsQuery", KLoadAllEnabledPluginsQuery},
    {"KLoadAllEnabledPlugins_FilterSearchQuery", KLoadAllEnabledPlugins_FilterSearchQuery},
    {"KLoadAllEnabledPlugins_HotswapQuery", KLoadAllEnabledPlugins_HotswapQuery},
    {"KLoadAllEnabledPlugins_SearchHotswapQuery", KLoadAllEnabledPlugins_SearchHotswapQuery},
    {"KLoadAllPluginsQuery", KLoadAllPluginsQuery},
    {"KLoadPluginsStmt", KLoadPluginsStmt},
    {"KPluginPresetsQuery", KPluginPresetsQuery},
    {"KPluginPresetsWithSearchQuery", KPluginPresetsWithSearchQuery},
    {"KSetDisabledPluginStmt", KSetDisabledPluginStmt},
    {"KUnsetDisabledPluginStmt", KUnsetDisabledPluginStmt},
};

constexpr std::int32_t kPluginPresetKinds = 0x4000;
// The same bit as the literal 16 in the two update statements; they have to change together.
constexpr std::int32_t kDisabledPluginFlag = 16;
// The scanner version of the rows that AddOrUpdatePlugin writes; a row of another is written again.
constexpr std::int32_t kCurrentPluginRowVersion = 8;
// File id, name, flags, device path, device id and scanner version, in the column order of
// KLoadAllPluginsQuery.
constexpr std::size_t kStoredPluginColumns = 6;

} // namespace

std::span<const TStatementDef> TPluginsLabelDbComponent::StatementDefinitions() { return kStatements; }

void TPluginsLabelDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

std::vector<TFileData> TPluginsLabelDbComponent::LoadAllEnabledPlugins(const std::string &pattern,
                                                                       const THotSwapFilter &filter) {
    return SQueryToPluginFileDataVector(SBindLoadAllEnabledPluginsQuery(*mDatabase, pattern, filter));
}

TDbStatementRef SBindLoadAllEnabledPluginsQuery(TFileDatabase &database, const std::string &pattern,
                                                const THotSwapFilter &filter) {
    // Remembered because the extra parameter below is bound for the searching texts alone.
    const bool searches = SIsWiderThanTwoColumns(pattern);
    // Without a target, or with one of kind "other", no device type restricts the list.
    if (filter.IsEmpty() || filter.mKind == THotSwapFilter::kFileKindOther) {
        TDbStatementRef query =
            SPatternStatement(database, pattern, KLoadAllEnabledPlugins_FilterSearchQuery, KLoadAllEnabledPluginsQuery);
        if (searches)
            query->BindInt(":presetfilekind", kPluginPresetKinds);
        return query;
    }
    TDbStatementRef query = SPatternStatement(database, pattern, KLoadAllEnabledPlugins_SearchHotswapQuery,
                                              KLoadAllEnabledPlugins_HotswapQuery);
    // The filter's value is turned into the category name that is compared with the "device-type"
    // metadata.
    query->BindText(":devicetype", SDeviceCategoryName(filter.mValue));
    if (searches)
        query->BindInt(":presetfilekind", kPluginPresetKinds);
    return query;
}

std::vector<TFileData> TPluginsLabelDbComponent::PluginPresets(const TString &deviceId, const std::string &pattern) {
    return SQueryToFileDataVector(SBindPluginPresetsQuery(*mDatabase, deviceId, pattern));
}

TDbStatementRef SBindPluginPresetsQuery(TFileDatabase &database, const TString &deviceId, const std::string &pattern) {
    TDbStatementRef query = SPatternStatement(database, pattern, KPluginPresetsWithSearchQuery, KPluginPresetsQuery);
    // Both texts hold both parameters, so no test for a search is needed here.
    query->BindText(":deviceid", deviceId).BindInt(":presetfilekind", kPluginPresetKinds);
    return query;
}

void TPluginsLabelDbComponent::SetPluginEnabled(std::int32_t fileId, bool enabled) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    if (enabled) {
        // Ensured inside the transaction, so the folder and the row that refers to it are
        // committed together.
        const std::int32_t placeId = mDatabase->EnsurePluginsLibraryFolder();
        TDbStatementRef update = SRegisteredStatement(*mDatabase, KUnsetDisabledPluginStmt);
        update->BindInt(":fileid", fileId).BindInt(":placeid", placeId);
        update->Execute();
    } else {
        TDbStatementRef update = SRegisteredStatement(*mDatabase, KSetDisabledPluginStmt);
        update->BindInt(":fileid", fileId);
        update->Execute();
    }
    SCommitTransaction(transaction);
}

void TPluginsLabelDbComponent::DeleteAllPlugins() {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    // The ids are collected before the first removal, so no rows are deleted while the query is
    // still being read.
    const std::vector<std::int32_t> ids = SQueryToIdVector(SRegisteredStatement(*mDatabase, KLoadPluginsStmt));
    for (std::int32_t id : ids)
        mDatabase->RemoveFile(id);
    SCommitTransaction(transaction);
}

void TPluginsLabelDbComponent::UpdatePlugins(const std::vector<TPluginEntry> &plugins) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    // Taken once, before any write. Plug-ins added below are not in it, so the closing loop cannot
    // disable them.
    const TStoredPluginMap stored = SLoadAllPluginFiles(*mDatabase);
    std::set<std::int32_t> seen;
    for (const TPluginEntry &plugin : plugins) {
        // The path is used in its joined "::" form on both sides; the split pieces in the stored
        // row play no part in the match.
        const auto found = stored.find(SPluginEntryKey(plugin.mDeviceId, plugin.mPath, plugin.mName));
        if (found == stored.end()) {
            // A new row gets its place and a clear disabled flag here. The inner transaction joins
            // the one opened above.
            SetPluginEnabled(mDatabase->AddOrUpdatePlugin(plugin), true);
            continue;
        }
        const TStoredPluginEntry &row = found->second;
        // A row at version 7 is written again, a row at version 8 is left as it is.
        if (row.mScannerVersion != kCurrentPluginRowVersion)
            mDatabase->AddOrUpdatePlugin(plugin);
        if ((row.mFlags & kDisabledPluginFlag) != 0)
            SetPluginEnabled(row.mFileId, true);
        // Marks the row as listed by the host; an unmarked row is disabled below.
        seen.insert(row.mFileId);
    }
    // Rows that are already disabled pass through here again, which leaves their flag and place
    // unchanged.
    for (const auto &[key, row] : stored)
        if (seen.count(row.mFileId) == 0)
            SetPluginEnabled(row.mFileId, false);
    SCommitTransaction(transaction);
}

TStoredPluginMap SLoadAllPluginFiles(TFileDatabase &database) {
    TDbStatementRef query = SRegisteredStatement(database, KLoadAllPluginsQuery);
    TStoredPluginMap stored;
    while (query->Next()) {
        query->CheckColumnCount(kStoredPluginColumns);
        const TString path = SColumnText(*query, 3);
        TStoredPluginEntry row;
        row.mFileId = SColumnInt(*query, 0);
        row.mName = SColumnText(*query, 1);
        row.mFlags = SColumnInt(*query, 2);
        row.mPath = path.Split(SPluginPathSeparator());
        row.mScannerVersion = SColumnInt(*query, 5);
        // The move is only a cast at this point: the key, which needs the row's name, is complete
        // before try_emplace takes the row over.
        stored.try_emplace(SPluginEntryKey(SColumnText(*query, 4), path, row.mName), std::move(row));
    }
    return stored;
}

// Device id "d", path "A::B" and name "N" give "d/A::B/N". UpdatePlugins and SLoadAllPluginFiles
// both build keys here; a change to one side alone would make stored plug-ins look new.
TString SPluginEntryKey(const TString &deviceId, const TString &path, const TString &name) {
    return deviceId + TString(u"/") + path + TString(u"/") + name;
}
