#include "library/TSoundsLabelDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

const TTestValue kInstrument{"device-type", {"Instrument"}};
const TTestValue kSimpler{"device-id", {"device:zorvant:instr:Simpler"}};
const TTestValue kDrumGroup{"device-id", {kDrumGroupDeviceId}};

// Sound tag folders (virtual folders of group 1) over a core library, a user library, a user folder
// nested in the core library, a user folder of its own and folders outside every place.
class TSoundsLabelDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary.VirtualFolder("Pads", kSoundsGroup, {"Pad", "Pads"});
        mLibrary.VirtualFolder("Basses", kSoundsGroup, {"Bass"});
        mLibrary.VirtualFolder("Kits", kSoundsGroup, {"Kits"});
        mLibrary.VirtualFolder("Empty", kSoundsGroup, {"Nothing"});
        mLibrary.VirtualFolder("Keys", kInstrumentPresetsGroup, {"Keys"});
        mLibrary.Place("Core", kCorePlace);
        mLibrary.Place("Mine", kUserPlace);
        mLibrary.Place("Core/Nested", kUserFolderPlace);
        mLibrary.Place("Folder", kUserFolderPlace);
        mLibrary.Entry("Core/Pad/Warm.xpr", SType("xpr-"), {kInstrument, kSimpler});
        mLibrary.Entry("Mine/Pads/Soft.xpr", SType("xpr-"), {kInstrument, kSimpler});
        mLibrary.Entry("Core/Nested/Pad/Deep.xpr", SType("xpr-"), {kInstrument, kSimpler});
        mLibrary.Entry("Folder/Pad/Apart.xpr", SType("xpr-"), {kInstrument, kSimpler});
        mLibrary.Entry("Loose/Pad/Outside.xpr", SType("xpr-"), {kInstrument, kSimpler});
        mLibrary.Entry("Core/Pad/Kit Pad.xgr", SType("xgr-"), {kInstrument, kDrumGroup});
        mLibrary.Entry("Core/Kits/Kit Deep.xgr", SType("xgr-"), {kInstrument, kDrumGroup});
        mLibrary.Entry("Core/Bass/Sub Echo.xpr", SType("xpr-"), {{"device-type", {"Audio Effect"}}});
        mLibrary.Entry("Core/Keys/Piano.xpr", SType("xpr-"), {kInstrument, kSimpler});
        mLibrary.Entry("Core/Pads/Hidden Choir.xpr", SType("xpr-"), {kInstrument, kSimpler});
        mLibrary.Hide("Core/Pads/Hidden Choir.xpr");
    }

    TSoundsLabelDbComponent &Sounds() { return mLibrary.Database().GetSoundsLabelComponent(); }

    static constexpr std::int32_t kSoundsGroup = 1;
    static constexpr std::int32_t kInstrumentPresetsGroup = 2;
    TLabelTestLibrary mLibrary;
};

// Only an instrument target, kind 3 or no target runs the query; another target answers at once.
TEST_F(TSoundsLabelDbComponentTest, TagFoldersForATarget) {
    TPtr<TFileDatabase> unopened(new TFileDatabase(KDbOptionMayCreate));
    const struct {
        THotSwapFilter mFilter;
        bool mRuns;
    } cases[] = {
        {{}, true},         {{0, 1, 0}, true},  {{1, 1, 0}, true},  {{3, 0, 0}, true},    {{3, 2, 0x20}, true},
        {{0, 2, 0}, false}, {{0, 4, 0}, false}, {{1, 2, 0}, false}, {{2, 0, 0x4}, false}, {{2, 1, 0x4}, true},
    };
    for (const auto &c : cases)
        for (const std::string pattern : {"", "Soft"}) {
            EXPECT_EQ(SRunsAQuery([&] {
                          EXPECT_TRUE(unopened->GetSoundsLabelComponent().FindTagFolders(pattern, c.mFilter).empty());
                      }),
                      c.mRuns)
                << SFilterText(c.mFilter) << " " << pattern;
            EXPECT_EQ(SNames(Sounds().FindTagFolders(pattern, c.mFilter)),
                      c.mRuns ? std::vector<std::string>{"Pads"} : std::vector<std::string>{})
                << SFilterText(c.mFilter) << " " << pattern;
        }
}

// A tag folder shows for a visible instrument sound, never for a drum kit, an effect or a sound of
// another group's folder.
TEST_F(TSoundsLabelDbComponentTest, TagFoldersOfASearch) {
    const struct {
        std::string mPattern;
        std::vector<std::string> mFolders;
    } cases[] = {
        {"", {"Pads"}}, {"ab", {"Pads"}}, {"Deep", {"Pads"}}, {"Kit*", {}},  {"Echo", {}},
        {"Piano", {}},  {"Hidden", {}},   {"Outside", {}},    {"Apart", {}}, {"Nothing", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SNames(Sounds().FindTagFolders(c.mPattern, {})), c.mFolders) << c.mPattern;
}

TEST_F(TSoundsLabelDbComponentTest, FilesOfATagFolder) {
    const struct {
        std::string mFolder;
        std::string mPattern;
        std::vector<std::string> mFiles;
    } cases[] = {
        // In a library root, in a place below one, not in a place of its own or outside the places.
        {"Pads", "", {"Deep.xpr", "Soft.xpr", "Warm.xpr"}},
        {"Pads", "So", {"Deep.xpr", "Soft.xpr", "Warm.xpr"}},
        {"Pads", "Soft", {"Soft.xpr"}},
        {"Pads", "Kit*", {}},
        {"Kits", "", {}},
        {"Basses", "", {}},
        {"Keys", "", {}},
        {"Pad", "", {}},
    };
    for (const auto &c : cases) {
        const std::vector<TFileData> rows = Sounds().FindFilesForTagFolder(TString::FromUtf8(c.mFolder), c.mPattern);
        EXPECT_EQ(SSortedNames(rows), c.mFiles) << c.mFolder << " " << c.mPattern;
        for (const TFileData &row : rows)
            EXPECT_TRUE(row.mIsDirectMatch) << SUtf8(row.mName);
    }
}

} // namespace
