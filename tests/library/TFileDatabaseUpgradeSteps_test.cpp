/*
 * Brings library files of older versions to the current one through the upgrade handler of
 * OpenAndMarkOpen, then compares schema and data with what a new file has. A test writes a file
 * with raw SQL, opens it as a TFileDatabase whose handler selects and runs translator steps,
 * closes it and reads it back over a raw connection. The raw statements come after the scope that
 * owns the database has ended. Further tests cover files that no chain of steps reaches, a step
 * that fails in SQL, and a full disk, where the file has to survive.
 */
#include "library/DbSchemaFiles.h"
#include "library/DbSchemaJson.h"
#include "library/TFileDatabase.h"
#include "library/TVersionTranslators.h"

#include "library_test_support.h"
#include "shared/base/AFileTypes.h"
#include "shared/database/LibrarySqlFunctions.h"
#include "streams/WholeFileFunctions.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using zorvant::testing::LogCapture;

// The result is the code as decimal text, ready to be spliced into SQL or compared with query
// output. The array type accepts exactly four characters and the terminator, so a code of another
// length does not compile.
std::string Id(const char (&code)[5]) { return std::to_string(AFileTypes::MakeTypeId(code)); }

// Tables with their columns (name, type, not null, default, key) and AUTOINCREMENT, and the indexes
// with their table, uniqueness and columns: everything the statements depend on. The full-text
// table is given by its SQL, as a plain connection lacks its tokenizer. lastColumns are put at the
// end of their table, as a file that was upgraded has them.
std::string SchemaOf(const std::filesystem::path &file, const std::map<std::string, std::string> &lastColumns = {}) {
    // Each table gives one line, sorted by name, in which '-' stands for a missing default. The
    // ancestors table of version 19 reads "ancestors 0: file_id INTEGER 0 - 0, ancestor_id INTEGER
    // 0 - 0". The second name filter also leaves out the shadow tables that SQLite keeps for the
    // full-text table.
    std::string tables = SRawQuery(
        file, "SELECT group_concat(entry, char(10)) FROM (SELECT m.name || ' ' || (instr(m.sql, 'AUTOINCREMENT') > 0) "
              "|| ': ' || (SELECT group_concat(c, ', ') FROM (SELECT p.name || ' ' || p.type || ' ' || p.\"notnull\" "
              "|| ' ' || ifnull(p.dflt_value, '-') || ' ' || p.pk AS c FROM pragma_table_info(m.name) AS p ORDER BY "
              "p.cid)) AS entry FROM sqlite_master AS m WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' AND "
              "m.name NOT LIKE 'search_aggregation%' ORDER BY m.name)");
    // Cuts the column's entry out of its table's line and puts it back at the end of that line.
    // The map holds one column for a table.
    for (const auto &[table, column] : lastColumns) {
        // The newline in front ties the match to the start of a line, so the table must not be the
        // first in name order, which has no newline before it.
        const std::size_t line = tables.find("\n" + table + " ");
        // The entry is taken with its leading comma, so the column must not be the first of its
        // table. The space after the name keeps a longer name with the same beginning from
        // matching.
        const std::size_t at = tables.find(", " + column + " ", line);
        // The search starts behind the entry's own ", " and stops at the next comma or line end.
        // For the last column of the last table it finds neither, and substr and erase then run to
        // the end of the string.
        const std::size_t end = tables.find_first_of(",\n", at + 2);
        const std::string entry = tables.substr(at, end - at);
        tables.erase(at, end - at);
        // line is the newline in front of the table, so the search for the line's end begins one
        // character later. The last table has no newline after it and takes the entry at the end
        // of the string.
        tables.insert(tables.find('\n', line + 1) == std::string::npos ? tables.size() : tables.find('\n', line + 1),
                      entry);
    }
    // Indexes that SQLite makes for a UNIQUE clause have no SQL and a generated name, so they
    // appear as 'auto' and count as unique. Sorting by the finished entry makes the text
    // independent of the order in which the indexes were created.
    const std::string indexes = SRawQuery(
        file,
        "SELECT group_concat(entry, char(10)) FROM (SELECT (CASE WHEN m.sql IS NULL THEN 'auto' ELSE m.name END) || ' "
        "ON ' || m.tbl_name || ' ' || "
        "ifnull(m.sql LIKE 'CREATE UNIQUE%', 1) || ' (' || (SELECT group_concat(i.name, ', ') FROM (SELECT name FROM "
        "pragma_index_info(m.name) ORDER BY seqno) AS i) || ')' AS entry FROM sqlite_master AS m WHERE "
        "m.type = 'index' ORDER BY entry)");
    const std::string search = SRawQuery(file, "SELECT sql FROM sqlite_master WHERE name = 'search_aggregation'");
    return tables + "\n--\n" + indexes + "\n--\n" + search;
}

