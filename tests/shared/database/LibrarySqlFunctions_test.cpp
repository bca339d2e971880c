/*
 * Runs the library's SQL functions and its collation through real SQLite statements and compares
 * type, value or error text. The fixture registers them on a fresh connection, and its small
 * helpers each evaluate one query and check the kind of result. Functions for metadata keys get
 * their data from an installed lookup, here a fake with three keys. That lookup belongs to the
 * process and not to the connection, so it is cleared after each test. Two tests work without the
 * fixture: one calls the collation directly, the other checks the registration itself.
 */
#include "shared/database/LibrarySqlFunctions.h"

#include "database_test_support.h"
#include "shared/string/case_mapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using zorvant::database::testing::LogCapture;
using zorvant::database::testing::RawConnection;

namespace {

// The one value a single-row query gives, or its error.
struct Result {
    // Starts as success with a NULL value, so a statement that gives no row, such as CREATE TABLE,
    // ends up looking the same as one that gives NULL.
    int code = SQLITE_OK;
    std::string error;
    int type = SQLITE_NULL;
    int64_t integer = 0;
    std::string text;
};

// Reads just the first column of the first row. Failures of preparing and of stepping both end up
// in code and error, so callers need not care at which of the two a function was refused.
Result Evaluate(sqlite3 *connection, const std::string &sql) {
    Result result;
    sqlite3_stmt *statement = nullptr;
    result.code = ::sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr);
    // SQLite leaves the statement null when preparing fails, so there is nothing to finalize on
    // this path.
    if (result.code != SQLITE_OK) {
        result.error = ::sqlite3_errmsg(connection);
        return result;
    }
    const int step = ::sqlite3_step(statement);
    if (step == SQLITE_ROW) {
        // The type has to be read first, because reading the value as text may convert it, after
        // which SQLite no longer defines the reported type.
        result.type = ::sqlite3_column_type(statement, 0);
        result.integer = ::sqlite3_column_int64(statement, 0);
        // The length is asked for after the text, so it is the length of the converted text; with
        // it, zero bytes inside the value are kept.
        if (const unsigned char *text = ::sqlite3_column_text(statement, 0))
            result.text.assign(reinterpret_cast<const char *>(text),
                               static_cast<size_t>(::sqlite3_column_bytes(statement, 0)));
    } else if (step != SQLITE_DONE) {
        result.code = step;
        result.error = ::sqlite3_errmsg(connection);
    }
    ::sqlite3_finalize(statement);
    return result;
}

// A failed registration ends a test already in SetUp, so the test bodies can count on the
// functions being there.
class LibrarySqlFunctions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SRegisterLibrarySqlFunctions(mConnection.get()), SQLITE_OK); }
    // Without this, a fake lookup would stay installed for later tests, and the one that expects
    // unknown keys at its start would depend on the order of running.
    void TearDown() override { SSetMetadataKeyLookup({}); }

    Result Eval(const std::string &sql) const { return Evaluate(mConnection.get(), sql); }
    // Checks the stored type too, because SQLite would quietly turn text or NULL into a number. On
    // a mismatch the test is marked as failed but goes on with the value read.
    int64_t Integer(const std::string &sql) const {
        const Result result = Eval(sql);
        EXPECT_EQ(result.code, SQLITE_OK) << sql << ": " << result.error;
        EXPECT_EQ(result.type, SQLITE_INTEGER) << sql;
        return result.integer;
    }
    std::string Text(const std::string &sql) const {
        const Result result = Eval(sql);
        EXPECT_EQ(result.code, SQLITE_OK) << sql << ": " << result.error;
        EXPECT_EQ(result.type, SQLITE_TEXT) << sql;
        return result.text;
    }
    std::string Error(const std::string &sql) const {
        const Result result = Eval(sql);
        EXPECT_NE(result.code, SQLITE_OK) << sql;
        return result.error;
    }
    // Also true when the statement succeeds without giving a row, so it suits queries that are
    // sure to give one.
    bool IsNull(const std::string &sql) const {
        const Result result = Eval(sql);
        EXPECT_EQ(result.code, SQLITE_OK) << sql << ": " << result.error;
        return result.type == SQLITE_NULL;
    }
    // Collects the first column of each row in result order. The values must not be NULL, since
    // SQLite gives a null pointer for those and no string can be built from it. The loop ends at
    // whatever is not a row, so an error halfway shows up as a list that is too short.
    std::vector<std::string> Column(const std::string &sql) const {
        std::vector<std::string> values;
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(::sqlite3_prepare_v2(mConnection.get(), sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (::sqlite3_step(statement) == SQLITE_ROW)
            values.emplace_back(reinterpret_cast<const char *>(::sqlite3_column_text(statement, 0)));
        ::sqlite3_finalize(statement);
        return values;
    }

    RawConnection mConnection;
};

// A small stand-in for the library's metadata key registry.
TMetadataKeyFacts FakeKeyById(uint32_t id) {
    switch (id) {
    case 0x61727469: // 'arti'
        return {"Artist", id, 1, false};
    case 0x72617465: // 'rate'
        return {"Rating", id, 0, true};
    case 0x77656972: // 'weir': a value type the SQL cannot name
        return {"Weird", id, 7, false};
    default:
        return {};
    }
}

// Goes through the lookup by id, so that both directions give the same facts. The comparison is
// exact, including case.
TMetadataKeyFacts FakeKeyByName(std::string_view name) {
    if (name == "Artist")
        return FakeKeyById(0x61727469);
    if (name == "Rating")
        return FakeKeyById(0x72617465);
    if (name == "Weird")
        return FakeKeyById(0x77656972);
    return {};
}

} // namespace

