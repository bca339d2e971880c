/*
 * Checks what the drum labels offer for a hot-swap filter and a search text: drum hits, virtual
 * folders with their files, drum kits and the bare drum-group device. The first table pins the
 * class a filter falls into, and the later tables show its effect: class 3 filters such as {0, 2,
 * 0} get nothing, while the class 1 filter {2, 0, 0x38c4} gets samples only. The fixture fills the
 * same small library before each of its tests, which then only read it. One changed entry there
 * can therefore shift the expectations of several tables.
 */
#include "library/TDrumsLabelDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(THotSwapFilter, DrumsClass) {
    // The mask counts together with the first number: {2, 0, 0x38c4} is class 1, but {2, 0, 0x20}
    // and {2, 0, 0x4} are class 3. The same mask behind a first number of 0 does not help, as {0,
    // 4, 0x38c4} shows. The second number decides when the first is 0, where 1 gives class 2 and 2
    // gives class 3.
    const struct {
        THotSwapFilter mFilter;
        std::int32_t mClass;
    } cases[] = {
        {{}, 0},           {{2, 0, 0x38c4}, 1}, {{2, 1, 0x38c4}, 1}, {{0, 1, 0}, 2},
        {{1, 0, 0}, 2},    {{1, 4, 0x20}, 2},   {{3, 0, 0}, 2},      {{0, 2, 0}, 3},
        {{2, 0, 0x20}, 3}, {{2, 0, 0x4}, 3},    {{0, 4, 0x38c4}, 3}, {{7, 1, 0}, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(THotSwapFilter::DrumsClass(c.mFilter), c.mClass) << SFilterText(c.mFilter);
}

const TTestValue kInstrument{"device-type", {"Instrument"}};
// The key tells a preset of the drum-group device from the bare entry of that device, as both tags
// hold the same id.
const TTestValue kDrumKitPreset{"cont-device-id", {kDrumGroupDeviceId}};
const TTestValue kDrumKitEntry{"device-folder", {kDrumGroupDeviceId}};

// The drum virtual folders (group 3) over a core library with a place nested in it, the core library's
// built-in place with the bare drum-group device, a user library and entries outside every place.
class TDrumsLabelDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The third argument holds patterns for real folder names: Core/Kick is found through
        // "Kick", so the name Kicks need not occur in the tree.
        mLibrary.VirtualFolder("Kicks", kDrumsGroup, {"Kick", "Kicks"});
        mLibrary.VirtualFolder("Snares", kDrumsGroup, {"Snare"});
        mLibrary.VirtualFolder("Toms", kDrumsGroup, {"Tom"});
        // Another group's folder of the same pattern.
        mLibrary.VirtualFolder("Pads", kSoundsGroup, {"Kick"});
        // A place only takes effect for entries inserted after it, so the places come before the
        // entries.
        mLibrary.Place("Core", kCorePlace);
        mLibrary.Place("Core/Inner", kUserFolderPlace);
        mLibrary.Place("Builtin", kBuiltinPlace);
        mLibrary.Place("Mine", kUserPlace);

        // Of these five presets with the same tags, only Kit Deep and Kit Inner are expected as
        // drum kits. Kit Hidden drops out by its visibility, Kit Rack by its type and Kit Loose
        // because it lies in no place.
        mLibrary.Entry("Core/Kits/Kit Deep.xgr", SType("xgr-"), {kInstrument, kDrumKitPreset});
        mLibrary.Entry("Core/Kits/Kit Hidden.xgr", SType("xgr-"), {kInstrument, kDrumKitPreset});
        mLibrary.Hide("Core/Kits/Kit Hidden.xgr");
        mLibrary.Entry("Core/Kits/Kit Rack.xpr", SType("xpr-"), {kInstrument, kDrumKitPreset});
        mLibrary.Entry("Core/Inner/Kit Inner.xgr", SType("xgr-"), {kInstrument, kDrumKitPreset});
        mLibrary.Entry("Loose/Kit Loose.xgr", SType("xgr-"), {kInstrument, kDrumKitPreset});

        // The bare entries: this one and the one in Core/Inner are expected, this one although it
        // is hidden. Mine Drum Rack has the same tag but lies in a user place and must stay out.
        mLibrary.Entry("Builtin/Devices/Drum Rack", SType("dfld"), {kDrumKitEntry});
        mLibrary.Hide("Builtin/Devices/Drum Rack");
        mLibrary.Entry("Core/Inner/Inner Drum Rack", SType("dfld"), {kDrumKitEntry});
        mLibrary.Entry("Mine/Mine Drum Rack", SType("dfld"), {kDrumKitEntry});

        // Kick holds a sample and a preset, Snare an instrument and an effect but no sample, Tom
        // only a hidden sample. A sample added to Snare would break the rows that expect a sample
        // target to leave Snares out.
        mLibrary.Entry("Core/Kick/Kick 808.wav", SType("wav-"));
        mLibrary.Entry("Core/Kick/Kick Layers.xpr", SType("xpr-"), {{"device-name", {SUtf8(SInstrumentKitName())}}});
        mLibrary.Entry("Core/Snare/Snare Synth.xpr", SType("xpr-"), {kInstrument});
        mLibrary.Entry("Core/Snare/Snare Echo.xpr", SType("xpr-"), {{"device-type", {"Audio Effect"}}});
        mLibrary.Entry("Core/Tom/Tom Hidden.wav", SType("wav-"));
        mLibrary.Hide("Core/Tom/Tom Hidden.wav");
    }

    TDrumsLabelDbComponent &Drums() { return mLibrary.Database().GetDrumsLabelComponent(); }

    static constexpr std::int32_t kSoundsGroup = 1;
    static constexpr std::int32_t kDrumsGroup = 3;
    TLabelTestLibrary mLibrary;
};