// The golden description of the current schema in the test files.
zorvant::filesystem::path SGoldenSchemaFile() {
    return NDbSchema::SSchemaFolder() / NDbSchema::SSchemaFileName(TFileDatabase::kLatestVersion);
}

// Takes a database that is already open, so it also serves tests that have not closed theirs. The
// captured log is printed with a failure.
void SExpectGoldenSchema(TDatabaseControl &database) {
    const TTestFilesFolder testFiles;
    LogCapture log;
    EXPECT_TRUE(NDbSchema::SMatchesSchemaFile(database, SGoldenSchemaFile())) << log.lines();
}

// A file that some road brought to the current version has the schema of the golden description,
// and what that description leaves out as well: the column order of every table (the given
// columns last, where an upgrade added them), the UNIQUE ... ON CONFLICT IGNORE clauses, the
// unique device index and the full-text table's tokenizer and prefixes.
void SExpectCurrentSchema(const std::filesystem::path &file, const std::vector<std::string> &lastColumns = {}) {
    {
        // Opened without options and with an empty handler, as the file must already be at the
        // latest version. The block ends the connection before the raw statements below write to
        // the same file.
        TPtr<TFileDatabase> database(new TFileDatabase(0));
        database->OpenAndMarkOpen(file.u16string(), {});
        SExpectGoldenSchema(*database);
    }
    const TTestFilesFolder testFiles;
    const TPtr<NDbSchema::TSchema> golden = NDbSchema::SFromJson(SReadTextFile(SGoldenSchemaFile()));
    // In a helper this leaves only the helper; the calling test goes on with its next statement.
    ASSERT_TRUE(golden);
    // A plain connection lacks the tokenizer that the full-text table needs.
    for (const NDbSchema::TTable &table : golden->mTables) {
        if (table.mVirtual)
            continue;
        const std::string name = table.mName.ToStdString();
        // Columns named in lastColumns as "table.column" collect in last, the others in order,
        // both in the golden sequence. With "plugin_domains.relpath" given, relpath moves behind
        // the table's other columns, wherever the golden description has it.
        std::string order, last;
        for (const NDbSchema::TColumn &column : table.mColumns) {
            const std::string entry = name + "." + column.mName.ToStdString();
            std::string &into =
                std::find(lastColumns.begin(), lastColumns.end(), entry) != lastColumns.end() ? last : order;
            into += (into.empty() ? "" : ",") + column.mName.ToStdString();
        }
        if (!last.empty())
            order += "," + last;
        // group_concat without a separator joins with a plain comma, the same form that order was
        // built in.
        EXPECT_EQ(SRawQuery(file, "SELECT group_concat(name) FROM (SELECT name FROM pragma_table_info('" + name +
                                      "') ORDER BY cid)"),
                  order)
            << name;
    }
    // Each table gets two rows that its UNIQUE clause treats as equal. For places the folder kinds
    // differ, as the clause covers file_id alone. Without ON CONFLICT IGNORE the second insert
    // would fail, and without UNIQUE both rows would stay. The ids lie far above those the tests
    // use.
    SRawExecute(file, "INSERT INTO ancestors VALUES (900001, 900002); INSERT INTO ancestors VALUES (900001, 900002);"
                      "INSERT INTO places (file_id, folder_kind) VALUES (900001, 2);"
                      "INSERT INTO places (file_id, folder_kind) VALUES (900001, 3);"
                      "INSERT INTO keywords VALUES (900001, 900002); INSERT INTO keywords VALUES (900001, 900002);"
                      "INSERT INTO file_devices VALUES (900001, 900002);"
                      "INSERT INTO file_devices VALUES (900001, 900002);");
    // The four counts are glued into one text in the order ancestors, places, keywords,
    // file_devices. "1211" would mean that places kept both of its rows.
    EXPECT_EQ(SRawQuery(file, "SELECT (SELECT count(*) FROM ancestors WHERE file_id = 900001) || (SELECT count(*) "
                              "FROM places WHERE file_id = 900001) || (SELECT count(*) FROM keywords WHERE file_id = "
                              "900001) || (SELECT count(*) FROM file_devices WHERE file_id = 900001)"),
              "1111");
    // The probe rows go again, because callers check the contents of these tables afterwards.
    SRawExecute(file, "DELETE FROM ancestors WHERE file_id = 900001; DELETE FROM places WHERE file_id = 900001;"
                      "DELETE FROM keywords WHERE file_id = 900001; DELETE FROM file_devices WHERE file_id = 900001");
    EXPECT_EQ(SRawQuery(file, "SELECT \"unique\" FROM pragma_index_list('devices') WHERE name = "
                              "'idx_devices_devidentifier'"),
              "1");
    const std::string search = SRawQuery(file, "SELECT sql FROM sqlite_master WHERE name = 'search_aggregation'");
    EXPECT_NE(search.find("tokenize=ZorvantTokenizer"), std::string::npos) << search;
    EXPECT_NE(search.find("prefix=\"2,4,6\""), std::string::npos) << search;
}

