/*
 * Drives prepared statements over a small in-memory table: binding, stepping, reading columns,
 * resetting and finalizing. Much of it concerns the state a statement is left in, since a failed
 * step or column check has to reset it so that it can be used again. The statements are also tied
 * to their connection, which lists them, can stop them all by being marked as corrupted and
 * refuses to remove one that belongs to another connection.
 */
#include "shared/database/LDbStatement.h"

#include "database_test_support.h"
#include "shared/database/TDatabase.h"

#include <gtest/gtest.h>

using zorvant::database::testing::LogCapture;

namespace {

// Each instance has its own database with three rows: a plain one, one with flag 3, and one where
// name and flag are NULL. The tests rely on these ids and values.
struct StatementDatabase {
    TPtr<TDatabase> database = [] {
        TPtr<TDatabase> made = TDatabase::Create(TSqliteApi::Create());
        made->SetInMemory();
        made->Open();
        made->Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, flag INT);"
                      "INSERT INTO t VALUES(1, 'one', 0), (2, 'two', 3), (3, NULL, NULL)");
        return made;
    }();

    std::string nameOf(std::int32_t id) {
        TDbStatementRef statement(database->CreateStatement("SELECT name FROM t WHERE id = :id"));
        statement->BindInt(":id", id);
        std::string name = "<none>";
        if (statement->Next())
            statement->GetColumnText(0, name);
        return name;
    }
};

} // namespace

TEST(LDbStatement, FailedBindThrowsInsteadOfReusingThePreviousKey) {
    StatementDatabase s;
    TPtr<TDbStatement> update = s.database->CreateStatement("UPDATE t SET name = :name WHERE id = :id");
    update->BindText(":name", std::string("first")).BindInt(":id", 1).Execute();
    EXPECT_EQ(s.nameOf(1), "first");
    try {
        // The parameter :idd does not exist. The name is already bound at this point, and :id
        // still holds 1 from before, so going on to execute would rename row 1 to "second". The
        // throw prevents that.
        update->BindText(":name", std::string("second")).BindInt(":idd", 2);
        FAIL();
    } catch (const IDatabase::TDatabaseException &exception) {
        EXPECT_EQ(exception.GetErrorCode(), kDbErrorMisuse);
        EXPECT_NE(exception.GetMessageUtf8().find("Binding parameter ':idd' failed: "), std::string::npos);
    }
    EXPECT_EQ(s.nameOf(1), "first");
    EXPECT_EQ(s.nameOf(2), "two");
}

TEST(LDbStatement, NextWalksTheRowsAndStartsAgainAfterTheEnd) {
    StatementDatabase s;
    TPtr<TDbStatement> statement = s.database->CreateStatement("SELECT id FROM t ORDER BY id");
    // The second round runs without an explicit reset: once Next has returned false, the following
    // call starts at the first row again.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::int32_t> ids;
        while (statement->Next()) {
            std::int32_t id = 0;
            ids.push_back(statement->GetColumnInt(0, id));
        }
        EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3})) << round;
    }
    TPtr<TDbStatement> none = s.database->CreateStatement("SELECT id FROM t WHERE id > 9");
    EXPECT_FALSE(none->Next());
    EXPECT_FALSE(none->Next());
}

TEST(LDbStatement, GuardResetsAStatementLeftOnARow) {
    StatementDatabase s;
    TPtr<TDbStatement> statement = s.database->CreateStatement("SELECT id FROM t ORDER BY id");
    std::int32_t id = 0;
    {
        // The guard goes out of scope on the second row and resets the statement. Without that,
        // the next step would give id 3 instead of 1.
        TDbStatementRef guard(statement);
        ASSERT_TRUE(guard->Next());
        ASSERT_TRUE(guard->Next());
    }
    ASSERT_TRUE(statement->Next());
    EXPECT_EQ(statement->GetColumnInt(0, id), 1);
}

TEST(LDbStatement, ColumnReadsFollowSqlite) {
    StatementDatabase s;
    TDbStatementRef statement(
        s.database->CreateStatement("SELECT name, flag, CAST(X'61006263' AS TEXT), typeof(:empty), 2.5 FROM t "
                                    "WHERE id = :id"));
    statement->BindText(":empty", TString()).BindInt64(":id", 3);
    ASSERT_TRUE(statement->Next());
    TString name("old");
    std::string embedded, type;
    bool flag = true;
    double real = 0;
    statement->GetColumnText(0, name);
    // A NULL column clears the target; the old text must not survive, because a caller could take
    // it for the row's value.
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(statement->GetColumnBool(1, flag));
    statement->GetColumnText(2, embedded);
    // Four bytes are stored, but reading ends at the zero byte, so only "a" arrives.
    EXPECT_EQ(embedded, "a");
    statement->GetColumnText(3, type);
    // An empty string is bound as empty text and not as NULL.
    EXPECT_EQ(type, "text");
    EXPECT_EQ(statement->GetColumnDouble(4, real), 2.5);
    // The argument is the least number of columns needed; the result is the real number, 5.
    EXPECT_EQ(statement->CheckColumnCount(2), 5);

    TDbStatementRef flagged(s.database->CreateStatement("SELECT flag FROM t WHERE id = 2"));
    ASSERT_TRUE(flagged->Next());
    // The stored flag is 3: a value other than 1 reads as true as well.
    EXPECT_TRUE(flagged->GetColumnBool(0, flag));
}

