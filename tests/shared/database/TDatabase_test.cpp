/*
 * Drives a database connection through opening, marking as corrupted, losing its file, backing up
 * and registering functions and tokenizers, against real SQLite in temporary folders and in
 * memory. Options are set before the connection is opened, and a mark lasts until the connection
 * is closed and opened again. Log captures start just before the step under test, so that they can
 * count its lines exactly. Where the file itself matters, a separate raw connection or a look at
 * the folder confirms the result.
 */
#include "shared/database/TDatabase.h"

#include "database_test_support.h"
#include "shared/database/database.h"
#include "shared/database/db_impl.h"
#include "shared/database/query.h"
#include "streams/AUsageDataWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace db = zorvant::database;
using db::testing::LogCapture;
using db::testing::RawConnection;
using db::testing::TempFolder;

namespace {

// Stands in for the usage writer and collects the lines in memory, where a test can count them.
struct UsageLines : AUsageDataWriter {
    UsageLines() : AUsageDataWriter(nullptr) {}
    void WriteLine(const std::string &text) override { mLines.push_back(text); }
    std::vector<std::string> mLines;
};

// Creates the file if the folder has none of that name. The path and the time-out are set before
// Open, which uses them.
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

// Marks the connection corrupted twice; the usage lines that the marks reported.
std::vector<std::string> markTwice(TDatabase &database) {
    // The writer is installed for the two marks alone and taken out again before the lines are
    // returned, so later steps of the test do not report to it.
    TPtr<UsageLines> usage(new UsageLines());
    SInstallUsageDataWriter(usage.Get());
    database.MarkCorrupted();
    database.MarkCorrupted();
    SInstallUsageDataWriter(nullptr);
    return usage->mLines;
}

// The table name is pasted into the SQL, so it must be a plain identifier. A result of -1 means
// that no row came back, which keeps a failed query apart from an empty table's 0.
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
    // The number starts after the four characters of "SQL[" and stops before the bracket:
    // "SQL[12]" has 7 characters, so Mid(4, 2) gives 12. It is read rather than assumed, because
    // earlier tests in the same process may have created connections.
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
    // The four are the transaction statements, prepared when the connection opens. A read-only
    // connection, below, prepares none, so other tests count from 4 on writable ones.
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
        // Attaching is enough to prepare the transaction statements; the Open that follows must
        // keep the borrowed handle instead of opening another.
        EXPECT_EQ(database->GetStatementCount(), 4);
        database->Open();
        EXPECT_FALSE(database->OwnsConnection());
        EXPECT_EQ(database->GetConnection(), lender.get());
    }
    // Still open, and closed once by its lender at the end of the test.
    EXPECT_EQ(::sqlite3_exec(lender.get(), "INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr), SQLITE_OK);
    // No prepared statement may be left on the handle, since sqlite3_close refuses to close a
    // connection that still has one.
    EXPECT_EQ(::sqlite3_next_stmt(lender.get(), nullptr), nullptr);
}

TEST(TDatabase, InvalidSqlGivesAnEmptyStatementAndALogLine) {
    TPtr<TDatabase> database = openMemory();
    LogCapture capture;
    // A statement that cannot be prepared is reported by an empty pointer and a log line, not by
    // an exception as with Execute.
    EXPECT_FALSE(database->CreateStatement("SELEC 1"));
    EXPECT_EQ(capture.count("default|4|Index: Failed [0x000c]: near \"SELEC\": syntax error"), 1) << capture.lines();
    EXPECT_EQ(database->GetStatementCount(), 4);
}

TEST(TDatabase, PrepareOnALockedFileGivesUpAsBusy) {
    TempFolder folder;
    RawConnection holder(folder.file("locked.db"));
    holder.exec("CREATE TABLE t(x)");
    // In the default rollback journal mode an exclusive transaction shuts out readers too, so the
    // schema cannot be read.
    holder.exec("BEGIN EXCLUSIVE");
    // A fresh connection has still to read the schema, which the lock does not let it.
    RawConnection waiter(folder.file("locked.db"));
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->AttachConnection(waiter.get());
    LogCapture capture;
    EXPECT_FALSE(database->CreateStatement("SELECT * FROM t"));
    EXPECT_EQ(database->GetErrorCode(), kDbErrorBusy);
    EXPECT_EQ(capture.count("Index: Failed [0x000c]: database is locked"), 1) << capture.lines();
    // The same text prepares once the lock is gone: the busy error leaves nothing behind on the
    // connection.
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
        // 19 is the primary code SQLITE_CONSTRAINT. The extended code for a UNIQUE violation is
        // 2067, whose low byte is 19.
        EXPECT_EQ(exception.GetErrorCode(), 19);
        EXPECT_EQ(exception.GetMessageUtf8(), "Database error: UNIQUE constraint failed: t.x");
    }
    try {
        database->Execute("SELECT * FROM counter");
        FAIL();
    } catch (const IDatabase::TDatabaseException &exception) {
        EXPECT_EQ(exception.GetMessageUtf8(), "Database error: no such table: counter");
    }
    // Errors in the SQL or in the data do not count as damage, so the connection stays usable.
    EXPECT_FALSE(database->IsMarkedCorrupted());
}