// A new library file, then changed by raw SQL.
void SCreateFileAndChange(const std::filesystem::path &file, const std::string &sql) {
    {
        // The inner block closes the database before the raw connection changes the file. The new
        // file has the current schema, so SQL that lowers the version number changes the number
        // alone and leaves the tables in their current form.
        TPtr<TFileDatabase> made(new TFileDatabase(KDbOptionMayCreate));
        made->OpenAndMarkOpen(file.u16string(), {});
    }
    SRawExecute(file, sql);
}

// The two device keys that the device tables are filled from; the front end installs the whole
// registry.
TMetadataKeyFacts SFindDeviceKey(std::string_view name) {
    // Each name is answered with its four-character type code, "device-id" with DvId for example;
    // other names get an empty record.
    if (name == "device-id")
        return {"device-id", AFileTypes::MakeTypeId("DvId"), 1, true};
    if (name == "cont-device-id")
        return {"cont-device-id", AFileTypes::MakeTypeId("DvCI"), 1, true};
    return {};
}

// Installs the lookup for the lifetime of the object, which must span the open whose steps need
// it. The destructor sets an empty lookup, not the previous one, so these objects must not be
// nested.
struct TDeviceKeyLookup {
    TDeviceKeyLookup() { SSetMetadataKeyLookup({nullptr, &SFindDeviceKey}); }
    ~TDeviceKeyLookup() { SSetMetadataKeyLookup({}); }
};

