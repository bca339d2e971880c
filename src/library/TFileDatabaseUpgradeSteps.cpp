// The upgrade history of the library schema: one step per version from 18 to the current 1218.
// Every step but the first runs its SQL on the database and then has the runner write its target
// version. The steps use no "IF EXISTS": a file that lacks an object its version must have fails
// the step, and the open rebuilds it.
//
// A table is changed by rebuilding it: the new table under a temporary name, one INSERT ... SELECT
// from the old one, DROP (which takes the old indexes along), RENAME, then the indexes.

#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "library/TImportExportDbComponent.h"
#include "library/TVersionTranslators.h"
#include "shared/base/AFileTypes.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using TBody = TFunctorVersionTranslator::TBody;

// One text may hold several statements separated by semicolons; most of the constants below rely
// on that.
void SExecute(TFileDatabase *database, const char *sql) { database->GetConnection()->Execute(sql); }

// A statement with one integer parameter, prepared, run once and released.
void SExecuteWithInt(TFileDatabase *database, const char *sql, const char *name, std::int64_t value) {
    TDbStatementRef statement = TDatabaseControl::PrepareStatement(database->GetRegistry(), sql);
    statement->BindInt64(name, value);
    statement->Execute();
}

// Turns a list of SQL texts into a step body that runs them in the given order. Only the pointers
// are kept, and the body runs long after this call, so the texts must be literals or constants
// that live as long as the program.
TBody SRun(std::vector<const char *> texts) {
    return [texts = std::move(texts)](TFileDatabase *database) {
        for (const char *sql : texts)
            SExecute(database, sql);
    };
}

// The host's document types whose files are read again when they have no metadata: set, clip,
// groove, device preset and device-group preset.
std::string SRereadDocumentsWithoutMetadataSql() {
    std::string types;
    // Builds the list for the IN clause from the type ids, with a separator before each id but the
    // first, so five types give five numbers and four commas.
    for (const AFileTypes::TFileType fileType : {11, 14, 15, 16, 17}) {
        if (!types.empty())
            types += ", ";
        types += std::to_string(AFileTypes::GetTypeId(fileType));
    }
    // The LEFT JOIN leaves md.file_id NULL exactly for files without a metadata row, and only
    // those of the listed types get scanner_version 0. Files that have metadata keep their
    // version.
    return "UPDATE files    SET scanner_version = 0  WHERE file_id IN (SELECT f.file_id                      FROM "
           "files AS f                           LEFT JOIN metadata AS md ON md.file_id = f.file_id                  "
           "   WHERE md.file_id IS NULL                       AND f.file_type IN (" +
           types + "))";
}

// The tokenizer and prefix lengths of an FTS4 table are fixed when it is created, so changing them
// means dropping it. The indexed text goes with it; nothing in this SQL fills the new table. The
// definition has to stay equal to the one in kSchemaSql.
constexpr const char *kRecreateSearchAggregationSql =
    "DROP TABLE search_aggregation;"
    "CREATE VIRTUAL TABLE search_aggregation USING fts4 (sys, tags, tokenize=ZorvantTokenizer, prefix=\"2,4,6\");";

// Shifts the colour bits up by one and sets bit 0 in every row, so that 1 now means no colour: 0
// becomes 1, 1 becomes 3 and 4 becomes 9. The column default changes from 0 to 1 to match. file_id
// is copied as it is, because parent_id and the other tables refer to it. The indexes come last
// since their names are unique within the database and stay taken until the old table is dropped.
constexpr const char *kFilesRebuild28Sql =
    "CREATE TABLE _tmpfiles (file_id INTEGER PRIMARY KEY, parent_id INTEGER, file_type INTEGER, mod_date INTEGER, "
    "file_size INTEGER, aggr_id INTEGER, name TEXT, colors INTEGER DEFAULT 1, md_version INTEGER DEFAULT 0, "
    "scanner_version INTEGER DEFAULT 0, use_count INTEGER DEFAULT 0, place_id INTEGER NOT NULL DEFAULT 0, "
    "flags INTEGER DEFAULT 3);"
    "INSERT INTO _tmpfiles (file_id, parent_id, file_type, mod_date, file_size, aggr_id, name, colors, md_version, "
    "scanner_version, use_count, place_id, flags) "
    "SELECT file_id, parent_id, file_type, mod_date, file_size, aggr_id, name, colors, md_version, scanner_version, "
    "use_count, place_id, flags FROM files;"
    "UPDATE _tmpfiles SET colors = colors << 1 | 1;"
    "DROP TABLE files;"
    "ALTER TABLE _tmpfiles RENAME TO files;"
    "CREATE INDEX files_name_filetype ON files (name, file_type);"
    "CREATE INDEX files_parent_name_id ON files (parent_id, name);"
    "CREATE INDEX files_aggr_id ON files (aggr_id);"
    "CREATE INDEX files_colors_idx ON files (colors);"
    "CREATE INDEX files_place_id_file_type_flags ON files (place_id, file_type, flags);";