TEST(TDatabase, MarkedConnectionRunsNothingUntilItIsOpenedAgain) {
    TempFolder folder;
    // The file has to be really damaged: on a sound one a mark takes the other course, tested
    // below, and writes no marker.
    db::testing::makeDamagedDatabase(folder.file("files.db"));
    TPtr<TDatabase> database = openFile(folder, "files.db");
    database->Execute("CREATE TABLE t(x); INSERT INTO t VALUES(1)");
    LogCapture capture;
    // The second mark must add nothing, hence exactly one log line and one usage line from two
    // calls.
    const std::vector<std::string> usage = markTwice(*database);
    EXPECT_EQ(capture.count("default|3|Database: database corrupted; must be fixed on next start-up"), 1);
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_NE(usage[0].find("files.db"), std::string::npos) << usage[0];
    EXPECT_TRUE(std::filesystem::exists(folder.file("files.db-corrupted.txt")));
    EXPECT_FALSE(database->IsConnectionLost());
    // Returns without an exception and without effect; the count of 1 after reopening proves that
    // the row was not deleted.
    database->Execute("DELETE FROM t");
    // Open on a connection that is already open does not lift the mark. It takes Close first, then
    // Open.
    database->Open();
    EXPECT_TRUE(database->IsMarkedCorrupted());

    database->Close();
    database->Open();
    EXPECT_FALSE(database->IsMarkedCorrupted());
    EXPECT_EQ(countRows(*database, "t"), 1);
    // The same statement now takes effect, which shows that the mark, not the SQL, stopped it
    // before.
    database->Execute("DELETE FROM t");
    EXPECT_EQ(countRows(*database, "t"), 0);
}

// A sound file that a connection was told is damaged: the connection is lost, not the file.
TEST(TDatabase, MarkOnASoundFileLosesTheConnectionWithoutAMarker) {
    TempFolder folder;
    TPtr<TDatabase> database = openFile(folder, "files.db");
    database->Execute("CREATE TABLE t(x); INSERT INTO t VALUES(1)");
    LogCapture capture;
    const std::vector<std::string> usage = markTwice(*database);
    EXPECT_TRUE(database->IsConnectionLost());
    EXPECT_TRUE(database->IsMarkedCorrupted());
    EXPECT_EQ(capture.count("database corrupted"), 0) << capture.lines();
    EXPECT_EQ(capture.count("default|4|Database: the connection no longer reads the file "), 1) << capture.lines();
    EXPECT_TRUE(usage.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("files.db-corrupted.txt")));
    // A lost connection drops statements silently just as a marked one does; the row is still
    // there after reopening.
    database->Execute("DELETE FROM t");

    database->Close();
    database->Open();
    EXPECT_FALSE(database->IsConnectionLost());
    EXPECT_EQ(countRows(*database, "t"), 1);
}

