/*
 * Checks a trigger that counts file notices and, once the count passes a trigger value, asks
 * whether the database statistics are stale and regenerates them if so. Most tests call OptimizeDB
 * directly on a subclass whose answer is fixed, which separates the counting from the judging. The
 * last one sends notices through a real front end and database file instead. Log lines and the
 * sqlite_stat1 table show how far a run went: no check, a check, or a check with new statistics.
 */
#include "shared/oxil-library/TLFileSystemDbStatsTrigger.h"

#include "library/TFileDatabase.h"
#include "library/library_test_support.h"
#include "shared/database/TDbStatement.h"
#include "shared/oxil-library/LFileSystem.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Answers the staleness check as told and counts the checks.
class TTestTrigger : public TLFileSystemDbStatsTrigger {
public:
    TTestTrigger(const TPtr<TFileDatabase> &database, std::int32_t triggerValue, bool stale)
        : TLFileSystemDbStatsTrigger(database, triggerValue, 0.1f), mStale(stale) {}

    int mChecks = 0;
    float mCheckedFactor = 0;

protected:
    // Replaces the real judgement, so a test decides whether the trigger goes on to optimise, and
    // records the factor it was asked with.
    bool IsStale(float staleFactor) override {
        ++mChecks;
        mCheckedFactor = staleFactor;
        return mStale;
    }

private:
    bool mStale;
};

TPtr<TFileDatabase> OpenMemoryDatabase() {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    // SQLite creates this table when it analyses a database. Dropping it first means that its
    // later presence proves an analysis took place.
    database->Execute("DROP TABLE IF EXISTS sqlite_stat1");
    return database;
}

bool HasStatistics(TFileDatabase &database) {
    TDbStatementRef query =
        database.GetConnection()->CreateStatement("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'");
    std::int32_t count = 0;
    if (query->Next())
        query->GetColumnInt(0, count);
    return count > 0;
}

// Compared as a whole line, so tests that use it need a trigger value of 3 and a stale factor of
// 0.1.
const char *const kCheckingLine =
    "Scanner|2|OptimizeDB: Checking whether we should optimize the database. Trigger value: 3 Stale factor: 0.1";

TEST(TLFileSystemDbStatsTrigger, CreateKeepsTheValuesAndMakesTheObserver) {
    TPtr<TFileDatabase> database = OpenMemoryDatabase();
    TPtr<TLFileSystemDbStatsTrigger> trigger = TLFileSystemDbStatsTrigger::Create(database, 1000, 0.1f);
    EXPECT_EQ(trigger->GetTriggerValue(), 1000);
    EXPECT_EQ(trigger->GetStaleFactor(), 0.1f);
    EXPECT_EQ(trigger->GetChangeCount(), 0);
    EXPECT_EQ(trigger->GetFileDatabase(), database.Get());
    EXPECT_NE(trigger->GetObserver(), nullptr);
    // One count is the test's own pointer, the other is held by the trigger.
    EXPECT_EQ(database->GetReferenceCount(), 2);
}

// Removed, changed and updated files each count; flushes, batches and volume events do not.
TEST(TLFileSystemDbStatsTrigger, EveryFileNotificationCountsOneChange) {
    TPtr<TFileDatabase> database = OpenMemoryDatabase();
    TPtr<TLFileSystemDbStatsTrigger> trigger = TLFileSystemDbStatsTrigger::Create(database, 100, 0.1f);
    TPtr<TFileSystemNotifications> notifications(new TFileSystemNotifications());
    notifications->AddObserver(trigger->GetObserver());
    notifications->NotifyRemoved(1, TString("/a"), false, false);
    notifications->NotifyChange(2, 0, false);
    notifications->NotifyUpdated(3, false);
    notifications->Flush();
    notifications->OnVolumeEvent1(TString("/media"));
    EXPECT_EQ(trigger->GetChangeCount(), 3);
}

TEST(TLFileSystemDbStatsTrigger, ChecksAfterMoreThanTheTriggerValueAndStartsCountingAgain) {
    TPtr<TFileDatabase> database = OpenMemoryDatabase();
    zorvant::testing::LogCapture log;
    TPtr<TTestTrigger> trigger(new TTestTrigger(database, 3, false));
    // The count must exceed the trigger value, not just reach it: after three calls it stands at 3
    // and nothing is checked.
    for (int i = 0; i < 3; ++i)
        trigger->OptimizeDB();
    EXPECT_EQ(trigger->GetChangeCount(), 3);
    EXPECT_EQ(trigger->mChecks, 0);
    EXPECT_FALSE(log.contains("OptimizeDB"));

    // The fourth call makes 4, which is more than 3, so the check runs and the count goes back to
    // 0 even though nothing is stale.
    trigger->OptimizeDB();
    EXPECT_EQ(trigger->GetChangeCount(), 0);
    EXPECT_EQ(trigger->mChecks, 1);
    EXPECT_EQ(trigger->mCheckedFactor, 0.1f);
    EXPECT_EQ(log.lines(), std::string(kCheckingLine) + "\n");
    EXPECT_FALSE(HasStatistics(*database));

    // Four more calls are needed for the second check, which shows that counting began again from
    // 0.
    for (int i = 0; i < 4; ++i)
        trigger->OptimizeDB();
    EXPECT_EQ(trigger->mChecks, 2);
}