// Adds device_type, filled from the text stored under the 'device-type' metadata key: Instrument
// gives 1, Audio Effect 2 and Midi Effect 3. The CASE has no ELSE and the column is listed in the
// INSERT, so a file with another text or none gets NULL, not the default 0. At this point metadata
// still refers to its keys through metadata_keys, hence the lookup by name.
constexpr const char *kFilesRebuild31Sql =
    "CREATE TABLE _tmpfiles (file_id INTEGER PRIMARY KEY, parent_id INTEGER, file_type INTEGER, "
    "file_kind INTEGER DEFAULT 0, mod_date INTEGER, file_size INTEGER, aggr_id INTEGER, name TEXT, "
    "colors INTEGER DEFAULT 1, md_version INTEGER DEFAULT 0, scanner_version INTEGER DEFAULT 0, "
    "use_count INTEGER DEFAULT 0, place_id INTEGER NOT NULL DEFAULT 0, flags INTEGER DEFAULT 3, "
    "device_type INTEGER DEFAULT 0);"
    "INSERT INTO _tmpfiles (file_id, parent_id, file_type, file_kind, mod_date, file_size, aggr_id, name, colors, "
    "md_version, scanner_version, use_count, place_id, flags, device_type) "
    "SELECT f.file_id, f.parent_id, f.file_type, f.file_kind, f.mod_date, f.file_size, f.aggr_id, f.name, f.colors, "
    "f.md_version, f.scanner_version, f.use_count, f.place_id, f.flags, "
    "CASE (SELECT mv.value FROM metadata AS md JOIN metadata_values AS mv ON mv.id = md.value_id "
    "WHERE md.file_id = f.file_id AND md.key_id = (SELECT id FROM metadata_keys WHERE name = 'device-type')) "
    "WHEN 'Instrument' THEN 1 WHEN 'Midi Effect' THEN 3 WHEN 'Audio Effect' THEN 2 END "
    "FROM files AS f;"
    "DROP TABLE files;"
    "ALTER TABLE _tmpfiles RENAME TO files;"
    "CREATE INDEX files_name_filetype ON files (name, file_type);"
    "CREATE INDEX files_parent_name_id ON files (parent_id, name);"
    "CREATE INDEX files_aggr_id ON files (aggr_id);"
    "CREATE INDEX files_colors_idx ON files (colors);"
    "CREATE INDEX files_filekind_idx ON files (file_kind);"
    "CREATE INDEX files_place_id_file_type_flags ON files (place_id, file_type, flags);"
    "CREATE INDEX files_devicetype_idx ON files (device_type);";

// Adds device_id, copied out of the 'device-id' metadata so that it can be indexed; a file without
// that metadata gets NULL. device_type is copied unchanged, so values that need correcting must be
// updated before this runs.
constexpr const char *kFilesRebuild38Sql =
    "CREATE TABLE _tmpfiles (file_id INTEGER PRIMARY KEY, parent_id INTEGER, file_type INTEGER, "
    "file_kind INTEGER DEFAULT 0, mod_date INTEGER, file_size INTEGER, aggr_id INTEGER, name TEXT, "
    "colors INTEGER DEFAULT 1, md_version INTEGER DEFAULT 0, scanner_version INTEGER DEFAULT 0, "
    "use_count INTEGER DEFAULT 0, place_id INTEGER NOT NULL DEFAULT 0, flags INTEGER DEFAULT 3, "
    "device_type INTEGER DEFAULT 0, device_id TEXT, mod_time INTEGER DEFAULT 0, edit_source TEXT, "
    "edit_date INTEGER);"
    "INSERT INTO _tmpfiles (file_id, parent_id, file_type, file_kind, mod_date, file_size, aggr_id, name, colors, "
    "md_version, scanner_version, use_count, place_id, flags, device_type, device_id, mod_time, edit_source, "
    "edit_date) "
    "SELECT f.file_id, f.parent_id, f.file_type, f.file_kind, f.mod_date, f.file_size, f.aggr_id, f.name, f.colors, "
    "f.md_version, f.scanner_version, f.use_count, f.place_id, f.flags, f.device_type, "
    "(SELECT mv.value FROM metadata AS md JOIN metadata_values AS mv ON mv.id = md.value_id "
    "WHERE md.file_id = f.file_id AND md.key_id = (SELECT id FROM metadata_keys WHERE name = 'device-id')), "
    "f.mod_time, f.edit_source, f.edit_date FROM files AS f;"
    "DROP TABLE files;"
    "ALTER TABLE _tmpfiles RENAME TO files;"
    "CREATE INDEX files_name_filetype ON files (name, file_type);"
    "CREATE INDEX files_parent_name_id ON files (parent_id, name);"
    "CREATE INDEX files_aggr_id ON files (aggr_id);"
    "CREATE INDEX files_colors_idx ON files (colors);"
    "CREATE INDEX files_filekind_idx ON files (file_kind);"
    "CREATE INDEX files_place_id_file_type_flags ON files (place_id, file_type, flags);"
    "CREATE INDEX files_devicetype_idx ON files (device_type);"
    "CREATE INDEX files_deviceid_idx ON files (device_id);";

