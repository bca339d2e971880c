/*
 * Exercises the queries behind the device labels: which devices of a type are listed, which
 * presets belong to a device, and how folders map to devices. One test uses an unopened database
 * to tell an early empty answer from a query. The others share a fixture whose SetUp builds a
 * small core library, a user library and some presets outside both. The expected lists follow from
 * where each preset lies, so a changed path in SetUp can alter several tests at once.
 */
#include "library/TDevicesLabelDbComponent.h"

#include "label_test_library.h"
#include "library/LibraryFixedNames.h"
#include "library/TFileDatabase.h"
#include "library/VexaCategoryDeviceIds.h"

#include <gtest/gtest.h>

namespace {

// A target for another device type than the list's answers at once; kind 3 is no target.
TEST(TDevicesLabelDbComponent, ZorvantDevicesOfAnotherTypeThanTheTargetAnswerWithoutAQuery) {
    TPtr<TFileDatabase> unopened(new TFileDatabase(KDbOptionMayCreate));
    // The filter's second number is the device type the target wants. List type 1 against {1, 2,
    // 0} differs, so nothing is queried. {3, 2, 0x20} differs too, but kind 3 is no target and the
    // query runs, as it does for the default filter.
    const struct {
        std::int32_t mDeviceType;
        THotSwapFilter mFilter;
        bool mRuns;
    } cases[] = {
        {2, {0, 1, 0}, false},   {1, {0, 1, 0}, true}, {1, {1, 2, 0}, false}, {1, {1, 1, 0}, true},
        {1, {3, 2, 0x20}, true}, {4, {2, 4, 0}, true}, {4, {2, 1, 0}, false}, {2, {}, true},
    };
    // The decision must not depend on the pattern, so each case runs with an empty and a filled
    // one.
    for (const auto &c : cases)
        for (const std::string pattern : {"", "abc"})
            EXPECT_EQ(SRunsAQuery([&] {
                          EXPECT_TRUE(unopened->GetDevicesLabelComponent()
                                          .ZorvantDevices(3, c.mDeviceType, pattern, c.mFilter)
                                          .empty());
                      }),
                      c.mRuns)
                << c.mDeviceType << " " << SFilterText(c.mFilter) << " " << pattern;
}

const std::string kOperator = "device:zorvant:instr:Operator";
const std::string kSimpler = "device:zorvant:instr:Simpler";
constexpr std::int32_t kInstrumentPresets = 2;
constexpr std::int32_t kAudioEffectPresets = 5;

// The core library (a place of kind 8 that is the core pack's root) with its device folders, preset
// folders and coloured folders, and a user library with presets of its own.
class TDevicesLabelDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary.Place("Core", kBuiltinPlace, SType("lfld"), {{"pack-unique-id", {SUtf8(SCoreLibraryPackId())}}});
        mLibrary.Place("Mine", kUserPlace);
        mLibrary.DeviceFolder("Core/Devices/Operator", 1, kOperator);
        mLibrary.DeviceFolder("Core/Devices/Simpler", 1, kSimpler);
        mLibrary.DeviceFolder("Core/Devices/" ZRV_DRUM_KIT_NAME, 1, kDrumGroupDeviceId);
        // Has the same device type as Operator and Simpler, so its absence from the expected lists
        // is due to its device id and not to its type.
        mLibrary.DeviceFolder("Core/Devices/Vexa Instrument", 1,
                              SUtf8(SVexaDeviceIdForCategory(TString("Vexa Instrument"))));
        mLibrary.DeviceFolder("Core/Devices/Reverb", 2, "device:zorvant:audiofx:Reverb");
        mLibrary.DeviceFolder("Core/Devices/Hidden Synth", 1, "device:zorvant:instr:HiddenSynth");
        // Hiding takes the path of a folder that already exists, so it follows the call that makes
        // it. The device then appears in no expected list.
        mLibrary.Hide("Core/Devices/Hidden Synth");
        // A device folder in the user library. It is not listed even when searched by name, unlike
        // the core library's folders.
        mLibrary.DeviceFolder("Mine/Devices/Custom", 1, "device:zorvant:instr:Custom");

        // The virtual folder collects presets by type for one group. Presets in a folder named
        // "Lead" end up in it, both from the core and from the user library.
        mLibrary.VirtualFolder("Leads", kInstrumentPresets, {"Lead", "Leads"});
        mLibrary.Preset("Core/Presets/Lead/Op Solo.xpr", kOperator);
        // Neither "Lead" nor "Leads", so it stays out of the virtual folder. Its type equals the
        // name of its own folder, which still lets a search reach the device.
        mLibrary.Preset("Core/Presets/Keys/Op Keys.xpr", kOperator, {"Keys"});
        mLibrary.Preset("Core/Devices/Operator/Op Bass.xpr", kOperator);
        mLibrary.Preset("Mine/Op Pluck.xpr", kOperator);
        mLibrary.Preset("Mine/Defaults/Op Default.xpr", kOperator);
        mLibrary.Preset("Mine/Operator/Op Named.xpr", kOperator);
        mLibrary.Preset("Mine/Lead/Op Lead Two.xpr", kOperator);
        mLibrary.Preset("Mine/Defaults/Simpler Init.xpr", kSimpler);
        // Outside every place.
        mLibrary.Preset("Loose/Lead/Op Loose.xpr", kOperator);
        // Named like a preset that would count, in a folder called "Operator", but outside the
        // places. It must not turn up in any result.
        mLibrary.Preset("Loose/Operator/Op Loose Named.xpr", kOperator);

