/*
 * Exercises a map from one sample reference to another that is kept in an SQLite database file.
 * The tests build maps from a path and a read-only flag, then check whether there is an open
 * database and whether the two prepared queries exist. A failed opening shows as null queries and
 * no open database, not as an exception. Files live in temporary folders, and the last test covers
 * the map shared by the whole process.
 */
#include "document/TFileRefMap.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zorvant::testing::TempFolder;

std::u16string SPathOf(const TempFolder &folder, const std::string &name) { return (folder / name).native(); }

// The names of the tables and indexes in a database file, read through a connection of its own.
std::string SSchemaNames(const std::u16string &path) {
    TPtr<IDatabase> database = IDatabase::Create();
    database->SetPath(zorvant::filesystem::path(path));
    database->SetReadOnly(true);
    database->Open();
    // The sorted inner SELECT makes the joined text independent of the order in which the creation
    // script makes its objects.
    TPtr<TDbStatement> names = database->CreateStatement("SELECT group_concat(name, ',') FROM "
                                                         "(SELECT name FROM sqlite_master ORDER BY name)");
    std::string text;
    // An aggregate without GROUP BY gives a single row, so one call to Next is enough.
    if (names->Next())
        names->GetColumnText(0, text);
    return text;
}

TEST(TFileRefMap, EmptyPathGivesNoDatabaseAndNoQueries) {
    for (const bool readOnly : {true, false}) {
        TPtr<TFileRefMap> map(new TFileRefMap(std::u16string(), readOnly));
        // The database object is there even without a file, so a non-null pointer does not mean an
        // open database; HasOpenDatabase answers that.
        ASSERT_NE(map->GetDatabase(), nullptr);
        EXPECT_FALSE(map->HasOpenDatabase()) << readOnly;
        EXPECT_EQ(map->GetMappingQuery(), nullptr) << readOnly;
        EXPECT_EQ(map->GetPackNameQuery(), nullptr) << readOnly;
    }
}

TEST(TFileRefMap, WritableMapOnANewFileCreatesItsTablesAndReopensWithoutCreatingAgain) {
    TempFolder folder;
    const std::u16string path = SPathOf(folder, "refs.db");
    {
        // The inner scope releases this map before the file is inspected through another
        // connection and opened again.
        TPtr<TFileRefMap> map(new TFileRefMap(path, false));
        ASSERT_TRUE(map->HasOpenDatabase());
        EXPECT_NE(map->GetMappingQuery(), nullptr);
        EXPECT_NE(map->GetPackNameQuery(), nullptr);
        // The first three values are the source, the last three its destination: looking up (1, p,
        // a.wav) further down gives (2, q, b.wav).
        map->GetDatabase()->Execute("INSERT INTO sample_mapping VALUES (1, 'p', 'a.wav', 2, 'q', 'b.wav');"
                                    "INSERT INTO pack_names VALUES ('p', 'Pack P');");
    }
    // Two tables, the index on the mapping, and the index SQLite itself makes for a uniqueness
    // constraint on pack_names.
    EXPECT_EQ(SSchemaNames(path), "pack_names,sample_mapping,sample_mapping_KEY,sqlite_autoindex_pack_names_1");

    // A second run of the creation script would fail on the existing tables and leave no database.
    TPtr<TFileRefMap> again(new TFileRefMap(path, false));
    ASSERT_TRUE(again->HasOpenDatabase());
    TDbStatement &mapping = *again->GetMappingQuery();
    mapping.BindInt(":src_type", 1).BindText(":src_packid", TString(u"p")).BindText(":src_ref", TString(u"a.wav"));
    ASSERT_TRUE(mapping.Next());
    std::int32_t type = 0;
    std::string pack, reference;
    mapping.GetColumnInt(0, type);
    mapping.GetColumnText(1, pack);
    mapping.GetColumnText(2, reference);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(pack, "q");
    EXPECT_EQ(reference, "b.wav");

    TDbStatement &packName = *again->GetPackNameQuery();
    packName.BindText(":packid", TString(u"p"));
    ASSERT_TRUE(packName.Next());
    std::string name;
    packName.GetColumnText(0, name);
    EXPECT_EQ(name, "Pack P");
}

