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
    }
}

class TMatchFilesDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override { SAddBrowseFolders(mLibrary); }

    std::vector<std::string> Children(const std::string &folder, const std::string &text,
                                      const THotSwapFilter &filter) {
        return SMatches(mLibrary.Database().GetMatchFilesComponent().AllChildren(mLibrary.Id(folder), text, filter));
    }

    TLabelTestLibrary mLibrary;
};

TEST_F(TMatchFilesDbComponentTest, HotSwapTargetsKeepWhatFitsAndTheFoldersThatLeadToIt) {
    const struct {
        std::string mFolder;
        THotSwapFilter mFilter;
        std::vector<std::string> mChildren;
    } cases[] = {
        // No target, whatever the mask: every visible child.
        {"Core", {}, {"Arp Up.xpr:1", "Effects:1", "Kits:1", "Loops:1", "Synths:1"}},
        {"Core", {0, 0, 0x4}, {"Arp Up.xpr:1", "Effects:1", "Kits:1", "Loops:1", "Synths:1"}},
        // A device: by the "device-type" text, through any depth; the mask plays no part.
        {"Core", {0, 2, 0x4}, {"Effects:1"}},
        {"Core/Effects", {0, 2, 0}, {"Reverb Hall.xpr:1", "Sub:1"}},
        {"Core", {0, 4, 0}, {"Arp Up.xpr:1"}},
        // An instrument also takes what the mask accepts.
        {"Core", {0, 1, 0x20}, {"Arp Up.xpr:1", "Effects:1", "Kits:1", "Synths:1"}},
        {"Core", {0, 1, 0x4}, {"Kits:1", "Loops:1", "Synths:1"}},
        // A chain in a drum pad takes no drum kit, by "type" or by "device-folder".
        {"Core", {1, 1, 0x4}, {"Loops:1", "Synths:1"}},
        {"Core/Synths", {1, 1, 0x4}, {"Pad Warm.xpr:1"}},
        // By file kind; kind 3 lists as kind 2.
        {"Core", {2, 0, 0x4}, {"Loops:1"}},
        {"Core", {3, 0, 0x4}, {"Loops:1"}},
        {"Core", {2, 0, 0x100}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Children(c.mFolder, "", c.mFilter), c.mChildren) << c.mFolder << " " << SFilterText(c.mFilter);
        // Two narrow characters do not search.
        EXPECT_EQ(Children(c.mFolder, "Zq", c.mFilter), c.mChildren) << c.mFolder << " " << SFilterText(c.mFilter);
    }
}

// A folder found only through what lies below it is no direct match; one found both ways comes once.
TEST_F(TMatchFilesDbComponentTest, SearchesMarkWhatMatchedItself) {
    const struct {
        std::string mText;
        THotSwapFilter mFilter;
        std::vector<std::string> mChildren;
    } cases[] = {
        {"Delay", {}, {"Effects:0"}},
        {"Effects", {}, {"Effects:1"}},
        // "Effect*" is the folder's own name and the device type of what lies in it.
        {"Effect*", {}, {"Arp Up.xpr:1", "Effects:1"}},
        {"Lead", {}, {}},
        {"Delay", {0, 2, 0}, {"Effects:0"}},
        {"Delay", {0, 4, 0}, {}},
        {"Hall", {2, 0, 0x20}, {"Effects:0"}},
        {"Hall", {3, 0, 0x4}, {}},
        {"Kit*", {0, 1, 0x20}, {"Kits:1", "Synths:0"}},
        {"Kit*", {1, 1, 0x20}, {}},
        {"Warm", {1, 1, 0}, {"Synths:0"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Children("Core", c.mText, c.mFilter), c.mChildren) << c.mText << " " << SFilterText(c.mFilter);
}

TEST_F(TMatchFilesDbComponentTest, FolderZeroListsTheRoots) {
    EXPECT_EQ(SNames(mLibrary.Database().GetMatchFilesComponent().AllChildren(0, "", {})),
              std::vector<std::string>{"/"});
}

} // namespace
