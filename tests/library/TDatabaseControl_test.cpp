/*
 * Exercises the opening of a library file and the statement, transaction and error rules around
 * it. Most file tests follow one path: SCreateFile makes a current library, SRawExecute changes it
 * behind the library's back, a second open is tried, and raw queries or a byte comparison show
 * whether the file was kept or rebuilt. The create option decides between the two for an unfit
 * file, while a busy or unopenable file must be kept even with that option. The remaining tests
 * run in memory or call the classifying functions directly.
 */
#include "library/TDatabaseControl.h"

#include "library/TFileDatabase.h"
#include "library_test_support.h"
#include "shared/database/LDbStatement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Makes a library at the current version and closes it, so that raw SQL or a plain file read can
// follow at once. The create option is needed because the path does not exist yet. Callers want
// the file and drop the returned object.
TPtr<TFileDatabase> SCreateFile(const std::u16string &path) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
    database->OpenAndMarkOpen(path, {});
    database->Close();
    return database;
}

// Reduces an open to a string that can be compared: the message of a TException, or an empty
// string when the open succeeds. Another kind of exception passes through and fails the calling
// test.
std::string SOpenError(const std::u16string &path, std::int32_t options) {
    TPtr<TFileDatabase> database(new TFileDatabase(options));
    try {
        database->OpenAndMarkOpen(path, {});
    } catch (const TException &exception) {
        return exception.GetMessageUtf8();
    }
    return "";
}

TEST(TDatabaseControl, MissingFileWithoutCreateIsNotFound) {
    TTempFolder folder;
    // The refusal must come without a side effect, hence the check that follows: an open that
    // created the file before failing would leave an empty one behind. An empty path gets the same
    // answer as a missing file.
    EXPECT_EQ(SOpenError(folder.FileU16("none.db"), KDbOptionWalJournal), "No Database file found");
    EXPECT_FALSE(std::filesystem::exists(folder.File("none.db")));
    EXPECT_EQ(SOpenError(u"", KDbOptionWalJournal), "No Database file found");
}

TEST(TDatabaseControl, InMemoryCreateWritesTheVersionRow) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    // Both start at 0, a value that neither check below accepts, so 1218 and 1 prove that
    // ReadVersion filled them from the row written by the open.
    std::int32_t version = 0, platform = 0;
    EXPECT_EQ(database->ReadVersion(1218, 1, version, platform), TDatabaseControl::kVersionCurrent);
    EXPECT_EQ(version, 1218);
    EXPECT_EQ(platform, 1);
    EXPECT_TRUE(database->IsOpen());
    database->Close();
    database->Close(); // harmless twice
    EXPECT_FALSE(database->IsOpen());
}

TEST(TDatabaseControl, CurrentFileOpensWithoutCreate) {
    TTempFolder folder;
    SCreateFile(folder.FileU16("lib.db"));
    // The create option was needed to make the file, not to use it: a library left at version 1218
    // and platform 1 opens without it.
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionWalJournal));
    database->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
    EXPECT_TRUE(database->IsOpen());
    EXPECT_TRUE(static_cast<bool>(database->GetDatabase()));
}

