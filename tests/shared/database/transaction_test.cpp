/*
 * Checks nested transactions on one connection by comparing the SQL that SQLite traces with the
 * depth counter kept in the database's impl. Only the outermost level runs BEGIN and COMMIT or
 * ROLLBACK; inner levels change the counter, and an inner rollback sets a flag that makes the
 * outer commit roll back. Some tests change fields of the impl by hand to force a failure. They
 * must put them back and end the SQLite transaction that is still open.
 */
#include "shared/database/transaction.h"

#include "database_test_support.h"
#include "shared/database/database.h"
#include "shared/database/db_impl.h"

#include <gtest/gtest.h>

namespace db = zorvant::database;
using db::testing::LogCapture;
using db::testing::RawConnection;
using db::testing::StatementTrace;
using db::testing::TempFolder;

namespace {

// Built from top to bottom: the trace comes last, so statements run while the database is set up
// are not recorded. Destruction runs the other way, which removes the trace before the connection
// closes.
struct TracedDatabase {
    RawConnection connection;
    std::error_code error;
    db::Database database{connection.get(), error, 0, {}, ""};
    StatementTrace trace{connection.get()};

    int depth() const { return database.impl()->mTransaction; }
};

using Statements = std::vector<std::string>;

} // namespace

TEST(Transaction, NestedCommitsRunOneBeginAndOneCommit) {
    TracedDatabase t;
    std::error_code error;
    db::Transaction outer = t.database.beginTransaction(false, error);
    // The inner level asks for an exclusive transaction, but no SQL runs for it, so the trace
    // shows the plain BEGIN of the outer one.
    db::Transaction inner = t.database.beginTransaction(true, error);
    EXPECT_EQ(t.depth(), 2);
    inner.commit(error);
    EXPECT_FALSE(error);
    EXPECT_EQ(t.depth(), 1);
    outer.commit(error);
    EXPECT_FALSE(error);
    EXPECT_EQ(t.depth(), 0);
    EXPECT_EQ(t.trace.statements(), (Statements{"BEGIN", "COMMIT"}));
}

TEST(Transaction, InnerRollbackTurnsTheOuterCommitIntoAReportedRollback) {
    TracedDatabase t;
    t.connection.exec("CREATE TABLE t(x)");
    // Drops the CREATE TABLE from the trace, so the comparison below holds only what ran from the
    // begin onwards.
    t.trace.clear();
    std::error_code error;
    db::Transaction outer = t.database.beginTransaction(true, error);
    t.connection.exec("INSERT INTO t VALUES(1)");
    db::Transaction inner = t.database.beginTransaction(true, error);
    // This runs no SQL: the inserted row stays pending until the outer level ends, and only the
    // request to roll back is noted.
    inner.rollback(error);
    EXPECT_FALSE(error);
    EXPECT_TRUE(t.database.impl()->mRollbackRequested);
    outer.commit(error);
    // Nothing was stored, so the commit must not look like one that succeeded.
    EXPECT_EQ(error, db::makeErrorCode(SQLITE_ABORT));
    EXPECT_EQ(t.depth(), 0);
    EXPECT_EQ(t.trace.statements(), (Statements{"BEGIN EXCLUSIVE", "INSERT INTO t VALUES(1)", "ROLLBACK"}));

    // The next outermost begin starts afresh.
    t.trace.clear();
    db::Transaction next = t.database.beginTransaction(false, error);
    EXPECT_FALSE(t.database.impl()->mRollbackRequested);
    next.commit(error);
    EXPECT_FALSE(error);
    EXPECT_EQ(t.trace.statements(), (Statements{"BEGIN", "COMMIT"}));
}

TEST(Transaction, ActiveTransactionRollsBackWhenItGoes) {
    TracedDatabase t;
    std::error_code error;
    {
        db::Transaction outer = t.database.beginTransaction(false, error);
        { db::Transaction inner = t.database.beginTransaction(false, error); }
        // The inner destructor took the depth from 2 to 1 and asked for a rollback; the ROLLBACK
        // itself waits for the outer destructor.
        EXPECT_EQ(t.depth(), 1);
        EXPECT_TRUE(t.database.impl()->mRollbackRequested);
        EXPECT_EQ(t.trace.statements(), (Statements{"BEGIN"}));
    }
    EXPECT_EQ(t.depth(), 0);
    EXPECT_EQ(t.trace.statements(), (Statements{"BEGIN", "ROLLBACK"}));
}

TEST(Transaction, MovedFromAndFailedTransactionsDoNothing) {
    TracedDatabase t;
    std::error_code error;
    db::Transaction first = t.database.beginTransaction(false, error);
    db::Transaction moved(std::move(first));
    EXPECT_FALSE(first.isActive());
    // The code is set beforehand to show that a rollback of an inactive transaction clears it.
    error = db::makeErrorCode(5);
    first.rollback(error);
    EXPECT_FALSE(error);
    first.commit(error);
    // The level now belongs to the object moved to, so ending the old one twice must not lower the
    // depth.
    EXPECT_EQ(t.depth(), 1);

    // Move assignment rolls back the level it held before taking the other's.
    db::Transaction other;
    moved = std::move(other);
    EXPECT_EQ(t.depth(), 0);
    EXPECT_EQ(t.trace.statements(), (Statements{"BEGIN", "ROLLBACK"}));
}

