/*
 * Builds small in-memory databases from SQL text and checks the schema that is read back from
 * them. The helpers create the database and look up tables and columns by name; the tests then
 * compare types, keys, defaults, collations and indices. SQLite's own objects and the shadow
 * tables of virtual tables have to stay out of the result. The last two tests call the classifying
 * functions directly, without a database.
 */
#include "shared/database/DbSchemaReader.h"

#include "database_test_support.h"
#include "shared/database/TDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace NDbSchema;

namespace {

// Opens the database in memory and runs the whole schema text, which may hold several statements
// separated by semicolons. SetInMemory has to come before Open, since it decides what Open opens.
TPtr<TDatabase> memoryDatabase(const char *schema) {
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->SetInMemory();
    database->Open();
    database->Execute(schema);
    return database;
}

// The result points into the given schema, so it is valid only as long as that schema lives and
// its table list is unchanged. An unknown name gives null.
const TTable *findTable(const TSchema &schema, const char *name) {
    for (const TTable &table : schema.mTables)
        if (table.mName == name)
            return &table;
    return nullptr;
}

const TColumn *findColumn(const TTable &table, const char *name) {
    for (const TColumn &column : table.mColumns)
        if (column.mName == name)
            return &column;
    return nullptr;
}

// Keeps the order of the schema, so that comparisons with the result also check the order in which
// tables were read.
std::vector<std::string> tableNames(const TSchema &schema) {
    std::vector<std::string> names;
    for (const TTable &table : schema.mTables)
        names.push_back(table.mName.ToStdString());
    return names;
}

} // namespace

TEST(DbSchemaReader, ReadsTypesKeysDefaultsAndLeavesOutShadowTables) {
    // The fts4 table makes SQLite create helper tables such as search_aggregation_content, which
    // must not be listed. search_aggregation_other shares the prefix but has no shadow suffix, so
    // it has to stay.
    TPtr<TDatabase> database = memoryDatabase(
        "CREATE TABLE files(id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(255) NOT NULL COLLATE NOCASE, "
        "price DECIMAL(10,2), small INT4, rating REAL, count INTEGER DEFAULT 0, kind varchar);"
        "CREATE VIRTUAL TABLE search_aggregation USING fts4(words, names);"
        "CREATE TABLE search_aggregation_other(x TEXT);"
        "CREATE INDEX files_name_price ON files(name, price);"
        "CREATE TABLE uniq(u TEXT UNIQUE)");
    const TPtr<TSchema> schema = database->ReadSchema();
    ASSERT_TRUE(schema);
    EXPECT_EQ(tableNames(*schema),
              (std::vector<std::string>{"files", "search_aggregation", "search_aggregation_other", "uniq"}));

    const TTable *files = findTable(*schema, "files");
    ASSERT_NE(files, nullptr);
    EXPECT_FALSE(files->mVirtual);
    EXPECT_TRUE(files->mSql.StartsWith("CREATE TABLE files("));
    // The declared texts come from the CREATE TABLE above. INT4 and REAL have no type of their own
    // here and read as kNone, while the lower-case varchar still reads as kText. A column without
    // a default has an empty default value, not a missing one.
    struct Expected {
        const char *name;
        TType type;
        bool notNull, primaryKey, autoIncrement;
        const char *defaultValue;
    };
    for (const Expected &expected : {
             Expected{"id", kInt, false, true, true, ""},
             Expected{"name", kText, true, false, false, ""},
             Expected{"price", kNumeric, false, false, false, ""},
             Expected{"small", kNone, false, false, false, ""},
             Expected{"rating", kNone, false, false, false, ""},
             Expected{"count", kInt, false, false, false, "0"},
             Expected{"kind", kText, false, false, false, ""},
         }) {
        const TColumn *column = findColumn(*files, expected.name);
        // A missing column ends the test here, before the pointer is used; the streamed name tells
        // which loop step failed.
        ASSERT_NE(column, nullptr) << expected.name;
        EXPECT_EQ(column->mType, expected.type) << expected.name;
        EXPECT_EQ(column->mNotNull, expected.notNull) << expected.name;
        EXPECT_EQ(column->mPrimaryKey, expected.primaryKey) << expected.name;
        EXPECT_EQ(column->mAutoIncrement, expected.autoIncrement) << expected.name;
        EXPECT_EQ(column->mDefaultValue, TString(expected.defaultValue)) << expected.name;
    }
    EXPECT_EQ(findColumn(*files, "name")->mCollation, TString("NOCASE"));

    const TTable *search = findTable(*schema, "search_aggregation");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->mVirtual);
    ASSERT_EQ(search->mColumns.size(), 2u);
    // The fts4 columns were declared without a type or constraint, yet they are reported as text
    // that is not null.
    for (const TColumn &column : search->mColumns) {
        EXPECT_EQ(column.mType, kText);
        EXPECT_TRUE(column.mNotNull);
        EXPECT_FALSE(column.mPrimaryKey);
    }

    // The UNIQUE constraint on uniq makes SQLite build an automatic index as well. Only the index
    // created by name may be reported, with its columns in index order.
    ASSERT_EQ(schema->mIndices.size(), 1u);
    EXPECT_EQ(schema->mIndices[0].mName, TString("files_name_price"));
    EXPECT_EQ(schema->mIndices[0].mColumnNames, (std::vector<TString>{TString("name"), TString("price")}));
}