// Removes mod_time by leaving it out of the new table and the copy. The index on file_type and
// device_type, made by the step to 39, disappears with the old table and is therefore created
// again here.
constexpr const char *kFilesRebuild41Sql =
    "CREATE TABLE _tmpfiles (file_id INTEGER PRIMARY KEY, parent_id INTEGER, file_type INTEGER, "
    "file_kind INTEGER DEFAULT 0, mod_date INTEGER, file_size INTEGER, aggr_id INTEGER, name TEXT, "
    "colors INTEGER DEFAULT 1, md_version INTEGER DEFAULT 0, scanner_version INTEGER DEFAULT 0, "
    "use_count INTEGER DEFAULT 0, place_id INTEGER NOT NULL DEFAULT 0, flags INTEGER DEFAULT 3, "
    "device_type INTEGER DEFAULT 0, device_id TEXT, edit_source TEXT, edit_date INTEGER);"
    "INSERT INTO _tmpfiles (file_id, parent_id, file_type, file_kind, mod_date, file_size, aggr_id, name, colors, "
    "md_version, scanner_version, use_count, place_id, flags, device_type, device_id, edit_source, edit_date) "
    "SELECT file_id, parent_id, file_type, file_kind, mod_date, file_size, aggr_id, name, colors, md_version, "
    "scanner_version, use_count, place_id, flags, device_type, device_id, edit_source, edit_date FROM files;"
    "DROP TABLE files;"
    "ALTER TABLE _tmpfiles RENAME TO files;"
    "CREATE INDEX files_name_filetype ON files (name, file_type);"
    "CREATE INDEX files_parent_name_id ON files (parent_id, name);"
    "CREATE INDEX files_aggr_id ON files (aggr_id);"
    "CREATE INDEX files_colors_idx ON files (colors);"
    "CREATE INDEX files_filekind_idx ON files (file_kind);"
    "CREATE INDEX files_place_id_file_type_flags ON files (place_id, file_type, flags);"
    "CREATE INDEX files_devicetype_idx ON files (device_type);"
    "CREATE INDEX files_deviceid_idx ON files (device_id);"
    "CREATE INDEX files_file_type_device_type_idx ON files (file_type, device_type);";

// Removes the device_type column that the step to 35 gave plugins. plugin_id keeps its value for
// each row.
constexpr const char *kPluginsRebuild41Sql =
    "CREATE TABLE _tmpplugins (plugin_id INTEGER PRIMARY KEY, module_id INTEGER DEFAULT 0, dev_identifier TEXT, "
    "name TEXT, vendor TEXT, version TEXT, scanstate INTEGER DEFAULT 0, enabled INTEGER DEFAULT 0);"
    "INSERT INTO _tmpplugins (plugin_id, module_id, dev_identifier, name, vendor, version, scanstate, enabled) "
    "SELECT plugin_id, module_id, dev_identifier, name, vendor, version, scanstate, enabled FROM plugins;"
    "DROP TABLE plugins;"
    "ALTER TABLE _tmpplugins RENAME TO plugins;";

// The four-character codes of the metadata key names; any other name has no code and its rows go.
constexpr const char *kMetadataRebuild43Sql =
    "CREATE TABLE _tmpmetadata (file_id INTEGER, key_id INTEGER, key INTEGER, value_id INTEGER);"
    "WITH key_codes (name, code) AS (VALUES "
    "('album', 'albm'), ('annotation', 'Anno'), ('artist', 'arts'), ('author', 'auth'), "
    "('builtin-content', 'FoBt'), ('cont-device-id', 'DvCI'), ('description', 'desc'), "
    "('device-folder', 'FoDv'), ('device-folder-equivalent', 'FoDE'), ('device-id', 'DvId'), "
    "('device-name', 'DvNm'), ('device-path', 'DvVP'), ('device-type', 'DvTy'), "
    "('document-is-backup', 'DoBc'), ('folder-display-name', 'FoNm'), ('folder-hidden-in-browse', 'FoHC'), "
    "('genre', 'genr'), ('is-plugin-force-dpi', 'PxFD'), ('is-protected-folder', 'FoPr'), "
    "('is-templates-folder', 'FoTp'), ('keyword', 'Keyw'), ('limitations', 'LmtS'), ('location', 'loct'), "
    "('pack-display-name', 'PaNm'), ('pack-unique-id', 'PaId'), ('pack-version', 'PaVr'), "
    "('patch-file', 'VxFI'), ('patch-name', 'VxNm'), ('patch-product-ids', 'VxPI'), "
    "('source-package', 'PaSr'), ('source-prod-id', 'PaPI'), ('source-prod-short', 'PaPS'), "
    "('source-product', 'PaPr'), ('source-vendor', 'PaVn'), ('title', 'titl'), ('type', 'DvCN'), "
    "('type-alias', 'DvAN'), ('uid', 'UID '), ('user-keyword', 'UKey'), ('vendor', 'vend'), "
    "('xmp-file-id', 'XFId'), ('xmp-file-type', 'XFTY'), ('year', 'year')), "
    "new_keys (old_id, key) AS (SELECT mk.id, str2fourcc(coalesce((SELECT code FROM key_codes "
    "WHERE key_codes.name = mk.name), '----')) FROM metadata_keys AS mk) "
    "INSERT INTO _tmpmetadata (file_id, key_id, key, value_id) "
    "SELECT md.file_id, md.key_id, nk.key, md.value_id FROM metadata AS md JOIN new_keys AS nk "
    "ON nk.old_id = md.key_id WHERE nk.key <> str2fourcc('----');"
    "DROP TABLE metadata;"
    "ALTER TABLE _tmpmetadata RENAME TO metadata;"
    "CREATE INDEX idx_metadata_file_id ON metadata (file_id);"
    "CREATE INDEX idx_metadata_file_id_key_id ON metadata (file_id, key_id);"
    "CREATE INDEX idx_metadata_file_id_key ON metadata (file_id, key);"
    "CREATE INDEX idx_metadata_key_id ON metadata (key_id);"
    "CREATE INDEX idx_metadata_key ON metadata (key);"
    "CREATE INDEX idx_metadata_value_id ON metadata (value_id);"
    "CREATE INDEX idx_metadata_key_id_value_id ON metadata (key_id, value_id);"
    "CREATE INDEX idx_metadata_key_value_id ON metadata (key, value_id);";

