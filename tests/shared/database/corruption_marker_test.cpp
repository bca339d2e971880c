/*
 * Exercises how damage to a database is remembered: in a marker file beside the database and in
 * the mCorrupted flag of an open Database. The first tests use the marker and deletion helpers
 * alone in a TempFolder. The later ones feed corruption results into a Database, by stepping a
 * Query over a damaged page or by calling checkCorruption directly, and then look at the flag, the
 * handler calls, the marker on disk and the captured log. Each RawConnection is declared before
 * the Database that borrows it, so that the Database is destroyed first.
 */
#include "shared/database/corruption_marker.h"

#include "database_test_support.h"
#include "shared/database/database.h"
#include "shared/database/db_impl.h"
#include "shared/database/query.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

namespace db = zorvant::database;
namespace fs = zorvant::filesystem;
using db::testing::LogCapture;
using db::testing::makeDamagedDatabase;
using db::testing::RawConnection;
using db::testing::TempFolder;

namespace {

bool exists(const std::string &file) { return std::filesystem::exists(file); }

void writeFile(const std::string &file, const std::string &content = "") { std::ofstream(file) << content; }

} // namespace

TEST(CorruptionMarker, MarkerIsNamedAfterTheDatabaseInItsFolder) {
    EXPECT_EQ(db::corruptionMarkerPath(fs::u8path("/data/lib/files.db")).u8string(),
              "/data/lib/files.db-corrupted.txt");
    // The path is normalised before the suffix is added, so both spellings of the same file lead
    // to one marker.
    EXPECT_EQ(db::corruptionMarkerPath(fs::u8path("/data//lib/./files.db")).u8string(),
              "/data/lib/files.db-corrupted.txt");
}

TEST(CorruptionMarker, CreateWritesAnEmptyMarkerAndLeavesAnExistingOneAlone) {
    TempFolder folder;
    const std::string marker = folder.file("files.db-corrupted.txt");
    EXPECT_TRUE(db::createCorruptionMarker(folder.path("files.db")));
    ASSERT_TRUE(exists(marker));
    EXPECT_EQ(std::filesystem::file_size(marker), 0u);

    // Content makes an overwrite visible: a second create that truncated the marker would leave 0
    // bytes instead of the 4 of "kept". A marker already in place counts as success.
    writeFile(marker, "kept");
    EXPECT_TRUE(db::createCorruptionMarker(folder.path("files.db")));
    EXPECT_EQ(std::filesystem::file_size(marker), 4u);

    db::removeCorruptionMarker(folder.path("files.db"));
    EXPECT_FALSE(exists(marker));
    // The marker is already gone here; removing it again must not throw.
    db::removeCorruptionMarker(folder.path("files.db"));
}

TEST(CorruptionMarker, MissingFolderGivesFalseWithoutALogLine) {
    TempFolder folder;
    LogCapture capture;
    EXPECT_FALSE(db::createCorruptionMarker(folder.path("gone/files.db")));
    EXPECT_EQ(capture.lines(), "");
}

// A library named without a folder lies in the working folder: its marker goes beside it, and its
// files are deleted there.
TEST(CorruptionMarker, ABareFileNameIsInTheWorkingFolder) {
    TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder is shared by the whole process and is put back below. Only EXPECT is used
    // in between, since a failed ASSERT would return early and leave later tests in this folder.
    std::filesystem::current_path(folder.utf8());
    EXPECT_TRUE(db::createCorruptionMarker(fs::u8path("files.db")));
    EXPECT_TRUE(exists(folder.file("files.db-corrupted.txt")));
    writeFile(folder.file("files.db"));
    writeFile(folder.file("files.db-wal"));
    db::deleteDatabaseFiles(fs::u8path("files.db"));
    std::filesystem::current_path(before);
    for (const char *name : {"files.db", "files.db-wal"})
        EXPECT_FALSE(exists(folder.file(name))) << name;
}

TEST(CorruptionMarker, DeleteDatabaseFilesRemovesTheFileAndItsCompanions) {
    TempFolder folder;
    writeFile(folder.file("a.db"));
    writeFile(folder.file("a.db-wal"));
    writeFile(folder.file("a.db-shm"));
    writeFile(folder.file("b.db"));
    // One database with both companions, one with none, and one whose folder does not exist:
    // absent files are passed over without an exception.
    db::deleteDatabaseFiles(folder.path("a.db"));
    db::deleteDatabaseFiles(folder.path("b.db"));
    db::deleteDatabaseFiles(folder.path("missing/c.db"));
    for (const char *name : {"a.db", "a.db-wal", "a.db-shm", "b.db"})
        EXPECT_FALSE(exists(folder.file(name))) << name;
}