const std::vector<std::string> kDrumHits = {"Drum Hits"};

// Without a search there are always drum hits to offer, also in an empty library; a sample target asks
// the library even then.
TEST(TDrumsLabelDbComponent, DrumHitsWithoutASearchNeedNoQuery) {
    TLabelTestLibrary empty;
    // A statement cannot run on a database that was never opened, so this one shows whether a call
    // queries at all, while the empty library gives the labels for the same arguments.
    TPtr<TFileDatabase> unopened(new TFileDatabase(KDbOptionMayCreate));
    const struct {
        THotSwapFilter mFilter;
        std::string mPattern;
        // True for two rows: a real search without a target, and the sample target. "ab" is too
        // short to count as a search, and {0, 2, 0} is answered with nothing before "Kick" is
        // looked up.
        bool mRuns;
        std::vector<std::string> mEmptyLibrary;
    } cases[] = {
        {{}, "", false, kDrumHits},        {{}, "ab", false, kDrumHits},      {{0, 1, 0}, "", false, kDrumHits},
        {{1, 2, 0}, "", false, kDrumHits}, {{3, 0, 0}, "", false, kDrumHits}, {{0, 2, 0}, "", false, {}},
        {{2, 0, 0x20}, "", false, {}},     {{0, 2, 0}, "Kick", false, {}},    {{}, "Kick", true, {}},
        {{2, 0, 0x38c4}, "", true, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SRunsAQuery([&] { unopened->GetDrumsLabelComponent().DoVirtualFoldersExist(c.mPattern, c.mFilter); }),
                  c.mRuns)
            << SFilterText(c.mFilter) << " " << c.mPattern;
        EXPECT_EQ(SNames(empty.Database().GetDrumsLabelComponent().DoVirtualFoldersExist(c.mPattern, c.mFilter)),
                  c.mEmptyLibrary)
            << SFilterText(c.mFilter) << " " << c.mPattern;
    }
}