TEST(TLFileSystemDbStatsTrigger, StaleStatisticsAreRegenerated) {
    TPtr<TFileDatabase> database = OpenMemoryDatabase();
    zorvant::testing::LogCapture log;
    TPtr<TTestTrigger> trigger(new TTestTrigger(database, 3, true));
    for (int i = 0; i < 4; ++i)
        trigger->OptimizeDB();
    // The checking line comes first and the optimising line follows because the answer was stale.
    EXPECT_EQ(log.lineList(),
              (std::vector<std::string>{kCheckingLine, "default|2|OptimizeDB: Optimizing the database"}));
    EXPECT_TRUE(HasStatistics(*database));
}

// Statistics the optimiser component has not prepared never count as stale.
TEST(TLFileSystemDbStatsTrigger, UnpreparedStatisticsAreNeverAnalysed) {
    TPtr<TFileDatabase> database = OpenMemoryDatabase();
    zorvant::testing::LogCapture log;
    // With a trigger value of 0 the very first call, 1 against 0, already leads to a check.
    TPtr<TLFileSystemDbStatsTrigger> trigger = TLFileSystemDbStatsTrigger::Create(database, 0, 0.5f);
    trigger->OptimizeDB();
    EXPECT_EQ(log.count("Checking whether"), 1);
    EXPECT_FALSE(log.contains("Optimizing the database"));
    EXPECT_FALSE(HasStatistics(*database));
}

// The counter saturates: with the largest trigger value it never passes it, so no check runs.
TEST(TLFileSystemDbStatsTrigger, TheCounterStopsAtTheLargestValue) {
    TPtr<TFileDatabase> database = OpenMemoryDatabase();
    const std::int32_t largest = std::numeric_limits<std::int32_t>::max();
    TPtr<TTestTrigger> trigger(new TTestTrigger(database, largest, true));
    // The loop makes 2147483650 calls, three more than the counter can hold, and needs a 64-bit
    // index to get there. Since this trigger would answer stale, any check would show in mChecks.
    for (std::int64_t i = 0; i < std::int64_t(largest) + 3; ++i)
        trigger->OptimizeDB();
    EXPECT_EQ(trigger->GetChangeCount(), largest);
    EXPECT_EQ(trigger->mChecks, 0);
}

TEST(TLFileSystemDbStatsTrigger, ReleasingTheTriggerSilencesAnObserverStillHeld) {
    TPtr<TFileDatabase> database = OpenMemoryDatabase();
    TPtr<TTestTrigger> trigger(new TTestTrigger(database, 0, true));
    // A second count on the observer, which keeps it alive after the trigger is released.
    TPtr<TFileSystemObserver> observer(trigger->GetObserver());
    TWeakPtr<TTestTrigger> gone(trigger.Get());
    trigger = nullptr;
    // The held observer does not keep the trigger alive, and the database count below is back to
    // the test's own 1.
    EXPECT_FALSE(gone);
    EXPECT_EQ(database->GetReferenceCount(), 1);
    // With a trigger value of 0, this one notice would start a check if the trigger still existed.
    EXPECT_NO_THROW(observer->OnFileChanged({1, false}));
}

// The front end's trigger asks the database's optimiser component, which judges only the
// statistics that DBStats prepared.
TEST(TLFileSystemDbStatsTrigger, TheFrontEndsTriggerRegeneratesStaleStatistics) {
    TTempFolder folder;
    const std::u16string path = folder.FileU16("lib.db");
    {
        // Creates the database file and closes it at the end of the block. The next open does not
        // pass KDbOptionMayCreate and relies on the file being there.
        TPtr<LFileSystem> maker(new LFileSystem());
        maker->OpenDatabase(path, KDbOptionMayCreate | KDbOptionWalJournal, 1, 1);
    }
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    // Opened with 3 and 10, the front end's trigger logs a trigger value of 3 and a stale factor
    // of 0.1.
    fileSystem->OpenDatabase(path, KDbOptionWalJournal | KDbOptionRunCleanups, 3, 10);
    EXPECT_FALSE(fileSystem->AreDbStatsReady());
    // Has to run before the notices, because statistics that it has not prepared are not judged at
    // all.
    fileSystem->DBStats();
    EXPECT_TRUE(fileSystem->AreDbStatsReady());
    TFileDatabase &database = *fileSystem->GetOpenDatabase();
    // Makes the statistics wrong on purpose: they claim one row in files, while three have just
    // been added.
    database.Execute("INSERT INTO files (parent_id, name) VALUES (0, 'a'), (0, 'b'), (0, 'c');"
                     "DELETE FROM sqlite_stat1; INSERT INTO sqlite_stat1 VALUES ('files', 'i', '1 1')");

    zorvant::testing::LogCapture log;
    for (int i = 0; i < 3; ++i)
        fileSystem->GetNotifications()->NotifyChange(1, 0, false);
    EXPECT_EQ(log.lines(), "");
    fileSystem->GetNotifications()->NotifyChange(1, 0, false);
    EXPECT_EQ(log.lineList(),
              (std::vector<std::string>{kCheckingLine, "default|2|OptimizeDB: Optimizing the database"}));
    // The first number of a stat entry is the row count, so the analysis has replaced the planted
    // 1 with the true 3.
    EXPECT_EQ(SColumn(database, "SELECT stat FROM sqlite_stat1 WHERE tbl = 'files' LIMIT 1").substr(0, 2), "3 ");

    // Fresh statistics are not stale: the next check only writes its line.
    log.clear();
    for (int i = 0; i < 4; ++i)
        fileSystem->GetNotifications()->NotifyChange(1, 0, false);
    EXPECT_EQ(log.lines(), std::string(kCheckingLine) + "\n");
}

} // namespace
