/*
 * Checks both directions of the JSON form of a database description. Descriptions built by hand go
 * through SToJson and their text is compared character by character, while JSON literals go
 * through SFromJson and the result is checked field by field or expected to be null. The round
 * trip joins the two, so that a member written but not read back shows up as a difference. The
 * remaining cases fix the limits of what is accepted: exact names, value types, nesting depth and
 * array length. Each test builds its own input and shares no state with the others.
 */
#include "library/DbSchemaJson.h"

#include "library/DbSchemaComparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace NDbSchema;

// The defaults are the unset state of a column, so a call names only what it sets. The braces fill
// TColumn by position; the three neighbouring bools could be swapped without a compile error, so
// their order has to follow the struct.
TColumn SColumn(const char *name, TType type, const char *collation = "", bool notNull = false, bool primaryKey = false,
                bool autoIncrement = false, const char *defaultValue = "") {
    return {TString(name), type, TString(collation), notNull, primaryKey, autoIncrement, TString(defaultValue)};
}

// A description in which every member of the JSON form appears at least once.
TPtr<TSchema> SFullSchema() {
    TPtr<TSchema> schema = TSchema::Create();
    // The eight columns use eight different types, kNone included. file_id sets all three flags,
    // and name carries a default that keeps its SQL quotes, 'x', as part of the text.
    schema->mTables.push_back(
        {TString("files"),
         false,
         {SColumn("file_id", kInt, "BINARY", true, true, true),
          SColumn("name", kText, "NOCASE", false, false, false, "'x'"), SColumn("data", kBlob), SColumn("on", kBool),
          SColumn("at", kDateTime), SColumn("day", kDate), SColumn("amount", kNumeric), SColumn("real", kNone)},
         TString("CREATE TABLE files (...)")});
    // Here not-null is set without the other two flags, so a reader that tied the flags together
    // would not survive the round trip.
    schema->mTables.push_back({TString("search"), true, {SColumn("sys", kText, "", true)}, TString("CREATE VIRTUAL")});
    // The index lists name before file_id, the reverse of the table, so sorting or reordering on
    // the way would change the text.
    schema->mIndices.push_back({TString("idx_files_name"), {TString("name"), TString("file_id")}, TString("CREATE")});
    return schema;
}

// Going through std::string gives an exact comparison, blanks and line breaks included, and
// readable output when a test fails.
std::string SJsonOf(const TSchema &schema) { return SToJson(schema).ToStdString(); }

TEST(DbSchemaJson, EmptyDescriptionWritesEmptyObjectsAndReadsBackEmpty) {
    EXPECT_EQ(SJsonOf(*TSchema::Create()), "{\n"
                                           "    \"type\": \"zorvant database schema vr. 1.0\",\n"
                                           "    \"tables\": {},\n"
                                           "    \"indices\": {}\n"
                                           "}");
    const TPtr<TSchema> read = SFromJson(SToJson(*TSchema::Create()));
    // A rejected text comes back as a null pointer, so this has to stop the test before read is
    // dereferenced.
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->mTables.empty());
    EXPECT_TRUE(read->mIndices.empty());
}

// Member order, "virtual?" always, the flags only when set, "default-value" only when not empty,
// "collation" always (empty without one) and "" for a type outside the enumeration.
TEST(DbSchemaJson, WritesTheMembersInTheirOrderAndLeavesOutUnsetOnes) {
    TPtr<TSchema> schema = TSchema::Create();
    // The three columns are the three cases: id sets everything, plain sets nothing, and odd has a
    // type value without a name. The default "0" is a text that is not empty, so it is written.
    schema->mTables.push_back({TString("t"),
                               false,
                               {SColumn("id", kInt, "BINARY", true, true, true, "0"), SColumn("plain", kNone),
                                SColumn("odd", static_cast<TType>(8))},
                               TString("CREATE TABLE t (id)")});
    schema->mIndices.push_back({TString("i"), {TString("id"), TString("plain")}, TString("CREATE INDEX i")});
    // The json delimiter is needed because the text itself contains a closing parenthesis followed
    // by a quote, after "CREATE TABLE t (id)", which would end a plain raw literal.
    const std::string expected = R"json({
    "type": "zorvant database schema vr. 1.0",
    "tables": {
        "t": {
            "virtual?": false,
            "sql": "CREATE TABLE t (id)",
            "columns": [
                {
                    "name": "id",
                    "type": "Int",
                    "collation": "BINARY",
                    "not-null?": true,
                    "primary-key?": true,
                    "auto-inc?": true,
                    "default-value": "0"
                },
                {
                    "name": "plain",
                    "type": "None",
                    "collation": ""
                },
                {
                    "name": "odd",
                    "type": "",
                    "collation": ""
                }
            ]
        }
    },
    "indices": {
        "i": {
            "sql": "CREATE INDEX i",
            "columns": [
                "id",
                "plain"
            ]
        }
    }
})json";
    EXPECT_EQ(SJsonOf(*schema), expected);
}