// Removes key_id, which the step before kept beside the new key column. The three indexes that
// used key_id go with the old table; the five left here are the ones kSchemaSql has.
constexpr const char *kMetadataRebuild44Sql =
    "CREATE TABLE _tmpmetadata (file_id INTEGER, key INTEGER, value_id INTEGER);"
    "INSERT INTO _tmpmetadata (file_id, key, value_id) SELECT file_id, key, value_id FROM metadata;"
    "DROP TABLE metadata;"
    "ALTER TABLE _tmpmetadata RENAME TO metadata;"
    "CREATE INDEX idx_metadata_file_id ON metadata (file_id);"
    "CREATE INDEX idx_metadata_file_id_key ON metadata (file_id, key);"
    "CREATE INDEX idx_metadata_key ON metadata (key);"
    "CREATE INDEX idx_metadata_value_id ON metadata (value_id);"
    "CREATE INDEX idx_metadata_key_value_id ON metadata (key, value_id);";

// The columns stay the same; what changes is AUTOINCREMENT on file_id. Without it SQLite may give
// the id of a deleted last row to a new file, which would then pick up rows that other tables
// still hold for the old one. The copied ids also set the point from which new ones count on. The
// index names change to the idx_ prefix, and the later rebuild relies on these columns.
constexpr const char *kFilesRebuild45Sql =
    "CREATE TABLE _tmpfiles (file_id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER, file_type INTEGER, "
    "file_kind INTEGER DEFAULT 0, mod_date INTEGER, file_size INTEGER, aggr_id INTEGER, name TEXT, "
    "colors INTEGER DEFAULT 1, md_version INTEGER DEFAULT 0, scanner_version INTEGER DEFAULT 0, "
    "use_count INTEGER DEFAULT 0, place_id INTEGER NOT NULL DEFAULT 0, flags INTEGER DEFAULT 3, "
    "device_type INTEGER DEFAULT 0, device_id TEXT, edit_source TEXT, edit_date INTEGER);"
    "INSERT INTO _tmpfiles (file_id, parent_id, file_type, file_kind, mod_date, file_size, aggr_id, name, colors, "
    "md_version, scanner_version, use_count, place_id, flags, device_type, device_id, edit_source, edit_date) "
    "SELECT file_id, parent_id, file_type, file_kind, mod_date, file_size, aggr_id, name, colors, md_version, "
    "scanner_version, use_count, place_id, flags, device_type, device_id, edit_source, edit_date FROM files;"
    "DROP TABLE files;"
    "ALTER TABLE _tmpfiles RENAME TO files;"
    "CREATE INDEX idx_files_name_filetype ON files (name, file_type);"
    "CREATE INDEX idx_files_parent_name_id ON files (parent_id, name);"
    "CREATE INDEX idx_files_aggr_id ON files (aggr_id);"
    "CREATE INDEX idx_files_colors ON files (colors);"
    "CREATE INDEX idx_files_filekind ON files (file_kind);"
    "CREATE INDEX idx_files_place_id_file_type_flags ON files (place_id, file_type, flags);"
    "CREATE INDEX idx_files_devicetype ON files (device_type);"
    "CREATE INDEX idx_files_deviceid ON files (device_id);"
    "CREATE INDEX idx_files_file_type_device_type ON files (file_type, device_type);";

// Only the key changes to AUTOINCREMENT. sdk_version and flags, appended by the step to 42, move
// to their places before scanstate.
constexpr const char *kPluginsRebuild45Sql =
    "CREATE TABLE _tmpplugins (plugin_id INTEGER PRIMARY KEY AUTOINCREMENT, module_id INTEGER DEFAULT 0, "
    "dev_identifier TEXT, name TEXT, vendor TEXT, version TEXT, sdk_version TEXT, flags INTEGER DEFAULT 0, "
    "scanstate INTEGER DEFAULT 0, enabled INTEGER DEFAULT 0);"
    "INSERT INTO _tmpplugins (plugin_id, module_id, dev_identifier, name, vendor, version, sdk_version, flags, "
    "scanstate, enabled) SELECT plugin_id, module_id, dev_identifier, name, vendor, version, sdk_version, flags, "
    "scanstate, enabled FROM plugins;"
    "DROP TABLE plugins;"
    "ALTER TABLE _tmpplugins RENAME TO plugins;";

// module_id is copied explicitly because plugins and plugin_domains refer to it. There is no
// processor column yet; the step to 47 appends it.
constexpr const char *kPluginModulesRebuild45Sql =
    "CREATE TABLE _tmp_plugin_modules (module_id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT, "
    "arch INTEGER DEFAULT 0, scanstate INTEGER DEFAULT 0, fingerprint TEXT);"
    "INSERT INTO _tmp_plugin_modules (module_id, path, arch, scanstate, fingerprint) "
    "SELECT module_id, path, arch, scanstate, fingerprint FROM plugin_modules;"
    "DROP TABLE plugin_modules;"
    "ALTER TABLE _tmp_plugin_modules RENAME TO plugin_modules;";

// The ids must survive the copy: metadata.value_id points at them, and renumbering would attach
// the wrong texts to files.
constexpr const char *kMetadataValuesRebuild45Sql =
    "CREATE TABLE _tmp_metadata_values (id INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT);"
    "INSERT INTO _tmp_metadata_values (id, value) SELECT id, value FROM metadata_values;"
    "DROP TABLE metadata_values;"
    "ALTER TABLE _tmp_metadata_values RENAME TO metadata_values;"
    "CREATE INDEX idx_metadata_values_value ON metadata_values (value);";

// vfolder_patterns refers to vfolder_id, so the ids are copied and not assigned anew.
constexpr const char *kVfoldersRebuild45Sql =
    "CREATE TABLE _tmpvfolders (vfolder_id INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER, name TEXT);"
    "INSERT INTO _tmpvfolders (vfolder_id, group_id, name) SELECT vfolder_id, group_id, name FROM vfolders;"
    "DROP TABLE vfolders;"
    "ALTER TABLE _tmpvfolders RENAME TO vfolders;";

