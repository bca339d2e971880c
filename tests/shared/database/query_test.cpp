/*
 * Runs queries on an in-memory SQLite database and checks how named parameters are bound, rows
 * stepped, columns read and failures logged. The query tests first pass their SQL text to
 * prepareStatements and then build a Query with that same text. Where log lines are counted, the
 * capture starts after the preparation, so the counts cover only what the query itself logs. The
 * last test needs no database and checks the trimming of a list of strings.
 */
#include "shared/database/query.h"

#include "database_test_support.h"
#include "shared/database/database.h"

#include <gtest/gtest.h>

namespace db = zorvant::database;
using db::testing::LogCapture;
using db::testing::RawConnection;

namespace {

// The order of the members matters: the database is built from the connection and the error code
// above it, and destruction in reverse order ends the database before the connection is closed.
struct QueryDatabase {
    RawConnection connection;
    std::error_code error;
    db::Database database{connection.get(), error, 0, {}, ""};

    void prepare(const std::vector<std::string> &texts) {
        // A local code keeps the result of preparing apart from the one the database constructor
        // filled.
        std::error_code prepared;
        EXPECT_TRUE(database.prepareStatements(texts, prepared)) << prepared.message();
    }
};

} // namespace

TEST(Query, UnknownParameterNameFailsWithRangeErrorAndStaysInactive) {
    QueryDatabase q;
    q.prepare({"SELECT ?1"});
    LogCapture capture;
    std::error_code error;
    // The statement has a numbered parameter but none called ':nope', so the name has no index to
    // bind to. Result code 25 is SQLITE_RANGE.
    db::Query query(q.database, "SELECT ?1", error, db::Parameter{":nope", std::int32_t{1}});
    EXPECT_EQ(error, db::makeErrorCode(25));
    EXPECT_FALSE(query.isActive());
    EXPECT_EQ(capture.count("Binding parameter ':nope' failed:"), 1) << capture.lines();
    EXPECT_EQ(capture.count("[Query: SELECT ?1]"), 1) << capture.lines();
}

TEST(Query, FirstFailingParameterIsReportedEvenWhenTheSecondWouldBind) {
    QueryDatabase q;
    q.prepare({"SELECT :a"});
    LogCapture capture;
    std::error_code error;
    // The statement knows only ':a', so the first parameter fails and the second could bind. The
    // code must still be that of ':b' once the constructor is done.
    db::Query query(q.database, "SELECT :a", error, db::Parameter{":b", std::int32_t{1}},
                    db::Parameter{":a", std::int32_t{2}});
    EXPECT_EQ(error, db::makeErrorCode(25));
    EXPECT_FALSE(query);
    EXPECT_EQ(capture.count("Binding parameter ':b' failed:"), 1);
    EXPECT_EQ(capture.count("Binding parameter ':a'"), 0);
}

TEST(Query, BindsEveryAlternativeAndReadsColumnsInOrder) {
    QueryDatabase q;
    // A name used twice is one parameter in SQLite, so a single bind fills both places. quote()
    // gives an SQL literal, which tells text, blobs and numbers apart: the bytes AB 01 come back
    // as X'AB01'.
    const std::string sql = "SELECT typeof(:v), quote(:v)";
    q.prepare({sql});
    // The cases below hold views, so this string and the byte array must live as long as the loop.
    // U+00E9 is expected back as the UTF-8 bytes C3 A9.
    const std::u16string utf16 = u"h\u00e9";
    const std::uint8_t bytes[] = {0xAB, 0x01};
    const std::vector<std::pair<db::Value, std::string>> cases = {
        {db::Null{}, "NULL"},
        {true, "1"},
        {std::int32_t{-7}, "-7"},
        {std::int64_t{1} << 40, "1099511627776"},
        {2.5, "2.5"},
        {std::string_view("it's", 4), "'it''s'"},
        {std::u16string_view(utf16), "'h\xc3\xa9'"},
        {std::basic_string_view<std::uint8_t>(bytes, 2), "X'AB01'"},
    };
    for (const auto &[value, quoted] : cases) {
        std::error_code error;
        db::Query query(q.database, sql, error, db::Parameter{":v", value});
        ASSERT_TRUE(query) << error.message();
        ASSERT_TRUE(query.step(error));
        std::string type, text;
        // readColumn takes no index; the first call reads column 0 and the next one column 1, so
        // the type must be read before the text.
        query.readColumn(&type);
        query.readColumn(&text);
        EXPECT_EQ(text, quoted) << type;
        EXPECT_FALSE(query.step(error));
        EXPECT_FALSE(error);
    }
}