TEST(DbSchemaReader, NamesWithBlanksQuotesAndBracketsAreReadAsValues) {
    // Inside a quoted SQL name a doubled quote stands for one quote, so the third table is really
    // named x)"; DROP TABLE y; --. Its name must be handled as a value: if it were pasted into a
    // statement as it stands, it would end that statement early and y could be gone.
    TPtr<TDatabase> database = memoryDatabase("CREATE TABLE \"my table\"(a INT);"
                                              "CREATE TABLE \"it's\"(\"b c\" TEXT);"
                                              "CREATE TABLE \"x)\"\"; DROP TABLE y; --\"(c BLOB);"
                                              "CREATE TABLE y(d DATE);"
                                              "CREATE INDEX \"odd index'\" ON \"it's\"(\"b c\")");
    const TPtr<TSchema> schema = database->ReadSchema();
    ASSERT_TRUE(schema);
    // Tables come in order of creation, not by name: "my table" stands before "it's".
    EXPECT_EQ(tableNames(*schema), (std::vector<std::string>{"my table", "it's", "x)\"; DROP TABLE y; --", "y"}));
    EXPECT_EQ(findTable(*schema, "my table")->mColumns.at(0).mType, kInt);
    EXPECT_EQ(findTable(*schema, "it's")->mColumns.at(0).mName, TString("b c"));
    EXPECT_EQ(findTable(*schema, "x)\"; DROP TABLE y; --")->mColumns.at(0).mType, kBlob);
    EXPECT_EQ(findTable(*schema, "y")->mColumns.at(0).mType, kDate);
    ASSERT_EQ(schema->mIndices.size(), 1u);
    EXPECT_EQ(schema->mIndices[0].mColumnNames, (std::vector<TString>{TString("b c")}));
}

TEST(DbSchemaReader, SqliteObjectsAloneGiveAnEmptySchema) {
    TPtr<TDatabase> database =
        memoryDatabase("CREATE TABLE a(id INTEGER PRIMARY KEY AUTOINCREMENT, u UNIQUE); INSERT INTO a(u) VALUES(1);"
                       "ANALYZE; DROP TABLE a");
    const TPtr<TSchema> schema = database->ReadSchema();
    ASSERT_TRUE(schema);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(schema->mTables.empty()) << tableNames(*schema).front();
    EXPECT_TRUE(schema->mIndices.empty());
}

TEST(DbSchemaReader, ClosedConnectionGivesNoSchema) {
    // The database is created but not opened. The result is a null schema, which callers can tell
    // from the empty schema of an open database.
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    EXPECT_FALSE(database->ReadSchema());
}

TEST(DbSchemaReader, ColumnTypesByDeclaredText) {
    // The match ignores case and looks at the leading word, up to a bracket or blank: VARCHAR(255)
    // and "boolean not null" are recognised. The word has to match as a whole, so TEXTS is not
    // TEXT, and INT8 is an integer while INT4 has no type.
    const std::vector<std::pair<const char *, TType>> cases = {
        {"INT", kInt},
        {"integer", kInt},
        {"BIGINT", kInt},
        {"INT8", kInt},
        {"INT4", kNone},
        {"TEXT", kText},
        {"VARCHAR(255)", kText},
        {"varchar", kText},
        {"NCHAR(2)", kText},
        {"CHARACTER(20)", kText},
        {"CLOB", kText},
        {"TEXTS", kNone},
        {"REAL", kNone},
        {"DOUBLE", kNone},
        {"FLOAT", kNone},
        {"NUMERIC", kNumeric},
        {"DECIMAL(10,2)", kNumeric},
        {"DATE", kDate},
        {"DATETIME", kDateTime},
        {"BLOB", kBlob},
        {"BOOLEAN", kBool},
        {"boolean not null", kBool},
        {"", kNone},
        {"JSON", kNone},
    };
    for (const auto &[text, type] : cases)
        EXPECT_EQ(SColumnTypeOf(TString(text)), type) << text;
}

TEST(DbSchemaReader, ShadowTablesAreThoseOfVirtualTablesReadSoFar) {
    // The part before the suffix must equal a known virtual table exactly, so Search_content is no
    // shadow table, while the suffix may differ in case, as in search_SEGMENTS.
    const std::vector<TString> virtualTables = {TString("search")};
    const std::vector<std::pair<const char *, bool>> cases = {
        {"search_content", true}, {"search_SEGMENTS", true}, {"search_segdir", true},   {"search_docsize", true},
        {"search_stat", true},    {"search_other", false},   {"Search_content", false}, {"other_content", false},
    };
    for (const auto &[name, shadow] : cases)
        EXPECT_EQ(SIsShadowTable(TString(name), virtualTables), shadow) << name;
    // With no virtual table read so far, even a typical shadow name counts as an ordinary table.
    // Virtual tables therefore have to be read before their shadow tables.
    EXPECT_FALSE(SIsShadowTable(TString("search_content"), {}));
    EXPECT_TRUE(SIsSqliteObjectName(TString("SQLITE_sequence")));
    // The underscore belongs to the reserved prefix, so sqlitex is an ordinary name.
    EXPECT_FALSE(SIsSqliteObjectName(TString("sqlitex")));
}