// The library file as version 19 left it, with the objects that later versions dropped.
void SCreateVersion19File(const std::filesystem::path &file) {
    // Every file row starts with scanner_version 5, so a row that a step resets to 0 stands out.
    // Only file 3 has metadata. Its key 'old-key' has no known code and carries the value 'lost',
    // which tests that unknown keys are dropped while the other three are converted.
    SRawExecute(
        file,
        "CREATE TABLE version (  version  INT,         platform INT ); INSERT INTO version VALUES (19, 1);"
        "CREATE TABLE files (file_id INTEGER PRIMARY KEY, parent_id INTEGER, file_type INTEGER, mod_date INTEGER, "
        "file_size INTEGER, aggr_id INTEGER, name TEXT, md_version INTEGER DEFAULT 0, scanner_version INTEGER "
        "DEFAULT 0, use_count INTEGER DEFAULT 0, place_id INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX files_parent_id ON files (parent_id); CREATE INDEX files_name ON files (name);"
        "CREATE VIRTUAL TABLE search_aggregation USING fts4 (sys, tags);"
        "CREATE TABLE ancestors (file_id INTEGER, ancestor_id INTEGER, UNIQUE (file_id, ancestor_id) ON CONFLICT "
        "IGNORE);"
        "CREATE INDEX ancestors_fileancestor_id ON ancestors (file_id, ancestor_id);"
        "CREATE INDEX ancestors_ancestor_id ON ancestors (ancestor_id);"
        "CREATE TABLE metadata_keys (id INTEGER PRIMARY KEY, name TEXT);"
        "CREATE TABLE metadata (file_id INTEGER, key_id INTEGER, value_id INTEGER);"
        "CREATE TABLE metadata_values (id INTEGER PRIMARY KEY, value TEXT);"
        "CREATE INDEX idx_metadata_values_value ON metadata_values (value);"
        "CREATE TABLE places (file_id INTEGER, folder_kind INTEGER, level INTEGER NOT NULL DEFAULT 0, "
        "UNIQUE (file_id) ON CONFLICT IGNORE);"
        "CREATE INDEX places_file_id ON places (file_id); CREATE INDEX places_folder_kind ON places (folder_kind);"
        "CREATE INDEX places_level ON places (level);"
        "CREATE TABLE vfolders (vfolder_id INTEGER PRIMARY KEY, group_id INTEGER, name TEXT);"
        "CREATE TABLE vfolder_patterns (vfolder_id INTEGER, name TEXT);"
        "CREATE INDEX idx_vfolder_patterns_name ON vfolder_patterns (name);"
        "CREATE TABLE counter (name TEXT, value INTEGER); INSERT INTO counter VALUES ('volume', 1);"
        "CREATE TABLE volumes (id INTEGER PRIMARY KEY, name TEXT);"
        // 1 a place, 2 a device preset never read, 3 one with metadata.
        "INSERT INTO files (file_id, parent_id, file_type, name, scanner_version) VALUES (1, 0, " +
            Id("fldr") + ", '/lib', 5), (2, 1, " + Id("xpr-") + ", 'a.xpr', 5), (3, 1, " + Id("xpr-") +
            ", 'b.xpr', 5);"
            "INSERT INTO places (file_id, folder_kind) VALUES (1, 2);"
            "INSERT INTO ancestors VALUES (2, 1), (3, 1);"
            "INSERT INTO metadata_keys VALUES (1, 'device-type'), (2, 'device-id'), (3, 'title'), (4, 'old-key');"
            "INSERT INTO metadata_values VALUES (1, 'Midi Effect'), (2, 'device:vst3:audiofx:X'), (3, 'Hello'), "
            "(4, 'lost');"
            "INSERT INTO metadata VALUES (3, 1, 1), (3, 2, 2), (3, 3, 3), (3, 4, 4);"
            "INSERT INTO vfolders VALUES (1, 0, 'v');");
}

// The handler of an open that stops at the given versions on the way to the latest and runs the
// test's code there, inside the open's transaction.
using TStops = std::map<std::int32_t, std::function<void(TFileDatabase &)>>;

// The handler keeps a reference to stops and a plain pointer to the database, so both must outlive
// the open. A temporary map would be gone by the time the handler runs.
TDatabaseControl::TUpgradeHandler SUpgradeWithStops(TFileDatabase *database, const TStops &stops) {
    return [database, &stops](std::int32_t from, std::int32_t to) {
        // current is the version the file has reached. The map yields its stops in ascending
        // order, so with stops at 22 and 27 a file of version 19 goes 19 to 22, runs the first
        // stop, then goes 22 to 27.
        std::int32_t current = from;
        for (const auto &[version, stop] : stops) {
            // No value means that no chain of steps leads to the stop. That and a failed run both
            // end the handler with false, and the remaining stops are not run.
            const std::optional<TVersionSteps> steps = SSelectVersionSteps(SVersionTranslators(), current, version);
            if (!steps || !UpdateDB(*steps, database))
                return false;
            stop(*database);
            current = version;
        }
        // The last leg goes from the last stop to the target; with an empty map it is the whole
        // way.
        const std::optional<TVersionSteps> steps = SSelectVersionSteps(SVersionTranslators(), current, to);
        return steps && UpdateDB(*steps, database);
    };
}

TDatabaseControl::TUpgradeHandler SUpgrade(TFileDatabase *database) {
    // Static because the returned handler refers to the map after this function has returned.
    static const TStops none;
    return SUpgradeWithStops(database, none);
}