TEST(DbSchemaJson, TypeNamesAreExactAndCaseSensitive) {
    const std::vector<std::pair<TType, const char *>> names = {
        {kNone, "None"}, {kBlob, "Blob"},       {kBool, "Bool"}, {kDateTime, "DateTime"},
        {kDate, "Date"}, {kNumeric, "Numeric"}, {kInt, "Int"},   {kText, "Text"},
    };
    for (const auto &[type, name] : names) {
        EXPECT_STREQ(STypeName(type), name);
        EXPECT_EQ(STypeFromName(TString(name)), type) << name;
    }
    // EXPECT_STREQ tells a null pointer from an empty string, so values on either side of the
    // enumeration must give a real, empty text.
    EXPECT_STREQ(STypeName(static_cast<TType>(-1)), "");
    EXPECT_STREQ(STypeName(static_cast<TType>(8)), "");
    // An unknown name gives the same result as "None", so a caller cannot tell the two apart. A
    // type written as "" therefore reads back as kNone.
    for (const char *other : {"INTEGER", "int", "INT", "Int ", " Int", "text", "", "Integer"})
        EXPECT_EQ(STypeFromName(TString(other)), kNone) << other;
}

TEST(DbSchemaJson, WritingAndReadingBackKeepsEverything) {
    const TPtr<TSchema> written = SFullSchema();
    const TPtr<TSchema> read = SFromJson(SToJson(*written));
    ASSERT_TRUE(read);
    EXPECT_TRUE(SSameSchema(*written, *read));
    // Equality leaves out the SQL and the order; the text keeps both.
    EXPECT_EQ(SJsonOf(*read), SJsonOf(*written));
}

TEST(DbSchemaJson, MissingMembersKeepTheirDefaultsAndUnknownOnesAreSkipped) {
    // The unknown member "later" stands before "type", so the type need not come first. The second
    // column and the index are empty objects and must still produce entries.
    const TPtr<TSchema> read = SFromJson(TString(R"({"later": {"x": [1]}, "type": "zorvant database schema vr. 1.0",
        "tables": {"t": {"columns": [{"name": "a", "extra": 1}, {}]}}, "indices": {"i": {}}})"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->mTables.size(), 1u);
    const TTable &table = read->mTables[0];
    EXPECT_EQ(table.mName, TString("t"));
    EXPECT_FALSE(table.mVirtual);
    EXPECT_TRUE(table.mSql.IsEmpty());
    ASSERT_EQ(table.mColumns.size(), 2u);
    for (const TColumn &column : table.mColumns) {
        EXPECT_EQ(column.mType, kNone);
        EXPECT_TRUE(column.mCollation.IsEmpty());
        EXPECT_FALSE(column.mNotNull || column.mPrimaryKey || column.mAutoIncrement);
        EXPECT_TRUE(column.mDefaultValue.IsEmpty());
    }
    EXPECT_EQ(table.mColumns[0].mName, TString("a"));
    ASSERT_EQ(read->mIndices.size(), 1u);
    EXPECT_EQ(read->mIndices[0].mName, TString("i"));
    EXPECT_TRUE(read->mIndices[0].mColumnNames.empty());
}

TEST(DbSchemaJson, ColumnTypesAreReadByTheirExactName) {
    // An unknown type name leaves the column as kNone and keeps the description; a type that is
    // not a string rejects all of it, as the next test shows. "indices" is absent here and reads
    // as an empty list.
    const TPtr<TSchema> read = SFromJson(TString(R"({"type": "zorvant database schema vr. 1.0", "tables": {"t":
        {"columns": [{"type": "INTEGER"}, {"type": "int"}, {"type": "Int"}, {"type": "Text"}, {"type": ""}]}}})"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->mTables.size(), 1u);
    std::vector<TType> types;
    for (const TColumn &column : read->mTables[0].mColumns)
        types.push_back(column.mType);
    EXPECT_EQ(types, (std::vector<TType>{kNone, kNone, kInt, kText, kNone}));
    EXPECT_TRUE(read->mIndices.empty());
}

