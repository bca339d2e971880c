/*
 * Takes one small schema, applies a single change to a fresh copy of it and asks the comparison
 * functions whether the two still count as the same. Each case is asked in both argument orders,
 * and the equal, different and difference-text functions have to agree with one another. Separate
 * tests pin the wording of the difference text and the order that sorting leaves. The cases reach
 * tables, columns and indices by position, so they depend on the order in which the base schema is
 * filled.
 */
#include "library/DbSchemaComparison.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace NDbSchema;

// The three flags between collation and default value start false; a case that needs one set
// assigns that member itself.
TColumn SColumn(const char *name, TType type, const char *collation = "", const char *defaultValue = "") {
    return {TString(name), type, TString(collation), false, false, false, TString(defaultValue)};
}

// Builds a new schema on every call, so a test may change its copy without touching another. Table
// 0 is files with file_id and name as columns 0 and 1, table 1 is search; moving them would make
// cases change something other than what their label says.
TPtr<TSchema> SBase() {
    TPtr<TSchema> schema = TSchema::Create();
    schema->mTables.push_back({TString("files"),
                               false,
                               {SColumn("file_id", kInt), SColumn("name", kText, "NOCASE", "'x'")},
                               TString("CREATE TABLE files (file_id, name)")});
    schema->mTables.push_back({TString("search"), true, {SColumn("sys", kText)}, TString("CREATE VIRTUAL TABLE")});
    schema->mIndices.push_back(
        {TString("idx_files_name"), {TString("name"), TString("file_id")}, TString("CREATE INDEX idx_files_name")});
    return schema;
}

TEST(DbSchemaComparison, WhatCountsAndWhatDoesNot) {
    // One change to the base schema and whether the result must still compare as the same; mWhat
    // is printed when an expectation fails, since the loop gives no other hint of the case.
    struct TCase {
        const char *mWhat;
        std::function<void(TSchema &)> mChange;
        bool mSame;
    };
    // The first entry changes nothing and so proves that two separately built schemas compare
    // equal. The entries that must stay equal come first, then those that must differ. Letter case
    // is ignored in table, column and index names, collations and defaults, but not in the column
    // names an index lists.
    const std::vector<TCase> cases = {
        {"nothing", [](TSchema &) {}, true},
        {"table name case", [](TSchema &s) { s.mTables[0].mName = TString("Files"); }, true},
        {"column name case", [](TSchema &s) { s.mTables[0].mColumns[1].mName = TString("NAME"); }, true},
        {"collation case", [](TSchema &s) { s.mTables[0].mColumns[1].mCollation = TString("nocase"); }, true},
        {"default case", [](TSchema &s) { s.mTables[0].mColumns[1].mDefaultValue = TString("'X'"); }, true},
        {"index name case", [](TSchema &s) { s.mIndices[0].mName = TString("IDX_files_name"); }, true},
        {"table sql",
         [](TSchema &s) {
             // The new text even adds a UNIQUE constraint and the other table loses its text
             // altogether, yet both must be ignored: only the parsed members count.
             s.mTables[0].mSql = TString("CREATE TABLE files (file_id, name, UNIQUE (name))");
             s.mTables[1].mSql = TString();
         },
         true},
        {"index sql", [](TSchema &s) { s.mIndices[0].mSql = TString("CREATE UNIQUE INDEX"); }, true},
        {"order of tables", [](TSchema &s) { std::swap(s.mTables[0], s.mTables[1]); }, true},
        {"order of columns", [](TSchema &s) { std::swap(s.mTables[0].mColumns[0], s.mTables[0].mColumns[1]); }, true},
        {"order of index columns",
         [](TSchema &s) { std::swap(s.mIndices[0].mColumnNames[0], s.mIndices[0].mColumnNames[1]); }, true},
        {"index column case", [](TSchema &s) { s.mIndices[0].mColumnNames[0] = TString("Name"); }, false},
        {"index column", [](TSchema &s) { s.mIndices[0].mColumnNames.pop_back(); }, false},
        {"index name", [](TSchema &s) { s.mIndices[0].mName = TString("idx_files_names"); }, false},
        {"one index more", [](TSchema &s) { s.mIndices.push_back(s.mIndices[0]); }, false},
        {"table name", [](TSchema &s) { s.mTables[0].mName = TString("file"); }, false},
        {"one table less", [](TSchema &s) { s.mTables.pop_back(); }, false},
        {"virtual", [](TSchema &s) { s.mTables[1].mVirtual = false; }, false},
        {"one column more", [](TSchema &s) { s.mTables[0].mColumns.push_back(SColumn("size", kInt)); }, false},
        {"column name", [](TSchema &s) { s.mTables[0].mColumns[1].mName = TString("names"); }, false},
        {"type", [](TSchema &s) { s.mTables[0].mColumns[0].mType = kNumeric; }, false},
        {"collation", [](TSchema &s) { s.mTables[0].mColumns[1].mCollation = TString(); }, false},
        {"default", [](TSchema &s) { s.mTables[0].mColumns[1].mDefaultValue = TString("'y'"); }, false},
        {"not null", [](TSchema &s) { s.mTables[0].mColumns[0].mNotNull = true; }, false},
        {"primary key", [](TSchema &s) { s.mTables[0].mColumns[0].mPrimaryKey = true; }, false},
        {"auto-increment", [](TSchema &s) { s.mTables[0].mColumns[0].mAutoIncrement = true; }, false},
    };
    const TPtr<TSchema> base = SBase();
    for (const TCase &test : cases) {
        // Made anew for each case, so that changes do not pile up.
        TPtr<TSchema> changed = SBase();
        test.mChange(*changed);
        EXPECT_EQ(SSameSchema(*base, *changed), test.mSame) << test.mWhat;
        // Swapped arguments catch a comparison that only looks for the first schema's entries in
        // the second, which would miss an added column or index.
        EXPECT_EQ(SSameSchema(*changed, *base), test.mSame) << test.mWhat;
        EXPECT_EQ(SDifferentSchema(*base, *changed), !test.mSame) << test.mWhat;
        // The difference text doubles as an answer: it is empty exactly when the schemas are the
        // same.
        EXPECT_EQ(SSchemaDifference(*base, *changed).IsEmpty(), test.mSame) << test.mWhat;
    }
    // Comparing leaves both in their own order.
    TPtr<TSchema> reordered = SBase();
    // Now search stands before files. A comparison that sorted its arguments in place would move
    // files back to the front, and the name check below would fail.
    std::swap(reordered->mTables[0], reordered->mTables[1]);
    EXPECT_TRUE(SSameSchema(*base, *reordered));
    EXPECT_EQ(reordered->mTables[0].mName, TString("search"));
}

