#include "library/TKxdLabelDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kAllTagFolders = {"Vexa Instrument", "Vexa Audio Effect", "Vexa MIDI Effect"};

// Without a search and a device target the three tag folders are shown without asking the library.
TEST(TKxdLabelDbComponent, TagFoldersThatNeedNoQuery) {
    TPtr<TFileDatabase> unopened(new TFileDatabase(KDbOptionMayCreate));
    const struct {
        std::string mPattern;
        THotSwapFilter mFilter;
        std::vector<std::string> mFolders;
    } cases[] = {
        {"", {}, kAllTagFolders},  {"ab", {}, kAllTagFolders}, {"", {3, 1, 0x10}, kAllTagFolders},
        {"abc", {2, 0, 0x10}, {}}, {"", {2, 1, 0x10}, {}},     {"", {5, 1, 0}, {}},
    };
    for (const auto &c : cases) {
        std::vector<TString> folders;
        EXPECT_FALSE(SRunsAQuery([&] {
            folders = unopened->GetKxdLabelComponent().CountTagFolders(c.mPattern, c.mFilter);
        })) << c.mPattern
            << " " << SFilterText(c.mFilter);
        EXPECT_EQ(SNames(folders), c.mFolders) << c.mPattern << " " << SFilterText(c.mFilter);
    }
}

TEST(TKxdLabelDbComponent, NoFileHasNoPatchReference) {
    TPtr<TFileDatabase> unopened(new TFileDatabase(KDbOptionMayCreate));
    for (std::int32_t file : {0, -1}) {
        TPatchRefAndName patch;
        EXPECT_FALSE(SRunsAQuery([&] { patch = unopened->GetKxdLabelComponent().GetPatchRefAndName(file); }));
        EXPECT_TRUE(patch.mName.IsEmpty());
        EXPECT_EQ(patch.mPatchRef, 0);
    }
}

} // namespace