// Adds device_arch, derived from the start of device_id, one bit per kind: 'device:vst3:x' gives
// 16 and 'device:vst:x' gives 8. The colon after "vst" keeps the two patterns apart, so their
// order does not matter. A NULL device_id matches no pattern and falls to ELSE 0. The index on
// file_id and device_id, made one step earlier, is lost with the old table and has to be made
// again.
constexpr const char *kFilesRebuild50Sql =
    "CREATE TABLE _tmpfiles (file_id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER, file_type INTEGER, "
    "subtype INTEGER DEFAULT 0, file_kind INTEGER DEFAULT 0, mod_date INTEGER, file_size INTEGER, "
    "aggr_id INTEGER, name TEXT, colors INTEGER DEFAULT 1, md_version INTEGER DEFAULT 0, "
    "scanner_version INTEGER DEFAULT 0, use_count INTEGER DEFAULT 0, place_id INTEGER NOT NULL DEFAULT 0, "
    "flags INTEGER DEFAULT 3, device_type INTEGER DEFAULT 0, device_arch INTEGER DEFAULT 0, device_id TEXT, "
    "edit_source TEXT, edit_date INTEGER);"
    "INSERT INTO _tmpfiles (file_id, parent_id, file_type, subtype, file_kind, mod_date, file_size, aggr_id, name, "
    "colors, md_version, scanner_version, use_count, place_id, flags, device_type, device_arch, device_id, "
    "edit_source, edit_date) "
    "SELECT file_id, parent_id, file_type, subtype, file_kind, mod_date, file_size, aggr_id, name, colors, "
    "md_version, scanner_version, use_count, place_id, flags, device_type, "
    "CASE WHEN device_id LIKE 'device:zorvant:%' THEN 1 WHEN device_id LIKE 'device:kxd:%' THEN 2 "
    "WHEN device_id LIKE 'device:au:%' THEN 4 WHEN device_id LIKE 'device:vst:%' THEN 8 "
    "WHEN device_id LIKE 'device:vst3:%' THEN 16 ELSE 0 END, "
    "device_id, edit_source, edit_date FROM files;"
    "DROP TABLE files;"
    "ALTER TABLE _tmpfiles RENAME TO files;"
    "CREATE INDEX idx_files_name_filetype ON files (name, file_type);"
    "CREATE INDEX idx_files_parent_name_id ON files (parent_id, name);"
    "CREATE INDEX idx_files_aggr_id ON files (aggr_id);"
    "CREATE INDEX idx_files_colors ON files (colors);"
    "CREATE INDEX idx_files_filekind ON files (file_kind);"
    "CREATE INDEX idx_files_place_id_file_type_flags ON files (place_id, file_type, flags);"
    "CREATE INDEX idx_files_devicetype ON files (device_type);"
    "CREATE INDEX idx_files_devicearch ON files (device_arch);"
    "CREATE INDEX idx_files_deviceid ON files (device_id);"
    "CREATE INDEX idx_files_file_type_device_type ON files (file_type, device_type);"
    "CREATE INDEX idx_files_fileid_deviceid ON files (file_id, device_id);";

// Covers the keyword itself and, through ancestors, the nodes below it. The named parameter occurs
// twice but is bound once.
constexpr const char *kDropReservedKeywordAssignmentsSql =
    "DELETE FROM keywords  WHERE keyw_id IN (SELECT :keywid                     UNION                    SELECT "
    "file_id                      FROM ancestors                     WHERE ancestor_id = :keywid) ";

// Removes every keyword node named "zrv:..." with its subtree, their assignments and their ancestor rows.
void SRemoveReservedKeywordTrees(TFileDatabase *database) {
    // The ids are collected in full before anything is deleted, so the query is not reading files
    // while rows are being removed from it.
    std::vector<std::int32_t> nodes;
    {
        // Both conditions are needed: an ordinary file may also have a name that starts with
        // "zrv:", and only entries of type 'keyw' are keyword nodes.
        TDbStatementRef query = TDatabaseControl::PrepareStatement(
            database->GetRegistry(),
            "SELECT file_id   FROM files  WHERE name LIKE 'zrv:%'    AND file_type = str2fourcc('keyw') ");
        while (query->Next()) {
            std::int32_t id = 0;
            query->GetColumnInt(0, id);
            nodes.push_back(id);
        }
    }
    // The three statements are prepared once and bound again for each node.
    TDbStatementRef assignments =
        TDatabaseControl::PrepareStatement(database->GetRegistry(), kDropReservedKeywordAssignmentsSql);
    TDbStatementRef tree = TDatabaseControl::PrepareStatement(database->GetRegistry(), KDeleteDescendantTreeStmt);
    TDbStatementRef closure =
        TDatabaseControl::PrepareStatement(database->GetRegistry(), KDeleteAncestorRelationsForNodeStmt);
    for (const std::int32_t id : nodes) {
        // This has to come first: it finds the nodes below the keyword through ancestors. Once
        // those rows are gone, assignments to deeper keywords would no longer be found and would
        // stay behind.
        assignments->BindInt(":keywid", id);
        assignments->Execute();
        tree->BindInt(":fileid", id);
        tree->Execute();
        closure->BindInt(":fileid", id);
        closure->Execute();
    }
}

