#include "shared/database/TDatabase.h"

#include "database_test_support.h"
#include "shared/database/database.h"
#include "shared/database/db_impl.h"
#include "shared/database/query.h"
#include "streams/AUsageDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace db = zorvant::database;
using db::testing::LogCapture;
using db::testing::RawConnection;
using db::testing::TempFolder;

namespace {

struct UsageLines : AUsageDataWriter {
    UsageLines() : AUsageDataWriter(nullptr) {}
    void WriteLine(const std::string &text) override { mLines.push_back(text); }
    std::vector<std::string> mLines;
};

TPtr<TDatabase> openFile(const TempFolder &folder, const std::string &name, std::int32_t busyTimeout = 0) {
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->SetPath(folder.path(name));
    database->SetBusyTimeout(busyTimeout);
    database->Open();
    return database;
}

TPtr<TDatabase> openMemory(bool readOnly = false) {
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->SetInMemory();
    database->SetReadOnly(readOnly);
    database->Open();
    return database;
}

std::int32_t countRows(IDatabase &database, const char *table) {
    TDbStatementRef statement(database.CreateStatement((std::string("SELECT count(*) FROM ") + table).c_str()));
    std::int32_t count = -1;
    if (statement->Next())
        statement->GetColumnInt(0, count);
    return count;
}

} // namespace

TEST(TDatabase, ConnectionsAreNumberedInOrderOfCreation) {
    TPtr<TDatabase> first = TDatabase::Create(TSqliteApi::Create());
    TPtr<TDatabase> second = TDatabase::Create(TSqliteApi::Create());
    const TString name = first->GetName();
    ASSERT_TRUE(name.StartsWith("SQL[") && name.EndsWith(u"]"));
    const std::int32_t number = name.Mid(4, name.Length() - 5).ToInt();
    TString expected("SQL[");
    expected.AppendInt(number + 1);
    expected += "]";
    EXPECT_EQ(second->GetName(), expected);
}

TEST(TDatabase, OpenLogsTheDatabaseAndListsTheTransactionStatements) {
    LogCapture capture;
    TPtr<TDatabase> database = openMemory();
    EXPECT_TRUE(database->IsOpen());
    EXPECT_EQ(database->GetStatementCount(), 4);
    const std::string expected =
        "uncond-default|2|Database: Open database ':memory:' (key: " + database->GetName().ToStdString() + ", sqlite " +
        ::sqlite3_libversion() + ")";
    EXPECT_EQ(capture.count(expected), 1) << capture.lines();

    TPtr<TDatabase> readOnly = openMemory(true);
    EXPECT_EQ(readOnly->GetStatementCount(), 0);
}

