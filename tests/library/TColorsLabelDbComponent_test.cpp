#include "library/TColorsLabelDbComponent.h"

#include "assertion_report.h"
#include "label_test_library.h"
#include "library/TFileDatabase.h"
#include "library/TPluginsLabelDbComponent.h"
#include "library/VexaCategoryDeviceIds.h"

#include <gtest/gtest.h>

namespace {

const std::string kOperator = "device:zorvant:instr:Operator";
const std::string kReverb = "device:zorvant:audiofx:Reverb";
constexpr std::int32_t kColor = 3;
constexpr std::int32_t kColored = 1 | (1 << kColor);

// Coloured files, folders, device folders, a Vexa patch and plug-ins in a core library and the
// built-in place, with presets in preset virtual folders (groups 2 and 5) and in folders named after
// their own types.
class TColorsLabelDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary.VirtualFolder("Leads", 2, {"Leads"});
        mLibrary.VirtualFolder("Rooms", 5, {"Verbs"});
        mLibrary.Place("Core", kCorePlace);
        mLibrary.Place("Builtin", kBuiltinPlace);
        const TTestValue instrument{"device-type", {"Instrument"}};
        const TTestValue audioEffect{"device-type", {"Audio Effect"}};

        Colored(mLibrary.Folder("Core/Sounds"));
        mLibrary.Entry("Core/Sounds/Lead Saw.xpr", SType("xpr-"), {instrument});
        mLibrary.Entry("Core/Sounds/Beat Loop.wav", SType("wav-"));
        Colored(mLibrary.Entry("Core/Bass Hit.wav", SType("wav-")));
        Colored(mLibrary.Entry("Core/Pad Soft.xpr", SType("xpr-"), {instrument}));
        Colored(mLibrary.Entry("Core/Echo Room.xpr", SType("xpr-"), {audioEffect}));
        mLibrary.Entry("Core/Plain Tone.xpr", SType("xpr-"), {instrument});

        Colored(mLibrary.DeviceFolder("Builtin/Devices/Operator", 1, kOperator));
        mLibrary.Preset("Core/Keys/Op Keys.xpr", kOperator, {"Keys"});
        mLibrary.Preset("Core/Leads/Op Lead.xpr", kOperator);
        Colored(mLibrary.DeviceFolder("Builtin/Devices/Reverb", 2, kReverb));
        mLibrary.Preset("Core/Verbs/Reverb Hall.xpr", kReverb);
        Colored(
            mLibrary.Entry("Builtin/Devices/" ZRV_DRUM_KIT_NAME, SType("dfld"),
                           {instrument, {"device-id", {kDrumGroupDeviceId}}, {"device-folder", {kDrumGroupDeviceId}}}));
        const TTestValue drumKit{"cont-device-id", {kDrumGroupDeviceId}};
        mLibrary.Entry("Core/Leads/Kit Lead.xgr", SType("xgr-"), {instrument, drumKit});
        Colored(mLibrary.Entry("Core/Kit Red.xgr", SType("xgr-"), {instrument, drumKit}));
        const std::string vexa = SUtf8(SVexaDeviceIdForCategory(TString("Vexa Instrument")));
        Colored(mLibrary.DeviceFolder("Builtin/Devices/Vexa Instrument", 1, vexa));
        mLibrary.Preset("Core/Keys/Vx Keys.xpr", vexa, {"Keys"});
        Colored(mLibrary.Entry("Core/Glass.xvp", SType("xvp-")));
        mLibrary.Entry("Core/Patches/Shimmer.xpr", SType("xpr-"),
                       {{"patch-file", {}, {mLibrary.Id("Core/Glass.xvp")}}});

        Colored(mLibrary.Plugin(SPluginEntry("Synth One", "VST3::Maker", "device:vst3:instr:synth-one")));
        Colored(mLibrary.Plugin(SPluginEntry("Echo Two", "VST3::Maker", "device:vst3:audiofx:echo-two")));
        mLibrary.Plugin(SPluginEntry("Plain Three", "VST3::Maker", "device:vst3:instr:plain-three"));
        const std::int32_t gone = mLibrary.Plugin(SPluginEntry("Gone Four", "VST3::Other", "device:vst3:instr:gone"));
        Colored(gone);
        mLibrary.Database().GetPluginsLabelComponent().SetPluginEnabled(gone, false);
    }

    void Colored(std::int32_t fileId) {
        mLibrary.Database().Execute(
            ("UPDATE files SET colors = " + std::to_string(kColored) + " WHERE file_id = " + std::to_string(fileId))
                .c_str());
    }

    struct TResult {
        std::vector<std::string> mFiles; // "name:direct", in name order
        std::vector<std::string> mPlugins;
    };
    // The file part and the plug-ins that follow it.
    TResult Colors(std::int32_t index, const std::string &pattern, const THotSwapFilter &filter) {
        const std::vector<TFileData> rows =
            mLibrary.Database().GetColorsLabelComponent().FilesForColor(index, pattern, filter);
        std::vector<TFileData> files;
        TResult result;
        for (const TFileData &row : rows) {
            if (row.mFileType == static_cast<std::int32_t>(KPluginTypeId)) {
                result.mPlugins.push_back(SUtf8(row.mName));
                continue;
            }
            EXPECT_TRUE(result.mPlugins.empty()) << SUtf8(row.mName) << " after the plug-ins";
            files.push_back(row);
        }
        result.mFiles = SMatches(files);
        std::sort(result.mPlugins.begin(), result.mPlugins.end());
        return result;
    }

    TLabelTestLibrary mLibrary;
};

