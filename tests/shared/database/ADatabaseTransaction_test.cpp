/*
 * Runs transactions against a raw SQLite connection and compares the statements that reach it. A
 * transaction begins when it is created, and its release rolls back whatever was not committed.
 * Nested transactions share one BEGIN, so an abandoned inner one spoils the outer one too. The
 * counter mTransaction has to be back at 0 after each failure.
 */
#include "shared/database/ADatabaseTransaction.h"

#include "shared/base/TException.h"

#include "database_test_support.h"
#include "shared/database/database.h"
#include "shared/database/db_impl.h"

#include <gtest/gtest.h>

namespace db = zorvant::database;
using db::testing::RawConnection;
using db::testing::StatementTrace;

namespace {

// Member order matters: the database and the trace both use the connection, so it is built first
// and destroyed last.
struct TransactionDatabase {
    RawConnection connection;
    std::error_code error;
    db::Database database{connection.get(), error, 0, {}, ""};
    StatementTrace trace{connection.get()};
};

using Statements = std::vector<std::string>;

} // namespace

TEST(ADatabaseTransaction, CommitsOnceAndRollsBackWhenReleasedUncommitted) {
    TransactionDatabase t;
    {
        TPtr<IDatabaseTransaction> transaction = ADatabaseTransaction::Create(t.database);
        transaction->Commit();
        // The second commit sends nothing, which is why the expected list holds a single COMMIT.
        transaction->Commit();
    }
    { TPtr<IDatabaseTransaction> transaction = ADatabaseTransaction::Create(t.database); }
    EXPECT_EQ(t.trace.statements(), (Statements{"BEGIN EXCLUSIVE", "COMMIT", "BEGIN EXCLUSIVE", "ROLLBACK"}));
}

TEST(ADatabaseTransaction, FailedCommitThrowsAndIsNotRolledBackAgain) {
    TransactionDatabase t;
    TPtr<IDatabaseTransaction> outer = ADatabaseTransaction::Create(t.database);
    { TPtr<IDatabaseTransaction> inner = ADatabaseTransaction::Create(t.database); }
    EXPECT_THROW(outer->Commit(), TException);
    outer = nullptr;
    EXPECT_EQ(t.trace.statements(), (Statements{"BEGIN EXCLUSIVE", "ROLLBACK"}));
    EXPECT_EQ(t.database.impl()->mTransaction, 0);
}

TEST(ADatabaseTransaction, FailedBeginThrows) {
    TransactionDatabase t;
    // SQLite does not allow a BEGIN inside an open transaction, so opening one behind the
    // wrapper's back makes its own BEGIN fail.
    t.connection.exec("BEGIN");
    EXPECT_THROW(ADatabaseTransaction::Create(t.database), TException);
    EXPECT_EQ(t.database.impl()->mTransaction, 0);
}

// The stand-in where no library database is open: an object to hold, whose commits never fail.
TEST(ANoopDatabaseTransaction, DoesNothing) {
    TPtr<IDatabaseTransaction> transaction = ANoopDatabaseTransaction::Create();
    ASSERT_NE(transaction.Get(), nullptr);
    EXPECT_NO_THROW(transaction->Commit());
    EXPECT_NO_THROW(transaction->Commit());
}