TEST_F(LibrarySqlFunctions, Str2FourccCombinesFourBytesHighFirst) {
    // The first letter becomes the highest byte: 'keyw' is 0x6B657977, which is 1801812343.
    EXPECT_EQ(Integer("SELECT str2fourcc('keyw')"), 1801812343);
    EXPECT_EQ(Integer("SELECT str2fourcc('----')"), 757935405);
    EXPECT_EQ(Integer("SELECT str2fourcc('1234')"), 0x31323334);
    // A number is read as its text, a blob as its bytes.
    EXPECT_EQ(Integer("SELECT str2fourcc(1234)"), 0x31323334);
    EXPECT_EQ(Integer("SELECT str2fourcc(X'00000000')"), 0);
    // Four bytes that are two characters pass; a first byte of 0x80 or above makes the code negative.
    EXPECT_EQ(Integer("SELECT str2fourcc('\xC3\xA9\xC3\xA9')"), int32_t(0xC3A9C3A9));
    EXPECT_LT(Integer("SELECT str2fourcc(X'FF414243')"), 0);
}

TEST_F(LibrarySqlFunctions, Str2FourccRefusesAnythingButFourBytes) {
    // The length is counted in bytes: the two-byte character is refused although four such bytes
    // pass, and the number 12345 fails because its text has five digits.
    for (const char *argument : {"'abc'", "'abcde'", "NULL", "''", "'\xC3\xA9'", "12345", "X'0102'"})
        EXPECT_EQ(Error(std::string("SELECT str2fourcc(") + argument + ")"), "argument must be a 4-char long string")
            << argument;
}

TEST_F(LibrarySqlFunctions, Fourcc2StrShowsPrintableBytesAndBlanksTheRest) {
    EXPECT_EQ(Text("SELECT fourcc2str(str2fourcc('plug'))"), "plug");
    EXPECT_EQ(Text("SELECT fourcc2str(str2fourcc('----'))"), "----");
    EXPECT_EQ(Text("SELECT fourcc2str(0)"), "    ");
    // The low byte 1 is a control character, so it becomes a blank like the three zero bytes. NULL
    // and text that is no number give the same four blanks, not an error.
    EXPECT_EQ(Text("SELECT fourcc2str(1)"), "    ");
    EXPECT_EQ(Text("SELECT fourcc2str(NULL)"), "    ");
    EXPECT_EQ(Text("SELECT fourcc2str('not a number')"), "    ");
    // 0x80 lies just above the range that is shown and turns into a blank, and the other three
    // bytes stay.
    EXPECT_EQ(Text("SELECT fourcc2str(" + std::to_string(int32_t(0x80414243)) + ")"), " ABC");
    // 0x7F is still shown and 0x1F is not. The expected literal is split because a hex escape
    // takes in all hex digits that follow, and A and B would be read as part of it.
    EXPECT_EQ(Text("SELECT fourcc2str(" + std::to_string(0x7F41421F) + ")"), "\x7F"
                                                                             "AB ");
    // Stored unsigned or beyond 32 bits: the low 32 bits count.
    EXPECT_EQ(Text("SELECT fourcc2str(" + std::to_string(0x706C7567ll + (1ll << 32)) + ")"), "plug");
    // Given as a positive number above the signed 32-bit range; the high byte 0xC1 is blanked just
    // as in a negative code.
    EXPECT_EQ(Text("SELECT fourcc2str(" + std::to_string(0xC1424344ll) + ")"), " BCD");
}

