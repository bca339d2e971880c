#include "shared/oxil-library/browser_id.h"

#include "shared/base/StartupSteps.h"

#include <gtest/gtest.h>

#include <algorithm>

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

    const auto &record = SStartupRecord();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.front(), TStartupStep::kEmptyStringBuffer);
    EXPECT_EQ(record.back(), TStartupStep::kBrowserIds);
    EXPECT_TRUE(std::is_sorted(record.begin(), record.end(),
                               [](TStartupStep a, TStartupStep b) { return kStartupRank(a) < kStartupRank(b); }));
}

} // namespace