TEST(LDbStatement, TooFewColumnsThrowsTheConnectionMessageAndResets) {
    StatementDatabase s;
    TPtr<TDbStatement> statement = s.database->CreateStatement("SELECT id, name FROM t ORDER BY id");
    ASSERT_TRUE(statement->Next());
    // Whatever SQLite said last, even when that was no error.
    const std::string last = s.database->GetErrorMessage();
    LogCapture capture;
    try {
        statement->CheckColumnCount(3);
        FAIL();
    } catch (const TException &exception) {
        EXPECT_EQ(exception.GetMessageUtf8(), last);
        EXPECT_EQ(exception.GetKey(), TString("OnTheFlyText"));
    }
    EXPECT_EQ(capture.count("default|4|Database: Failed: " + last), 1) << capture.lines();
    std::int32_t id = 0;
    // The statement stood on the first row before the check. Getting id 1 again shows that the
    // failure has reset it.
    ASSERT_TRUE(statement->Next());
    EXPECT_EQ(statement->GetColumnInt(0, id), 1);
}

TEST(LDbStatement, StepFailureThrowsAndResets) {
    StatementDatabase s;
    TPtr<TDbStatement> insert = s.database->CreateStatement("INSERT INTO t(id) VALUES(:id)");
    insert->BindInt(":id", 1);
    try {
        insert->Execute();
        FAIL();
    } catch (const IDatabase::TDatabaseException &exception) {
        // 19 is SQLITE_CONSTRAINT: the id 1 is already taken.
        EXPECT_EQ(exception.GetErrorCode(), 19);
    }
    // SQLite refuses to bind to a statement that was stepped and not reset, so this works only
    // because the failed step did the reset.
    insert->BindInt(":id", 4).Execute();
    EXPECT_EQ(s.database->GetChanges(), 1);
    EXPECT_EQ(s.database->GetLastInsertRowId(), 4);
}

TEST(LDbStatement, MarkedConnectionStepsNothing) {
    StatementDatabase s;
    // Both statements are prepared before the mark, so it is the stepping that is stopped and not
    // the preparing.
    TPtr<TDbStatement> select = s.database->CreateStatement("SELECT id FROM t");
    TPtr<TDbStatement> remove = s.database->CreateStatement("DELETE FROM t");
    s.database->MarkCorrupted();
    EXPECT_FALSE(select->Next());
    // Returns without an error and without deleting anything, so a caller cannot tell from it that
    // nothing was done.
    remove->Execute();
    sqlite3_stmt *count = nullptr;
    // Uses SQLite directly, as a statement made through the marked database would not be stepped
    // and could not show that the three rows are still there.
    ASSERT_EQ(::sqlite3_prepare_v2(s.database->GetConnection(), "SELECT count(*) FROM t", -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(::sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(::sqlite3_column_int(count, 0), 3);
    ::sqlite3_finalize(count);
}

TEST(LDbStatement, FinalizeLeavesTheListAndAnEmptyStatement) {
    StatementDatabase s;
    TPtr<TDbStatement> statement = s.database->CreateStatement("SELECT 1");
    const std::int32_t listed = s.database->GetStatementCount();
    statement->Finalize();
    EXPECT_EQ(s.database->GetStatementCount(), listed - 1);
    EXPECT_EQ(statement->GetColumnCount(), 0);
    // Finalizing again has to be harmless and must not lower the count a second time.
    statement->Finalize();
    EXPECT_EQ(s.database->GetStatementCount(), listed - 1);
}

TEST(LDbStatement, StatementOfAnotherConnectionIsFatal) {
    StatementDatabase a;
    StatementDatabase b;
    TPtr<TDbStatement> statement = a.database->CreateStatement("SELECT 1");
    // The check ends the process, so gtest runs the call in a child process and looks at its exit
    // code.
    EXPECT_EXIT(b.database->RemoveStatement(statement.Get()), ::testing::ExitedWithCode(1), "");
}
