/*
 * Checks how option bits, opening, closing and failures shape a file database. Each test builds a
 * database from option bits, triggers an operation and reads the result back through SQL. Tests on
 * disk let the first database go out of scope before the same file is opened again, by a second
 * database or by a raw query.
 */
#include "library/TFileDatabase.h"

#include "library_test_support.h"

#include <gtest/gtest.h>

namespace {

std::string Pragma(TFileDatabase &database, const char *sql) {
    TDbStatementRef query = database.GetConnection()->CreateStatement(sql);
    std::string value;
    if (query && query->Next())
        query->GetColumnText(0, value);
    return value;
}

TEST(TFileDatabase, JournalAndCheckpointFollowTheOptions) {
    TTempFolder folder;
    {
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
        EXPECT_FALSE(database->GetDatabase());
        database->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
        EXPECT_EQ(Pragma(*database, "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(Pragma(*database, "PRAGMA wal_autocheckpoint"), "0");
    }
    {
        // Without KDbOptionMayCreate, automatic checkpoints stand at 1000 pages, SQLite's default,
        // instead of being off. WAL mode itself is stored in the file.
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionWalJournal));
        database->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
        EXPECT_EQ(Pragma(*database, "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(Pragma(*database, "PRAGMA wal_autocheckpoint"), "1000");
    }
    TPtr<TFileDatabase> memory(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
    memory->OpenInMemory();
    // SQLite cannot use WAL for an in-memory database, so the option has no effect here.
    EXPECT_EQ(Pragma(*memory, "PRAGMA journal_mode"), "memory");
}

TEST(TFileDatabase, CleanupRemovesUnreferencedDevicesOnlyWhenEnabled) {
    for (std::int32_t options : {KDbOptionMayCreate, KDbOptionMayCreate | KDbOptionRunCleanups}) {
        TPtr<TFileDatabase> database(new TFileDatabase(options));
        database->OpenInMemory();
        // The link row names device 1, which leaves the second device unreferenced: 1 device
        // remains with clean-ups on, 2 with them off.
        database->Execute(
            "INSERT INTO devices (dev_identifier) VALUES ('device:vst3:instr:a'), ('device:vst3:instr:b');"
            "INSERT INTO file_devices VALUES (1, 1);");
        database->CleanupIfEnabled();
        EXPECT_EQ(Pragma(*database, "SELECT count(*) FROM devices"), options & KDbOptionRunCleanups ? "1" : "2");
    }
}

// Clean-ups at exit would only meet the damage again on a file already known to be corrupt. The file
// here is sound, so the mark loses the connection instead and writes no marker; nothing runs either.
TEST(TFileDatabase, CleanupSkipsADatabaseMarkedCorrupted) {
    TTempFolder folder;
    {
        TPtr<TFileDatabase> database(
            new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal | KDbOptionRunCleanups));
        database->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
        database->Execute("INSERT INTO devices (dev_identifier) VALUES ('device:vst3:instr:a')");
        database->MarkCorrupted();
        ASSERT_TRUE(database->IsMarkedCorrupted());
        EXPECT_TRUE(database->IsConnectionLost());
        EXPECT_NO_THROW(database->CleanupIfEnabled());
    }
    // No file refers to this device, so a clean-up that ran would have brought the count to 0.
    EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT count(*) FROM devices"), "1");
    EXPECT_FALSE(std::filesystem::exists(folder.File("lib.db-corrupted.txt")));
}

TEST(TFileDatabase, FailedUpgradeKeepsTheRescanFlag) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    EXPECT_FALSE(database->NeedsRescanFlag());
    // An upgrade before any open fails and raises the flag; the open that follows must not clear
    // it.
    EXPECT_FALSE(database->Upgrade(1200, 1218));
    EXPECT_TRUE(database->NeedsRescanFlag());
    database->OpenInMemory();
    EXPECT_TRUE(database->NeedsRescanFlag());
}

TEST(TFileDatabase, RecomputeFileKindsUsesTheMapping) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    database->Execute("INSERT INTO files (file_type, name) VALUES (1718379634, 'f')");
    database->RecomputeFileKinds();
    // The expected kind comes from the mapping itself, so the check holds the stored column to
    // that function and not to a fixed number.
    EXPECT_EQ(Pragma(*database, "SELECT file_kind FROM files"),
              std::to_string(TFileDatabase::MapFileTypeToFileKind(nullptr, 1718379634)));
    EXPECT_TRUE(static_cast<bool>(database->GetDatabase()));
    database->Close();
    EXPECT_FALSE(database->GetDatabase());
}

} // namespace