// The argument goes in as raw JSON, so the caller brings the quotes. That way "1" and "null" can
// stand for a number and a null.
std::string SWithType(const std::string &type) { return R"({"type": )" + type + R"(, "tables": {}})"; }

// Everything that is not a description as SToJson writes it reads as null.
TEST(DbSchemaJson, AnythingButAValidDescriptionReadsAsNull) {
    // Left open on purpose: each case adds the value of "tables" and the closing brace of the
    // root.
    const std::string tables = R"({"type": "zorvant database schema vr. 1.0", "tables": )";
    // Eight arrays inside the root object make nine levels, which is too deep. The accepted text
    // at the end of this test has seven arrays, so eight levels.
    const std::string deep = std::string(8, '[') + std::string(8, ']');
    const std::vector<std::string> texts = {
        // the "type"
        SWithType(R"("zorvant database schema vr. 1.1")"),
        SWithType(R"("Zorvant database schema vr. 1.0")"),
        SWithType(R"("zorvant database schema vr. 1.0 ")"),
        SWithType(R"("zorvant database schema vr. 1.")"),
        SWithType(R"("zorvant database schema vr. 1.0\u0000")"),
        SWithType("1"),
        SWithType("null"),
        R"({"tables": {}, "indices": {}})",
        // the text and its root
        R"(["zorvant database schema vr. 1.0"])",
        R"("zorvant database schema vr. 1.0")",
        "",
        "{",
        R"({"type": "zorvant database schema vr. 1.0"} {})",
        R"({"type": "zorvant database schema vr. 1.0", "later": )" + deep + "}",
        // the parts
        tables + "[]}",
        tables + R"({"t": []}})",
        tables + R"({"t": {"virtual?": 1}}})",
        tables + R"({"t": {"sql": false}}})",
        tables + R"({"t": {"columns": {}}}})",
        tables + R"({"t": {"columns": [1]}}})",
        tables + R"({"t": {"columns": [{"name": 1}]}}})",
        tables + R"({"t": {"columns": [{"name": "a\u0000b"}]}}})",
        tables + R"({"t\u0000": {}}})",
        tables + R"({"t": {"columns": [{"type": 5}]}}})",
        tables + R"({"t": {"columns": [{"not-null?": "true"}]}}})",
        tables + R"({"t": {"columns": [{"default-value": 0}]}}})",
        tables + R"({}, "indices": []})",
        tables + R"({}, "indices": {"i": {"columns": ["a", 1]}}})",
        tables + R"({}, "indices": {"i": {"columns": "a"}}})",
        tables + R"({}, "indices": {"i": {"sql": null}}})",
    };
    for (const std::string &text : texts)
        EXPECT_FALSE(SFromJson(TString::FromUtf8(text))) << text;
    // The description's own depth of five is allowed, with room to spare.
    EXPECT_TRUE(SFromJson(TString::FromUtf8(R"({"type": "zorvant database schema vr. 1.0", "later": )" +
                                            std::string(7, '[') + std::string(7, ']') + "}")));
}

// SQLite has at most 32767 columns in a table or index; a longer array is no description.
TEST(DbSchemaJson, ColumnArraysAreBoundedBySqlitesLimit) {
    // Joins count copies with commas in between: columns(3, "{}") gives {},{},{}.
    const auto columns = [](int count, const char *element) {
        std::string list;
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + std::string(element);
        return list;
    };
    const std::string head = R"({"type": "zorvant database schema vr. 1.0", )";
    // The last accepted length and the first refused one. One element too many makes the whole
    // description null; the array is not cut short.
    for (const int count : {32767, 32768}) {
        const TPtr<TSchema> table =
            SFromJson(TString::FromUtf8(head + R"("tables": {"t": {"columns": [)" + columns(count, "{}") + "]}}}"));
        const TPtr<TSchema> index =
            SFromJson(TString::FromUtf8(head + R"("indices": {"i": {"columns": [)" + columns(count, "\"a\"") + "]}}}"));
        EXPECT_EQ(static_cast<bool>(table), count == 32767) << count;
        EXPECT_EQ(static_cast<bool>(index), count == 32767) << count;
        // Only the run with 32767 has a table to look at; in the other the pointer is null.
        if (table) {
            EXPECT_EQ(table->mTables[0].mColumns.size(), 32767u);
        }
    }
}

} // namespace
