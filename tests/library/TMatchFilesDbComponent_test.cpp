#include "library/TMatchFilesDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(TMatchFilesDbComponent, AFilterKindWithoutAStatementListsNothing) {
    TPtr<TFileDatabase> unopened(new TFileDatabase(KDbOptionMayCreate));
    TMatchFilesDbComponent &children = unopened->GetMatchFilesComponent();
    for (const std::string text : {"", "abc"}) {
        EXPECT_FALSE(SRunsAQuery([&] { EXPECT_TRUE(children.AllChildren(1, text, {4, 1, 0x20}).empty()); })) << text;
        EXPECT_FALSE(SBindAllChildrenHotSwapQuery(*unopened, 1, {-1, 2, 0}));
        // The folder id is bound as it is: folder 0 lists the roots.
        EXPECT_TRUE(SRunsAQuery([&] { children.AllChildren(0, text, {}); })) << text;
    }
}

} // namespace