const std::vector<std::string> kColoredPlugins = {"Echo Two", "Synth One"};

TEST_F(TColorsLabelDbComponentTest, EverythingOfAColourWithoutASearch) {
    const std::vector<std::string> coloredFiles = {
        "Bass Hit.wav:1", ZRV_DRUM_KIT_NAME ":1", "Echo Room.xpr:1", "Glass.xvp:1", "Kit Red.xgr:1",
        "Operator:1",     "Pad Soft.xpr:1",       "Reverb:1",        "Sounds:1",    "Vexa Instrument:1"};
    const TResult all = Colors(kColor, "", {});
    EXPECT_EQ(all.mFiles, coloredFiles);
    EXPECT_EQ(all.mPlugins, kColoredPlugins);
    EXPECT_EQ(Colors(kColor, "ab", {}).mFiles, coloredFiles);
    EXPECT_TRUE(Colors(kColor + 1, "", {}).mFiles.empty());
    EXPECT_TRUE(Colors(kColor + 32 + 1, "", {}).mPlugins.empty());
    EXPECT_EQ(Colors(kColor + 32, "", {}).mFiles, coloredFiles);
}

// Index 0 is bit 0, which every stored value has; the readers clear it.
TEST_F(TColorsLabelDbComponentTest, IndexZeroFindsEveryEntryWithItsBitCleared) {
    const std::vector<TFileData> rows = mLibrary.Database().GetColorsLabelComponent().FilesForColor(0, "", {});
    std::vector<std::string> names;
    for (const TFileData &row : rows) {
        EXPECT_EQ(row.mColors & 1, 0) << SUtf8(row.mName);
        names.push_back(SUtf8(row.mName));
    }
    for (const char *name : {"Plain Tone.xpr", "Pad Soft.xpr", "Plain Three", "Synth One"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(std::find(names.begin(), names.end(), "Gone Four"), names.end());
}

// With a search the file part is in file_id order, each file once, a direct match preferred.
TEST_F(TColorsLabelDbComponentTest, ASearchAddsWhatLeadsToAMatch) {
    const struct {
        std::string mPattern;
        std::vector<std::string> mFiles;
        std::vector<std::string> mPlugins;
    } cases[] = {
        {"Bass", {"Bass Hit.wav:1"}, {}},
        // A coloured folder holding a match.
        {"Saw", {"Sounds:0"}, {}},
        // A device folder by a preset in a folder named after one of its types; a Vexa tag folder never.
        {"Keys", {"Operator:0"}, {}},
        // A device by a preset in one of its preset virtual folders, the drum-group device too.
        {"Lead", {ZRV_DRUM_KIT_NAME ":0", "Operator:0", "Sounds:0"}, {}},
        {"Hall", {"Reverb:0"}, {}},
        // Found directly and through a preset: direct.
        {"Reverb", {"Reverb:1"}, {}},
        // A Vexa patch by its presets.
        {"Shimmer", {"Glass.xvp:0"}, {}},
        {"Synth", {}, {"Synth One"}},
        {"Gone", {}, {}},
        {"Plain", {}, {}},
    };
    for (const auto &c : cases) {
        const TResult result = Colors(kColor, c.mPattern, {});
        EXPECT_EQ(result.mFiles, c.mFiles) << c.mPattern;
        EXPECT_EQ(result.mPlugins, c.mPlugins) << c.mPattern;
    }
    const std::vector<TFileData> rows = mLibrary.Database().GetColorsLabelComponent().FilesForColor(kColor, "Lead", {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), SCompareFileDataByIdDirectFirst));
}

TEST_F(TColorsLabelDbComponentTest, AHotSwapKeepsWhatTheTargetTakes) {
    const struct {
        THotSwapFilter mFilter;
        std::string mPattern;
        std::vector<std::string> mFiles;
        std::vector<std::string> mPlugins;
    } cases[] = {
        // By file kind: no plug-ins for kind 2, those of no filter for kind 3.
        {{2, 0, 0x4}, "", {"Bass Hit.wav:1", "Sounds:1"}, {}},
        {{3, 0, 0x4}, "", {"Bass Hit.wav:1", "Sounds:1"}, kColoredPlugins},
        {{2, 0, 0x4}, "Beat", {"Sounds:0"}, {}},
        {{3, 0, 0x4}, "Beat", {"Sounds:0"}, {}},
        {{3, 0, 0x4}, "Synth", {}, {"Synth One"}},
        // A device by files.device_type; plug-in entries only as plug-ins.
        {{0, 2, 0}, "", {"Echo Room.xpr:1", "Reverb:1"}, {"Echo Two"}},
        {{0, 2, 0}, "Hall", {"Reverb:0"}, {}},
        {{0, 2, 0}, "Echo", {"Echo Room.xpr:1"}, {"Echo Two"}},
        {{0, 4, 0}, "", {}, {}},
        // An instrument, with the file kinds of the target.
        {{0, 1, 0},
         "",
         {ZRV_DRUM_KIT_NAME ":1", "Kit Red.xgr:1", "Operator:1", "Pad Soft.xpr:1", "Sounds:1", "Vexa Instrument:1"},
         {"Synth One"}},
        {{0, 1, 0x4},
         "",
         {"Bass Hit.wav:1", ZRV_DRUM_KIT_NAME ":1", "Kit Red.xgr:1", "Operator:1", "Pad Soft.xpr:1", "Sounds:1",
          "Vexa Instrument:1"},
         {"Synth One"}},
        {{0, 1, 0}, "Lead", {ZRV_DRUM_KIT_NAME ":0", "Operator:0", "Sounds:0"}, {}},
        // A file-kind filter whose value is an instrument searches as an instrument, as it lists without
        // a search: the folder that holds an instrument preset is found, not only the devices.
        {{2, 1, 0x4}, "Lead", {ZRV_DRUM_KIT_NAME ":0", "Operator:0", "Sounds:0"}, {}},
        // A chain in a drum pad: never the drum-group device or its presets; an instrument takes the
        // target's file kinds, any other device type the samples.
        {{1, 1, 0}, "", {"Operator:1", "Pad Soft.xpr:1", "Sounds:1", "Vexa Instrument:1"}, {"Synth One"}},
        {{1, 2, 0}, "", {"Bass Hit.wav:1", "Echo Room.xpr:1", "Reverb:1", "Sounds:1"}, {"Echo Two"}},
        {{1, 1, 0}, "Lead", {"Operator:0", "Sounds:0"}, {}},
        {{1, 1, 0}, "Kit", {}, {}},
    };
    for (const auto &c : cases) {
        const TResult result = Colors(kColor, c.mPattern, c.mFilter);
        EXPECT_EQ(result.mFiles, c.mFiles) << SFilterText(c.mFilter) << " " << c.mPattern;
        EXPECT_EQ(result.mPlugins, c.mPlugins) << SFilterText(c.mFilter) << " " << c.mPattern;
    }
}

TEST(SAppendFileDataUniqueById, KeepsEachFileOnceInIdOrderADirectMatchFirst) {
    const auto row = [](std::int32_t id, bool direct) {
        TFileData data;
        data.mFileId = id;
        data.mIsDirectMatch = direct;
        return data;
    };
    std::vector<TFileData> target = {row(5, false), row(2, true), row(9, false)};
    SAppendFileDataUniqueById(target, {row(9, true), row(2, false), row(1, false), row(5, false)});
    ASSERT_EQ(target.size(), 4u);
    const std::int32_t ids[] = {1, 2, 5, 9};
    const bool direct[] = {false, true, false, true};
    for (std::size_t i = 0; i < target.size(); ++i) {
        EXPECT_EQ(target[i].mFileId, ids[i]) << i;
        EXPECT_EQ(target[i].mIsDirectMatch, direct[i]) << i;
    }
}

TEST(SRemoveBuiltinDeviceNameEntries, MovesTheOtherRowsToTheFrontInTheirOrder) {
    std::vector<TFileData> rows(4);
    const char *names[] = {ZRV_DRUM_KIT_NAME, "Operator", ZRV_DRUM_KIT_NAME, "Simpler"};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].mName = TString(names[i]);
    rows.erase(SRemoveBuiltinDeviceNameEntries(rows.begin(), rows.end()), rows.end());
    EXPECT_EQ(SNames(rows), (std::vector<std::string>{"Operator", "Simpler"}));
}

TEST(SPresetGroupForDeviceType, AudioAndMidiEffectsHaveGroupsOfTheirOwn) {
    EXPECT_EQ(SPresetGroupForDeviceType(1), 2);
    EXPECT_EQ(SPresetGroupForDeviceType(2), 5);
    EXPECT_EQ(SPresetGroupForDeviceType(4), 6);
    EXPECT_EQ(SPresetGroupForDeviceType(0), 2);
    EXPECT_EQ(SPresetGroupForDeviceType(3), 2);
}

TEST(TColorsLabelDbComponentDeathTest, ANegativeIndexEndsTheProcess) {
    EXPECT_DEATH(reportAssertionsToStderr(); TLabelTestLibrary library;
                 library.Database().GetColorsLabelComponent().FilesForColor(-1, "", {}), "ASSERT 'index >= 0'");
}

} // namespace
