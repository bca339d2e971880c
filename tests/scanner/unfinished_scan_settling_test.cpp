#include "scanner/unfinished_scan_settling.h"

#include "scan_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using NPlugins::TModuleCrash;
using zrv_test::FakePluginTables;

namespace {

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

} // namespace
