/*
 * Calls SQLite through the table that sqliteApi() returns. It checks that repeated calls give the
 * same table, that queries about a null statement give 0 or null, and that an interrupt stays
 * visible only while a statement is running.
 */
#include "shared/database/sqlite_api.h"

#include "database_test_support.h"

#include <gtest/gtest.h>

namespace db = zorvant::database;
using db::testing::RawConnection;

TEST(SqliteApi, OneSharedTableForEveryone) {
    EXPECT_EQ(db::sqliteApi(), db::sqliteApi());
    EXPECT_EQ(db::sqliteApi()->sqlite3_column_count(nullptr), 0);
    EXPECT_EQ(db::sqliteApi()->sqlite3_bind_parameter_index(nullptr, ":x"), 0);
    EXPECT_EQ(db::sqliteApi()->sqlite3_sql(nullptr), nullptr);
    EXPECT_EQ(db::sqliteApi()->sqlite3_expanded_sql(nullptr), nullptr);
}

TEST(SqliteApi, InterruptLastsWhileAStatementRuns) {
    RawConnection connection;
    auto api = db::sqliteApi();
    // With nothing running an interrupt has no effect.
    api->sqlite3_interrupt(connection.get());
    EXPECT_EQ(api->sqlite3_is_interrupted(connection.get()), 0);

    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(api->sqlite3_prepare_v2(connection.get(),
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                      "SELECT i FROM n",
                                      -1, &statement, nullptr),
              SQLITE_OK);
    // The step has to stop at a row, because that leaves the statement running with most of its
    // 1000 rows ahead, and an interrupt needs a running statement to act on.
    ASSERT_EQ(api->sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(api->sqlite3_is_interrupted(connection.get()), 0);
    api->sqlite3_interrupt(connection.get());
    EXPECT_EQ(api->sqlite3_is_interrupted(connection.get()), 1);
    EXPECT_EQ(api->sqlite3_step(statement), SQLITE_INTERRUPT);
    // The reset ends the run but keeps the statement prepared, so the next check shows that the
    // mark goes with the run and not with the finalize.
    api->sqlite3_reset(statement);
    EXPECT_EQ(api->sqlite3_is_interrupted(connection.get()), 0);
    api->sqlite3_finalize(statement);
}