// The stops add rows in the form their version had, so that later steps find data to convert.
// Values that exist only on the way are read into seen, and everything else is checked in the
// finished file.
TEST(TFileDatabaseUpgradeSteps, Version19FileReachesTheCurrentSchemaAndKeepsItsData) {
    TTempFolder folder;
    {
        TPtr<TFileDatabase> fresh(new TFileDatabase(KDbOptionMayCreate));
        fresh->OpenAndMarkOpen(folder.FileU16("fresh.db"), {});
    }
    const auto file = folder.File("lib.db");
    SCreateVersion19File(file);
    // The join names all four tables, so the statement fails if one is missing. The count is a
    // product and comes to 0 because volumes and vfolder_patterns are empty.
    ASSERT_EQ(SRawQuery(file, "SELECT count(*) FROM files, volumes, vfolder_patterns, counter"), "0");
    // Two counts side by side: 3 files and 4 metadata rows.
    ASSERT_EQ(SRawQuery(file, "SELECT (SELECT count(*) FROM files) || (SELECT count(*) FROM metadata)"), "34");

    // Filled by the stops during the open, under the version as text, and compared once the file
    // is closed.
    std::map<std::string, std::string> seen;
    const TStops stops = {
        {22, [](TFileDatabase &db) { db.Execute("INSERT INTO search_aggregation (sys) VALUES ('old text')"); }},
        {27, [](TFileDatabase &db) { db.Execute("UPDATE files SET colors = 5 WHERE file_id = 2"); }},
        {31,
         [&seen](TFileDatabase &db) {
             // group_concat skips nulls, so ifnull is needed to keep one entry for each of the
             // three files.
             seen["31"] = SColumn(db, "SELECT group_concat(ifnull(device_type, 'null')) FROM (SELECT device_type FROM "
                                      "files ORDER BY file_id)");
         }},
        {35,
         [](TFileDatabase &db) {
             // One module, one domain and one plugin, so that steps which later change these
             // tables have a row to carry over. The domain and the plugin refer to module 1, the
             // first id in the empty table.
             db.Execute("INSERT INTO plugin_modules (path) VALUES ('m.so'); INSERT INTO plugin_domains (id, "
                        "module_id) VALUES ('d', 1); INSERT INTO plugins (module_id, name, device_type) VALUES (1, "
                        "'P', 'x')");
         }},
        {38,
         [&seen](TFileDatabase &db) {
             // Reads file 3 again, as the number stored for its device type changes between
             // versions 31 and 38.
             seen["38"] = SColumn(db, "SELECT device_type || ' ' || device_id FROM files WHERE file_id = 3");
         }},
        {49,
         [](TFileDatabase &db) {
             // Together with file 3's vst3 identifier, this and the next statement give three
             // kinds of device id. The final check expects device_arch 8 for vst, 16 for vst3, 1
             // for zorvant and 0 for file 1, which has none.
             db.Execute("UPDATE files SET device_id = 'device:vst:instr:Y' WHERE file_id = 2");
             // File 4 has neither a file type nor metadata, so its file_kind is expected to be 0.
             db.Execute("INSERT INTO files (file_id, parent_id, name, device_id) VALUES (4, 1, 'z', "
                        "'device:zorvant:audiofx:Z')");
         }},
        {1201, [](TFileDatabase &db) { db.Execute("INSERT INTO fe_values (file_id, data) VALUES (2, 'x')"); }},
        {1202,
         [&seen](TFileDatabase &db) {
             // Bit 1024 should be set for file 2 alone, the one that received an fe_values row at
             // version 1201.
             seen["1202"] =
                 SColumn(db, "SELECT group_concat(flags & 1024) FROM (SELECT flags FROM files ORDER BY file_id)");
         }},
        {1205,
         [](TFileDatabase &db) {
             // Keyword nodes: 11 "zrv:auto" with child 12, 13 "mine"; assignments to all three.
             db.Execute("INSERT INTO files (file_id, parent_id, file_type, name) VALUES (10, 0, 0, '<keywords>'), "
                        "(11, 10, str2fourcc('keyw'), 'zrv:auto'), (12, 11, str2fourcc('keyw'), 'child'), (13, "
                        "10, str2fourcc('keyw'), 'mine');"
                        "INSERT INTO ancestors VALUES (11, 10), (12, 11), (12, 10), (13, 10);"
                        "INSERT INTO keywords VALUES (2, 12), (2, 13), (3, 11), (3, 13);");
         }},
        {1211,
         [](TFileDatabase &db) {
             // "mine" is an automatic keyword of 2 and 3; 3 also has it as a user keyword. Node 14
             // "deep" below it has the path "mine|deep": automatic for 2, while 4's automatic
             // keyword "deep" names no path.
             db.Execute("UPDATE files SET flags = flags | 512;"
                        "INSERT INTO files (file_id, parent_id, file_type, name) VALUES (14, 13, "
                        "str2fourcc('keyw'), 'deep');"
                        "INSERT INTO ancestors VALUES (14, 13), (14, 10);"
                        "INSERT INTO keywords VALUES (2, 14), (4, 14);"
                        "INSERT INTO metadata_values (id, value) VALUES (20, 'mine'), (21, 'mine|deep'), "
                        "(22, 'deep');"
                        "INSERT INTO metadata VALUES (2, str2fourcc('AKey'), 20), (3, str2fourcc('AKey'), 20), "
                        "(3, str2fourcc('UKey'), 20), (2, str2fourcc('AKey'), 21), (4, str2fourcc('AKey'), 22);");
         }},
    };

    // Must be in place before the open, since the device tables are filled while the steps run.
    const TDeviceKeyLookup keys;
    LogCapture log;
    {
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
        // The handler gets the plain pointer while database keeps ownership. The flag stays false
        // because the file was converted; a rebuild would have set it.
        database->OpenAndMarkOpen(file.u16string(), SUpgradeWithStops(database.Get(), stops));
        EXPECT_FALSE(database->NeedsRescanFlag());
    }
    // Counts the steps of all legs together. Stopping adds none, as each leg begins where the
    // previous one ended. There are far fewer steps than the 1199 version numbers between 19 and
    // 1218, as one step can span many.
    EXPECT_EQ(log.count("UpdateDB: Running translator "), 53) << log.lines();
    EXPECT_EQ(log.count("failed with exception"), 0) << log.lines();

    // SQLite's ALTER TABLE ADD COLUMN appends a column, so the upgraded file has these two at the
    // end of their tables. The expected side is rearranged to match.
    EXPECT_EQ(SchemaOf(file),
              SchemaOf(folder.File("fresh.db"), {{"plugin_domains", "relpath"}, {"plugin_modules", "processor"}}));
    SExpectCurrentSchema(file, {"plugin_domains.relpath", "plugin_modules.processor"});
    // The platform value 1 comes from the original version row and has to survive the change of
    // the number.
    EXPECT_EQ(SRawQuery(file, "SELECT version || '|' || platform FROM version"), "1218|1");
    for (const char *gone : {"counter", "volumes", "metadata_keys"})
        EXPECT_EQ(SRawQuery(file, std::string("SELECT count(*) FROM sqlite_master WHERE name = '") + gone + "'"), "0");

    // 'Midi Effect' became the number 3 for file 3. Files 1 and 2 have no metadata to take a type
    // from.
    EXPECT_EQ(seen["31"], "null,null,3");
    // The same type is now stored as 4, and the identifier has been copied from the metadata
    // value.
    EXPECT_EQ(seen["38"], "4 device:vst3:audiofx:X");
    EXPECT_EQ(seen["1202"], "0,1024,0,0");
    // The row added at version 22 must be gone. The content shadow table is an ordinary table, so
    // a plain connection can count it without the tokenizer.
    EXPECT_EQ(SRawQuery(file, "SELECT count(*) FROM search_aggregation_content"), "0");
    // Colours moved up by one bit; 2 was never read and is asked for again, 3 keeps its version.
    EXPECT_EQ(
        SRawQuery(file, "SELECT group_concat(file_id || ':' || colors || ':' || scanner_version || ':' || "
                        "(flags & 32) || ':' || file_kind || ':' || device_arch, ' ') FROM (SELECT * FROM "
                        "files WHERE file_id < 10 ORDER BY file_id)"),
        "1:1:5:0:" + std::to_string(TFileDatabase::MapFileTypeToFileKind(nullptr, AFileTypes::MakeTypeId("fldr"))) +
            ":0 2:11:0:32:" +
            std::to_string(TFileDatabase::MapFileTypeToFileKind(nullptr, AFileTypes::MakeTypeId("xpr-"))) +
            ":8 3:1:5:0:" +
            std::to_string(TFileDatabase::MapFileTypeToFileKind(nullptr, AFileTypes::MakeTypeId("xpr-"))) +
            ":16 4:1:0:0:0:1");
    // Known key names became their codes, the unknown one was dropped with its row; 'AKey' is gone.
    EXPECT_EQ(SRawQuery(file, "SELECT group_concat(key, ',') FROM (SELECT key FROM metadata ORDER BY file_id, key)"),
              Id("DvId") + "," + Id("DvTy") + "," + Id("UKey") + "," + Id("titl"));
    // One module joined with one domain gives a single text: processor 1, path "m.so", and '-' for
    // a relpath that is null. A lost or doubled row would change it.
    EXPECT_EQ(
        SRawQuery(file,
                  "SELECT group_concat(p.processor || p.path || ifnull(d.relpath, '-')) FROM plugin_modules AS p, "
                  "plugin_domains AS d"),
        "1m.so-");
    // The plugin keeps its name, has a null sdk_version, shown as '-', and flags of 0.
    EXPECT_EQ(SRawQuery(file, "SELECT name || ifnull(sdk_version, '-') || flags FROM plugins"), "P-0");
    // The seven files are 1 to 4, 10, 13 and 14. Bit 1024, still set for file 2 at version 1202,
    // is cleared again by now.
    EXPECT_EQ(SRawQuery(file, "SELECT count(*) || ' ' || sum(flags & 1024) || ' ' || max(fe_version) FROM files"),
              "7 0 0");
    EXPECT_EQ(SRawQuery(file, "SELECT count(*) FROM fe_values"), "0");
    // The stop at 1211 set this bit on every file, so a sum of 0 shows that a later step cleared
    // it everywhere.
    EXPECT_EQ(SRawQuery(file, "SELECT sum(flags & 512) FROM files"), "0");
    // The "zrv:" tree went with its assignments and ancestor rows; the automatic-only assignment of
    // 2 went, the one that 3's user keyword also names stayed.
    EXPECT_EQ(SRawQuery(file, "SELECT group_concat(file_id) FROM (SELECT file_id FROM files WHERE file_id >= 10 "
                              "ORDER BY file_id)"),
              "10,13,14");
    // File 4 keeps node 14 because its automatic keyword "deep" is not the path "mine|deep". File
    // 2 had that path as an automatic keyword and loses the node.
    EXPECT_EQ(SRawQuery(file, "SELECT group_concat(file_id || '>' || keyw_id, ' ') FROM (SELECT * FROM keywords "
                              "ORDER BY file_id)"),
              "3>13 4>14");
    // File 4 was inserted without an ancestor row, and none is made up for it.
    EXPECT_EQ(SRawQuery(file, "SELECT group_concat(file_id || '>' || ancestor_id, ' ') FROM (SELECT * FROM "
                              "ancestors ORDER BY file_id, ancestor_id)"),
              "2>1 3>1 13>10 14>10 14>13");
    // Only file 3 has its identifier in the metadata. Files 2 and 4 carry one just in
    // files.device_id, which yields no row here.
    EXPECT_EQ(SRawQuery(file, "SELECT group_concat(fd.file_id || ' ' || d.dev_identifier) FROM file_devices AS fd "
                              "JOIN devices AS d ON d.id = fd.devices_id"),
              "3 device:vst3:audiofx:X");
    EXPECT_EQ(SRawQuery(file, "SELECT name FROM vfolders WHERE vfolder_id = 1"), "v");
}