TEST_F(TDrumsLabelDbComponentTest, DrumHitsOfASearchOrASampleTarget) {
    const struct {
        THotSwapFilter mFilter;
        std::string mPattern;
        // "Synth" finds an instrument, which counts without a target but not for a sample target.
        // "Echo" matches only an effect, and "Deep" only a kit that lies in no folder of the drum
        // patterns.
        std::vector<std::string> mLabels;
    } cases[] = {
        {{}, "Kick", kDrumHits},
        {{}, "Layers", kDrumHits},
        {{}, "Synth", kDrumHits},
        {{1, 1, 0}, "Synth", kDrumHits},
        {{}, "Echo", {}},
        {{}, "Hidden", {}},
        {{}, "Deep", {}},
        {{2, 0, 0x38c4}, "", kDrumHits},
        {{2, 0, 0x38c4}, "808", kDrumHits},
        {{2, 0, 0x38c4}, "Synth", {}},
        {{2, 0, 0x38c4}, "Hidden", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SNames(Drums().DoVirtualFoldersExist(c.mPattern, c.mFilter)), c.mLabels)
            << SFilterText(c.mFilter) << " " << c.mPattern;
}

TEST_F(TDrumsLabelDbComponentTest, VirtualFoldersAndTheirFiles) {
    const std::vector<std::string> drumFolders = {"Kicks", "Snares"};
    const struct {
        THotSwapFilter mFilter;
        std::string mPattern;
        // Toms is absent throughout because its one file is hidden. For a sample target, "Layers"
        // still finds Core/Kick, which has a sample beside the matching preset, while "Synth"
        // finds nothing since Core/Snare has no sample.
        std::vector<std::string> mFolders;
        // The files are those of Kicks in every row, so "Synth" expects none although it finds the
        // folder Snares.
        std::vector<std::string> mKicks;
    } cases[] = {
        {{}, "", drumFolders, {"Kick 808.wav", "Kick Layers.xpr"}},
        {{0, 1, 0}, "", drumFolders, {"Kick 808.wav", "Kick Layers.xpr"}},
        {{1, 4, 0}, "", drumFolders, {"Kick 808.wav", "Kick Layers.xpr"}},
        {{3, 0, 0}, "", drumFolders, {"Kick 808.wav", "Kick Layers.xpr"}},
        {{}, "Synth", {"Snares"}, {}},
        {{}, "808", {"Kicks"}, {"Kick 808.wav"}},
        {{}, "Echo", {}, {}},
        // A sample folder is listed under every virtual folder with a pattern of its name.
        {{2, 0, 0x38c4}, "", {"Kicks", "Pads"}, {"Kick 808.wav"}},
        {{2, 0, 0x38c4}, "808", {"Kicks", "Pads"}, {"Kick 808.wav"}},
        // The folder needs a matching child, the list a matching sample.
        {{2, 0, 0x38c4}, "Layers", {"Kicks", "Pads"}, {}},
        {{2, 0, 0x38c4}, "Synth", {}, {}},
        {{0, 2, 0}, "", {}, {}},
        {{2, 0, 0x4}, "", {}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SSortedNames(Drums().FindVirtualFolders(c.mPattern, c.mFilter)), c.mFolders)
            << SFilterText(c.mFilter) << " " << c.mPattern;
        EXPECT_EQ(SSortedNames(Drums().FindFilesInVirtualFolder(TString("Kicks"), c.mPattern, c.mFilter)), c.mKicks)
            << SFilterText(c.mFilter) << " " << c.mPattern;
    }
    // Snare Echo.xpr lies in the same folder but is an audio effect, so it is left out.
    EXPECT_EQ(SNames(Drums().FindFilesInVirtualFolder(TString("Snares"), "", {})),
              std::vector<std::string>{"Snare Synth.xpr"});
    EXPECT_TRUE(Drums().FindFilesInVirtualFolder(TString("Snares"), "", {2, 0, 0x38c4}).empty());
    // The folder must be visible, what it holds is listed whatever its flags.
    EXPECT_EQ(SNames(Drums().FindFilesInVirtualFolder(TString("Toms"), "", {})),
              std::vector<std::string>{"Tom Hidden.wav"});
    // Pads shares the pattern "Kick" but belongs to another group, so without a sample target it
    // yields no files.
    EXPECT_TRUE(Drums().FindFilesInVirtualFolder(TString("Pads"), "", {}).empty());
}

// The drum-group device's presets must be visible; its bare entry is listed whatever its flags, in a
// core place or one nested below a core place.
TEST_F(TDrumsLabelDbComponentTest, DrumKitsAndTheBareDrumKit) {
    const std::vector<std::string> kits = {"Kit Deep.xgr", "Kit Inner.xgr"};
    const std::vector<std::string> bare = {"Drum Rack", "Inner Drum Rack"};
    const struct {
        THotSwapFilter mFilter;
        // Two letters do not filter yet: "Ki" still returns Drum Rack, whose name does not contain
        // them. "Deep" and "Inner" do filter, the latter in both lists.
        std::string mPattern;
        // {1, 1, 0} expects no kit although the same filter is offered drum hits, so the one
        // answer does not imply the other.
        std::vector<std::string> mKits;
        std::vector<std::string> mBare;
    } cases[] = {
        {{}, "", kits, bare},
        {{}, "Ki", kits, bare},
        {{0, 1, 0}, "", kits, bare},
        {{3, 2, 0x4}, "", kits, bare},
        {{}, "Deep", {"Kit Deep.xgr"}, {}},
        {{}, "Inner", {"Kit Inner.xgr"}, {"Inner Drum Rack"}},
        {{1, 1, 0}, "", {}, {}},
        {{2, 0, 0x38c4}, "", {}, {}},
        {{0, 2, 0}, "", {}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SSortedNames(Drums().AllDrumKits(c.mPattern, c.mFilter)), c.mKits)
            << SFilterText(c.mFilter) << " " << c.mPattern;
        EXPECT_EQ(SSortedNames(Drums().BareDrumKitFromCoreLibrary(c.mPattern, c.mFilter)), c.mBare)
            << SFilterText(c.mFilter) << " " << c.mPattern;
    }
}

} // namespace