TEST(TDatabase, OpenAfterAttachConnectionLeavesTheHandleToItsLender) {
    RawConnection lender;
    lender.exec("CREATE TABLE t(x)");
    {
        TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
        database->AttachConnection(lender.get());
        EXPECT_EQ(database->GetStatementCount(), 4);
        database->Open();
        EXPECT_FALSE(database->OwnsConnection());
        EXPECT_EQ(database->GetConnection(), lender.get());
    }
    // Still open, and closed once by its lender at the end of the test.
    EXPECT_EQ(::sqlite3_exec(lender.get(), "INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(::sqlite3_next_stmt(lender.get(), nullptr), nullptr);
}

TEST(TDatabase, InvalidSqlGivesAnEmptyStatementAndALogLine) {
    TPtr<TDatabase> database = openMemory();
    LogCapture capture;
    EXPECT_FALSE(database->CreateStatement("SELEC 1"));
    EXPECT_EQ(capture.count("default|4|Index: Failed [0x000c]: near \"SELEC\": syntax error"), 1) << capture.lines();
    EXPECT_EQ(database->GetStatementCount(), 4);
}

TEST(TDatabase, PrepareOnALockedFileGivesUpAsBusy) {
    TempFolder folder;
    RawConnection holder(folder.file("locked.db"));
    holder.exec("CREATE TABLE t(x)");
    holder.exec("BEGIN EXCLUSIVE");
    // A fresh connection has still to read the schema, which the lock does not let it.
    RawConnection waiter(folder.file("locked.db"));
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->AttachConnection(waiter.get());
    LogCapture capture;
    EXPECT_FALSE(database->CreateStatement("SELECT * FROM t"));
    EXPECT_EQ(database->GetErrorCode(), kDbErrorBusy);
    EXPECT_EQ(capture.count("Index: Failed [0x000c]: database is locked"), 1) << capture.lines();
    holder.exec("COMMIT");
    EXPECT_TRUE(database->CreateStatement("SELECT * FROM t"));
    // The borrowed handle is closed by its lender.
    database = nullptr;
}

TEST(TDatabase, ExecuteFailureThrowsWithTheDatabaseCode) {
    TPtr<TDatabase> database = openMemory();
    database->Execute("CREATE TABLE t(x UNIQUE); INSERT INTO t VALUES(1)");
    try {
        database->Execute("INSERT INTO t VALUES(1)");
        FAIL();
    } catch (const IDatabase::TDatabaseException &exception) {
        EXPECT_EQ(exception.GetErrorCode(), 19);
        EXPECT_NE(exception.GetMessageUtf8().find("UNIQUE constraint failed: t.x"), std::string::npos);
    }
    EXPECT_FALSE(database->IsMarkedCorrupted());
}

TEST(TDatabase, MarkedConnectionRunsNothingUntilItIsOpenedAgain) {
    TempFolder folder;
    TPtr<TDatabase> database = openFile(folder, "files.db");
    database->Execute("CREATE TABLE t(x); INSERT INTO t VALUES(1)");
    LogCapture capture;
    TPtr<UsageLines> usage(new UsageLines());
    SInstallUsageDataWriter(usage.Get());
    database->MarkCorrupted();
    database->MarkCorrupted();
    SInstallUsageDataWriter(nullptr);
    EXPECT_EQ(capture.count("default|3|Database: database corrupted; must be fixed on next start-up"), 1);
    ASSERT_EQ(usage->mLines.size(), 1u);
    EXPECT_NE(usage->mLines[0].find("files.db"), std::string::npos) << usage->mLines[0];
    EXPECT_TRUE(std::filesystem::exists(folder.file("files.db-corrupted.txt")));
    database->Execute("DELETE FROM t");
    database->Open();
    EXPECT_TRUE(database->IsMarkedCorrupted());

    database->Close();
    database->Open();
    EXPECT_FALSE(database->IsMarkedCorrupted());
    EXPECT_EQ(countRows(*database, "t"), 1);
    database->Execute("DELETE FROM t");
    EXPECT_EQ(countRows(*database, "t"), 0);
}

TEST(TDatabase, InMemoryMarkStaysWithoutAMarker) {
    TPtr<TDatabase> database = openMemory();
    LogCapture capture;
    database->MarkCorrupted();
    EXPECT_TRUE(database->IsMarkedCorrupted());
    EXPECT_EQ(capture.count("Database: database corrupted; must be fixed on next start-up"), 1);
    EXPECT_EQ(capture.count("Failed to write corrupted database indicator file"), 0);
}

TEST(TDatabase, FileThatIsNoDatabaseIsMarkedCorruptedOnOpen) {
    TempFolder folder;
    std::ofstream(folder.file("text.db")) << std::string(4096, 'x');
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->SetPath(folder.path("text.db"));
    try {
        database->Open();
        FAIL();
    } catch (const IDatabase::TDatabaseException &exception) {
        EXPECT_EQ(exception.GetErrorCode(), kDbErrorNotADatabase);
        EXPECT_TRUE(exception.IsCorruption());
    }
    EXPECT_TRUE(database->IsMarkedCorrupted());
    EXPECT_TRUE(std::filesystem::exists(folder.file("text.db-corrupted.txt")));

    database->Close();
    database->DeleteDatabaseFiles();
    EXPECT_FALSE(std::filesystem::exists(folder.file("text.db")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("text.db-corrupted.txt")));
    database->Open();
    EXPECT_FALSE(database->IsMarkedCorrupted());
}

TEST(TDatabase, OpenInAMissingFolderThrowsWithoutMarking) {
    TempFolder folder;
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->SetPath(folder.path("missing/files.db"));
    LogCapture capture;
    EXPECT_THROW(database->Open(), TException);
    EXPECT_FALSE(database->IsOpen());
    EXPECT_FALSE(database->IsMarkedCorrupted());
    EXPECT_EQ(capture.count("default|4|Database: Failed to open: unable to open database file"), 1) << capture.lines();
}

TEST(TDatabase, CloseLeavesHeldStatementsEmpty) {
    TPtr<TDatabase> database = openMemory();
    TPtr<TDbStatement> statement = database->CreateStatement("SELECT 1, 2");
    EXPECT_EQ(statement->GetColumnCount(), 2);
    EXPECT_EQ(database->GetStatementCount(), 5);
    LogCapture capture;
    database->Close();
    EXPECT_EQ(capture.lines(), "");
    EXPECT_EQ(database->GetStatementCount(), 0);
    EXPECT_EQ(statement->GetColumnCount(), 0);
    statement->Finalize();
    statement->Reset();
}

TEST(TDatabase, TracedConnectionLogsExpandedStatements) {
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->SetInMemory();
    database->SetTraceSql(true);
    database->Open();
    TPtr<TDbStatement> statement = database->CreateStatement("SELECT :v");
    LogCapture capture;
    statement->BindInt(":v", 42).Execute();
    EXPECT_EQ(capture.count("dev|2|" + database->GetName().ToStdString() + ": SELECT 42"), 1) << capture.lines();
}

TEST(TDatabase, JournalModeAndSyncLevelAreApplied) {
    TempFolder folder;
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->SetPath(folder.path("wal.db"));
    database->SetJournalMode(2);
    database->DisableAutoCheckpoint(true);
    database->SetSyncType(1);
    database->Open();
    TDbStatementRef mode(database->CreateStatement("PRAGMA journal_mode"));
    ASSERT_TRUE(mode->Next());
    std::string text;
    mode->GetColumnText(0, text);
    EXPECT_EQ(text, "wal");
    TDbStatementRef sync(database->CreateStatement("PRAGMA synchronous"));
    ASSERT_TRUE(sync->Next());
    std::int32_t level = -1;
    EXPECT_EQ(sync->GetColumnInt(0, level), 1);
}

TEST(TDatabase, BackupCopiesTheDatabaseIntoAWalFile) {
    TempFolder folder;
    TPtr<TDatabase> source = openFile(folder, "source.db");
    source->Execute("CREATE TABLE t(x); INSERT INTO t VALUES(1),(2),(3)");
    source->Backup(folder.path("copy.db"), 100);
    RawConnection copy(folder.file("copy.db"));
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(::sqlite3_prepare_v2(copy.get(), "SELECT count(*) FROM t", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(::sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(::sqlite3_column_int(statement, 0), 3);
    ::sqlite3_finalize(statement);
    ASSERT_EQ(::sqlite3_prepare_v2(copy.get(), "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(::sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(::sqlite3_column_text(statement, 0)), "wal");
    ::sqlite3_finalize(statement);
}

TEST(TDatabase, SqlFunctionCallsTheRecord) {
    TPtr<TDatabase> database = openMemory();
    std::int32_t offset = 100;
    const TSqlFunctionRecord record{
        nullptr, [](void *context, std::int64_t value) { return *static_cast<std::int32_t *>(context) + int(value); },
        &offset};
    database->CreateFunction(TString("add_offset"), record);
    TDbStatementRef statement(database->CreateStatement("SELECT add_offset('5'), add_offset(NULL)"));
    ASSERT_TRUE(statement->Next());
    std::int32_t first = 0, second = 0;
    EXPECT_EQ(statement->GetColumnInt(0, first), 105);
    EXPECT_EQ(statement->GetColumnInt(1, second), 100);
}

// Both wrappers on one connection: the newer one reports the corruption to a handler that marks the
// framework connection, and the newer one goes before the framework connection closes the handle.
TEST(TDatabase, SharedConnectionKeepsBothCorruptionStatesAndClosesInOrder) {
    TempFolder folder;
    TPtr<TDatabase> connection = openFile(folder, "files.db");
    connection->Execute("CREATE TABLE t(x)");
    std::error_code error;
    auto database = std::make_unique<db::Database>(
        connection->GetConnection(), error, 1, [&](std::error_code) { connection->MarkCorrupted(); }, "");
    ASSERT_FALSE(error);
    ASSERT_TRUE(database->prepareStatements({"SELECT x FROM t"}, error));
    database->impl()->checkCorruption(SQLITE_CORRUPT);
    EXPECT_TRUE(database->impl()->mCorrupted);
    EXPECT_TRUE(connection->IsMarkedCorrupted());
    EXPECT_TRUE(std::filesystem::exists(folder.file("files.db-corrupted.txt")));

    LogCapture capture;
    database.reset();
    connection->Close();
    EXPECT_EQ(capture.lines(), "");
    connection->Open();
    EXPECT_FALSE(connection->IsMarkedCorrupted());
}

TEST(TDatabase, RegistersTheLibraryFunctionsAndATokenizer) {
    TPtr<TDatabase> database = openMemory();
    EXPECT_EQ(database->RegisterLibrarySqlFunctions(), SQLITE_OK);
    TDbStatementRef order(database->CreateStatement("SELECT 'a9' < 'a10' COLLATE cmp_logical"));
    ASSERT_TRUE(order->Next());
    bool less = false;
    EXPECT_TRUE(order->GetColumnBool(0, less));

    // The built-in "simple" tokenizer registered again under another name.
    ::sqlite3_db_config(database->GetConnection(), SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 1, nullptr);
    const void *module = nullptr;
    {
        sqlite3_stmt *lookup = nullptr;
        ASSERT_EQ(
            ::sqlite3_prepare_v2(database->GetConnection(), "SELECT fts3_tokenizer('simple')", -1, &lookup, nullptr),
            SQLITE_OK);
        ASSERT_EQ(::sqlite3_step(lookup), SQLITE_ROW);
        ASSERT_EQ(::sqlite3_column_bytes(lookup, 0), static_cast<int>(sizeof(module)));
        std::memcpy(&module, ::sqlite3_column_blob(lookup, 0), sizeof(module));
        ::sqlite3_finalize(lookup);
    }
    database->RegisterTokenizer(TString("again_simple"), module);
    database->Execute("CREATE VIRTUAL TABLE words USING fts4(w, tokenize=again_simple);"
                      "INSERT INTO words VALUES('Hello World')");
    TDbStatementRef match(database->CreateStatement("SELECT count(*) FROM words WHERE words MATCH 'world'"));
    ASSERT_TRUE(match->Next());
    std::int32_t count = 0;
    EXPECT_EQ(match->GetColumnInt(0, count), 1);
}