// What a plug-in that closes every descriptor and opens files of its own does to an open library:
// SQLite's descriptors lead to the plug-in's text. The statement ends with the I/O error naming the
// file, no marker is written, and the file and its WAL keep every committed row.
TEST(TDatabase, DescriptorsTakenOverEndTheConnectionAndKeepTheFile) {
    TempFolder folder;
    const std::string file = folder.file("files.db");
    TPtr<TDatabase> database = openFile(folder, "files.db");
    // 2000 rows of 200 digits fill about 400 KB, far more than one page, so counting them has to
    // read many pages through the descriptors.
    database->Execute("PRAGMA journal_mode = WAL; CREATE TABLE t(x);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                      "INSERT INTO t SELECT printf('%0200d', i) FROM n");
    ASSERT_TRUE(std::filesystem::exists(file + "-wal"));
    // Prepared while the descriptors are still good, so that the failure comes from reading rows
    // and not from preparing.
    TDbStatementRef statement(database->CreateStatement("SELECT count(*) FROM t"));
    ASSERT_TRUE(statement);
    // One mebibyte is longer than the data in the database, so reads at SQLite's offsets find text
    // rather than the end of the file. The temporary stream is closed, and so flushed, at the end
    // of the statement.
    std::ofstream(folder.file("own.txt")) << std::string(1 << 20, 'p');
    const int own = ::open(folder.file("own.txt").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(own, 0);
    int replaced = 0;
    // Each entry here is a link named after a descriptor number and leading to the file it has
    // open.
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        // A link that cannot be read gives an empty path, which matches neither file, so it is
        // passed over.
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ignored);
        if (target == std::filesystem::path(file) || target == std::filesystem::path(file + "-wal")) {
            // The number stays valid but now leads to the other file. SQLite gets no sign of it,
            // as it goes on using the same number.
            ASSERT_GE(::dup2(own, std::stoi(entry.path().filename().string())), 0);
            ++replaced;
        }
    }
    ::close(own);
    // One descriptor for the database and one for its WAL; with any other count the scenario was
    // not set up. Cached pages are released next, since the count could otherwise be answered from
    // memory without touching the descriptors.
    ASSERT_EQ(replaced, 2);
    ::sqlite3_db_release_memory(database->GetConnection());

    LogCapture capture;
    try {
        statement->Next();
        FAIL() << "read through a descriptor that is not the file's";
    } catch (const IDatabase::TDatabaseException &exception) {
        EXPECT_EQ(exception.GetErrorCode(), kDbErrorIo);
        EXPECT_NE(exception.GetMessageUtf8().find("files.db"), std::string::npos) << exception.GetMessageUtf8();
    }
    // An I/O error through foreign descriptors says nothing about the file, so the connection is
    // given up and no corruption is logged.
    EXPECT_TRUE(database->IsConnectionLost());
    EXPECT_EQ(capture.count("database corrupted"), 0) << capture.lines();
    statement = nullptr;
    database->Close();
    EXPECT_FALSE(std::filesystem::exists(file + "-corrupted.txt"));
    // Opened by path only after the broken connection is closed, so it gets descriptors of its own
    // and judges what is really on disk, WAL included.
    RawConnection check(file);
    EXPECT_EQ(check.text("PRAGMA quick_check"), "ok");
    EXPECT_EQ(check.text("SELECT count(*) FROM t"), "2000");
}

TEST(TDatabase, InMemoryMarkStaysWithoutAMarker) {
    TPtr<TDatabase> database = openMemory();
    LogCapture capture;
    // There is no file to examine or to put a marker beside. The mark and its log line still come,
    // and no failed write of a marker is reported.
    database->MarkCorrupted();
    EXPECT_TRUE(database->IsMarkedCorrupted());
    EXPECT_EQ(capture.count("Database: database corrupted; must be fixed on next start-up"), 1);
    EXPECT_EQ(capture.count("Failed to write corrupted database indicator file"), 0);
}

