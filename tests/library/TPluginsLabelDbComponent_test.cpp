/*
 * Checks how the plug-in component of the file database keeps its rows up to date and what it
 * lists from them. A plug-in is known by a key of device id, device path and name: an update
 * enables listed rows, adds missing ones and disables the rest, which sets bit 16 in flags and
 * place_id to 0 while the row and its file id stay. Listing combines a hot-swap target with a text
 * that may match the plug-in or one of its presets, and presets belong to a plug-in through their
 * device id.
 */
#include "library/TPluginsLabelDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

const std::string kSynthId = "device:vst3:instr:synth-one";
const std::string kEchoId = "device:vst3:audiofx:echo-two";

// Two enabled plug-ins and a disabled one with their presets ('vst3', file kind 0x4000) in a core
// library, hidden or outside every place.
class TPluginsLabelDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary.Place("Core", kCorePlace);
        mLibrary.Plugin(SPluginEntry("Synth One", "VST3::Maker", kSynthId));
        mLibrary.Plugin(SPluginEntry("Echo Two", "VST3::Maker", kEchoId));
        mLibrary.Plugin(SPluginEntry("Gone Three", "VST3::Other", "device:vst3:instr:gone-three"));
        Plugins().SetPluginEnabled(mLibrary.Id("<plugins>/Gone Three"), false);
        // The device id is the link to the plug-in; the folder of the preset says nothing about
        // it.
        const auto preset = [this](const std::string &path, const std::string &deviceId) {
            mLibrary.Entry(path, SType("vst3"), {{"device-id", {deviceId}}});
        };
        preset("Core/Presets/Bright Lead.vstpreset", kSynthId);
        preset("Core/Presets/Warm Pad.vstpreset", kSynthId);
        preset("Core/Presets/Slap Back.vstpreset", kEchoId);
        preset("Core/Presets/Hidden Choir.vstpreset", kSynthId);
        mLibrary.Hide("Core/Presets/Hidden Choir.vstpreset");
        // Loose lies below no place, so "Lost" must find neither this preset nor, through it,
        // Synth One.
        preset("Loose/Lost Bell.vstpreset", kSynthId);
        // Gives the search for "Gone" a visible preset to match as well, and the disabled plug-in
        // must still stay out.
        preset("Core/Presets/Gone Bass.vstpreset", "device:vst3:instr:gone-three");
    }

    TPluginsLabelDbComponent &Plugins() { return mLibrary.Database().GetPluginsLabelComponent(); }
    std::int64_t Column(const std::string &column, std::int32_t fileId) {
        return mLibrary.Number("SELECT " + column + " FROM files WHERE file_id = " + std::to_string(fileId));
    }
    // Counts disabled rows too, which the list of enabled plug-ins leaves out.
    std::int64_t PluginRows() { return mLibrary.Number("SELECT COUNT(*) FROM files WHERE file_type = 1886156135"); }
    std::int64_t PluginsPlace() { return mLibrary.Number("SELECT file_id FROM places WHERE folder_kind = 10"); }
    // SQLite counts the rows written by INSERT, UPDATE and DELETE since the connection was opened,
    // so an equal count before and after a call shows that it wrote none, not even the same values
    // again.
    std::int64_t Changes() { return sqlite3_total_changes(mLibrary.Database().GetConnection()->GetConnection()); }

    TLabelTestLibrary mLibrary;
};