// A file that is not at the current schema is refused without the create option and left as it is.
TEST(TDatabaseControl, OtherVersionsAreNotUsableAndLeftUnchanged) {
    struct Case {
        const char *tamper;
        const char *expectedRow;
    };
    // Equal values are not enough. The last two cases still read 1218|1 but differ in the table
    // itself, one by a column declared INTEGER instead of INT, the other by an extra column, and
    // both are refused. With the row deleted the raw query finds nothing, hence the empty expected
    // string.
    const Case cases[] = {
        {"UPDATE version SET version = 1217", "1217|1"},
        {"UPDATE version SET platform = 2", "1218|2"},
        {"UPDATE version SET version = 1300", "1300|1"},
        {"DELETE FROM version", ""},
        {"DROP TABLE version; CREATE TABLE version (version INTEGER, platform INT); INSERT INTO version VALUES (1218, "
         "1)",
         "1218|1"},
        {"DROP TABLE version; CREATE TABLE version (version INT, platform INT, extra INT); INSERT INTO version VALUES "
         "(1218, 1, 0)",
         "1218|1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tamper);
        TTempFolder folder;
        SCreateFile(folder.FileU16("lib.db"));
        // user_data is a witness: it is not part of the library's schema, so a rebuild would lose
        // it. Reading 7 from it afterwards shows that the refused file was not recreated.
        SRawExecute(folder.File("lib.db"),
                    std::string(c.tamper) + "; CREATE TABLE user_data (x); INSERT INTO user_data VALUES (7);");
        EXPECT_EQ(SOpenError(folder.FileU16("lib.db"), KDbOptionWalJournal), "Database is not usable");
        EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT version || '|' || platform FROM version"), c.expectedRow);
        EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT x FROM user_data"), "7");
    }
}

TEST(TDatabaseControl, CreatingOpenRebuildsAnotherPlatform) {
    TTempFolder folder;
    SCreateFile(folder.FileU16("lib.db"));
    // Here the witness table must vanish. If it survived next to a corrected version row, the open
    // would have patched the old file instead of building a new one.
    SRawExecute(folder.File("lib.db"), "UPDATE version SET platform = 2; CREATE TABLE user_data (x);");
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
    database->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
    database->Close();
    EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT version || '|' || platform FROM version"), "1218|1");
    EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT count(*) FROM sqlite_master WHERE name = 'user_data'"), "0");
}

TEST(TDatabaseControl, FailedUpgradeRebuildsAndSetsRescan) {
    TTempFolder folder;
    SCreateFile(folder.FileU16("lib.db"));
    // The platform stays right and the version is older, which sends the open to the upgrade
    // callback with 1200 and 1218 rather than straight to a rebuild.
    SRawExecute(folder.File("lib.db"), "UPDATE version SET version = 1200; CREATE TABLE user_data (x);");
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
    // A plain pointer is enough for the callback, since database keeps the object alive for the
    // whole call.
    TFileDatabase *raw = database.Get();
    database->OpenAndMarkOpen(folder.FileU16("lib.db"), [raw](std::int32_t from, std::int32_t to) {
        EXPECT_EQ(from, 1200);
        EXPECT_EQ(to, 1218);
        return raw->Upgrade(from, to);
    });
    // The rebuilt library has lost its former content, so the flag tells the caller that the
    // folders have to be scanned again.
    EXPECT_TRUE(database->NeedsRescanFlag());
    database->Close();
    EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT version FROM version"), "1218");
    EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT count(*) FROM sqlite_master WHERE name = 'user_data'"), "0");
}

// A library that another connection holds locked is busy, not broken: the creating open must fail
// and keep the file rather than delete the user's library.
TEST(TDatabaseControl, BusyFileIsNotRebuilt) {
    TTempFolder folder;
    SCreateFile(folder.FileU16("lib.db"));
    SRawExecute(folder.File("lib.db"), "CREATE TABLE user_data (x); INSERT INTO user_data VALUES (7);");

    // A second connection, opened through SQLite directly, plays the other user of the library.
    // Its row 8 is never committed, so the final query must find just the 7 that was there before.
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(folder.File("lib.db").string().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; INSERT INTO user_data VALUES (8);", nullptr, nullptr, nullptr),
              SQLITE_OK);

    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
    // Has to be set before the open, because the open is what runs into the lock. The small value
    // keeps the test from waiting long.
    database->SetBusyTimeout(50);
    EXPECT_THROW(database->OpenAndMarkOpen(folder.FileU16("lib.db"), {}), TException);
    database->Close();

    // The lock must be gone before the raw query below, which opens the file by itself.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT x FROM user_data"), "7");
}

// A library that the opener cannot open now (here because no file descriptor is left) is no broken
// file: also an opener that may create fails and keeps it, byte for byte.
TEST(TDatabaseControl, FileThatCannotBeOpenedNowIsKept) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime tests memory for readability through a pipe of its own: with no
    // descriptor left that test fails, and UndefinedBehaviorSanitizer reports the exception being
    // made as an object with an invalid vtable pointer.
    GTEST_SKIP() << "needs file descriptors the sanitizer runtime takes";
#endif
    TTempFolder folder;
    const auto file = folder.File("lib.db");
    SCreateFile(folder.FileU16("lib.db"));
    SRawExecute(file, "CREATE TABLE user_data (x); INSERT INTO user_data VALUES (7);");
    // Opens the file anew on each call, so the two snapshots reflect what is on disk at that
    // moment.
    const auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Copying the saved limits keeps the hard limit as it is. Lowering the soft limit alone can be
    // undone at the end without privileges, whereas a lowered hard limit could not.
    rlimit low = saved;
    // A low ceiling keeps the loop below short, as it stops after fewer than 64 opens.
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    // Takes descriptors until open returns -1. From then on the process has none left, so the
    // library file cannot be opened although nothing is wrong with it.
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY))
        held.push_back(fd);
    // Declared outside the block and checked after the descriptors are back, because the checks
    // open files themselves.
    std::string message;
    {
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
        try {
            database->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
        } catch (const TException &exception) {
            message = exception.GetMessageUtf8();
        }
        database->Close();
    }
    // Must come before bytes() and SRawQuery: with no descriptor free the stream would fail to
    // open and read as an empty string, which would look like a changed file.
    for (const int fd : held)
        ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_NE(message, "");
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(SRawQuery(file, "SELECT x FROM user_data"), "7");
}

