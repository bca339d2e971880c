#include "library/TKxdLabelDbComponent.h"

#include "label_test_library.h"
#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "library/VexaCategoryDeviceIds.h"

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

// Vexa device files of the three categories in a core library and in a user library with a library
// nested in it; one hidden, one outside every place; a preset that refers to a patch; a bare built-in
// Vexa device of the core library.
class TKxdLabelDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary.Place("Core", kCorePlace);
        mLibrary.Place("User", kUserPlace);
        mLibrary.Place("User/Nested", 4);
        Patch("Core/Vexa/Echo.xvp", "Vexa Audio Effect");
        Patch("Core/Vexa/Arp.xvp", "Vexa MIDI Effect");
        Patch("User/Nested/Chord.xvp", "Vexa MIDI Effect");
        Patch("Core/Vexa/Hidden Synth.xvp", "Vexa Instrument");
        mLibrary.Hide("Core/Vexa/Hidden Synth.xvp");
        Patch("Loose/Drift.xvp", "Vexa Instrument");
        mLibrary.Entry("User/Echo Preset.xpr", SType("xpr-"),
                       {{"patch-file", {}, {mLibrary.Id("Core/Vexa/Echo.xvp")}}, {"patch-name", {"Echo Patch"}}});
        mLibrary.Entry("Core/Devices/Vexa Audio Effect", SType("dfld"),
                       {{"device-folder", {SUtf8(SVexaDeviceIdForCategory(TString("Vexa Audio Effect")))}}});
    }

    void Patch(const std::string &path, const std::string &deviceName) {
        mLibrary.Entry(path, SType("xvp-"), {{"device-name", {deviceName}}});
    }
    TKxdLabelDbComponent &Vexa() { return mLibrary.Database().GetKxdLabelComponent(); }

    TLabelTestLibrary mLibrary;
};

TEST_F(TKxdLabelDbComponentTest, TagFoldersWithSomethingToShow) {
    const struct {
        std::string mPattern;
        THotSwapFilter mFilter;
        std::vector<std::string> mFolders;
    } cases[] = {
        {"", {}, kAllTagFolders},
        // The count row holds instrument, MIDI effect, audio effect; the list keeps its own order.
        {"Arp", {}, {"Vexa MIDI Effect"}},
        {"Echo", {}, {"Vexa Audio Effect"}},
        {"Vexa", {}, {"Vexa Audio Effect", "Vexa MIDI Effect"}},
        // Through the preset that refers to the patch.
        {"Preset", {}, {"Vexa Audio Effect"}},
        {"Hidden", {}, {}},
        {"Drift", {}, {}},
        // A device target: the one tag folder of its type when it has a visible patch below a root.
        {"", {0, 2, 0}, {"Vexa Audio Effect"}},
        {"", {1, 2, 0}, {"Vexa Audio Effect"}},
        {"", {0, 4, 0x10}, {"Vexa MIDI Effect"}},
        {"", {0, 1, 0}, {}},
        {"", {0, 8, 0}, {}},
        {"", {2, 2, 0x10}, {}},
        {"", {3, 2, 0}, kAllTagFolders},
        {"Arp", {0, 2, 0}, {}},
        {"Chord", {0, 4, 0}, {"Vexa MIDI Effect"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SNames(Vexa().CountTagFolders(c.mPattern, c.mFilter)), c.mFolders)
            << c.mPattern << " " << SFilterText(c.mFilter);

    mLibrary.Hide("Core/Vexa/Echo.xvp");
    EXPECT_TRUE(Vexa().CountTagFolders("", {0, 2, 0}).empty());
}

// Without a search one row per patch; the search form has no DISTINCT, so a patch below two library
// roots comes twice.
TEST_F(TKxdLabelDbComponentTest, FilesOfATagFolder) {
    const struct {
        std::string mFolder;
        std::string mPattern;
        bool mBare;
        std::vector<std::string> mFiles;
    } cases[] = {
        {"Vexa MIDI Effect", "", false, {"Arp.xvp", "Chord.xvp"}},
        {"Vexa MIDI Effect", "Chord", false, {"Chord.xvp", "Chord.xvp"}},
        {"Vexa Audio Effect", "Preset", false, {"Echo.xvp"}},
        {"Vexa Instrument", "", false, {}},
        {"Vexa Audio Effect", "", true, {"Vexa Audio Effect"}},
        {"Vexa Audio Effect", "Effect", true, {"Vexa Audio Effect"}},
        {"Vexa Audio Effect", "Echo", true, {}},
        {"Audio Effect", "", true, {}},
        {"Vexa MIDI Effect", "", true, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SSortedNames(Vexa().FilesForTagFolder(TString::FromUtf8(c.mFolder), c.mPattern, c.mBare)), c.mFiles)
            << c.mFolder << " " << c.mPattern << " " << c.mBare;
}

TEST_F(TKxdLabelDbComponentTest, PresetsAndPatchReference) {
    const std::int32_t echo = mLibrary.Id("Core/Vexa/Echo.xvp");
    EXPECT_EQ(SNames(Vexa().DevicePresets(echo, "")), std::vector<std::string>{"Echo Preset.xpr"});
    EXPECT_EQ(SNames(Vexa().DevicePresets(echo, "Preset")), std::vector<std::string>{"Echo Preset.xpr"});
    EXPECT_TRUE(Vexa().DevicePresets(echo, "Nothing").empty());
    EXPECT_TRUE(Vexa().DevicePresets(mLibrary.Id("Core/Vexa/Arp.xvp"), "").empty());

    const TPatchRefAndName preset = Vexa().GetPatchRefAndName(mLibrary.Id("User/Echo Preset.xpr"));
    EXPECT_EQ(SUtf8(preset.mName), "Echo Patch");
    EXPECT_EQ(preset.mPatchRef, echo);
    const TPatchRefAndName patch = Vexa().GetPatchRefAndName(echo);
    EXPECT_EQ(SUtf8(patch.mName), "");
    EXPECT_EQ(patch.mPatchRef, 0);
}

// The union of constant rows counts whether there is a patch, not how many.
TEST_F(TKxdLabelDbComponentTest, TagFolderCountForADeviceIsZeroOrOne) {
    for (const auto &[name, count] :
         {std::pair{"Vexa MIDI Effect", 1}, {"Vexa Audio Effect", 1}, {"Vexa Instrument", 0}}) {
        TDbStatementRef query = SRegisteredStatement(mLibrary.Database(), KCountKxdTagFolder_ForDevice_Query);
        query->BindText(":devicename", TString(name));
        EXPECT_EQ(SNextRowInt(query, -1), count) << name;
    }
}

} // namespace
