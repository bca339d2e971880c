/*
 * Pins down the database layout: which tables and indexes a new file holds, which defaults and
 * uniqueness rules apply, and how two SQL functions convert file types. The first test creates a
 * database on disk, lets go of it and inspects the file with separate raw queries. The others use
 * an in-memory database and insert rows directly, so the rules they see come from the schema
 * itself. Adding a table or index, or raising the version, means changing the expected values here
 * too.
 */
#include "library/TFileDatabase.h"

#include "library_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Gives the first column of the first row as text, or an empty string when there is no statement
// or no row.
std::string Column(TFileDatabase &database, const char *sql) {
    TDbStatementRef query = database.GetConnection()->CreateStatement(sql);
    std::string value;
    if (query && query->Next())
        query->GetColumnText(0, value);
    return value;
}

TEST(TFileDatabaseSchema, NewFileHoldsTheTablesAndIndexesAndNoTrigger) {
    TTempFolder folder;
    {
        // The inner block limits the life of this pointer, so that the queries below look at the
        // file after the test has let go of the database.
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
        database->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
    }
    const auto file = folder.File("lib.db");
    // The filters drop SQLite's own tables and those whose names extend search_aggregation. The
    // table search_aggregation itself stays in the list, because the pattern needs at least one
    // more character after it.
    EXPECT_EQ(SRawQuery(file,
                        "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                        "AND name NOT LIKE 'sqlite_%' AND name NOT LIKE 'search_aggregation_%' ORDER BY name)"),
              "ancestors devices fe_values fe_values_record file_devices files keywords metadata metadata_values "
              "places plugin_domains plugin_modules plugins search_aggregation version vfolder_patterns vfolders");
    // SQLite names the indexes it makes for constraints with the prefix sqlite_, so this counts
    // only the ones created by name.
    EXPECT_EQ(SRawQuery(file, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"),
              "33");
    EXPECT_EQ(SRawQuery(file, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), "0");
    EXPECT_EQ(SRawQuery(file, "SELECT sql FROM sqlite_master WHERE name = 'idx_devices_devidentifier'"),
              "CREATE UNIQUE INDEX idx_devices_devidentifier ON devices (dev_identifier)");
    // WAL mode is recorded in the database file, so a new connection still reports it.
    EXPECT_EQ(SRawQuery(file, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(SRawQuery(file, "SELECT version || '|' || platform FROM version"), "1218|1");
}

TEST(TFileDatabaseSchema, DefaultsUniquenessAndTemporaryViews) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    database->Execute("INSERT INTO files (parent_id, name) VALUES (0, 'a')");
    EXPECT_EQ(Column(*database, "SELECT colors || '|' || flags || '|' || place_id FROM files"), "1|3|0");

    // Each pair repeats a key and must pass without an error, leaving one row per table. For
    // places the first row wins: kind 2 shows up in used_places below, and kind 3 does not.
    database->Execute(
        "INSERT INTO ancestors VALUES (2, 1); INSERT INTO ancestors VALUES (2, 1);"
        "INSERT INTO places (file_id, folder_kind) VALUES (5, 2); INSERT INTO places (file_id, folder_kind) "
        "VALUES (5, 3);"
        "INSERT INTO keywords VALUES (1, 2); INSERT INTO keywords VALUES (1, 2);"
        "INSERT INTO file_devices VALUES (1, 2); INSERT INTO file_devices VALUES (1, 2);");
    // Four counts of one are joined as text, hence "1111" and not a sum.
    EXPECT_EQ(Column(*database, "SELECT (SELECT count(*) FROM ancestors) || (SELECT count(*) FROM places) || "
                                "(SELECT count(*) FROM keywords) || (SELECT count(*) FROM file_devices)"),
              "1111");
    database->Execute("INSERT INTO devices (dev_identifier) VALUES ('device:vst3:instr:x')");
    // Devices are stricter than the tables above: a repeated identifier is an error and is not
    // quietly skipped.
    EXPECT_THROW(database->Execute("INSERT INTO devices (dev_identifier) VALUES ('device:vst3:instr:x')"), TException);

    database->Execute("INSERT INTO files (parent_id, name) VALUES (0, '<plugins>'), (0, '<keywords>'), (0, '<packs>')");
    // Kind 2 comes from the places table. The other three appear once the top-level entries with
    // the special names exist, without rows of their own in places.
    EXPECT_EQ(Column(*database, "SELECT group_concat(folder_kind) FROM (SELECT folder_kind FROM used_places ORDER BY "
                                "folder_kind)"),
              "2,10,14,15");
    // The view roots is narrower, with one row against the four in used_places.
    EXPECT_EQ(Column(*database, "SELECT count(*) FROM roots"), "1");
}

TEST(TFileDatabaseSchema, FileKindFunctionTakesIntegersTextsAndNull) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    const std::string folderKind = std::to_string(TFileDatabase::MapFileTypeToFileKind(nullptr, 0x666C6472)); // 'fldr'
    // 1718379634 is 0x666C6472, the four letters of fldr with the first in the highest byte. The
    // same number given as text must lead to the same kind, and NULL is treated like type 0.
    EXPECT_EQ(Column(*database, "SELECT map_filetype_to_filekind(1718379634)"), folderKind);
    EXPECT_EQ(Column(*database, "SELECT map_filetype_to_filekind('1718379634')"), folderKind);
    EXPECT_EQ(Column(*database, "SELECT map_filetype_to_filekind(NULL)"),
              std::to_string(TFileDatabase::MapFileTypeToFileKind(nullptr, 0)));
    EXPECT_EQ(Column(*database, "SELECT str2fourcc('fldr')"), "1718379634");
}

} // namespace
