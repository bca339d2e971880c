/*
 * Exercises the lookup of a folder's grandchildren by text and hot-swap filter from two sides. The
 * first test asks a database that was never opened, so an attempt to query shows that the
 * component did not settle on an empty answer beforehand. The second test fills a library and
 * compares the rows as strings made of the name, a colon and a match flag.
 */
#include "library/TCrateDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

// Which crates are looked up at all: none for a grandparent of 0 or below, and under a target only
// those that select by file kind (kind 2) or want an instrument (value 1).
TEST(TCrateDbComponent, AnswersEmptyWithoutAQueryUnlessTheCrateCanHoldSomething) {
    TPtr<TFileDatabase> unopened(new TFileDatabase(KDbOptionMayCreate));
    const struct {
        std::int32_t mGrandparent;
        std::string mText;
        THotSwapFilter mFilter;
        bool mRuns;
    } cases[] = {
        {0, "", {}, false},          {-1, "abc", {2, 0, 4}, false}, {1, "", {}, true},
        {1, "abc", {}, true},        {1, "", {2, 0, 4}, true},      {1, "abc", {0, 1, 0x20}, true},
        {1, "", {1, 1, 0x20}, true}, {1, "", {3, 0, 4}, false},     {1, "abc", {3, 2, 4}, false},
        {1, "", {0, 2, 4}, false},   {1, "abc", {1, 4, 4}, false},
    };
    for (const auto &c : cases) {
        std::vector<TFileData> rows;
        EXPECT_EQ(SRunsAQuery([&] {
                      rows = unopened->GetCrateComponent().AllGrandChildren(c.mGrandparent, c.mText, c.mFilter);
                  }),
                  c.mRuns)
            << c.mGrandparent << " " << c.mText << " " << SFilterText(c.mFilter);
        // Holds on both paths: an early answer has no rows, and an unopened database can deliver
        // none.
        EXPECT_TRUE(rows.empty());
    }
}

TEST(TCrateDbComponent, ListsTheGrandchildrenThatFit) {
    TLabelTestLibrary library;
    SAddBrowseFolders(library);
    const std::vector<std::string> everything = {"Beat.wav:1",     "Kit Acoustic.xgr:1", "Kit Electro.xgr:1",
                                                 "Pad Warm.xpr:1", "Rack.xpr:1",         "Reverb Hall.xpr:1",
                                                 "Sub:1"};
    // The flag after the colon is 1 when the entry's own name matches the text, as it does for an
    // empty text, and 0 when a folder is listed for something below it. "Delay" is not in the
    // folder's name, so it gives "Sub:0", while "Sub" gives "Sub:1".
    const struct {
        std::string mText;
        THotSwapFilter mFilter;
        std::vector<std::string> mGrandchildren;
    } cases[] = {
        {"", {}, everything},
        {"", {0, 0, 0x4}, everything},
        {"", {2, 0, 0x4}, {"Beat.wav:1"}},
        {"", {0, 1, 0x4}, {"Beat.wav:1"}},
        // A folder lies above something that fits.
        {"",
         {3, 1, 0x20},
         {"Kit Acoustic.xgr:1", "Kit Electro.xgr:1", "Pad Warm.xpr:1", "Rack.xpr:1", "Reverb Hall.xpr:1", "Sub:1"}},
        {"", {3, 0, 0x20}, {}},
        {"", {0, 2, 0x20}, {}},
        {"Delay", {}, {"Sub:0"}},
        {"Sub", {}, {"Sub:1"}},
        {"Reverb", {2, 0, 0x20}, {"Reverb Hall.xpr:1"}},
        {"Reverb", {2, 0, 0x4}, {}},
        {"Reverb", {3, 0, 0x20}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            SMatches(library.Database().GetCrateComponent().AllGrandChildren(library.Id("Core"), c.mText, c.mFilter)),
            c.mGrandchildren)
            << c.mText << " " << SFilterText(c.mFilter);
}

} // namespace