TEST(CorruptionMarker, DamagedPageIsHandledOnceAndLaterPreparesFailQuietly) {
    TempFolder folder;
    const std::string file = folder.file("files.db");
    makeDamagedDatabase(file);

    RawConnection connection(file);
    int handlerCalls = 0;
    std::error_code handled;
    std::error_code error;
    db::Database database(
        connection.get(), error, 1,
        [&](std::error_code code) {
            ++handlerCalls;
            handled = code;
        },
        "");
    ASSERT_FALSE(error) << error.message();
    const std::string sql = "SELECT x FROM damaged";
    // Preparing succeeds because the damage shows only when rows are read. It also caches the
    // statement, which lets the second round below build its Query although the database by then
    // refuses to prepare new text.
    ASSERT_TRUE(database.prepareStatements({sql}, error)) << error.message();

    LogCapture capture;
    // Both rounds report SQLITE_CORRUPT to the caller, but the log line and the handler call
    // belong to the first detection alone, hence the counts of 1 after the loop.
    for (int round = 0; round < 2; ++round) {
        error.clear();
        db::Query query(database, sql, error);
        ASSERT_TRUE(query);
        while (query.step(error)) {
        }
        EXPECT_EQ(error, db::makeErrorCode(SQLITE_CORRUPT)) << error.message();
    }
    EXPECT_TRUE(exists(file + "-corrupted.txt"));
    EXPECT_EQ(capture.count("|3|database corrupted; must be fixed on next start-up"), 1) << capture.lines();
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(handled, db::makeErrorCode(SQLITE_CORRUPT));

    // The capture still holds the line from the first detection, so it is emptied before checking
    // that a refused prepare adds nothing.
    capture.clear();
    EXPECT_FALSE(database.prepare("SELECT 1", error));
    EXPECT_EQ(error, db::makeErrorCode(SQLITE_CORRUPT));
    EXPECT_EQ(capture.lines(), "");
}

TEST(CorruptionMarker, CheckWithoutMarkerOptionOrPathStillCallsTheHandler) {
    TempFolder folder;
    RawConnection memory;
    RawConnection file(folder.file("files.db"));
    // The in-memory connection has the marker option (1) but no path to put a marker beside; the
    // file connection has a path but option 0. Either lack is enough to go without a marker, while
    // the flag and the handler work as usual.
    for (auto [connection, options] : {std::pair{memory.get(), 1}, std::pair{file.get(), 0}}) {
        int calls = 0;
        std::error_code error;
        db::Database database(
            connection, error, options, [&](std::error_code) { ++calls; }, "");
        database.impl()->checkCorruption(SQLITE_NOTADB);
        // By now mCorrupted is set, so this second report is ignored and the handler count stays
        // at 1.
        database.impl()->checkCorruption(SQLITE_CORRUPT);
        EXPECT_TRUE(database.impl()->mCorrupted);
        EXPECT_EQ(calls, 1);
    }
    EXPECT_FALSE(exists(folder.file("files.db-corrupted.txt")));
}

TEST(CorruptionMarker, UnwritableMarkerWithdrawsTheMark) {
    TempFolder folder;
    const std::string file = folder.file("files.db");
    // The file must really be damaged: for a sound one checkCorruption would report an I/O error
    // and not try to write a marker at all.
    makeDamagedDatabase(file);
    // Root may write anywhere: a link to a folder that does not exist stands in the marker's way.
    std::filesystem::create_symlink(folder.file("gone/marker"), file + "-corrupted.txt");
    RawConnection connection(file);
    int calls = 0;
    std::error_code error;
    db::Database database(
        connection.get(), error, 1, [&](std::error_code) { ++calls; }, "Lib");

    LogCapture capture;
    database.impl()->checkCorruption(SQLITE_CORRUPT);
    // A next start-up could not learn of the damage without the marker, so the flag is taken back
    // and the handler is not told.
    EXPECT_FALSE(database.impl()->mCorrupted);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(capture.count("|4|Lib: failed to write corrupted database indicator file. Database will not be rebuilt "
                            "on next start-up."),
              1)
        << capture.lines();
}

// Damage that a connection of its own does not find in the file is not the file's: no marker, and
// the handler hears of an I/O error. Without a handler the connection's loss is logged.
TEST(CorruptionMarker, DamageTheFileDoesNotShowIsAnIoErrorWithoutAMarker) {
    TempFolder folder;
    const std::string file = folder.file("files.db");
    RawConnection connection(file);
    connection.exec("CREATE TABLE t(x); INSERT INTO t VALUES (1)");
    // Both passes borrow the same connection, but each builds a new Database with its own flag, so
    // the second pass detects the loss afresh.
    for (const bool withHandler : {true, false}) {
        std::vector<std::error_code> handled;
        std::error_code error;
        std::function<void(std::error_code)> handler;
        if (withHandler)
            handler = [&](std::error_code code) { handled.push_back(code); };
        db::Database database(connection.get(), error, 1, handler, "Lib");
        LogCapture capture;
        database.impl()->checkCorruption(SQLITE_NOTADB);
        database.impl()->checkCorruption(SQLITE_CORRUPT);
        EXPECT_TRUE(database.impl()->mCorrupted);
        // The handler gets SQLITE_IOERR, not the SQLITE_NOTADB that was passed in, and gets it
        // once for the two reports. The log count below is the reverse: 0 with a handler, 1
        // without.
        EXPECT_EQ(handled, withHandler ? std::vector{db::makeErrorCode(SQLITE_IOERR)} : std::vector<std::error_code>{});
        EXPECT_EQ(capture.count("database corrupted"), 0) << capture.lines();
        EXPECT_EQ(capture.count("|4|Lib: the connection no longer reads the file "), withHandler ? 0 : 1)
            << capture.lines();
    }
    EXPECT_FALSE(exists(file + "-corrupted.txt"));
}