// With the option word of an opener that never creates, a refused file is not written to (no switch
// to WAL, no header on an empty file) and no companion file stays.
TEST(TDatabaseControl, RefusedFileIsLeftAsItWas) {
    // Three ways to be unfit: a valid SQLite file without a version table, a file of zero bytes,
    // and a library one version behind, 1217 instead of 1218.
    const struct {
        const char *name;
        std::function<void(const std::filesystem::path &)> make;
    } cases[] = {
        {"foreign",
         [](const std::filesystem::path &f) {
             SRawExecute(f, "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);");
         }},
        {"empty", [](const std::filesystem::path &f) { std::ofstream(f, std::ios::binary).flush(); }},
        {"old",
         [](const std::filesystem::path &f) {
             SCreateFile(f.u16string());
             SRawExecute(f, "UPDATE version SET version = 1217");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder folder;
        const auto file = folder.File("lib.db");
        c.make(file);
        std::ifstream in(file, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(SOpenError(folder.FileU16("lib.db"), KDbOptionWalJournal), "Database is not usable");
        std::ifstream after(file, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
        // SQLite puts these two next to a database while it is used in WAL mode and removes them
        // when the last connection closes properly. One that remains would mean the refused open
        // did not clean up after itself.
        EXPECT_FALSE(std::filesystem::exists(folder.File("lib.db-wal")));
        EXPECT_FALSE(std::filesystem::exists(folder.File("lib.db-shm")));
    }
}

// Every statement the library and its components register is prepared by the open itself: a file
// whose schema lacks a column that one of them names (one of the file database's own statements, one
// of the plug-in scan component's) is refused as it is, and rebuilt by an opener that may create.
TEST(TDatabaseControl, OpenFailsWhenARegisteredStatementDoesNotPrepare) {
    // The message is SQLite's own text for the missing column, with the table alias used in the
    // statement, and is expected after a fixed prefix. The third query counts that column in the
    // table, giving 0 while it is missing and 1 once the schema has been rebuilt.
    const struct {
        const char *tamper;
        const char *message;
        const char *restored;
    } cases[] = {
        {"ALTER TABLE files DROP COLUMN use_count", "no such column: f.use_count",
         "SELECT count(*) FROM pragma_table_info('files') WHERE name = 'use_count'"},
        {"ALTER TABLE plugins DROP COLUMN sdk_version", "no such column: sdk_version",
         "SELECT count(*) FROM pragma_table_info('plugins') WHERE name = 'sdk_version'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tamper);
        TTempFolder folder;
        const auto file = folder.File("lib.db");
        SCreateFile(folder.FileU16("lib.db"));
        SRawExecute(file, c.tamper);
        // Makes sure the column is really gone. Otherwise the refusal below would be tested on an
        // intact library.
        ASSERT_EQ(SRawQuery(file, c.restored), "0");
        const auto bytes = [&] {
            std::ifstream in(file, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        const std::string before = bytes();

        EXPECT_EQ(SOpenError(folder.FileU16("lib.db"), KDbOptionWalJournal),
                  std::string("Database error: Prepare Statement: ") + c.message);
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(std::filesystem::exists(folder.File("lib.db-wal")));
        EXPECT_FALSE(std::filesystem::exists(folder.File("lib.db-shm")));

        // The same damaged file again, now with the create option. The empty string means the open
        // succeeded, and the column count of 1 shows that it did so by rebuilding the schema.
        EXPECT_EQ(SOpenError(folder.FileU16("lib.db"), KDbOptionMayCreate | KDbOptionWalJournal), "");
        EXPECT_EQ(SRawQuery(file, c.restored), "1");
    }
}

TEST(TDatabaseControl, FileThatIsNotADatabaseIsRebuiltOnlyWhenCreating) {
    TTempFolder folder;
    const auto file = folder.File("lib.db");
    // Long enough to hold a full SQLite header, but without the header text that marks a database,
    // so the content is what gets refused and not a file that is too short.
    const std::string garbage(8192, 'x');
    {
        std::FILE *out = std::fopen(file.string().c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(garbage.data(), 1, garbage.size(), out);
        std::fclose(out);
    }
    // Any error will do here. What matters is that the file keeps its 8192 bytes when the opener
    // may not create.
    EXPECT_NE(SOpenError(folder.FileU16("lib.db"), KDbOptionWalJournal), "");
    EXPECT_EQ(std::filesystem::file_size(file), garbage.size());

    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
    database->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
    database->Close();
    EXPECT_EQ(SRawQuery(file, "SELECT version || '|' || platform FROM version"), "1218|1");
    // Replacing a foreign file leaves no corruption note beside the new library.
    EXPECT_FALSE(std::filesystem::exists(folder.File("lib.db-corrupted.txt")));
}

// Database exceptions are sorted by their code, while a plain TException, such as one for a failed
// upgrade, counts as unusable. The listed codes are environment failures and must stay out of that
// group, because an opener that may create rebuilds an unusable file and the user's data would go
// with it.
TEST(TDatabaseControl, OnlyCorruptionAndUnfitFilesCountAsUnusable) {
    EXPECT_TRUE(SIsUnusableDatabaseFailure(IDatabase::TDatabaseException(kDbErrorCorrupt, TString("x"))));
    EXPECT_TRUE(SIsUnusableDatabaseFailure(IDatabase::TDatabaseException(kDbErrorNotADatabase, TString("x"))));
    EXPECT_TRUE(SIsUnusableDatabaseFailure(TException(TText("failed upgrade"))));
    for (std::int32_t code : {3, 5, 6, 7, 8, 9, 10, 13, 14, 15}) {
        EXPECT_FALSE(SIsUnusableDatabaseFailure(IDatabase::TDatabaseException(code, TString("x")))) << code;
        EXPECT_TRUE(SIsEnvironmentFailureCode(code)) << code;
    }
    EXPECT_FALSE(SIsEnvironmentFailureCode(kDbErrorGeneric));
}

// What ends a scan: a library that can take no more writes, the lock protocol of its -shm broken
// included (its descriptor closed under the connection), and a damaged file; a failure that says
// nothing about the library does not.
TEST(TDatabaseControl, LibraryWriteFailuresIncludeABrokenLockProtocol) {
    for (const std::int32_t code : {5, 8, 10, 13, 14, 15, kDbErrorCorrupt, kDbErrorNotADatabase})
        EXPECT_TRUE(SIsLibraryWriteFailure(IDatabase::TDatabaseException(code, TString("x")))) << code;
    for (const std::int32_t code : {kDbErrorGeneric, 19, kDbErrorMisuse})
        EXPECT_FALSE(SIsLibraryWriteFailure(IDatabase::TDatabaseException(code, TString("x")))) << code;
    // The opposite of the rule for opening, where a plain TException condemns the file. During a
    // scan such an exception can come from a plug-in, and ending the scan for it would be wrong.
    EXPECT_FALSE(SIsLibraryWriteFailure(TException(TText("a plug-in's own failure"))));
}

TEST(TDatabaseControl, IsSqlLoggingEnabledRule) {
    struct Case {
        bool exists;
        const char *text;
        const char *name;
        bool expected;
    };
    // An empty text turns logging on for any name. Otherwise the name has to equal one whole entry
    // between commas, with case and spaces counting: "FileSystem " and "filesystem" both miss
    // "FileSystem". An empty name is accepted even when the text lists other names.
    const Case cases[] = {
        {false, "", "FileSystem", false},
        {true, "", "FileSystem", true},
        {true, "Other,FileSystem", "FileSystem", true},
        {true, "FileSystem ", "FileSystem", false},
        {true, "filesystem", "FileSystem", false},
        {true, "Other", "", true},
        {true, "a,,b", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDatabaseControl::IsSqlLoggingEnabledFor(c.exists, c.text, c.name), c.expected) << c.text;
}

// A named array rather than a literal in each call, because the registry finds a statement by the
// address of its text and the calls below must pass the same one.
const char KCountFilesQuery[] = "SELECT count(*) FROM files";

TEST(TDatabaseControl, RegisteredStatementCarriesItsNameAndReplacesTheOldOne) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    auto &registry = database->GetRegistry();
    TDatabaseControl::RegisterStatement(registry, {"KCountFilesQuery", KCountFilesQuery});
    TDbStatement *first = TDatabaseControl::FindStatement(registry, KCountFilesQuery);
    ASSERT_NE(first, nullptr);
    auto *statement = static_cast<LDbStatement *>(first);
    // The registered name is put in front of the SQL as a comment, so SQLite reports the statement
    // together with its name.
    EXPECT_STREQ(sqlite3_sql(statement->GetSqliteStatement()), "/*KCountFilesQuery*/SELECT count(*) FROM files");

    // Registering under the same key replaces the statement, so first must not be used after this
    // line.
    TDatabaseControl::RegisterStatement(registry, {"KCountFilesQuery", KCountFilesQuery});
    EXPECT_EQ(registry.GetMap().count(KCountFilesQuery), 1u);
    // The copy has the same characters at another address. Finding nothing for it shows that the
    // key is the pointer and not the text.
    const std::string sameText = KCountFilesQuery;
    EXPECT_EQ(TDatabaseControl::FindStatement(registry, sameText.c_str()), nullptr);

    // Registration prepares the statement, so a missing table is reported here and not at the
    // first use.
    EXPECT_THROW(TDatabaseControl::RegisterStatement(registry, {"KBad", "SELECT * FROM no_such_table"}), TException);
}

TEST(TDatabaseControl, ThrowingBetweenBeginAndCommitRollsBack) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    try {
        // Declared inside the try block, so unwinding destroys it before the handler runs. Without
        // a commit its destruction rolls the insert of 'x' back.
        auto transaction = database->BeginExclusiveTransaction();
        database->Execute("INSERT INTO vfolders (name) VALUES ('x')");
        throw TException(TText("stop"));
    } catch (const TException &) {
    }
    // SQLite does not nest transactions, so this line would fail if the first one were still open.
    auto transaction = database->BeginExclusiveTransaction();
    database->Execute("INSERT INTO vfolders (name) VALUES ('y')");
    TDatabaseControl::CommitTransaction(transaction);
    // Joins the names of all rows into one string. Had the first insert survived, the result would
    // hold both names instead of "y" alone.
    TDbStatementRef count = database->GetConnection()->CreateStatement("SELECT group_concat(name) FROM vfolders");
    ASSERT_TRUE(count->Next());
    std::string names;
    count->GetColumnText(0, names);
    EXPECT_EQ(names, "y");
}

} // namespace
