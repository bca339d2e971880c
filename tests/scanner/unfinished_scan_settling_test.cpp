#include "scanner/unfinished_scan_settling.h"

#include "scanner/plugin_crash_record_file.h"

#include "library/TFileDatabase.h"
#include "shared/oxil-library/LFileSystem.h"

#include "crash_record_files.h"
#include "plugin_test_support.h"
#include "scan_test_support.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

using NPlugins::TModuleCrash;
using zrv_test::FakePluginTables;

namespace {

// The records a run left beside the library: recorded by its fault handler, and the run ended.
void leaveRecords(const zorvant::filesystem::path &library, const std::vector<TModuleCrash> &crashes) {
    NPlugins::SSetPluginCrashRecordFile(library);
    NPlugins::SOpenPluginCrashRecordFile();
    for (const TModuleCrash &crash : crashes)
        ASSERT_TRUE(NPlugins::SAppendPluginCrashRecord(crash));
    NPlugins::SSetPluginCrashRecordFile(library);
}

struct Settling : ::testing::Test {
    FakePluginTables mTables;
    std::int32_t mCrasher = mTables.AddModule("/p/crasher.so", kPluginFormatVst2, "d", kScanStateScanned, "c");
    std::int32_t mChecked = mTables.AddModule("/p/checked.so", kPluginFormatVst2, "d", kScanStateUnfinished, "k");

    std::int32_t state(std::int32_t id) const { return mTables.mModules.at(id).mScanState; }
};

TEST_F(Settling, WithoutRecordsTheUnfinishedStatesAreSettledAsBefore) {
    NPlugins::SettleUnfinishedScans(mTables, {});
    EXPECT_EQ(mTables.mCalls, std::vector<std::string>{"MarkUnfinishedScansFailed(1)"});
}

// A crash in a module's code after its check ended, during another module's check: the crasher is
// failed, the module being checked keeps the state it held and sits out the settling.
TEST_F(Settling, TheModuleWhoseCodeCrashedIsBlamedAndTheOneCheckedIsSpared) {
    zorvant::testing::LogCapture capture;
    NPlugins::SettleUnfinishedScans(mTables, {{mCrasher, mChecked, kScanStateUnfinished}});
    const std::vector<std::string> expected = {
        "SetModuleScanState(2,1)",
        "MarkUnfinishedScansFailed(1)",
        "SetModuleScanState(2,0)",
        "SetModuleScanState(1,2)",
    };
    EXPECT_EQ(mTables.mCalls, expected);
    EXPECT_EQ(state(mCrasher), kScanStateFailed);
    EXPECT_EQ(state(mChecked), kScanStateUnfinished);
    EXPECT_EQ(capture.count("module 2 was being checked when module 1 crashed an earlier run"), 1) << capture.lines();
    EXPECT_EQ(capture.count("module 1 crashed an earlier run in its own code; failed"), 1) << capture.lines();
}

TEST_F(Settling, AModuleThatCrashedInItsOwnCheckIsRetriedOnce) {
    NPlugins::SettleUnfinishedScans(mTables, {{mChecked, mChecked, kScanStateUnfinished}});
    EXPECT_EQ(state(mChecked), kScanStateMarkedForRetry);
    NPlugins::SettleUnfinishedScans(mTables, {{mChecked, mChecked, kScanStateMarkedForRetry}});
    EXPECT_EQ(state(mChecked), kScanStateFailed);
    // Outside any check (0): the crasher is failed at once.
    NPlugins::SettleUnfinishedScans(mTables, {{mCrasher, 0, kScanStateUnfinished}});
    EXPECT_EQ(state(mCrasher), kScanStateFailed);
}

TEST_F(Settling, AnInterruptedRetryGetsItsRetryBack) {
    NPlugins::SettleUnfinishedScans(mTables, {{mCrasher, mChecked, kScanStateMarkedForRetry}});
    EXPECT_EQ(state(mChecked), kScanStateMarkedForRetry);
    EXPECT_EQ(state(mCrasher), kScanStateFailed);
}

TEST_F(Settling, ModulesTheScanDoesNotReachSitOutWithTheirStates) {
    const std::int32_t retried =
        mTables.AddModule("/p/retried.so", kPluginFormatVst3, "e", kScanStateMarkedForRetry, "r");
    NPlugins::SettleUnfinishedScans(mTables, {},
                                    {{mChecked, kScanStateUnfinished}, {retried, kScanStateMarkedForRetry}});
    const std::vector<std::string> expected = {
        "SetModuleScanState(2,1)", "SetModuleScanState(3,1)", "MarkUnfinishedScansFailed(1)",
        "SetModuleScanState(2,0)", "SetModuleScanState(3,4)",
    };
    EXPECT_EQ(mTables.mCalls, expected);
}

// The settling of reached modules with the record file of a library in a folder of the test.
struct SettlingWithRecords : Settling {
    SettlingWithRecords() { NPlugins::SSetPluginCrashRecordFile(mFolder.path("lib.db")); }
    ~SettlingWithRecords() override { NPlugins::SSetPluginCrashRecordFile({}); }