// The value of the first argument stands before "against", that of the second after it. A type
// change is located by table and column, while unequal counts are given as numbers only.
TEST(DbSchemaComparison, DifferenceNamesWhereTheDescriptionsPart) {
    TPtr<TSchema> changed = SBase();
    changed->mTables[0].mColumns[0].mType = kText;
    EXPECT_EQ(SSchemaDifference(*SBase(), *changed).ToStdString(), "table 'files', column 'file_id': type");
    // Starts over from the base; otherwise the changed column type would still be there beside the
    // next change.
    changed = SBase();
    changed->mTables.pop_back();
    EXPECT_EQ(SSchemaDifference(*SBase(), *changed).ToStdString(), "tables 2 against 1");
    changed = SBase();
    changed->mIndices[0].mName = TString("other");
    EXPECT_EQ(SSchemaDifference(*SBase(), *changed).ToStdString(), "index 'idx_files_name' against 'other'");
}

// The names are given out of order, with "c_" before "c" so that the shorter name has to move
// ahead of the longer one it begins.
TEST(DbSchemaComparison, SortingFoldsNamesButNotIndexColumns) {
    TPtr<TSchema> schema = TSchema::Create();
    for (const char *name : {"b", "A", "c_", "c"})
        schema->mTables.push_back({TString(name), false, {SColumn("y", kInt), SColumn("X", kInt)}, TString()});
    // The index columns hold both "b" and "B", which folding would make equal; the empty last
    // member is the SQL text.
    for (const char *name : {"i2", "I1"})
        schema->mIndices.push_back({TString(name), {TString("b"), TString("B"), TString("ab"), TString("a")}, {}});
    SSortSchema(*schema);
    std::vector<std::string> tables, columns;
    for (const TTable &table : schema->mTables)
        tables.push_back(table.mName.ToStdString());
    for (const TColumn &column : schema->mTables[0].mColumns)
        columns.push_back(column.mName.ToStdString());
    EXPECT_EQ(tables, (std::vector<std::string>{"A", "b", "c", "c_"}));
    EXPECT_EQ(columns, (std::vector<std::string>{"X", "y"}));
    ASSERT_EQ(schema->mIndices.size(), 2u);
    EXPECT_EQ(schema->mIndices[0].mName, TString("I1"));
    // Plain byte order puts "B" (66) before "a" (97). Folded names would give "a" and "ab" first,
    // so this list shows that case still counts here.
    EXPECT_EQ(schema->mIndices[0].mColumnNames,
              (std::vector<TString>{TString("B"), TString("a"), TString("ab"), TString("b")}));
}

} // namespace
