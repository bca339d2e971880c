// The schema of the library database: the tables and indexes of a new file, the temporary objects
// of every connection, and the SQL functions and tokenizer the statements rely on.

#include "library/TFileDatabase.h"
#include "library/ZorvantTokenizer.h"

// A new database is built from this text alone, an older one by the upgrade steps, so a change
// here needs a matching step. Column order can differ between the two: plugin_modules has
// processor before scanstate here, while the upgrade appends it. Statements should therefore name
// their columns. AUTOINCREMENT keeps the id of a deleted row from being given out again, which
// matters because other tables hold ids without foreign keys. The UNIQUE ... ON CONFLICT IGNORE
// tables drop a repeated row silently instead of failing the insert.
const char *const TFileDatabase::kSchemaSql =
    "CREATE TABLE files (file_id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER, file_type INTEGER, "
    "subtype INTEGER DEFAULT 0, file_kind INTEGER DEFAULT 0, mod_date INTEGER, file_size INTEGER, aggr_id INTEGER, "
    "name TEXT, colors INTEGER DEFAULT 1, md_version INTEGER DEFAULT 0, scanner_version INTEGER DEFAULT 0, "
    "use_count INTEGER DEFAULT 0, place_id INTEGER NOT NULL DEFAULT 0, flags INTEGER DEFAULT 3, "
    "device_type INTEGER DEFAULT 0, device_arch INTEGER DEFAULT 0, device_id TEXT, edit_source TEXT, "
    "edit_date INTEGER, fe_version INTEGER DEFAULT 0);"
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
    "CREATE INDEX idx_files_fileid_deviceid ON files (file_id, device_id);"
    "CREATE VIRTUAL TABLE search_aggregation USING fts4 (sys, tags, tokenize=ZorvantTokenizer, prefix=\"2,4,6\");"
    "CREATE TABLE ancestors (file_id INTEGER, ancestor_id INTEGER, UNIQUE (file_id, ancestor_id) ON CONFLICT IGNORE);"
    "CREATE INDEX ancestors_fileancestor_id ON ancestors (file_id, ancestor_id);"
    "CREATE INDEX ancestors_ancestor_id ON ancestors (ancestor_id);"
    "CREATE TABLE metadata (file_id INTEGER, key INTEGER, value_id INTEGER);"
    "CREATE INDEX idx_metadata_file_id ON metadata (file_id);"
    "CREATE INDEX idx_metadata_file_id_key ON metadata (file_id, key);"
    "CREATE INDEX idx_metadata_key ON metadata (key);"
    "CREATE INDEX idx_metadata_value_id ON metadata (value_id);"
    "CREATE INDEX idx_metadata_key_value_id ON metadata (key, value_id);"
    "CREATE TABLE metadata_values (id INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT);"
    "CREATE INDEX idx_metadata_values_value ON metadata_values (value);"
    "CREATE TABLE places (file_id INTEGER, folder_kind INTEGER, level INTEGER NOT NULL DEFAULT 0, name TEXT, "
    "UNIQUE (file_id) ON CONFLICT IGNORE);"
    "CREATE INDEX places_file_id ON places (file_id);"
    "CREATE INDEX places_folder_kind ON places (folder_kind);"
    "CREATE INDEX places_level ON places (level);"
    "CREATE INDEX places_fileid_folderkind ON places (file_id, folder_kind);"
    "CREATE TABLE vfolders (vfolder_id INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER, name TEXT);"
    "CREATE TABLE vfolder_patterns (vfolder_id INTEGER, name TEXT);"
    "CREATE INDEX idx_vfolder_patterns_name ON vfolder_patterns (name);"
    "CREATE TABLE plugin_domains (id TEXT, module_id INTEGER DEFAULT 0, relpath TEXT, enabled INTEGER DEFAULT 0);"
    "CREATE TABLE plugin_modules (module_id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT, arch INTEGER DEFAULT 0, "
    "processor INTEGER DEFAULT 0, scanstate INTEGER DEFAULT 0, fingerprint TEXT);"
    "CREATE TABLE plugins (plugin_id INTEGER PRIMARY KEY AUTOINCREMENT, module_id INTEGER DEFAULT 0, "
    "dev_identifier TEXT, name TEXT, vendor TEXT, version TEXT, sdk_version TEXT, flags INTEGER DEFAULT 0, "
    "scanstate INTEGER DEFAULT 0, enabled INTEGER DEFAULT 0);"
    "CREATE TABLE keywords (file_id INTEGER, keyw_id INTEGER, UNIQUE (file_id, keyw_id) ON CONFLICT IGNORE);"
    "CREATE INDEX keywords_idx ON keywords (file_id, keyw_id);"
    "CREATE INDEX idx_keywords_keywid ON keywords (keyw_id);"
    "CREATE TABLE fe_values (file_id INTEGER, data BLOB, hash INTEGER);"
    "CREATE INDEX idx_fe_values_fileid ON fe_values (file_id);"
    "CREATE INDEX idx_fe_values_fileid_hash ON fe_values (file_id, hash);"
    "CREATE INDEX idx_fe_values_hash_fileid ON fe_values (hash, file_id);"
    "CREATE INDEX idx_files_feversion ON files (fe_version);"
    "CREATE TABLE fe_values_record (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE devices (id INTEGER PRIMARY KEY AUTOINCREMENT, dev_identifier TEXT);"
    "CREATE UNIQUE INDEX idx_devices_devidentifier ON devices (dev_identifier);"
    "CREATE TABLE file_devices (file_id INTEGER, devices_id INTEGER, "
    "UNIQUE (file_id, devices_id) ON CONFLICT IGNORE);"
    "CREATE INDEX idx_filedevices_fileid_devicesid ON file_devices (file_id, devices_id);"
    "CREATE INDEX idx_filedevices_devicesid ON file_devices (devices_id);";