        mLibrary.Entry("Core/Sounds/Operator Sounds", SType("fldr"), {{"device-folder-equivalent", {kOperator}}});
        mLibrary.SetColors("Core/Sounds/Operator Sounds", 3);
        // Stands for a device folder just like the one above but gets no colour, which makes it
        // the counterexample for the coloured folders test.
        mLibrary.Entry("Core/Sounds/Plain Sounds", SType("fldr"), {{"device-folder-equivalent", {kSimpler}}});
    }

    TDevicesLabelDbComponent &Devices() { return mLibrary.Database().GetDevicesLabelComponent(); }

    TLabelTestLibrary mLibrary;
};

TEST_F(TDevicesLabelDbComponentTest, ZorvantDevicesOfATypeLeaveOutTheVexaDevice) {
    const std::vector<std::string> instruments = {ZRV_DRUM_KIT_NAME ":1", "Operator:1", "Simpler:1"};
    // As in the other lists, 1 after the colon means the device's own name matches, and 0 that a
    // preset led to it. "Solo" gives "Operator:0" for the instrument group, because Op Solo lies
    // in that group's "Leads" folder, and nothing for the audio effect group. "Bass" finds nothing
    // in either way: Op Bass lies in the core library's device folder, which is none of the three
    // routes.
    const struct {
        std::int32_t mDeviceType;
        std::int32_t mGroup;
        std::string mPattern;
        THotSwapFilter mFilter;
        std::vector<std::string> mDevices;
    } cases[] = {
        {1, kInstrumentPresets, "", {}, instruments},
        {1, kInstrumentPresets, "", {0, 1, 0}, instruments},
        {1, kInstrumentPresets, "", {3, 2, 0}, instruments},
        // In a drum pad the drum-group device cannot be chosen.
        {1, kInstrumentPresets, "", {1, 1, 0}, {"Operator:1", "Simpler:1"}},
        {1, kInstrumentPresets, "", {1, 2, 0}, {}},
        {2, kInstrumentPresets, "", {}, {"Reverb:1"}},
        {4, kInstrumentPresets, "", {}, {}},
        // Found by name, or through a matching preset in one of the group's preset folders, in a folder
        // named as one of the preset's own types, or in a user library.
        {1, kInstrumentPresets, "Oper*", {}, {"Operator:1"}},
        {1, kInstrumentPresets, "Solo", {}, {"Operator:0"}},
        {1, kAudioEffectPresets, "Solo", {}, {}},
        {1, kAudioEffectPresets, "Keys", {}, {"Operator:0"}},
        {1, kAudioEffectPresets, "Pluck", {}, {"Operator:0"}},
        {1, kInstrumentPresets, "Bass", {}, {}},
        {1, kInstrumentPresets, "Drum*", {}, {ZRV_DRUM_KIT_NAME ":1"}},
        {1, kInstrumentPresets, "Drum*", {1, 1, 0}, {}},
        {1, kInstrumentPresets, "Custom", {}, {}},
        {1, kInstrumentPresets, "Vexa", {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SMatches(Devices().ZorvantDevices(c.mGroup, c.mDeviceType, c.mPattern, c.mFilter)), c.mDevices)
            << c.mDeviceType << " " << c.mGroup << " " << c.mPattern << " " << SFilterText(c.mFilter);
}

TEST_F(TDevicesLabelDbComponentTest, PresetFoldersAndThePresetsInThem) {
    const TString op = TString::FromUtf8(kOperator);
    EXPECT_EQ(SNames(Devices().PresetFoldersForDevice(kInstrumentPresets, op, "")), std::vector<std::string>{"Leads"});
    EXPECT_EQ(SNames(Devices().PresetFoldersForDevice(kInstrumentPresets, op, "Solo")),
              std::vector<std::string>{"Leads"});
    // Op Bass belongs to the device but lies outside the virtual folder, so "Leads" has no match
    // to show and is left out.
    EXPECT_TRUE(Devices().PresetFoldersForDevice(kInstrumentPresets, op, "Bass").empty());
    EXPECT_TRUE(Devices().PresetFoldersForDevice(kAudioEffectPresets, op, "").empty());

    // "Leads" draws on Core/Presets/Lead and Mine/Lead, while Op Loose in Loose/Lead is missing
    // because it lies outside every place. The same folder name under another group, or a name
    // that no virtual folder has, gives an empty list.
    const struct {
        std::int32_t mGroup;
        std::string mFolder;
        std::string mPattern;
        std::vector<std::string> mPresets;
    } virtualFolders[] = {
        {kInstrumentPresets, "Leads", "", {"Op Lead Two.xpr", "Op Solo.xpr"}},
        {kInstrumentPresets, "Leads", "Two", {"Op Lead Two.xpr"}},
        {kInstrumentPresets, "Leads", "Keys", {}},
        {kAudioEffectPresets, "Leads", "", {}},
        {kInstrumentPresets, "Pads", "", {}},
    };
    for (const auto &c : virtualFolders)
        EXPECT_EQ(SSortedNames(Devices().PresetsForDevice(c.mGroup, op, TString::FromUtf8(c.mFolder), c.mPattern)),
                  c.mPresets)
            << c.mGroup << " " << c.mFolder << " " << c.mPattern;

    // The folder is matched by name wherever it lies within a place: Op Bass comes from the core
    // library and Op Named from the user library.
    EXPECT_EQ(SSortedNames(Devices().PresetsForDeviceFolder(op, TString("Operator"), "")),
              (std::vector<std::string>{"Op Bass.xpr", "Op Named.xpr"}));
    EXPECT_EQ(SNames(Devices().PresetsForDeviceFolder(op, TString("Operator"), "Bass")),
              std::vector<std::string>{"Op Bass.xpr"});
    EXPECT_TRUE(Devices().PresetsForDeviceFolder(op, TString("Operator"), "Solo").empty());
    // The folder name alone is not enough, as the presets must also belong to the device asked
    // for.
    EXPECT_TRUE(Devices().PresetsForDeviceFolder(TString::FromUtf8(kSimpler), TString("Operator"), "").empty());
}

// The user presets outside the preset folders of the group, the device's own folder and a "Defaults"
// folder right below a user library.
TEST_F(TDevicesLabelDbComponentTest, OtherUserPresets) {
    // The user library holds four Operator presets. For the instrument group Op Lead Two falls to
    // "Leads", Op Named to the device's own folder and Op Default to "Defaults", which leaves Op
    // Pluck. The audio effect group has no "Leads" folder, so Op Lead Two comes back.
    const struct {
        std::string mDevice;
        std::int32_t mGroup;
        std::string mPattern;
        std::vector<std::string> mPresets;
    } cases[] = {
        {kOperator, kInstrumentPresets, "", {"Op Pluck.xpr"}},
        {kOperator, kAudioEffectPresets, "", {"Op Lead Two.xpr", "Op Pluck.xpr"}},
        {kOperator, kInstrumentPresets, "Pluck", {"Op Pluck.xpr"}},
        {kOperator, kInstrumentPresets, "Named", {}},
        {kSimpler, kInstrumentPresets, "", {}},
        {"device:zorvant:instr:Nothing", kInstrumentPresets, "", {}},
    };
    for (const auto &c : cases) {
        const TString device = TString::FromUtf8(c.mDevice);
        EXPECT_EQ(
            SSortedNames(Devices().OtherUserPresetsForDeviceFolder(c.mGroup, device, TString("Operator"), c.mPattern)),
            c.mPresets)
            << c.mDevice << " " << c.mGroup << " " << c.mPattern;
        // Answers whether there are any rather than how many: the second row has two presets and
        // the expected value is still true.
        EXPECT_EQ(Devices().OtherPresetsCount(c.mGroup, device, TString("Operator"), c.mPattern), !c.mPresets.empty())
            << c.mDevice << " " << c.mGroup << " " << c.mPattern;
    }
}

// An id of 0, a folder without a device id and an unknown id all give an empty string, so callers
// need not check the folder first.
TEST_F(TDevicesLabelDbComponentTest, DeviceIdOfADeviceFolder) {
    EXPECT_EQ(SUtf8(Devices().DeviceIdForDeviceFolder(0)), "");
    EXPECT_EQ(SUtf8(Devices().DeviceIdForDeviceFolder(mLibrary.Id("Core/Devices/Operator"))), kOperator);
    EXPECT_EQ(SUtf8(Devices().DeviceIdForDeviceFolder(mLibrary.Folder("Core/Presets/Lead"))), "");
    EXPECT_EQ(SUtf8(Devices().DeviceIdForDeviceFolder(999999)), "");
}

// A folder of the core pack that stands for a device folder is listed when it carries a colour.
TEST_F(TDevicesLabelDbComponentTest, BuiltinDevicesWithColoredFolders) {
    const std::vector<TColoredDeviceFolder> folders = Devices().BuiltinDevicesWithColoredFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].mFolderId, mLibrary.Id("Core/Sounds/Operator Sounds"));
    // The fixture set 3 and the query reports 2, so the two numbers must not be treated as the
    // same scale.
    EXPECT_EQ(folders[0].mColors, 2);
    // Found through the device id: the coloured folder names Operator as its equivalent, and the
    // device folder with that id is returned.
    EXPECT_EQ(folders[0].mDeviceFolderId, mLibrary.Id("Core/Devices/Operator"));
}

} // namespace
