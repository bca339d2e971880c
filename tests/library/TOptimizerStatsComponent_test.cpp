/*
 * Tests the component that looks after the query planner's statistics: regenerating them when
 * absent and telling when they no longer fit the live tables. DBStats has to run first; until then
 * IsStale answers false. The staleness tests write recorded counts straight into sqlite_stat1 and
 * real rows into files, and IsStale compares the two.
 */
#include "library/TOptimizerStatsComponent.h"

#include "library/TFileDatabase.h"
#include "library_test_support.h"
#include "streams/AUsageDataWriter.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

struct TUsageLines : AUsageDataWriter {
    TUsageLines() : AUsageDataWriter(nullptr) {}
    void WriteLine(const std::string &text) override { mLines.push_back(text); }
    std::vector<std::string> mLines;
};

class TOptimizerStats : public testing::Test {
protected:
    TOptimizerStats() : mDatabase(new TFileDatabase(KDbOptionMayCreate)) { mDatabase->OpenInMemory(); }

    TOptimizerStatsComponent &Component() { return mDatabase->GetOptimizerStatsComponent(); }
    void Files(int count) {
        // The recursive query yields its first row before it tests the limit, so a count of 0
        // would insert one file. The call adds to the rows already there.
        if (count <= 0)
            return;
        mDatabase->Execute(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(count) + ") INSERT INTO files (parent_id, name) SELECT 0, 'f' || i FROM n")
                               .c_str());
    }
    // Statistics that record only the given rows.
    void Recorded(const std::vector<std::pair<std::string, std::string>> &rows) {
        mDatabase->Execute("DELETE FROM sqlite_stat1");
        for (const auto &[table, stat] : rows)
            mDatabase->Execute(
                ("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('" + table + "', 'i', '" + stat + "')").c_str());
    }

    TPtr<TFileDatabase> mDatabase;
};

TEST_F(TOptimizerStats, MissingStatisticsAreRegeneratedOnceAndReported) {
    mDatabase->Execute("DROP TABLE sqlite_stat1");
    ASSERT_FALSE(Component().HasStatTable());
    zorvant::testing::LogCapture log;
    TPtr<TUsageLines> usage(new TUsageLines());
    SInstallUsageDataWriter(usage.Get());
    Component().DBStats();
    Component().DBStats();
    SInstallUsageDataWriter(nullptr);

    EXPECT_TRUE(Component().HasStatTable());
    EXPECT_TRUE(Component().IsReady());
    const std::vector<std::string> lines = log.lineList();
    ASSERT_EQ(lines.size(), 1u) << log.lines();
    EXPECT_TRUE(std::regex_match(lines[0],
                                 std::regex("uncond-default\\|2\\|DBStats: DB stats absent; regenerating. Time: \\d+")))
        << lines[0];
    ASSERT_EQ(usage->mLines.size(), 1u);
    EXPECT_TRUE(std::regex_match(usage->mLines[0], std::regex("regen-db-stats \\{\"time-elapsed-ms\":\\d+\\}")))
        << usage->mLines[0];
    // Both reports must carry the same time. The usage text ends in a brace, so the length leaves
    // out the colon and that brace: for ":12}" it is 2.
    EXPECT_EQ(lines[0].substr(lines[0].rfind(' ') + 1),
              usage->mLines[0].substr(usage->mLines[0].find(':') + 1,
                                      usage->mLines[0].size() - usage->mLines[0].find(':') - 2));
}

TEST_F(TOptimizerStats, PresentStatisticsAreOnlyPrepared) {
    zorvant::testing::LogCapture log;
    Component().DBStats();
    EXPECT_TRUE(Component().IsReady());
    EXPECT_EQ(log.lines(), "");
}

TEST_F(TOptimizerStats, NeverStaleBeforeDBStatsNorAfterAClose) {
    Files(1000);
    Recorded({{"files", "1 1"}});
    EXPECT_FALSE(Component().IsStale(0.1f));
    Component().DBStats();
    // The same counts that gave false above, 1000 files against a recorded 1, are stale once
    // DBStats has run.
    Recorded({{"files", "1 1"}});
    EXPECT_TRUE(Component().IsStale(0.1f));
    mDatabase->Close();
    EXPECT_FALSE(Component().IsStale(0.1f));
}