TEST(Transaction, CommitOfACorruptedDatabaseFailsAndKeepsTheDepth) {
    TracedDatabase t;
    std::error_code error;
    db::Transaction transaction = t.database.beginTransaction(false, error);
    // Set by hand, this makes the commit refuse. The transaction stays open in SQLite, which is
    // why the ROLLBACK at the end of the test can succeed.
    t.database.impl()->mCorrupted = true;
    transaction.commit(error);
    EXPECT_EQ(error, db::makeErrorCode(SQLITE_CORRUPT));
    EXPECT_EQ(t.depth(), 1);
    t.database.impl()->mCorrupted = false;
    t.database.impl()->mTransaction = 0;
    t.connection.exec("ROLLBACK");
}

TEST(Transaction, FailingCommitIsLoggedRolledBackAndReported) {
    TracedDatabase t;
    t.connection.exec("PRAGMA foreign_keys = ON");
    t.connection.exec("CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                      "CREATE TABLE child(pid REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    t.trace.clear();
    std::error_code error;
    db::Transaction transaction = t.database.beginTransaction(false, error);
    // There is no parent 7, but the key is deferred, so the insert succeeds and the violation
    // appears only at COMMIT.
    t.connection.exec("INSERT INTO child VALUES(7)");
    LogCapture capture;
    transaction.commit(error);
    EXPECT_EQ(error, db::makeErrorCode(SQLITE_CONSTRAINT));
    EXPECT_EQ(t.depth(), 0);
    EXPECT_EQ(t.trace.statements(), (Statements{"BEGIN", "INSERT INTO child VALUES(7)", "COMMIT", "ROLLBACK"}));
    EXPECT_EQ(capture.count("Commit transaction failed: Abort due to constraint violation ("), 1) << capture.lines();
    // A COMMIT that fails on a deferred key leaves the SQLite transaction open. Autocommit being
    // on again proves that the ROLLBACK ended it.
    EXPECT_TRUE(::sqlite3_get_autocommit(t.connection.get()));
}

TEST(Transaction, ExclusiveBeginGivesUpAfterBoundedBusyRetries) {
    TempFolder folder;
    // Both connections open the same file, since two ":memory:" connections would each have a
    // database of their own and could not block each other.
    RawConnection holder(folder.file("locked.db"));
    holder.exec("CREATE TABLE t(x)");
    RawConnection waiter(folder.file("locked.db"));
    std::error_code error;
    db::Database database(waiter.get(), error, 0, {}, "");
    StatementTrace trace(waiter.get());
    // The lock is taken after the second database is set up, so the begin is what meets it.
    holder.exec("BEGIN EXCLUSIVE");

    LogCapture capture;
    db::Transaction transaction = database.beginTransaction(true, error);
    EXPECT_EQ(error, db::makeErrorCode(SQLITE_BUSY));
    EXPECT_FALSE(transaction.isActive());
    EXPECT_EQ(database.impl()->mTransaction, 0);
    // Every attempt appears in the trace as a statement: more than one shows that the begin was
    // retried, and at most ten that it gives up.
    EXPECT_GT(trace.statements().size(), 1u);
    EXPECT_LE(trace.statements().size(), 10u);

    holder.exec("COMMIT");
    db::Transaction granted = database.beginTransaction(true, error);
    EXPECT_FALSE(error);
    EXPECT_TRUE(granted.isActive());
    granted.commit(error);
    EXPECT_FALSE(error);
}

TEST(Transaction, DatabaseWithoutConnectionBeginsAndCommitsNothing) {
    TracedDatabase t;
    std::error_code error;
    db::Transaction transaction = t.database.beginTransaction(false, error);
    // Kept so that the connection can be put back; the BEGIN already run on it still has to be
    // ended.
    sqlite3 *connection = t.database.impl()->mConnection;
    t.database.impl()->mConnection = nullptr;
    transaction.commit(error);
    EXPECT_EQ(error, db::makeErrorCode(db::kDatabaseNotOpen));
    EXPECT_EQ(t.depth(), 1);
    db::Transaction none = t.database.beginTransaction(false, error);
    EXPECT_EQ(error, db::makeErrorCode(db::kDatabaseNotOpen));
    EXPECT_FALSE(none.isActive());
    // Neither the failed commit nor the refused begin changes the depth, so the one level from
    // before is still counted.
    EXPECT_EQ(t.depth(), 1);
    // The connection and the depth are restored by hand because the commit did not end the level.
    t.database.impl()->mConnection = connection;
    t.database.impl()->mTransaction = 0;
    t.connection.exec("ROLLBACK");
}