TEST(Query, NullColumnsReadAsEmptyTextAndZero) {
    QueryDatabase q;
    q.prepare({"SELECT NULL, NULL, NULL"});
    std::error_code error;
    db::Query query(q.database, "SELECT NULL, NULL, NULL", error);
    ASSERT_TRUE(query.step(error));
    // The starting values are neither empty nor zero, so a read that left its target untouched
    // would be noticed.
    std::string text = "old";
    int number = 5;
    std::int64_t wide = 5;
    query.readColumn(&text);
    query.readColumn(&number);
    query.readColumn(&wide);
    EXPECT_EQ(text, "");
    EXPECT_EQ(number, 0);
    EXPECT_EQ(wide, 0);
}

TEST(Query, NoRowIsDoneWithoutErrorAndANewQueryStartsFromTheFirstRow) {
    QueryDatabase q;
    q.connection.exec("CREATE TABLE t(x); INSERT INTO t VALUES(1),(2)");
    q.prepare({"SELECT x FROM t WHERE x > :min ORDER BY x"});
    const std::string sql = "SELECT x FROM t WHERE x > :min ORDER BY x";
    {
        // The code starts out set, so an old error that survives both the constructor and the step
        // would fail the check below.
        std::error_code error = db::makeErrorCode(1);
        db::Query query(q.database, sql, error, db::Parameter{":min", std::int32_t{5}});
        EXPECT_FALSE(query.step(error));
        EXPECT_FALSE(error);
    }
    // Each round stops after the row 1 with the row 2 still unread. If the prepared statement were
    // not reset between queries, the second round would read 2.
    for (int round = 0; round < 2; ++round) {
        std::error_code error;
        db::Query query(q.database, sql, error, db::Parameter{":min", std::int32_t{0}});
        ASSERT_TRUE(query.step(error));
        int x = 0;
        query.readColumn(&x);
        EXPECT_EQ(x, 1) << round;
    }
}

TEST(Query, FailedStepIsLoggedAndReported) {
    QueryDatabase q;
    q.connection.exec("CREATE TABLE t(x UNIQUE); INSERT INTO t VALUES(1)");
    // Preparing the INSERT does not run it, so the duplicate value is noticed only by the step.
    q.prepare({"INSERT INTO t VALUES(1)"});
    LogCapture capture;
    std::error_code error;
    db::Query query(q.database, "INSERT INTO t VALUES(1)", error);
    EXPECT_FALSE(query.step(error));
    EXPECT_EQ(error, db::makeErrorCode(SQLITE_CONSTRAINT));
    EXPECT_EQ(capture.count("Database query failed: Abort due to constraint violation (UNIQUE constraint failed"), 1)
        << capture.lines();
}

TEST(Query, TrimAllStripsBlanksAtBothEnds) {
    // A string of nothing but blanks becomes empty and keeps its place in the list, while blanks
    // between words stay: "\ta b\t" gives "a b".
    const std::vector<std::string_view> parts = {" word ", "\r\n", "\ta b\t", "", "x"};
    const std::vector<std::string_view> expected = {"word", "", "a b", "", "x"};
    EXPECT_EQ(db::STrimAll(parts), expected);
}