TEST_F(LibrarySqlFunctions, CmpLogicalOrdersNamesNaturally) {
    // Digits are compared as numbers, so 2 comes before 10, where a comparison by bytes would put
    // "Track 10" first.
    EXPECT_EQ(Column("SELECT column1 FROM (VALUES ('Track 10'), ('Track 2')) ORDER BY column1 COLLATE cmp_logical"),
              (std::vector<std::string>{"Track 2", "Track 10"}));
    // Leading zeros do not count, and the two names are equal. A unique index with this collation
    // would therefore treat them as duplicates.
    EXPECT_EQ(Integer("SELECT 'a007' = 'a7' COLLATE cmp_logical"), 1);
    EXPECT_EQ(Integer("SELECT 'Apple' = 'apple' COLLATE cmp_logical"), 1);
    EXPECT_EQ(Integer("SELECT 'abc' < 'abcd' COLLATE cmp_logical"), 1);
    EXPECT_EQ(Integer("SELECT '' < 'a' COLLATE cmp_logical"), 1);
    // Case is ignored beyond ASCII too: the two names start with a capital and a small a-umlaut.
    EXPECT_EQ(Integer("SELECT '\xC3\x84pfel' = '\xC3\xA4PFEL' COLLATE cmp_logical"), 1);

    // An index built with the collation gives the same order as the collation itself.
    for (const char *sql :
         {"CREATE TABLE names (name TEXT COLLATE cmp_logical)", "CREATE INDEX names_by_name ON names (name)",
          "INSERT INTO names VALUES ('file 100'), ('File 9'), ('file 10'), ('a'), ('File 9b')"})
        ASSERT_EQ(Eval(sql).code, SQLITE_OK) << sql;
    // INDEXED BY makes the query fail if the index cannot be used, so the order shown really comes
    // from the index and not from a separate sort.
    EXPECT_EQ(Column("SELECT name FROM names INDEXED BY names_by_name WHERE name > '' ORDER BY name"),
              (std::vector<std::string>{"a", "File 9", "File 9b", "file 10", "file 100"}));
}

TEST(LibrarySqlCollation, IsTheSharedNaturalOrderBitForBit) {
    // The list includes cases where a second implementation could easily drift apart: a number one
    // above the unsigned 64-bit range, a cut-off and an invalid UTF-8 sequence, and a zero byte
    // inside a text, which needs the explicit length of 3.
    const std::vector<std::string> texts = {
        "",         "a",        "A",
        "a7",       "a007",     "a07b",
        "Track 2",  "Track 10", "18446744073709551616",
        "0",        "\xE3",     "\xE3\x81\x82",
        "\xC3\xA9", "\xFF\x41", std::string("a\0b", 3),
    };
    // Each text is compared with each other one in both directions and with itself, 225 pairs in
    // all. Lengths are passed along because the texts may hold zero bytes. The exact result has to
    // match, not just its sign.
    for (const std::string &left : texts)
        for (const std::string &right : texts)
            EXPECT_EQ(SSqlCmpLogical(nullptr, int(left.size()), left.data(), int(right.size()), right.data()),
                      zorvant::string::compare_logical_collation(nullptr, int(left.size()), left.data(),
                                                                 int(right.size()), right.data()))
                << left << " / " << right;
}

TEST_F(LibrarySqlFunctions, MetadataKeysResolveThroughTheInstalledLookup) {
    // Before the library installs its registry every key is unknown.
    EXPECT_TRUE(IsNull("SELECT metadatakeyid('Artist')"));
    EXPECT_EQ(Text("SELECT metadatakeyname(str2fourcc('arti'))"), "");

    // Registration took place in SetUp, before this call. The functions ask for the lookup when
    // they run, so installing it later still takes effect.
    SSetMetadataKeyLookup({&FakeKeyById, &FakeKeyByName});
    EXPECT_EQ(Integer("SELECT metadatakeyid('Artist')"), Integer("SELECT str2fourcc('arti')"));
    EXPECT_TRUE(IsNull("SELECT metadatakeyid('artist')")); // byte for byte
    EXPECT_TRUE(IsNull("SELECT metadatakeyid('Nobody')"));
    EXPECT_TRUE(IsNull("SELECT metadatakeyid(NULL)"));
    EXPECT_TRUE(IsNull("SELECT metadatakeyid(42)"));

    EXPECT_EQ(Text("SELECT metadatakeytype(metadatakeyid('Artist'))"), "string");
    EXPECT_EQ(Text("SELECT metadatakeytype(metadatakeyid('Rating'))"), "int");
    // A known key whose value type has no SQL name gives NULL, while an unknown id gives empty
    // text. Queries can tell the two apart.
    EXPECT_TRUE(IsNull("SELECT metadatakeytype(metadatakeyid('Weird'))"));
    EXPECT_EQ(Text("SELECT metadatakeytype(12345)"), ""); // unknown: empty, not NULL
    EXPECT_EQ(Text("SELECT metadatakeytype(NULL)"), "");

    EXPECT_EQ(Text("SELECT metadatakeyname(str2fourcc('rate'))"), "Rating");
    EXPECT_EQ(Text("SELECT metadatakeyname(12345)"), "");
    // The argument is an id, so a name passed as text is not looked up and finds nothing.
    EXPECT_EQ(Text("SELECT metadatakeyname('Rating')"), "");

    EXPECT_EQ(Integer("SELECT metadatakeyistransient(str2fourcc('rate'))"), 1);
    EXPECT_EQ(Integer("SELECT metadatakeyistransient(str2fourcc('arti'))"), 0);
    // A missing id counts as not transient, so the result is a plain 0 that can be used in a
    // condition without a check for NULL.
    EXPECT_EQ(Integer("SELECT metadatakeyistransient(NULL)"), 0);
}