TEST(TFileRefMap, UniqueIndexAllowsOneRedirectionPerSource) {
    TempFolder folder;
    TPtr<TFileRefMap> map(new TFileRefMap(SPathOf(folder, "refs.db"), false));
    ASSERT_TRUE(map->HasOpenDatabase());
    map->GetDatabase()->Execute("INSERT INTO sample_mapping VALUES (1, 'p', 'a.wav', 2, 'q', 'b.wav')");
    // The source (1, p, a.wav) is the same and only the destination differs, so the second row
    // breaks the unique index.
    EXPECT_THROW(map->GetDatabase()->Execute("INSERT INTO sample_mapping VALUES (1, 'p', 'a.wav', 3, 'r', 'c.wav')"),
                 TException);
}

TEST(TFileRefMap, ReadOnlyMapNeverCreates) {
    TempFolder folder;
    const std::u16string missing = SPathOf(folder, "missing.db");
    TPtr<TFileRefMap> map(new TFileRefMap(missing, true));
    EXPECT_FALSE(map->HasOpenDatabase());
    EXPECT_EQ(map->GetMappingQuery(), nullptr);
    // The failed opening may not leave even an empty file behind.
    EXPECT_FALSE(folder.exists("missing.db"));

    // An existing map opens read-only with its queries.
    const std::u16string existing = SPathOf(folder, "refs.db");
    // This temporary is destroyed at the end of the statement: it creates the file with its tables
    // and is gone before the reader opens it.
    TPtr<TFileRefMap>(new TFileRefMap(existing, false));
    TPtr<TFileRefMap> reader(new TFileRefMap(existing, true));
    EXPECT_TRUE(reader->HasOpenDatabase());
    EXPECT_NE(reader->GetPackNameQuery(), nullptr);
}

// A file that opens but holds no map leaves the map without a database, as any other failure to open
// does, rather than an open database without its queries.
TEST(TFileRefMap, FileWithoutTheMapTablesLeavesNoDatabase) {
    TempFolder folder;
    // SQLite accepts a file of zero length as an empty database, so here the failure comes from
    // the missing tables and not from the opening itself.
    folder.write("empty.db", "");
    folder.write("text.db", "not a database at all, only some text that is long enough to be a header");
    for (const char *name : {"empty.db", "text.db"}) {
        for (const bool readOnly : {true, false}) {
            TPtr<TFileRefMap> map(new TFileRefMap(SPathOf(folder, name), readOnly));
            EXPECT_FALSE(map->HasOpenDatabase()) << name << readOnly;
            EXPECT_EQ(map->GetMappingQuery(), nullptr) << name << readOnly;
            EXPECT_EQ(map->GetPackNameQuery(), nullptr) << name << readOnly;
        }
    }
    // The writable attempts did not add the tables to an existing file: it still has no bytes.
    EXPECT_EQ(folder.read("empty.db"), "");
}

TEST(TFileRefMap, FolderInTheWayLeavesNoDatabase) {
    TempFolder folder;
    // The folder takes the name, so a database file can be neither opened nor created there.
    std::filesystem::create_directory(folder.file("dir.db"));
    TPtr<TFileRefMap> map(new TFileRefMap(SPathOf(folder, "dir.db"), false));
    EXPECT_FALSE(map->HasOpenDatabase());
}

TEST(TFileRefMap, CreateReplacesTheProcessWideMap) {
    TPtr<TFileRefMap> first = TFileRefMap::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(TFileRefMap::Instance(), first);
    EXPECT_FALSE(first->HasOpenDatabase());

    // The pointer first still holds the old map, so the new one cannot get the same address and
    // the comparison below is meaningful.
    TPtr<TFileRefMap> made = TFileRefMap::Create(std::u16string(), false);
    EXPECT_EQ(TFileRefMap::Instance(), made);
    EXPECT_NE(made, first);
}

} // namespace