TEST_F(TOptimizerStats, StaleWhenACountMovedBeyondTheFactor) {
    struct Case {
        int mFiles;
        std::vector<std::pair<std::string, std::string>> mRecorded;
        float mFactor;
        bool mStale;
    };
    // A table is stale when the difference exceeds the factor times the live count: 1000 files at
    // 0.1 allow 100, so 899 and 1101 are stale, 900 and 1100 are not. With no live rows nothing is
    // allowed, so a recorded 1 is stale even at 5.0. A table without a recorded row is not
    // compared. The text abc reads as 0, and a difference of 10 is more than the allowed 5.
    const Case cases[] = {
        {1000, {{"files", "899 1"}}, 0.1f, true},
        {1000, {{"files", "900 1"}}, 0.1f, false},
        {1000, {{"files", "1100 1"}}, 0.1f, false},
        {1000, {{"files", "1101 1"}}, 0.1f, true},
        {1000, {}, 0.0f, false},
        {0, {{"keywords", "1"}}, 0.0f, true},
        {0, {{"keywords", "1"}}, 5.0f, true},
        {0, {{"keywords", "0"}}, 0.0f, false},
        {10, {{"files", "abc"}}, 0.5f, true},
    };
    Component().DBStats();
    int files = 0;
    for (const Case &c : cases) {
        if (c.mFiles > files) {
            Files(c.mFiles - files);
            files = c.mFiles;
        }
        // Files can only add rows, so a smaller count means emptying the table and filling it
        // again.
        if (c.mFiles < files) {
            mDatabase->Execute("DELETE FROM files");
            Files(c.mFiles);
            files = c.mFiles;
        }
        Recorded(c.mRecorded);
        EXPECT_EQ(Component().IsStale(c.mFactor), c.mStale)
            << c.mFiles << " files, " << (c.mRecorded.empty() ? "none" : c.mRecorded[0].second);
    }
}

TEST_F(TOptimizerStats, TheFirstRowOfATableGivesItsRecordedCount) {
    Component().DBStats();
    // Written directly because Recorded names the index i in its rows, and one row here needs a
    // NULL index.
    mDatabase->Execute("DELETE FROM sqlite_stat1; INSERT INTO sqlite_stat1 VALUES ('files', 'a', '2000 1'), "
                       "('files', 'b', '1500 2 1'), ('ancestors', NULL, '7')");
    const TRowCountMap recorded = Component().LoadStatTable();
    EXPECT_EQ(recorded, (TRowCountMap{{TString("ancestors"), 7}, {TString("files"), 2000}}));
}

TEST_F(TOptimizerStats, RowCountsOfTheSevenTables) {
    Component().DBStats();
    Files(3);
    const TRowCountMap counts = Component().LoadRowCounts();
    ASSERT_EQ(counts.size(), 7u);
    EXPECT_EQ(counts.at(TString("files")), 3);
    EXPECT_EQ(counts.at(TString("file_devices")), 0);
}

TEST(SParseStatRowCount, TheLeadingInteger) {
    struct Case {
        const char *mStat;
        std::int32_t mCount;
    };
    // The number must start the text and end at white space or the end of the text: 7 with a tab
    // gives 7, but 12x or a leading space gives 0. Larger values wrap at 32 bits: 4294967297 is
    // 4294967296 + 1 and gives 1.
    for (const Case &c :
         {Case{"120 3 1", 120}, Case{"-5", -5}, Case{"+7", 7}, Case{"abc", 0}, Case{"", 0}, Case{"12x 3", 0},
          Case{" 5", 0}, Case{"+", 0}, Case{"7\t", 7}, Case{"2147483647", 2147483647}, Case{"4294967297", 1}})
        EXPECT_EQ(SParseStatRowCount(TString(c.mStat)), c.mCount) << c.mStat;
}

} // namespace