TEST_F(TPluginsLabelDbComponentTest, EnabledPluginsForASearchOrATarget) {
    const std::vector<std::string> both = {"Echo Two", "Synth One"};
    // Target and text must both fit: "Bright" finds Synth One through its preset under {0, 1, 0},
    // but nothing under {0, 2, 0}, which takes Echo Two. A text of two letters does not narrow, so
    // "Ec" lists both. {2, 0, 0x4} lists nothing, even for a name that matches.
    const struct {
        THotSwapFilter mFilter;
        std::string mPattern;
        std::vector<std::string> mPlugins;
    } cases[] = {
        {{}, "", both},
        {{}, "Ec", both},
        {{3, 0, 0}, "", both},
        {{3, 2, 0x4}, "Echo", {"Echo Two"}},
        // A device target by the "device-type" text; kind 2 has none.
        {{0, 1, 0}, "", {"Synth One"}},
        {{1, 1, 0}, "", {"Synth One"}},
        {{0, 2, 0}, "", {"Echo Two"}},
        {{0, 4, 0}, "", {}},
        {{2, 0, 0x4}, "", {}},
        {{2, 0, 0x4}, "Echo", {}},
        // By name or by a visible preset below a library root.
        {{}, "Echo", {"Echo Two"}},
        {{}, "Bright", {"Synth One"}},
        {{}, "Hidden", {}},
        {{}, "Lost", {}},
        {{0, 1, 0}, "Bright", {"Synth One"}},
        {{0, 2, 0}, "Bright", {}},
        {{0, 1, 0}, "Echo", {}},
        // A disabled plug-in never.
        {{}, "Gone", {}},
        {{0, 1, 0}, "Gone", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SSortedNames(Plugins().LoadAllEnabledPlugins(c.mPattern, c.mFilter)), c.mPlugins)
            << SFilterText(c.mFilter) << " " << c.mPattern;

    const std::vector<TFileData> rows = Plugins().LoadAllEnabledPlugins("Echo", {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(SUtf8(rows[0].mDevicePath), "VST3::Maker");
    EXPECT_EQ(SUtf8(rows[0].mDeviceId), kEchoId);
    EXPECT_EQ(rows[0].mPlaceId, PluginsPlace());
}

// A search that matches the plug-in's own name lists all its presets.
TEST_F(TPluginsLabelDbComponentTest, PresetsOfAPlugin) {
    // Hidden Choir and Lost Bell carry the same device id but are left out: one is hidden, the
    // other lies outside the library.
    const std::vector<std::string> synthPresets = {"Bright Lead.vstpreset", "Warm Pad.vstpreset"};
    // "Pa" occurs in Warm Pad and not in Bright Lead, but it is too short to narrow, so both come
    // back. "Synth" and "Echo" occur in no preset name here and match through the plug-in.
    const struct {
        std::string mDevice;
        std::string mPattern;
        std::vector<std::string> mPresets;
    } cases[] = {
        {kSynthId, "", synthPresets},
        {kSynthId, "Pa", synthPresets},
        {kSynthId, "Bright", {"Bright Lead.vstpreset"}},
        {kSynthId, "Synth", synthPresets},
        {kSynthId, "Echo", {}},
        {kSynthId, "Lost", {}},
        {kEchoId, "", {"Slap Back.vstpreset"}},
        {kEchoId, "Synth", {}},
        {kEchoId, "Echo", {"Slap Back.vstpreset"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SSortedNames(Plugins().PluginPresets(TString::FromUtf8(c.mDevice), c.mPattern)), c.mPresets)
            << c.mDevice << " " << c.mPattern;
}

TEST_F(TPluginsLabelDbComponentTest, AnEmptyListDisablesEveryRowAndAddsNone) {
    Plugins().UpdatePlugins({});
    EXPECT_EQ(PluginRows(), 3);
    for (const char *name : {"<plugins>/Synth One", "<plugins>/Echo Two", "<plugins>/Gone Three"}) {
        EXPECT_EQ(Column("flags", mLibrary.Id(name)) & 16, 16) << name;
        EXPECT_EQ(Column("place_id", mLibrary.Id(name)), 0) << name;
    }
    EXPECT_TRUE(Plugins().LoadAllEnabledPlugins("", {}).empty());
}

// A plug-in listed again under its key comes back enabled with its file id; one that stays enabled
// and current is not written.
TEST_F(TPluginsLabelDbComponentTest, ListedPluginsAreEnabledUnderTheirKey) {
    const std::int32_t synth = mLibrary.Id("<plugins>/Synth One");
    const std::int32_t gone = mLibrary.Id("<plugins>/Gone Three");
    // Echo Two is not in the list and gets bit 16; Gone Three loses it and gets its place back,
    // and the row count of 3 shows that no second row was added.
    Plugins().UpdatePlugins({SPluginEntry("Synth One", "VST3::Maker", kSynthId),
                             SPluginEntry("Gone Three", "VST3::Other", "device:vst3:instr:gone-three")});
    EXPECT_EQ(PluginRows(), 3);
    EXPECT_EQ(Column("flags", gone) & 16, 0);
    EXPECT_EQ(Column("place_id", gone), PluginsPlace());
    EXPECT_EQ(Column("flags", synth) & 16, 0);
    EXPECT_EQ(Column("flags", mLibrary.Id("<plugins>/Echo Two")) & 16, 16);
    EXPECT_EQ(SSortedNames(Plugins().LoadAllEnabledPlugins("", {})),
              (std::vector<std::string>{"Gone Three", "Synth One"}));
}

TEST_F(TPluginsLabelDbComponentTest, ListedEnabledCurrentRowsAreNotWritten) {
    const std::vector<TPluginEntry> all = {SPluginEntry("Synth One", "VST3::Maker", kSynthId),
                                           SPluginEntry("Echo Two", "VST3::Maker", kEchoId),
                                           SPluginEntry("Gone Three", "VST3::Other", "device:vst3:instr:gone-three")};
    // The first call has real work, as it brings Gone Three back. The count is taken after it, so
    // the second call with the same list can be held to no write at all.
    Plugins().UpdatePlugins(all);
    const std::int64_t changes = Changes();
    Plugins().UpdatePlugins(all);
    EXPECT_EQ(Changes(), changes);
    EXPECT_EQ(Plugins().LoadAllEnabledPlugins("", {}).size(), 3u);
}

// A row of another scanner version is written again, and keeps its file id.
TEST_F(TPluginsLabelDbComponentTest, ARowOfAnotherScannerVersionIsWrittenAgain) {
    const std::int32_t synth = mLibrary.Id("<plugins>/Synth One");
    // The row stays enabled and keeps its key, so the version is the one reason left to write it.
    mLibrary.Database().Execute(
        ("UPDATE files SET scanner_version = 3 WHERE file_id = " + std::to_string(synth)).c_str());
    Plugins().UpdatePlugins({SPluginEntry("Synth One", "VST3::Maker", kSynthId)});
    EXPECT_EQ(Column("scanner_version", synth), 8);
    EXPECT_EQ(Column("flags", synth) & 16, 0);
    EXPECT_EQ(PluginRows(), 3);
}

// Another device path is another key: a new row, and the old one disabled.
TEST_F(TPluginsLabelDbComponentTest, AChangedDevicePathAddsARow) {
    const std::int32_t synth = mLibrary.Id("<plugins>/Synth One");
    // The path part of the key changes from VST3::Maker to VST3::Maker::New, so the old row
    // matches nothing. Echo Two is not listed either, which leaves one enabled row out of four.
    Plugins().UpdatePlugins({SPluginEntry("Synth One", "VST3::Maker::New", kSynthId)});
    EXPECT_EQ(PluginRows(), 4);
    EXPECT_EQ(Column("flags", synth) & 16, 16);
    const std::vector<TFileData> rows = Plugins().LoadAllEnabledPlugins("", {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].mFileId, synth);
    EXPECT_EQ(SUtf8(rows[0].mDevicePath), "VST3::Maker::New");
}

// Of two rows with one key the first read is the stored one; the other keeps its flags and place.
TEST_F(TPluginsLabelDbComponentTest, OfTwoRowsWithOneKeyOnlyTheFirstIsMatched) {
    const std::int32_t echo = mLibrary.Id("<plugins>/Echo Two");
    const std::int32_t twin = mLibrary.Plugin(SPluginEntry("Echo Twin", "VST3::Maker", kEchoId));
    // The twin is added under its own name and renamed in SQL, which gives two rows with equal
    // device id, path and name.
    mLibrary.Database().Execute(("UPDATE files SET name = 'Echo Two' WHERE file_id = " + std::to_string(twin)).c_str());
    const TStoredPluginMap stored = SLoadAllPluginFiles(mLibrary.Database());
    const TString key = SPluginEntryKey(TString::FromUtf8(kEchoId), TString("VST3::Maker"), TString("Echo Two"));
    ASSERT_EQ(stored.count(key), 1u);
    EXPECT_EQ(stored.at(key).mFileId, echo);
    EXPECT_EQ(stored.at(key).mPath, (std::vector<TString>{TString("VST3"), TString("Maker")}));

    // Both Echo rows are missing from the list, but the map holds just the first, so that one is
    // disabled and the twin is left alone.
    Plugins().UpdatePlugins({SPluginEntry("Synth One", "VST3::Maker", kSynthId)});
    EXPECT_EQ(Column("flags", echo) & 16, 16);
    EXPECT_EQ(Column("flags", twin) & 16, 0);
    EXPECT_EQ(Column("place_id", twin), PluginsPlace());
}

TEST_F(TPluginsLabelDbComponentTest, DeletingAllPluginsRemovesTheirRows) {
    Plugins().DeleteAllPlugins();
    EXPECT_EQ(PluginRows(), 0);
    EXPECT_TRUE(Plugins().LoadAllEnabledPlugins("", {}).empty());
    EXPECT_TRUE(SLoadAllPluginFiles(mLibrary.Database()).empty());
    // Presets are rows of their own, found by device id without a plug-in row.
    EXPECT_EQ(SSortedNames(Plugins().PluginPresets(TString::FromUtf8(kEchoId), "")),
              std::vector<std::string>{"Slap Back.vstpreset"});
}

TEST(SPluginEntryKey, JoinsDeviceIdPathAndName) {
    EXPECT_EQ(SUtf8(SPluginEntryKey(TString("device:vst3:instr:a"), TString("VST3::Maker"), TString("A"))),
              "device:vst3:instr:a/VST3::Maker/A");
    // The separators stay when the parts are empty, so the three fields keep their positions.
    EXPECT_EQ(SUtf8(SPluginEntryKey(TString(), TString(), TString())), "//");
}

} // namespace