// Empties fe_values and changes data from TEXT to BLOB. Because no file has values afterwards,
// fe_version goes back to 0 and bit 1024, which the step to 1202 set for files with values, is
// cleared. A flags value of 1027 becomes 3. The three indexes of the old table went with it and
// are created again.
constexpr const char *kRecreateFeValuesSql =
    "DROP TABLE fe_values;"
    "UPDATE files    SET fe_version = 0, flags = flags & ~1024  WHERE fe_version IS NOT NULL;"
    "CREATE TABLE fe_values (file_id INTEGER, data BLOB, hash INTEGER);"
    "CREATE INDEX idx_fe_values_fileid ON fe_values (file_id);"
    "CREATE INDEX idx_fe_values_fileid_hash ON fe_values (file_id, hash);"
    "CREATE INDEX idx_fe_values_hash_fileid ON fe_values (hash, file_id);";

// Keyword assignments that only the automatic keyword metadata ('AKey') made; an assignment that
// the same file's keyword, content keyword or user keyword metadata also names stays.
constexpr const char *kDropAutoKeywordAssignmentsSql =
    "WITH RECURSIVE keyword_paths (file_id, path) AS ("
    "  SELECT f.file_id, f.name FROM files AS f"
    "   WHERE f.parent_id IN (SELECT file_id FROM files WHERE name = '<keywords>')"
    "  UNION ALL"
    "  SELECT f.file_id, kp.path || '|' || f.name FROM files AS f JOIN keyword_paths AS kp ON f.parent_id = "
    "kp.file_id) "
    "DELETE FROM keywords WHERE ROWID IN ("
    "  SELECT k.ROWID FROM keywords AS k JOIN keyword_paths AS kp ON kp.file_id = k.keyw_id"
    "   WHERE EXISTS (SELECT 1 FROM metadata AS md JOIN metadata_values AS mv ON mv.id = md.value_id"
    "                  WHERE md.file_id = k.file_id AND fourcc2str(md.key) = 'AKey' AND mv.value = kp.path)"
    "     AND NOT EXISTS (SELECT 1 FROM metadata AS md JOIN metadata_values AS mv ON mv.id = md.value_id"
    "                      WHERE md.file_id = k.file_id"
    "                        AND md.key IN (str2fourcc('Keyw'), str2fourcc('CKey'), str2fourcc('UKey'))"
    "                        AND mv.value = kp.path))";

// devices holds each identifier once and file_devices links files to them, so a file can have
// several devices. The definitions must match those in kSchemaSql.
constexpr const char *kCreateDevicesSql =
    "CREATE TABLE devices (id INTEGER PRIMARY KEY AUTOINCREMENT, dev_identifier TEXT);"
    "CREATE UNIQUE INDEX idx_devices_devidentifier ON devices (dev_identifier);"
    "CREATE TABLE file_devices (file_id INTEGER, devices_id INTEGER, "
    "UNIQUE (file_id, devices_id) ON CONFLICT IGNORE);"
    "CREATE INDEX idx_filedevices_fileid_devicesid ON file_devices (file_id, devices_id);"
    "CREATE INDEX idx_filedevices_devicesid ON file_devices (devices_id);";

// DISTINCT is required: the unique index on dev_identifier has no conflict rule, so a repeated
// identifier would fail the insert. Two files with the same device give one devices row and two
// links. A file that names a device under both keys gives two candidate links, of which the UNIQUE
// rule of file_devices keeps one.
constexpr const char *kFillDevicesSql =
    "INSERT INTO devices (dev_identifier) SELECT DISTINCT mv.value FROM metadata AS md JOIN metadata_values AS mv "
    "ON mv.id = md.value_id WHERE md.key IN (metadatakeyid('cont-device-id'), metadatakeyid('device-id'));"
    "INSERT INTO file_devices (file_id, devices_id) SELECT md.file_id, d.id FROM metadata AS md "
    "JOIN metadata_values AS mv ON mv.id = md.value_id JOIN devices AS d ON d.dev_identifier = mv.value "
    "WHERE md.key IN (metadatakeyid('cont-device-id'), metadatakeyid('device-id'));";

// file_kind is a stored result of the mapping, so existing rows keep their old kind until this
// runs. It reads only file_type, which makes running it several times in the history harmless.
constexpr const char *kRecomputeFileKindsSql = "UPDATE files SET file_kind = map_filetype_to_filekind(file_type) ";