    NPlugins::TRetriedModules settle(const std::set<std::int32_t> &reached) {
        return NPlugins::SettleUnfinishedScansOfReachedModules(
            mTables, [&](std::int32_t moduleId) { return reached.contains(moduleId); });
    }
    std::string recordFile() const {
        return zrv_test::crashRecordsBeside(std::filesystem::path(mFolder.file("lib.db")));
    }

    zorvant::testing::TempFolder mFolder;
};

// A settling that fails before its commit (a database error, any exception) keeps its records, those
// it reached too: the next settling blames by them.
TEST_F(SettlingWithRecords, ASettlingThatFailsKeepsEveryRecord) {
    leaveRecords(mFolder.path("lib.db"),
                 {{mCrasher, mChecked, kScanStateUnfinished}, {mChecked, mChecked, kScanStateUnfinished}});
    mTables.mOnCall = [](const std::string &call) {
        if (call == "MarkUnfinishedScansFailed")
            throw std::runtime_error("disk I/O error");
    };
    EXPECT_THROW(settle({mCrasher}), std::runtime_error);
    mTables.mOnCall = nullptr;
    EXPECT_EQ(state(mCrasher), kScanStateScanned);

    EXPECT_TRUE(settle({mCrasher}).empty());
    EXPECT_EQ(state(mCrasher), kScanStateFailed);
    EXPECT_EQ(recordFile(), "2 2 0\n");
    EXPECT_EQ(zrv_test::crashRecordFiles(std::filesystem::path(mFolder.file("lib.db"))).size(), 1u);
}

// A module removed from the library is reached by no scan: its records go instead of being written
// back by every run. A record whose crasher went still spares the module it interrupted.
TEST_F(SettlingWithRecords, TheRecordsOfModulesNoLongerInTheLibraryGo) {
    const std::int32_t removed = 9;
    leaveRecords(mFolder.path("lib.db"), {TModuleCrash{removed, removed, 0}, TModuleCrash{removed, mChecked, 0},
                                          TModuleCrash{mCrasher, 0, 0}, TModuleCrash{removed, 0, 4}});
    EXPECT_TRUE(settle({}).empty());
    EXPECT_EQ(recordFile(), "9 2 0\n1 0 0\n");
    EXPECT_TRUE(settle({mChecked}).empty());
    EXPECT_EQ(state(mChecked), kScanStateUnfinished);
    EXPECT_EQ(recordFile(), "1 0 0\n");
}

// One scan's settling on a real library: only what the scan reaches is settled, and a retry is spent
// only when it begins.
class ReachedSettling : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary = mFolder.path() / "lib.db";
        mFileSystem->OpenDatabase(mLibrary.u16string(), KDbOptionMayCreate | KDbOptionWalJournal, 1, 1);
        NPlugins::SSetPluginCrashRecordFile(zrv_test::ourPath(mLibrary));
    }
    void TearDown() override { NPlugins::SSetPluginCrashRecordFile({}); }

    void sql(const char *text) { mFileSystem->GetOpenDatabase()->Execute(text); }
    // "id:state" of every module, by id.
    std::string states() {
        std::string result;
        for (std::int32_t id = 1; id <= 9; ++id) {
            TDbStatementRef query = mFileSystem->GetOpenDatabase()->GetConnection()->CreateStatement(
                ("SELECT scanstate FROM plugin_modules WHERE module_id = " + std::to_string(id)).c_str());
            std::int32_t state = -1;
            if (query && query->Next())
                query->GetColumnInt(0, state);
            result += (result.empty() ? "" : " ") + std::to_string(id) + ":" + std::to_string(state);
        }
        return result;
    }
    std::string recordFile() const { return zrv_test::crashRecordsBeside(mLibrary); }
    NPlugins::TRetriedModules settle(const std::set<std::int32_t> &reached) {
        return NPlugins::SettleUnfinishedScansOfReachedModules(
            *mFileSystem, [&](std::int32_t moduleId) { return reached.contains(moduleId); });
    }

    zrv_test::TemporaryFolder mFolder;
    std::filesystem::path mLibrary;
    TPtr<LFileSystem> mFileSystem{new LFileSystem()};
};

