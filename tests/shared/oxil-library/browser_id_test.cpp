#include "shared/oxil-library/browser_id.h"

#include "diagnostics/log_startup.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/StartupSteps.h"
#include "shared/system/TPerformanceMeter.h"
#include "shared/system/TimerDispatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zorvant::oxil_library;

TEST(BrowserId, BuildersMakeQueryAndViewUris) {
    EXPECT_EQ(makeQueryBrowserId(TString("Samples")).str(), "query:Samples");
    const BrowserId view = makeViewBrowserId(TString("X-Drums"));
    EXPECT_EQ(view.str(), "view:X-Drums");
    EXPECT_EQ(view.scheme(), "view");
    EXPECT_EQ(view.path(), "X-Drums");
    EXPECT_EQ(makeQueryBrowserId(TString("a b")).str(), "query:a%20b");
}

TEST(BrowserId, TheLibraryIdsExistInOrderBeforeMain) {
    const auto &queries = libraryQueryIds();
    ASSERT_EQ(queries.size(), 18u);
    EXPECT_EQ(queries.front().str(), "query:AudioFx");
    EXPECT_EQ(queries[8].str(), "query:OxilPacks");
    EXPECT_EQ(queries.back().str(), "query:UserLibrary");
    const auto &views = libraryViewIds();
    ASSERT_EQ(views.size(), 13u);
    EXPECT_EQ(views.front().str(), "view:X-AudioFx");
    EXPECT_EQ(views.back().str(), "view:X-Modulators");
}

TEST(BrowserId, TheLinkedStartUpStepsRanOnceInTheirOrder) {
    // Reading each layer's step links it into this program; the document layer is not part of it.
    ASSERT_TRUE(STimerDispatcher());
    ASSERT_TRUE(SMemoryLog());
    EXPECT_GT(kMsPerTick, 0.0);
    EXPECT_STREQ(NTexts::ACommonTexts::sControlOk.Key(), "sControlOk");
    const std::vector<TStartupStep> expected = {
        TStartupStep::kEmptyStringBuffer,      TStartupStep::kThreadStateSlot,
        TStartupStep::kRegisteredTexts,        TStartupStep::kEarlyMemoryLog,
        TStartupStep::kAssertionHandler,       TStartupStep::kEarlyBoundTimerDispatcher,
        TStartupStep::kPerformanceCounterBase, TStartupStep::kBrowserIds};
    EXPECT_EQ(SStartupRecord(), expected);
}

} // namespace