TEST(TFileDatabaseUpgradeSteps, OneStepFromTheLastVersion) {
    TTempFolder folder;
    const auto file = folder.File("lib.db");
    // Only the version number goes back; the tables already have the current form, so the step
    // from 1217 has to cope with that.
    SCreateFileAndChange(file, "UPDATE version SET version = 1217; INSERT INTO files (name) VALUES ('kept')");
    LogCapture log;
    {
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
        database->OpenAndMarkOpen(file.u16string(), SUpgrade(database.Get()));
        EXPECT_FALSE(database->NeedsRescanFlag());
    }
    // This total and the next count together show that the step from 1217 to 1218 ran once and no
    // other step ran.
    EXPECT_EQ(log.count("UpdateDB: Running translator "), 1);
    EXPECT_EQ(log.count("UpdateDB: Running translator 1217:1218: "), 1);
    EXPECT_EQ(SRawQuery(file, "SELECT version FROM version"), "1218");
    EXPECT_EQ(SRawQuery(file, "SELECT name FROM files"), "kept");
    // No columns are given as last, since the tables were created in their current form and not
    // extended.
    SExpectCurrentSchema(file);
}

// Files that no chain upgrades, and files whose upgrade fails on the way, are rebuilt; nothing of
// their content stays, and the library asks for a rescan.
TEST(TFileDatabaseUpgradeSteps, UnupgradableFilesAreRebuilt) {
    struct TCase {
        std::int32_t mVersion;
        const char *mLog; // expected in the log, "" for nothing
    };
    // For the first four versions no chain of steps exists, so no translator may start. Version
    // 1215 has a chain, but its first step fails because the file already has the current tables.
    const TCase cases[] = {
        {18, ""},
        {10, ""},
        {60, ""},
        {1100, ""},
        // fe_values_record exists already: the step's CREATE TABLE fails.
        {1215, "UpdateDB: translator 1216 failed with exception: "},
    };
    for (const TCase &test : cases) {
        TTempFolder folder;
        const auto file = folder.File("lib.db");
        SCreateFileAndChange(file, "UPDATE version SET version = " + std::to_string(test.mVersion) +
                                       "; INSERT INTO files (name) VALUES ('gone')");
        LogCapture log;
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
        TFileDatabase *raw = database.Get();
        // Kept in a variable because the handler below captures it by reference and calls it
        // during the open.
        const auto upgrade = SUpgrade(raw);
        // The rebuild runs only when the steps answer false, so a successful upgrade would leave
        // the rows in place and the checks below would fail.
        database->OpenAndMarkOpen(file.u16string(), [raw, &upgrade](std::int32_t from, std::int32_t to) {
            return upgrade(from, to) || raw->Upgrade(from, to);
        });
        EXPECT_TRUE(database->NeedsRescanFlag()) << test.mVersion;
        // The row 'gone' was there before the open; a count of 0 shows that the file was rebuilt
        // and not just given a new number.
        EXPECT_EQ(SColumn(*database, "SELECT count(*) FROM files"), "0") << test.mVersion;
        EXPECT_EQ(SColumn(*database, "SELECT version FROM version"), "1218") << test.mVersion;
        // The text names a step by the version it starts from. After the step from 1215 has
        // failed, the one from 1216 must not run.
        EXPECT_FALSE(log.contains("Running translator 1216:")) << test.mVersion;
        // With an empty mLog the log may hold no line of UpdateDB at all, which shows that the
        // chain was refused before any step started.
        if (*test.mLog != '\0')
            EXPECT_TRUE(log.contains(test.mLog)) << test.mVersion << log.lines();
        else
            EXPECT_FALSE(log.contains("UpdateDB:")) << test.mVersion << log.lines();
        // Last: its own log capture starts empty.
        SExpectGoldenSchema(*database);
    }
}