TEST_F(ReachedSettling, OnlyTheModulesTheScanReachesAreSettled) {
    // 1 interrupted and 2 interrupted in its retry, neither reached (another format, a folder that
    // could not be read); 3 interrupted and 4 interrupted in its retry, both reached; 5 and 6 settled.
    // 7 crashed in its unload after its check, and 8 in a thread while 9 was checked.
    sql("INSERT INTO plugin_modules (module_id, path, arch, processor, scanstate, fingerprint) VALUES "
        "(1, '/v3/one.vst3', 3, 1, 0, 'f'), (2, '/v2/hidden/two.so', 2, 1, 4, 'f'), (3, '/v2/three.so', 2, 1, 0, 'f'),"
        "(4, '/v2/four.so', 2, 1, 4, 'f'), (5, '/v2/five.so', 2, 1, 1, 'f'), (6, '/v2/six.so', 2, 1, 3, 'f'),"
        "(7, '/v3/seven.vst3', 3, 1, 1, 'f'), (8, '/v3/eight.vst3', 3, 1, 1, 'f'), (9, '/v2/nine.so', 2, 1, 0, 'f');"
        "INSERT INTO plugin_domains (id, module_id, relpath, enabled) SELECT 'd', module_id, '', 1 FROM "
        "plugin_modules;");
    leaveRecords(zrv_test::ourPath(mLibrary), {TModuleCrash{7, 7, 0}, TModuleCrash{8, 9, 0}});

    zorvant::testing::LogCapture capture;
    // The VST2 scan: 3 is marked for retry, stored in 0 until the retry begins; 4 fails; 9 is spared.
    // The crashes of 7 and 8 wait in the record file for the scan that reaches them.
    EXPECT_EQ(settle({3, 4, 5, 6, 9}), (NPlugins::TRetriedModules{3}));
    EXPECT_EQ(states(), "1:0 2:4 3:0 4:2 5:1 6:3 7:1 8:1 9:0");
    EXPECT_EQ(recordFile(), "7 7 0\n8 0 0\n");

    // The VST3 scan of the same run: 1 is marked for retry, 7 gets its retry and 8 fails; nothing of
    // the VST2 scan changes.
    EXPECT_EQ(settle({1, 7, 8}), (NPlugins::TRetriedModules{1, 7}));
    EXPECT_EQ(states(), "1:0 2:4 3:0 4:2 5:1 6:3 7:0 8:2 9:0");
    EXPECT_EQ(recordFile(), "");

    // A run that reaches none of them changes nothing.
    EXPECT_TRUE(settle({}).empty());
    EXPECT_EQ(states(), "1:0 2:4 3:0 4:2 5:1 6:3 7:0 8:2 9:0");
}

} // namespace