TEST(TDatabase, FileThatIsNoDatabaseIsMarkedCorruptedOnOpen) {
    TempFolder folder;
    // 4096 bytes of 'x' lack the header that every SQLite database starts with, so SQLite answers
    // that this is not a database.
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
    // The mark outlives the exception: although Open failed, the object remembers the damage and
    // the marker is on disk.
    EXPECT_TRUE(database->IsMarkedCorrupted());
    EXPECT_TRUE(std::filesystem::exists(folder.file("text.db-corrupted.txt")));

    database->Close();
    // Removes the marker along with the database. The next Open therefore starts from an empty
    // folder and creates a fresh file.
    database->DeleteDatabaseFiles();
    EXPECT_FALSE(std::filesystem::exists(folder.file("text.db")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("text.db-corrupted.txt")));
    database->Open();
    EXPECT_FALSE(database->IsMarkedCorrupted());
}

TEST(TDatabase, OpenInAMissingFolderThrowsWithoutMarking) {
    TempFolder folder;
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    // SQLite creates a missing file but not a missing folder, so the open fails before there is
    // any content that could be damaged.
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
    // The held statement counts on top of the four transaction statements.
    EXPECT_EQ(database->GetStatementCount(), 5);
    LogCapture capture;
    // Closing has to finalise the statement although the test still holds it. Nothing may be
    // logged on the way.
    database->Close();
    EXPECT_EQ(capture.lines(), "");
    EXPECT_EQ(database->GetStatementCount(), 0);
    EXPECT_EQ(statement->GetColumnCount(), 0);
    // Both calls reach a statement whose connection is gone, and the test passes when they simply
    // return.
    statement->Finalize();
    statement->Reset();
}