// SQLite keeps functions and tokenizers per connection, not in the file, so this has to run on
// each connection before the schema is created, an upgrade step runs or a statement uses them.
void TFileDatabase::RegisterSqlFunctions() {
    IDatabase *connection = GetConnection();
    // The upgrade steps call this function from SQL to recompute files.file_kind, so the mapping
    // lives in mFileKindRecord and not in the SQL.
    connection->CreateFunction(TString("map_filetype_to_filekind"), mFileKindRecord);
    // The search_aggregation table names this tokenizer; without the registration, creating or
    // using that table fails.
    connection->RegisterTokenizer(TString("ZorvantTokenizer"), SZorvantTokenizerModule());
    connection->RegisterLibrarySqlFunctions();
}

// Meant for an empty database: no CREATE has IF NOT EXISTS, so a table that is already there makes
// the call fail.
void TFileDatabase::CreateSchema() { GetConnection()->Execute(kSchemaSql); }

// Temporary objects vanish with their connection, so each new connection needs this call, and
// needs it once: a second call would fail on names that already exist.
void TFileDatabase::CreateTemporaryObjects() {
    IDatabase *connection = GetConnection();
    // Being a view, it is evaluated at each use and follows later changes to places.
    connection->Execute("CREATE TEMP VIEW roots AS SELECT * FROM places WHERE level = 0;");
    // Gives each used place with its kind: a root brings its own folder_kind, the other branches a
    // fixed number. UNION removes only rows equal in both columns, so a root of kind 2 that is
    // also in unavail_places appears twice, as 2 and as 13. The last three branches match by name
    // alone, so they yield nothing until such an entry exists in files.
    connection->Execute(
        "CREATE TEMP TABLE unavail_places (file_id INTEGER PRIMARY KEY, UNIQUE (file_id) ON CONFLICT IGNORE);"
        "CREATE TEMP VIEW used_places (file_id, folder_kind) AS "
        "SELECT file_id, folder_kind FROM roots "
        "UNION SELECT file_id, 13 FROM unavail_places "
        "UNION SELECT file_id, 10 FROM files WHERE name = '<plugins>' "
        "UNION SELECT file_id, 14 FROM files WHERE name = '<keywords>' "
        "UNION SELECT file_id, 15 FROM files WHERE name = '<packs>';");
    // The set starts empty on each connection and is not stored in the database file. Inserting an
    // id twice leaves one row.
    connection->Execute("CREATE TEMP TABLE userkeywords (file_id INTEGER, UNIQUE (file_id) ON CONFLICT IGNORE);");
}