TEST_F(LibrarySqlFunctions, SortingWeightsAndShortNamesByTypeSubtypeAndArchitecture) {
    // The subtype may be 0, NULL or text without changing the weight of types that do not depend
    // on it: plug keeps 14 under the vexa label with NULL, and fldr keeps 10 with 'text'.
    const struct {
        const char *sql;
        int64_t weight;
    } weights[] = {
        {"sortingWeight_default(str2fourcc('plug'), 0)", 8},
        {"sortingWeight_drumsLabel(str2fourcc('plug'), 0)", 14},
        {"sortingWeight_vexaLabel(str2fourcc('plug'), NULL)", 14},
        {"sortingWeight_default(str2fourcc('xgr-'), str2fourcc('drdp'))", 11},
        {"sortingWeight_drumsLabel(str2fourcc('xgr-'), str2fourcc('drdp'))", 7},
        {"sortingWeight_vexaLabel(str2fourcc('dfld'), str2fourcc('vxSD'))", 7},
        {"sortingWeight_drumsLabel(str2fourcc('dfld'), str2fourcc('drdp'))", 6},
        {"sortingWeight_default(str2fourcc('----'), 0)", 20},
        {"sortingWeight_default(str2fourcc('fldr'), 'text')", 10},
    };
    for (const auto &w : weights)
        EXPECT_EQ(Integer(std::string("SELECT ") + w.sql), w.weight) << w.sql;

    EXPECT_EQ(Text("SELECT fileTypeShortName(str2fourcc('plug'), 0, 16)"), "VST3");
    // A NULL architecture acts like 0, for which plug has just the general name.
    EXPECT_EQ(Text("SELECT fileTypeShortName(str2fourcc('plug'), 0, NULL)"), "Plugin");
    EXPECT_EQ(Text("SELECT fileTypeShortName(str2fourcc('xoc-'), str2fourcc('xocM'), 0)"), "MIDI Clip");
    EXPECT_EQ(Text("SELECT fileTypeShortName(str2fourcc('tmpl'), NULL, NULL)"), "Templates");
}

TEST_F(LibrarySqlFunctions, NullAndUnknownTypeIdsGiveNeutralResultsAndAWarning) {
    LogCapture capture;
    // NULL is read as the id 0, which no type has, so the weight is 99. It shares its warning text
    // with the short name call below, hence the count of 2 for id 0.
    EXPECT_EQ(Integer("SELECT sortingWeight_default(NULL, NULL)"), 99);
    EXPECT_EQ(Text("SELECT fileTypeShortName(NULL, NULL, NULL)"), "");
    EXPECT_EQ(Integer("SELECT sortingWeight_vexaLabel(str2fourcc('abcd'), 0)"), 99);
    EXPECT_EQ(capture.count("Unknown file typeId: 0"), 2);
    EXPECT_EQ(capture.count("Unknown file typeId: 1633837924"), 1);
}