TEST(TDatabase, TracedConnectionLogsExpandedStatements) {
    TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
    database->SetInMemory();
    // Tracing is chosen before the connection is opened.
    database->SetTraceSql(true);
    database->Open();
    TPtr<TDbStatement> statement = database->CreateStatement("SELECT :v");
    LogCapture capture;
    statement->BindInt(":v", 42).Execute();
    // The log shows the statement with its values filled in: 42 stands where the text had :v.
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
    // Reads the copy through plain SQLite calls, so a fault in the wrapper could not hide a bad
    // copy.
    RawConnection copy(folder.file("copy.db"));
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(::sqlite3_prepare_v2(copy.get(), "SELECT count(*) FROM t", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(::sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(::sqlite3_column_int(statement, 0), 3);
    ::sqlite3_finalize(statement);
    // The source was opened without choosing a journal mode; WAL is a property of the copy, stored
    // in its file.
    ASSERT_EQ(::sqlite3_prepare_v2(copy.get(), "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(::sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(::sqlite3_column_text(statement, 0)), "wal");
    ::sqlite3_finalize(statement);
}

TEST(TDatabase, SqlFunctionCallsTheRecord) {
    TPtr<TDatabase> database = openMemory();
    std::int32_t offset = 100;
    // The last member is handed back to the callback as its context, so the variable behind it
    // must live as long as the function can be called.
    const TSqlFunctionRecord record{
        nullptr, [](void *context, std::int64_t value) { return *static_cast<std::int32_t *>(context) + int(value); },
        &offset};
    database->CreateFunction(TString("add_offset"), record);
    TDbStatementRef statement(database->CreateStatement("SELECT add_offset('5'), add_offset(NULL)"));
    ASSERT_TRUE(statement->Next());
    std::int32_t first = 0, second = 0;
    // The text '5' is converted to 5, giving 100 + 5. NULL arrives as 0, giving 100.
    EXPECT_EQ(statement->GetColumnInt(0, first), 105);
    EXPECT_EQ(statement->GetColumnInt(1, second), 100);
}

// Both wrappers on one connection: the newer one reports the corruption to a handler that marks the
// framework connection, and the newer one goes before the framework connection closes the handle.
TEST(TDatabase, SharedConnectionKeepsBothCorruptionStatesAndClosesInOrder) {
    TempFolder folder;
    db::testing::makeDamagedDatabase(folder.file("files.db"));
    TPtr<TDatabase> connection = openFile(folder, "files.db");
    connection->Execute("CREATE TABLE t(x)");
    std::error_code error;
    // The handler captures the framework connection by reference, so that connection must outlive
    // this wrapper.
    auto database = std::make_unique<db::Database>(
        connection->GetConnection(), error, 1, [&](std::error_code) { connection->MarkCorrupted(); }, "");
    ASSERT_FALSE(error);
    ASSERT_TRUE(database->prepareStatements({"SELECT x FROM t"}, error));
    // One simulated error code sets the wrapper's own flag and, through the handler, marks the
    // framework connection, which then writes the marker.
    database->impl()->checkCorruption(SQLITE_CORRUPT);
    EXPECT_TRUE(database->impl()->mCorrupted);
    EXPECT_TRUE(connection->IsMarkedCorrupted());
    EXPECT_TRUE(std::filesystem::exists(folder.file("files.db-corrupted.txt")));

    LogCapture capture;
    // The wrapper has prepared a statement on the shared handle, so it must go before Close. The
    // empty log shows that the handle closed without complaint.
    database.reset();
    connection->Close();
    EXPECT_EQ(capture.lines(), "");
    connection->Open();
    EXPECT_FALSE(connection->IsMarkedCorrupted());
}

TEST(TDatabase, RegistersTheLibraryFunctionsAndATokenizer) {
    TPtr<TDatabase> database = openMemory();
    EXPECT_EQ(database->RegisterLibrarySqlFunctions(), SQLITE_OK);
    // Plain text order puts 'a10' before 'a9', because '1' sorts below '9'. This collation
    // compares the digits as numbers, 9 against 10, so the result is true.
    TDbStatementRef order(database->CreateStatement("SELECT 'a9' < 'a10' COLLATE cmp_logical"));
    ASSERT_TRUE(order->Next());
    bool less = false;
    EXPECT_TRUE(order->GetColumnBool(0, less));

    // The built-in "simple" tokenizer registered again under another name. Its address is handed
    // out only to a bound name while the SQL form is switched off.
    const void *module = nullptr;
    {
        sqlite3_stmt *lookup = nullptr;
        ASSERT_EQ(::sqlite3_prepare_v2(database->GetConnection(), "SELECT fts3_tokenizer(?1)", -1, &lookup, nullptr),
                  SQLITE_OK);
        ::sqlite3_bind_text(lookup, 1, "simple", -1, SQLITE_STATIC);
        ASSERT_EQ(::sqlite3_step(lookup), SQLITE_ROW);
        // The address comes back as a blob holding the raw bytes of a pointer, so its length must
        // be that of a pointer.
        ASSERT_EQ(::sqlite3_column_bytes(lookup, 0), static_cast<int>(sizeof(module)));
        // Copied byte by byte because a blob promises no alignment, and before the statement is
        // finalised because that frees the blob.
        std::memcpy(&module, ::sqlite3_column_blob(lookup, 0), sizeof(module));
        ::sqlite3_finalize(lookup);
    }
    database->RegisterTokenizer(TString("again_simple"), module);
    database->Execute("CREATE VIRTUAL TABLE words USING fts4(w, tokenize=again_simple);"
                      "INSERT INTO words VALUES('Hello World')");
    // The lower-case query finds "World" because the simple tokenizer folds ASCII letters to lower
    // case, in the text and in the query.
    TDbStatementRef match(database->CreateStatement("SELECT count(*) FROM words WHERE words MATCH 'world'"));
    ASSERT_TRUE(match->Next());
    std::int32_t count = 0;
    EXPECT_EQ(match->GetColumnInt(0, count), 1);
}

TEST(TDatabase, OpenedFileHasTheLibraryFunctions) {
    TempFolder folder;
    TPtr<TDatabase> database = openFile(folder, "library.db");
    EXPECT_EQ(database->RegisterLibrarySqlFunctions(), SQLITE_OK);
    TDbStatementRef statement(database->CreateStatement("SELECT str2fourcc('keyw')"));
    ASSERT_TRUE(statement);
    ASSERT_TRUE(statement->Next());
    std::int32_t code = 0;
    // The four characters become the bytes of one number, the first in the highest place: k is
    // 0x6B, e 0x65, y 0x79, w 0x77.
    EXPECT_EQ(statement->GetColumnInt(0, code), 0x6B657977);
}

TEST(TDatabase, OpenOfAFileLogsItsPathAndTheRunningSqlite) {
    TempFolder folder;
    LogCapture capture;
    TPtr<TDatabase> database = openFile(folder, "logged.db");
    // Unlike a database in memory, a file is logged with its full path. The version is asked of
    // the library in use rather than written down here.
    const std::string expected = "uncond-default|2|Database: Open database '" + folder.file("logged.db") +
                                 "' (key: " + database->GetName().ToStdString() + ", sqlite " + ::sqlite3_libversion() +
                                 ")";
    EXPECT_EQ(capture.count(expected), 1) << capture.lines();
}

TEST(TDatabase, RandomBytesAreACorruptDatabaseInEveryJournalMode) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated. The
    // generator carries on between rounds, so the two modes get different contents.
    std::mt19937 generator(12);
    for (const std::int32_t journalMode : {0, 2}) {
        SCOPED_TRACE(journalMode);
        // Each round has a folder of its own, otherwise the marker of the first would satisfy the
        // check of the second.
        TempFolder folder;
        std::string bytes(4096, '\0');
        for (char &byte : bytes)
            byte = static_cast<char>(generator());
        std::ofstream(folder.file("random.db"), std::ios::binary) << bytes;
        TPtr<TDatabase> database = TDatabase::Create(TSqliteApi::Create());
        database->SetPath(folder.path("random.db"));
        database->SetJournalMode(journalMode);
        try {
            database->Open();
            FAIL() << "opened";
        } catch (const IDatabase::TDatabaseException &exception) {
            EXPECT_TRUE(exception.IsCorruption());
        }
        EXPECT_TRUE(database->IsMarkedCorrupted());
        EXPECT_TRUE(std::filesystem::exists(folder.file("random.db-corrupted.txt")));
    }
}

namespace {

// The layout SQLite documents for full-text tokenizer modules (version 0).
struct TestTokenizer {
    // Filled in by SQLite after mCreate returns, which is why it comes first and the tokenizer
    // leaves it null.
    const void *mModule;
};
// One pass over one text. SQLite sets the first member itself, so that one must stay in front; the
// others belong to the tokenizer.
struct TestTokenizerCursor {
    TestTokenizer *mTokenizer;
    // Borrowed from SQLite, which keeps the text in place until the cursor is closed.
    const char *mInput;
    int mBytes;
    // Byte index at which the search for the next token starts.
    int mOffset;
    // Number of tokens handed out so far, which is also the position of the next one.
    int mPosition;
};
// SQLite reads this through its own declaration of the structure, so the order and the signatures
// of the members are fixed.
struct TestTokenizerModule {
    int mVersion;
    int (*mCreate)(int, const char *const *, TestTokenizer **);
    int (*mDestroy)(TestTokenizer *);
    int (*mOpen)(TestTokenizer *, const char *, int, TestTokenizerCursor **);
    int (*mClose)(TestTokenizerCursor *);
    int (*mNext)(TestTokenizerCursor *, const char **, int *, int *, int *, int *);
};

// Shows that SQLite really calls the test's tokenizer; the test resets it before use.
int sOpenedCursors = 0;

// Splits on '-' only, so that "green blue" stays one token, unlike with the built-in tokenizers.
const TestTokenizerModule kDashTokenizer{
    0,
    [](int, const char *const *, TestTokenizer **made) {
        *made = new TestTokenizer{};
        return SQLITE_OK;
    },
    [](TestTokenizer *tokenizer) {
        delete tokenizer;
        return SQLITE_OK;
    },
    [](TestTokenizer *tokenizer, const char *input, int bytes, TestTokenizerCursor **cursor) {
        // A negative length means that the text ends at its terminating zero, so the length is
        // measured here once.
        ++sOpenedCursors;
        *cursor =
            new TestTokenizerCursor{tokenizer, input, bytes < 0 ? static_cast<int>(std::strlen(input)) : bytes, 0, 0};
        return SQLITE_OK;
    },
    [](TestTokenizerCursor *cursor) {
        delete cursor;
        return SQLITE_OK;
    },
    [](TestTokenizerCursor *cursor, const char **token, int *bytes, int *start, int *end, int *position) {
        // Skips the dashes in front of a token, so several in a row or a leading one yield no
        // empty tokens.
        while (cursor->mOffset < cursor->mBytes && cursor->mInput[cursor->mOffset] == '-')
            ++cursor->mOffset;
        // Also reached when nothing but dashes was left.
        if (cursor->mOffset >= cursor->mBytes)
            return SQLITE_DONE;
        // For "red-green blue" the first call gives "red" with bytes 0 to 3 at position 0, and the
        // second "green blue" with bytes 4 to 14 at position 1. The token points into the input
        // without a terminating zero, so its length goes with it.
        const int first = cursor->mOffset;
        while (cursor->mOffset < cursor->mBytes && cursor->mInput[cursor->mOffset] != '-')
            ++cursor->mOffset;
        *token = cursor->mInput + first;
        *bytes = cursor->mOffset - first;
        *start = first;
        *end = cursor->mOffset;
        *position = cursor->mPosition++;
        return SQLITE_OK;
    },
};

// Whether a tokenizer of that name is registered, asked with the name bound (answered while the SQL
// form is off) so that the address found is never used.
bool tokenizerRegistered(TDatabase &database, const char *name) {
    sqlite3_stmt *lookup = nullptr;
    EXPECT_EQ(::sqlite3_prepare_v2(database.GetConnection(), "SELECT fts3_tokenizer(?1)", -1, &lookup, nullptr),
              SQLITE_OK);
    ::sqlite3_bind_text(lookup, 1, name, -1, SQLITE_STATIC);
    // An unknown name makes the function fail, so the step returns an error instead of a row.
    const bool found = ::sqlite3_step(lookup) == SQLITE_ROW;
    ::sqlite3_finalize(lookup);
    return found;
}

} // namespace

// A crafted file must not reach the two-argument fts3_tokenizer() from its own SQL (a view or a
// trigger), which would let it install any address as a tokenizer. A null address is refused by
// SQLite in any case (it would mean removal); the others show that the SQL form itself is off.
TEST(TDatabase, SqlTextCannotRegisterATokenizer) {
    TempFolder folder;
    {
        // The scope closes the raw connection before the tested one opens the file. The view and
        // the trigger can be created because their bodies do not run yet.
        RawConnection crafted(folder.file("crafted.db"));
        crafted.exec("CREATE TABLE t(x);"
                     "CREATE VIEW v AS SELECT fts3_tokenizer('from_view', X'1000000000000000');"
                     "CREATE TRIGGER r AFTER INSERT ON t BEGIN "
                     "SELECT fts3_tokenizer('from_trigger', X'1000000000000000'); END;");
    }
    TPtr<TDatabase> database = openFile(folder, "crafted.db");
    // Four ways in: directly with a null address, directly with another one, through the view and
    // through the trigger.
    for (const char *sql :
         {"SELECT fts3_tokenizer('x', X'0000000000000000')", "SELECT fts3_tokenizer('y', X'1000000000000000')",
          "SELECT * FROM v", "INSERT INTO t VALUES(1)"}) {
        SCOPED_TRACE(sql);
        try {
            database->Execute(sql);
            FAIL() << "accepted";
        } catch (const IDatabase::TDatabaseException &exception) {
            // The refusal is an ordinary SQL error; treating it as damage would let a crafted view
            // get the file marked.
            EXPECT_FALSE(exception.IsCorruption());
        }
    }
    EXPECT_FALSE(database->IsMarkedCorrupted());
    // The insert is undone together with its failing trigger, so the table stays empty.
    EXPECT_EQ(countRows(*database, "t"), 0);
    for (const char *name : {"x", "y", "from_view", "from_trigger"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tokenizerRegistered(*database, name));
    }
}

TEST(TDatabase, RegisteredTokenizerIsUsedWhileTheSqlFormStaysOff) {
    TempFolder folder;
    TPtr<TDatabase> database = openFile(folder, "words.db");
    // The address goes through the wrapper's own call, which must work although SQL text may not
    // pass one.
    database->RegisterTokenizer(TString("dash_split"), &kDashTokenizer);
    EXPECT_TRUE(tokenizerRegistered(*database, "dash_split"));
    // Checked after the registration, to show that registering did not leave the SQL form switched
    // on.
    EXPECT_THROW(database->Execute("SELECT fts3_tokenizer('x', X'1000000000000000')"), IDatabase::TDatabaseException);
    EXPECT_FALSE(tokenizerRegistered(*database, "x"));

    sOpenedCursors = 0;
    database->Execute("CREATE VIRTUAL TABLE words USING fts4(w, tokenize=dash_split);"
                      "INSERT INTO words VALUES('red-green blue')");
    EXPECT_GT(sOpenedCursors, 0);
    // "red" is a token of its own. "green" is not found, because the stored token is "green blue";
    // a built-in tokenizer would have split it and found one row.
    for (const auto &[query, expected] : {std::pair{"red", 1}, std::pair{"green", 0}}) {
        SCOPED_TRACE(query);
        TDbStatementRef match(database->CreateStatement("SELECT count(*) FROM words WHERE words MATCH :q"));
        match->BindText(":q", TString(query));
        ASSERT_TRUE(match->Next());
        std::int32_t count = -1;
        EXPECT_EQ(match->GetColumnInt(0, count), expected);
    }
}

namespace {

// Reports every backup step as blocked by another connection of this process.
struct LockedBackupApi : TSqliteApi {
    int sqlite3_backup_step(sqlite3_backup *, int) override {
        ++mSteps;
        return SQLITE_LOCKED;
    }
    int mSteps = 0;
};

} // namespace

TEST(TDatabase, BackupOfALockedSourceGivesUp) {
    TempFolder folder;
    TPtr<TDatabase> source = openFile(folder, "source.db", 100);
    source->Execute("CREATE TABLE t(x); INSERT INTO t VALUES(1)");
    {
        // Another process writing: with a busy time-out, SQLite has waited already and the first
        // busy step ends the backup.
        RawConnection writer(folder.file("source.db"));
        // The exclusive lock keeps the backup from reading the source until the COMMIT below.
        writer.exec("BEGIN EXCLUSIVE");
        try {
            source->Backup(folder.path("copy.db"), 100);
            FAIL() << "copied";
        } catch (const TException &exception) {
            EXPECT_NE(exception.GetMessageUtf8().find("Backup timed out."), std::string::npos)
                << exception.GetMessageUtf8();
        }
        writer.exec("COMMIT");
    }
    // The failed backup is finished: the source is free for the next one.
    source->Backup(folder.path("copy.db"), 100);
    // The second attempt writes to the same target as the failed one, so that one must not have
    // left the target locked either.
    EXPECT_TRUE(std::filesystem::exists(folder.file("copy.db")));

    // A lock held inside the process is waited out in steps of 250 ms up to the busy time-out.
    TPtr<LockedBackupApi> api(new LockedBackupApi());
    // The test keeps its own pointer to the API object, to read the number of steps afterwards.
    TPtr<TDatabase> locked = TDatabase::Create(api);
    locked->SetPath(folder.path("source.db"));
    locked->SetBusyTimeout(500);
    locked->Open();
    try {
        locked->Backup(folder.path("copy2.db"), 100);
        FAIL() << "copied";
    } catch (const TException &exception) {
        EXPECT_NE(exception.GetMessageUtf8().find("Backup timed out."), std::string::npos)
            << exception.GetMessageUtf8();
    }
    // With 500 ms allowed, the steps fall at about 0, 250 and 500 ms: the first try and one after
    // each of two waits.
    EXPECT_EQ(api->mSteps, 3);
}