// A step that fails because the disk is full must not cost the user the library: the open fails
// and the file stays as it was.
TEST(TFileDatabaseUpgradeSteps, AFailureOfTheMachineKeepsTheFile) {
    TTempFolder folder;
    const auto file = folder.File("lib.db");
    SCreateFileAndChange(file, "UPDATE version SET version = 1217; INSERT INTO files (name) VALUES ('kept')");
    TVersionSteps steps;
    // The step writes a row before it throws, so that a missing rollback would show as 'half done'
    // in the file. 13 is SQLite's result code for a full database or disk.
    SAddVersionStep(steps, new TFunctorVersionTranslator([](TFileDatabase *database) {
                        database->Execute("INSERT INTO files (name) VALUES ('half done')");
                        throw IDatabase::TDatabaseException(13, TString("database or disk is full"));
                    }),
                    1217, 1218);
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    TFileDatabase *raw = database.Get();
    // The exception has to pass through UpdateDB. Had it been turned into false, as the SQL error
    // of version 1215 is, the right side would rebuild the file and its content would be lost.
    EXPECT_THROW(database->OpenAndMarkOpen(
                     file.u16string(),
                     [raw, &steps](std::int32_t, std::int32_t) { return UpdateDB(steps, raw) || raw->Upgrade(0, 0); }),
                 IDatabase::TDatabaseException);
    // Ends the connection, so that the raw queries read what is really left in the file.
    database = nullptr;
    EXPECT_EQ(SRawQuery(file, "SELECT version FROM version"), "1217");
    // 'half done' is missing because the step's insert was undone along with the failed open.
    EXPECT_EQ(SRawQuery(file, "SELECT group_concat(name) FROM files"), "kept");
}

} // namespace
