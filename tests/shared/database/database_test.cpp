/*
 * Covers the life of a Database on a borrowed SQLite connection: what construction sets up, how
 * prepare and prepareStatements treat the statement cache, and what destruction leaves behind.
 * prepare makes a statement and hands it to the caller, while prepareStatements stores its results
 * in the cache. Errors come back through an std::error_code argument, and LogCapture shows which
 * failures are also logged.
 */
#include "shared/database/database.h"

#include "database_test_support.h"
#include "shared/database/db_impl.h"

#include <gtest/gtest.h>

namespace db = zorvant::database;
using db::testing::LogCapture;
using db::testing::RawConnection;
using db::testing::TempFolder;

TEST(Database, CachesTheFourTransactionStatementsAtConstruction) {
    RawConnection connection;
    // Starts out holding a failure, to show that a successful construction clears it.
    std::error_code error = db::makeErrorCode(1);
    db::Database database(connection.get(), error, 0, {}, "");
    EXPECT_FALSE(error);
    EXPECT_TRUE(database.isOpen());
    ASSERT_NE(database.statementCache(), nullptr);
    EXPECT_EQ(database.statementCache()->size(), 4u);
    for (const char *text : {"BEGIN EXCLUSIVE", "BEGIN", "COMMIT", "ROLLBACK"})
        EXPECT_TRUE(database.statementCache()->find(text)) << text;
}

TEST(Database, NameBecomesLogPrefixAndPathComesFromTheConnection) {
    RawConnection memory;
    std::error_code error;
    db::Database unnamed(memory.get(), error, 0, {}, "");
    EXPECT_EQ(unnamed.impl()->mLogPrefix, "");
    EXPECT_TRUE(unnamed.impl()->mDatabasePath.empty());

    TempFolder folder;
    RawConnection file(folder.file("files.db"));
    db::Database named(file.get(), error, 0, {}, "Library");
    EXPECT_EQ(named.impl()->mLogPrefix, "Library: ");
    // The expected path is made canonical because the connection's own path is compared, which may
    // differ from the text it was opened with if the temporary folder lies behind a link.
    EXPECT_EQ(zorvant::filesystem::path(named.impl()->mDatabasePath).u8string(),
              std::filesystem::canonical(folder.file("files.db")).string());
}

TEST(Database, SameTextPreparedTwiceGivesTwoStatementsAndTheCacheKeepsTheFirst) {
    RawConnection connection;
    std::error_code error;
    db::Database database(connection.get(), error, 0, {}, "");
    auto first = database.prepare("SELECT 1", error);
    auto second = database.prepare("SELECT 1", error);
    ASSERT_TRUE(first && second);
    // prepare does not look in the cache: the same text gives a new SQLite statement on each of
    // the two calls.
    EXPECT_NE(first->mpSqlStatement, second->mpSqlStatement);
    database.statementCache()->insert("SELECT 1", first);
    database.statementCache()->insert("SELECT 1", second);
    database.statementCache()->insert("SELECT 2", nullptr);
    EXPECT_EQ(database.statementCache()->find("SELECT 1"), first);
    EXPECT_FALSE(database.statementCache()->find("SELECT 2"));
}

TEST(Database, PrepareStatementsStopsAtTheFirstInvalidText) {
    RawConnection connection;
    std::error_code error;
    db::Database database(connection.get(), error, 0, {}, "Lib");
    LogCapture capture;
    // The texts are worked through in order. "SELECT 1" stays cached despite the later failure,
    // and "SELECT 3" is not reached.
    const bool done = database.prepareStatements({"SELECT 1", "SELEC nonsense", "SELECT 3"}, error);
    EXPECT_FALSE(done);
    EXPECT_EQ(error, db::makeErrorCode(SQLITE_ERROR));
    EXPECT_TRUE(database.statementCache()->find("SELECT 1"));
    EXPECT_FALSE(database.statementCache()->find("SELECT 3"));
    EXPECT_NE(capture.lines().find("Lib: Preparing statement failed: SQL error or missing database (near \"SELEC\": "
                                   "syntax error)\n in statement: SELEC nonsense"),
              std::string::npos)
        << capture.lines();

    capture.clear();
    // Both texts are cached by now, "SELECT 1" from the failed run and "BEGIN" from construction.
    // Success must still clear the old error.
    error = db::makeErrorCode(5);
    EXPECT_TRUE(database.prepareStatements({"SELECT 1", "BEGIN"}, error));
    EXPECT_FALSE(error);
    EXPECT_EQ(capture.lines(), "");
}

TEST(Database, CorruptedDatabasePreparesNothingAndLogsNothing) {
    RawConnection connection;
    std::error_code error;
    db::Database database(connection.get(), error, 0, {}, "");
    // Set by hand, so that the flag alone is tested: the connection is sound and the text valid,
    // yet prepare refuses.
    database.impl()->mCorrupted = true;
    LogCapture capture;
    EXPECT_FALSE(database.prepare("SELECT 1", error));
    EXPECT_EQ(error, db::makeErrorCode(SQLITE_CORRUPT));
    EXPECT_EQ(capture.lines(), "");
}

TEST(Database, DestructionFinalisesTheCacheAndLeavesTheConnectionOpen) {
    // A plain handle, so that the test can close it itself and check the result.
    sqlite3 *connection = nullptr;
    ASSERT_EQ(::sqlite3_open(":memory:", &connection), SQLITE_OK);
    {
        std::error_code error;
        db::Database database(connection, error, 0, {}, "");
        ASSERT_TRUE(database.prepareStatements({"SELECT 1"}, error));
        // With a null second argument sqlite3_next_stmt returns the first statement still on the
        // connection: non-null while the cache lives, null once the Database is gone.
        EXPECT_NE(::sqlite3_next_stmt(connection, nullptr), nullptr);
    }
    EXPECT_EQ(::sqlite3_next_stmt(connection, nullptr), nullptr);
    // The borrowed connection still works and closes cleanly: nothing is left on it.
    EXPECT_EQ(::sqlite3_exec(connection, "SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
    // sqlite3_close gives SQLITE_BUSY while unfinalised statements remain, so SQLITE_OK confirms
    // that the cache released them.
    EXPECT_EQ(::sqlite3_close(connection), SQLITE_OK);
}
