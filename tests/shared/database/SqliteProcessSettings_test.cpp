#include "shared/database/SqliteProcessSettings.h"

#include "shared/database/TDatabase.h"
#include "shared/database/TSqliteApi.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// SQLite refuses even this read of its settings once it has initialised itself.
bool SqliteIsInitialised() {
    sqlite3_mem_methods methods{};
    return ::sqlite3_config(SQLITE_CONFIG_GETMALLOC, &methods) != SQLITE_OK;
}

// CTest runs each test in a process of its own; the whole binary in one process may have
// initialised SQLite in an earlier test, and then the settings can no longer be seen being made.
TEST(SqliteProcessSettings, SqliteKeepsItsOwnMemoryMethodsAndNoStatistics) {
    if (SqliteIsInitialised())
        GTEST_SKIP() << "SQLite was initialised by an earlier test of this process";
    sqlite3_mem_methods before{};
    ASSERT_EQ(::sqlite3_config(SQLITE_CONFIG_GETMALLOC, &before), SQLITE_OK);
    SApplySqliteProcessSettings();
    sqlite3_mem_methods after{};
    ASSERT_EQ(::sqlite3_config(SQLITE_CONFIG_GETMALLOC, &after), SQLITE_OK);
    EXPECT_EQ(after.xMalloc, before.xMalloc);
    EXPECT_EQ(after.xFree, before.xFree);
    EXPECT_EQ(after.xRealloc, before.xRealloc);

    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->SetInMemory();
    database->Open();
    database->Execute("CREATE TABLE t(x); INSERT INTO t VALUES (randomblob(100000));");
    EXPECT_EQ(::sqlite3_memory_used(), 0);
    EXPECT_EQ(::sqlite3_memory_highwater(0), 0);
}

} // namespace