TEST_F(LibrarySqlFunctions, WrongArgumentCountsAreSqlErrors) {
    // SQLite turns away calls with another count before they reach a callback ...
    EXPECT_NE(Error("SELECT str2fourcc('a', 'b')").find("wrong number of arguments"), std::string::npos);
    EXPECT_NE(Error("SELECT sortingWeight_default(1)").find("wrong number of arguments"), std::string::npos);

    // ... so the callbacks' own guard is reached only by a caller that registers them with any count.
    const struct {
        const char *name;
        void (*function)(sqlite3_context *, int, sqlite3_value **);
        const char *call;
        const char *message;
    } cases[] = {
        {"any_str2fourcc", &SSqlStr2Fourcc, "any_str2fourcc()", "wrong number of arguments"},
        {"any_fourcc2str", &SSqlFourcc2Str, "any_fourcc2str(1, 2)", "wrong number of arguments"},
        {"any_keyid", &SSqlMetadataKeyId, "any_keyid()", "wrong number of arguments"},
        {"any_keytype", &SSqlMetadataKeyType, "any_keytype(1, 2)", "wrong number of arguments"},
        {"any_keyname", &SSqlMetadataKeyName, "any_keyname()", "wrong number of arguments"},
        {"any_transient", &SSqlMetadataKeyIsTransient, "any_transient(1, 2)", "wrong number of arguments"},
        {"any_default", &SSqlSortingWeightDefault, "any_default(1)", "wrong number of arguments (2 expected)"},
        {"any_drums", &SSqlSortingWeightDrumsLabel, "any_drums(1, 2, 3)", "wrong number of arguments (2 expected)"},
        {"any_vexa", &SSqlSortingWeightVexaLabel, "any_vexa()", "wrong number of arguments (2 expected)"},
        {"any_name", &SSqlFileTypeShortName, "any_name(1, 2)", "wrong number of arguments"},
    };
    for (const auto &c : cases) {
        // The count -1 tells SQLite to accept any number of arguments and hand the call on to the
        // callback. The separate any_ names keep the properly registered functions untouched.
        ASSERT_EQ(::sqlite3_create_function(mConnection.get(), c.name, -1, SQLITE_UTF8, nullptr, c.function, nullptr,
                                            nullptr),
                  SQLITE_OK);
        EXPECT_EQ(Error(std::string("SELECT ") + c.call), c.message) << c.call;
    }
}

// SQLite allows only deterministic functions in an index expression, so creating these indexes
// fails if the flag is missing at registration. The INSERT then runs the functions once more to
// fill the indexes.
TEST_F(LibrarySqlFunctions, FunctionsAreDeterministicSoIndexesMayUseThem) {
    for (const char *sql :
         {"CREATE TABLE files (name TEXT, file_type INTEGER, subtype INTEGER, device_arch INTEGER)",
          "CREATE INDEX files_by_weight ON files (sortingWeight_default(file_type, subtype))",
          "CREATE INDEX files_by_label ON files (fileTypeShortName(file_type, subtype, device_arch))",
          "CREATE INDEX files_by_code ON files (fourcc2str(file_type))",
          "INSERT INTO files VALUES ('b', str2fourcc('plug'), 0, 16), ('a', str2fourcc('fldr'), NULL, NULL)"}) {
        const Result result = Eval(sql);
        ASSERT_EQ(result.code, SQLITE_OK) << sql << ": " << result.error;
    }
    // plug weighs 8 and fldr 10, so b comes before a, the opposite of the order by name.
    EXPECT_EQ(Column("SELECT name FROM files ORDER BY sortingWeight_default(file_type, subtype)"),
              (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Column("SELECT fileTypeShortName(file_type, subtype, device_arch) FROM files ORDER BY name"),
              (std::vector<std::string>{"Folder", "VST3"}));
}

TEST(LibrarySqlRegistration, ReportsAFailedRegistrationAndRefusesANullConnection) {
    EXPECT_EQ(SRegisterLibrarySqlFunctions(nullptr), SQLITE_MISUSE);

    RawConnection connection;
    ASSERT_EQ(SRegisterLibrarySqlFunctions(connection.get()), SQLITE_OK);
    // Registering again is harmless ...
    ASSERT_EQ(SRegisterLibrarySqlFunctions(connection.get()), SQLITE_OK);
    // ... but SQLite refuses to replace functions while a statement runs, and that must show.
    sqlite3_stmt *running = nullptr;
    // UNION ALL gives two rows, so after one step the statement is still in progress, and that is
    // what makes SQLite refuse the replacement.
    ASSERT_EQ(
        ::sqlite3_prepare_v2(connection.get(), "SELECT str2fourcc('keyw') UNION ALL SELECT 1", -1, &running, nullptr),
        SQLITE_OK);
    ASSERT_EQ(::sqlite3_step(running), SQLITE_ROW);
    // The busy code has to reach the caller, who would otherwise believe that the functions were
    // replaced.
    EXPECT_EQ(SRegisterLibrarySqlFunctions(connection.get()), SQLITE_BUSY);
    ::sqlite3_finalize(running);
}