// Gives whole seconds, rounded down, for the mod_time stamp of the step to 32.
std::int64_t SSecondsSince1970() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Lists the steps as a chain in which each one starts at the version where the one before ends. An
// old database walks it from its own version to the end, so a step may rely on everything the
// earlier ones did, and changing an old step changes what the later ones find.
void TFileDatabase::CreateVersionTranslators(TVersionSteps &steps) {
    SAddVersionStep(steps, new TDbVersionTranslatorRecreateDb(), 18, 19);
    // The helper holds steps by reference and is used only inside this method.
    auto add = [&steps](std::int32_t from, std::int32_t to, TBody body) {
        SAddVersionStep(steps, new TFunctorVersionTranslator(std::move(body)), from, to);
    };
    // For versions that need no change to tables or rows. The step still has to exist, or the
    // chain would have a gap.
    const TBody versionOnly = [](TFileDatabase *) {};

    add(19, 20, SRun({"CREATE INDEX files_parent_name_id ON files (parent_id, name); "}));
    // Existing rows get the default of 3 as well, since SQLite applies it to them when the column
    // is added.
    add(20, 21, SRun({"ALTER TABLE files   ADD COLUMN flags INTEGER DEFAULT 3; "}));
    // This text is put together at run time, so it cannot go through SRun, which keeps only
    // pointers. It is built when the step runs.
    add(21, 22, [](TFileDatabase *database) {
        database->GetConnection()->Execute(TString::FromUtf8(SRereadDocumentsWithoutMetadataSql()));
    });
    add(22, 23, SRun({kRecreateSearchAggregationSql}));
    // The two-column indexes take over from the single ones: an index on (name, file_type) also
    // serves a search by name alone, and the one on (parent_id, name) from the step to 20 serves
    // parent_id.
    add(23, 24,
        SRun({"CREATE INDEX files_place_id_file_type_flags ON files (place_id, file_type, flags)",
              "DROP INDEX files_parent_id;DROP INDEX files_name;CREATE INDEX files_name_filetype ON files (name, "
              "file_type)"}));
    add(24, 25, SRun({"CREATE INDEX metadata_file_id_key_id ON metadata (file_id, key_id)"}));
    // Only the 'volume' row leaves counter here; the table itself stays until the step to 46.
    add(25, 26, SRun({"DELETE FROM counter WHERE name = 'volume'; DROP TABLE volumes; "}));
    // Colours start out with default 0; the next step shifts them and changes the default to 1.
    add(26, 27,
        SRun({"CREATE INDEX places_fileid_folderkind ON places (file_id, folder_kind);",
              "ALTER TABLE files   ADD COLUMN colors INTEGER DEFAULT 0; ",
              "CREATE INDEX files_colors_idx ON files (colors); "}));
    add(27, 28, SRun({kFilesRebuild28Sql}));
    // The column has to be added before the update that fills it; between the two each row holds
    // 0.
    add(28, 29,
        SRun({"ALTER TABLE files   ADD COLUMN file_kind INTEGER DEFAULT 0; CREATE INDEX files_filekind_idx ON files "
              "(file_kind); ",
              kRecomputeFileKindsSql}));
    add(29, 30, versionOnly);
    add(30, 31, SRun({kFilesRebuild31Sql}));
    // Stamps the files that have a colour with the current time. After the step to 28 a value of 1
    // means no colour, so a row with 1 keeps mod_time 0 and a row with 5 is stamped.
    add(31, 32, [](TFileDatabase *database) {
        SExecute(database, "ALTER TABLE files   ADD COLUMN mod_time INTEGER DEFAULT 0; ");
        SExecuteWithInt(database, "UPDATE files    SET mod_time = :ts  WHERE colors <> 1; ", ":ts",
                        SSecondsSince1970());
    });
    add(32, 33, SRun({kRecomputeFileKindsSql}));
    add(33, 34, SRun({kSetPendingExportForAllColoredFilesSql}));
    // The first form of the plug-in tables. Later steps reshape them: device_type goes in 41,
    // sdk_version and flags come in 42, and the keys become AUTOINCREMENT in 45.
    add(34, 35,
        SRun({"CREATE TABLE plugin_modules (module_id INTEGER PRIMARY KEY, path TEXT, arch INTEGER DEFAULT 0, "
              "scanstate INTEGER DEFAULT 0)",
              "CREATE TABLE plugin_domains (id TEXT, module_id INTEGER DEFAULT 0, enabled INTEGER DEFAULT 0)",
              "CREATE TABLE plugins (plugin_id INTEGER PRIMARY KEY, module_id INTEGER DEFAULT 0, dev_identifier TEXT, "
              "name TEXT, vendor TEXT, version TEXT, device_type TEXT, scanstate INTEGER DEFAULT 0, "
              "enabled INTEGER DEFAULT 0)"}));
    // Modules recorded before this step get NULL as their fingerprint.
    add(35, 36, SRun({"ALTER TABLE plugin_modules   ADD COLUMN fingerprint TEXT; "}));
    // SQLite adds one column per ALTER TABLE, hence two statements.
    add(36, 37,
        SRun({"ALTER TABLE files   ADD COLUMN edit_source TEXT;  ALTER TABLE files   ADD COLUMN edit_date INTEGER; "}));
    add(37, 38, [](TFileDatabase *database) {
        // MIDI effects move from 3 to their own type bit.
        SExecuteWithInt(database, "UPDATE files    SET device_type = :newdevicetypeval  WHERE device_type = 3",
                        ":newdevicetypeval", 4);
        // Runs after the update so that the copy takes over the 4. Instrument, audio effect and
        // MIDI effect are then 1, 2 and 4 and can be combined as bits.
        SExecute(database, kFilesRebuild38Sql);
    });
    add(38, 39, SRun({"CREATE INDEX files_file_type_device_type_idx ON files (file_type, device_type); "}));
    // The UNIQUE rule makes a second assignment of the same keyword to the same file a silent
    // no-op; AssignKeywordToFile can thus be repeated for a link that exists.
    add(39, 40,
        SRun({"CREATE TABLE keywords (   file_id INTEGER,   keyw_id INTEGER,   UNIQUE (file_id, keyw_id) ON CONFLICT "
              "IGNORE );  CREATE INDEX keywords_idx ON keywords (file_id, keyw_id); "}));
    add(40, 41, SRun({kFilesRebuild41Sql, kPluginsRebuild41Sql}));
    // The new columns are appended, so relpath stands after enabled here but before it in a
    // database made from kSchemaSql.
    add(41, 42,
        SRun({"ALTER TABLE plugin_domains   ADD COLUMN relpath TEXT; ",
              "ALTER TABLE plugins   ADD COLUMN sdk_version TEXT;  ALTER TABLE plugins   ADD COLUMN flags INTEGER "
              "DEFAULT 0; "}));
    // Translates each key_id into a four-character key by way of the key's name: rows under
    // 'genre' get 'genr'. A name that is not in the list becomes '----' and is filtered out, so
    // those rows are not copied. Both columns exist side by side until the next step.
    add(42, 43, SRun({kMetadataRebuild43Sql}));
    // metadata_keys is dropped only after metadata has lost key_id, the column that referred to
    // it.
    add(43, 44, SRun({kMetadataRebuild44Sql, "DROP TABLE metadata_keys; "}));
    // Gives five tables AUTOINCREMENT keys in one step. Each rebuild keeps its ids, so references
    // between the tables still hold whatever the order.
    add(44, 45,
        SRun({kFilesRebuild45Sql, kPluginsRebuild45Sql, kPluginModulesRebuild45Sql, kMetadataValuesRebuild45Sql,
              kVfoldersRebuild45Sql}));
    add(45, 46, SRun({"DROP TABLE counter;"}));
    add(46, 47, [](TFileDatabase *database) {
        // Every module recorded so far was recorded for the one processor kind there was.
        SExecute(database, "ALTER TABLE plugin_modules   ADD COLUMN processor INTEGER DEFAULT 0; ");
        // The column is added with 0 for the existing rows, which this turns into 1. Modules
        // stored later without a processor keep the default 0.
        SExecuteWithInt(database, "UPDATE plugin_modules    SET processor = :processor  WHERE processor = 0",
                        ":processor", 1);
    });
    // Appended at the end for now; the rebuild in the step to 50 moves it behind file_type.
    add(47, 48, SRun({"ALTER TABLE files   ADD COLUMN subtype INTEGER DEFAULT 0;"}));
    // keywords_idx starts with file_id and does not help a search by keyword alone, so finding the
    // files of a keyword needs its own index.
    add(48, 49,
        SRun({"CREATE INDEX idx_files_fileid_deviceid ON files (file_id, device_id); ",
              "CREATE INDEX idx_keywords_keywid ON keywords (keyw_id); "}));
    add(49, 50, SRun({kFilesRebuild50Sql}));
    // Added after the rebuild to 50, which does not list the column; the other order would have
    // lost it.
    add(50, 51, SRun({"ALTER TABLE files   ADD COLUMN fe_version INTEGER DEFAULT 0;"}));
    // data is TEXT here and becomes BLOB only in the step to 1211, when the table is created anew.
    add(51, 52, SRun({"CREATE TABLE fe_values (   file_id INTEGER,   data TEXT ); "}));
    add(52, 53, SRun({"CREATE INDEX idx_fe_values_fileid ON fe_values (file_id); "}));
    // Bridges the jump in the numbering. There are no steps for 54 to 1199.
    add(53, 1200, versionOnly);
    // Rows that already exist get NULL in hash, because the column has no default.
    add(1200, 1201,
        SRun({"ALTER TABLE fe_values   ADD COLUMN hash INTEGER;  CREATE INDEX idx_fe_values_fileid_hash ON fe_values "
              "(file_id, hash); "}));
    // Clears bit 1024 everywhere and then sets it for files that have rows in fe_values, so the
    // bit is right whatever it held before. The order matters: the other way round, all the bits
    // just set would be lost.
    add(1201, 1202,
        SRun({"UPDATE files    SET flags = flags & ~1024;UPDATE files    SET flags = flags | 1024  WHERE file_id IN "
              "(SELECT file_id FROM fe_values); "}));
    add(1202, 1203, SRun({"CREATE INDEX idx_fe_values_hash_fileid ON fe_values (hash, file_id); "}));
    add(1203, 1204, SRun({"CREATE INDEX idx_files_feversion ON files (fe_version); "}));
    add(1204, 1205, versionOnly);
    add(1205, 1206, SRemoveReservedKeywordTrees);
    add(1206, 1207, SRun({kRecomputeFileKindsSql}));
    add(1207, 1208, versionOnly);
    add(1208, 1209, versionOnly);
    // Removes values whose file no longer exists. NOT IN works here because file_id is the primary
    // key and cannot be NULL; a NULL in that list would keep each row from matching.
    add(1209, 1210, SRun({"DELETE FROM fe_values   WHERE file_id NOT IN (SELECT file_id FROM files) "}));
    add(1210, 1211, SRun({kRecreateFeValuesSql}));
    // The metadata rows under AKey must go last. The second statement uses them to tell which
    // assignments were automatic; with them gone it would find none and leave those links in
    // place. A link to 'A|B' is removed if the file names 'A|B' only under AKey, and stays if
    // Keyw, CKey or UKey names it too.
    add(1211, 1212,
        SRun({"UPDATE files    SET flags = flags & ~512 ", kDropAutoKeywordAssignmentsSql,
              "DELETE FROM metadata  WHERE key = str2fourcc('AKey'); "}));
    // Existing places get NULL as their name.
    add(1212, 1213, SRun({"ALTER TABLE places   ADD COLUMN name TEXT; "}));
    add(1213, 1214, versionOnly);
    add(1214, 1215, versionOnly);
    // The primary key allows one value per key.
    add(1215, 1216, SRun({"CREATE TABLE fe_values_record (   key   TEXT PRIMARY KEY,  value INTEGER NOT NULL ); "}));
    // The tables must exist before they are filled. The contents come from metadata already
    // stored, so no file has to be read again.
    add(1216, 1217, SRun({kCreateDevicesSql, kFillDevicesSql}));
    // The end of the chain, and so the version an upgraded database has. A further change goes in
    // as a new step that starts at 1218, together with the same change in kSchemaSql, because a
    // new database does not run these steps.
    add(1217, 1218, versionOnly);
}
