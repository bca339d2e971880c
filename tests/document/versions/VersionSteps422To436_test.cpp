/*
 * Runs the upgrade steps for versions 423 to 436 on small trees written as text and compares the
 * result, or the error raised, with an expected text. Most tests pass a step function, its version
 * and a list of cases to ExpectStepCases, and the string helpers before a test build the texts for
 * both sides. Two places leave this pattern: the colour channel formatting is called directly with
 * floats, and step 435 is also called by hand with a null root. A number such as #3 before a list
 * element is the element's own number, which steps 428, 435 and 436 must keep or assign correctly.
 */
#include "document/versions/VersionSteps422To436.h"

#include "document/versions/VersionSteps.h"
#include "remoteable_texts.h"
#include "step_cases.h"
#include "step_errors.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::ExpectStepCases;
using step_testing::MissingMember;
using step_testing::RemoteableBool;
using step_testing::RemoteableEnum;
using step_testing::RemoteableInt;
using step_testing::TStepCase;

// The text goes between the quotes as it is, without escaping.
std::string Text(const std::string &name, const std::string &text) { return name + ": String \"" + text + "\""; }

std::string Scenes(const std::vector<std::string> &names) {
    std::string scenes;
    for (const std::string &name : names)
        scenes +=
            std::string(scenes.empty() ? "" : ", ") + "Scene{Name: RemoteableString{" + Text("Value", name) + "}}";
    return "Song{Scenes: RemoteableList[" + scenes + "]}";
}

// Names count as default when each one reads as the position of its scene, counted from 1. Blanks
// and a plus sign do not matter, so " 1", "+2 " and "3" pass as 1, 2 and 3. In the row 1, 2, 4 the
// third name does not match its place.
TEST(VersionSteps422To436, V423ClearsDefaultSceneNames) {
    ExpectStepCases(&TranslateV423, {423},
                    {{Scenes({"1", "2", "3"}), Scenes({"", "", ""})},
                     {Scenes({" 1", "+2 ", "3"}), Scenes({"", "", ""})},
                     {Scenes({"1", "2", "4"}), ""},
                     {Scenes({"Intro"}), ""},
                     {Scenes({}), ""},
                     {"Song{Tempo: Int 1}", "", MissingMember("Scenes", "Song")}});
}

// True becomes 2 and false becomes 0; the step never yields the state 1 from these inputs. The
// member keeps its name but changes its class, so it is replaced by a new one at the end, behind
// Other. A RemoteableBool without a value is an error here, whereas step 419 takes it as false.
TEST(VersionSteps422To436, V424MakesTheUpdateSwitchThreeStates) {
    ExpectStepCases(
        &TranslateV424, {424},
        {{"ImproveProductExperienceData{AutomaticSoftwareUpdates: " + RemoteableBool(true) + ", Other: Int 1}",
          "ImproveProductExperienceData{Other: Int 1, AutomaticSoftwareUpdates: " + RemoteableEnum(2) + "}"},
         {"ImproveProductExperienceData{AutomaticSoftwareUpdates: " + RemoteableBool(false) + "}",
          "ImproveProductExperienceData{AutomaticSoftwareUpdates: " + RemoteableEnum(0) + "}"},
         {"ImproveProductExperienceData{Other: Int 1}", ""},
         {"ImproveProductExperienceData{AutomaticSoftwareUpdates: RemoteableBool{}}", "",
          MissingMember("Value", "RemoteableBool")}});
}

std::string Scroller(bool warped, const std::string &times) {
    return "AudioClip{IsWarped: " + RemoteableBool(warped) + ", ScrollerTimePreserver: ScrollerTimePreserver{" + times +
           "}}";
}

// For a clip whose IsWarped is false, the times that exist are set to 0 in place, and Other keeps
// its 3. A missing LeftTime is not added: a preserver with only RightTime 7 ends with only
// RightTime 0.
TEST(VersionSteps422To436, V425ResetsTheScrollTimesOfUnwarpedClips) {
    ExpectStepCases(&TranslateV425, {425},
                    {{Scroller(false, "LeftTime: Double 2.5, RightTime: Double -1, Other: Double 3"),
                      Scroller(false, "LeftTime: Double 0, RightTime: Double 0, Other: Double 3")},
                     {Scroller(false, "RightTime: Double 7"), Scroller(false, "RightTime: Double 0")},
                     {Scroller(true, "LeftTime: Double 2.5, RightTime: Double -1"), ""},
                     {"AudioClip{IsWarped: RemoteableBool{}, ScrollerTimePreserver: ScrollerTimePreserver{LeftTime: "
                      "Double 1}}",
                      ""},
                     {"AudioClip{ScrollerTimePreserver: ScrollerTimePreserver{LeftTime: Double 1}}", ""}});
}

// Two different changes share this step. A SkinManager node becomes a Theme and keeps its member
// CurrentSkin under that name, while in the preference classes it is the member that is renamed to
// CurrentTheme.
TEST(VersionSteps422To436, V426TurnsSkinsIntoThemes) {
    std::vector<TStepCase> cases = {
        {"SkinManager{CurrentSkin: Int 1}", "Theme{CurrentSkin: Int 1}"},
        {"Preferences{Other: Int 1}", ""},
        // The old member stays when the rename fails.
        {"SongPref{CurrentSkin: Int 1, CurrentTheme: Int 2}", "", AlreadyHasMember("SongPref", "CurrentTheme")}};
    // The four classes take the same rename, so one pair of texts serves them all. Other comes
    // first in the result because the renamed member is appended.
    for (const char *preferences : {"Preferences", "OxilPreferences", "OxilPreferencesBase", "SongPref"})
        cases.push_back({std::string(preferences) + "{" + Text("CurrentSkin", "Dark") + ", Other: Int 1}",
                         std::string(preferences) + "{Other: Int 1, " + Text("CurrentTheme", "Dark") + "}"});
    ExpectStepCases(&TranslateV426, {426}, cases);
}

// A track whose device chain holds the device with the parameter (automation target 4, manual value) and
// whose track envelope aimed at 4 holds the events.
std::string TrackWith(const std::string &device, const std::string &parameter, const std::string &kind,
                      const std::string &manual, const std::string &events) {
    // The kind is used twice: "Enum" gives a TimeableEnum with a RemoteableEnum inside, "Float"
    // the two float classes. The 4 under PointeeId and the 4 under AutomationTarget have to stay
    // equal, since this number is what ties the events to the parameter.
    return "AudioTrack{AutomationEnvelopes: AutomationEnvelopes{Envelopes: RemoteableList[AutomationEnvelope{"
           "EnvelopeTarget: EnvelopeTarget{PointeeId: Int 4}, Automation: ArrangerAutomation{Events: RemoteableList[" +
           events + "]}}]}, DeviceChain: DeviceChain{DeviceChain: DeviceChain{Devices: RemoteableList[" + device + "{" +
           parameter + ": Timeable" + kind + "{AutomationTarget: AutomationTarget{Id: Int 4}, Manual: Remoteable" +
           kind + "{Value: " + manual + "}}}]}}}";
}

// The type only names the event class, and each value brings its own type word, because an
// EnumEvent holds an Int: Events("Enum", {"Int 0"}) gives EnumEvent{Value: Int 0}.
std::string Events(const std::string &type, const std::vector<std::string> &values) {
    std::string events;
    for (const std::string &value : values)
        events += std::string(events.empty() ? "" : ", ") + type + "Event{Value: " + value + "}";
    return events;
}

// The old numbers 0, 1, 2, 3 become 0, 2, 3, 1, both in the manual value and in the events of the
// envelope. The mapping only reorders the same four numbers, so a second run would not be noticed
// by range but would change them again: 1 becomes 2, then 3.
TEST(VersionSteps422To436, V427UpgradesTheZephraneAlgorithm) {
    const auto track = [](const std::string &manual, const std::vector<std::string> &events) {
        return TrackWith("Zephrane", "Algorithm_Type", "Enum", "Int " + manual, Events("Enum", events));
    };
    ExpectStepCases(
        &TranslateV427, {427},
        {{track("1", {"Int 0", "Int 1", "Int 2", "Int 3"}), track("2", {"Int 0", "Int 2", "Int 3", "Int 1"})},
         {"MidiTrack{DeviceChain: DeviceChain{}}", ""},
         {"GroupTrack{Name: Int 1}", ""}});
}

// Only the first snapshot marked as default is removed: 3 goes and 4 stays although it is marked
// too. Snapshot 2 has no mark and is passed over without an error. The others keep their element
// numbers, which leaves a gap between #1 and #3.
TEST(VersionSteps422To436, V428DropsTheFirstDefaultSnapshot) {
    const auto snapshot = [](std::int32_t id, const std::string &isDefault) {
        return "MacroSnapshot{Id: Int " + std::to_string(id) + isDefault + "}";
    };
    const std::string yes = ", IsDefault: " + RemoteableBool(true);
    const std::string no = ", IsDefault: " + RemoteableBool(false);
    const auto variations = [](const std::string &snapshots) {
        return "MacroVariations{MacroSnapshots: RemoteableList[" + snapshots + "]}";
    };
    ExpectStepCases(
        &TranslateV428, {428},
        {{variations(snapshot(1, no) + ", " + snapshot(2, "") + ", " + snapshot(3, yes) + ", " + snapshot(4, yes)),
          variations("#0 " + snapshot(1, no) + ", #1 " + snapshot(2, "") + ", #3 " + snapshot(4, yes))},
         {variations(snapshot(1, ", IsDefault: RemoteableBool{}") + ", " + snapshot(2, no)), ""},
         {variations(""), ""},
         {"MacroVariations{Other: Int 1}", ""}});
}

// The step adds one to the stored number, so 2 becomes 3. Signed overflow is undefined in C++, so
// the addition for the largest value must not be done directly on the int32.
TEST(VersionSteps422To436, V429RaisesTheResolution) {
    ExpectStepCases(
        &TranslateV429, {429},
        {{"Lumquist{Resolution: " + RemoteableEnum(2) + "}", "Lumquist{Resolution: " + RemoteableEnum(3) + "}"},
         // The top of the range wraps instead of overflowing.
         {"Lumquist{Resolution: " + RemoteableEnum(std::numeric_limits<std::int32_t>::max()) + "}",
          "Lumquist{Resolution: " + RemoteableEnum(std::numeric_limits<std::int32_t>::min()) + "}"},
         {"Lumquist{Resolution: RemoteableEnum{}}", ""},
         {"Lumquist{}", ""}});
}

// The manual value and the events go through the same curve, which falls as the old value rises in
// the three points given: 0 becomes 1.125, 0.5 stays 0.5 and 2 becomes 0. These numbers are exact
// in binary, so no rounding enters the compared texts.
TEST(VersionSteps422To436, V430RedrawsTheCaldroneSpread) {
    const auto track = [](const std::string &manual, const std::vector<std::string> &events) {
        return TrackWith("Caldrone", "Spread", "Float", "Float " + manual, Events("Float", events));
    };
    ExpectStepCases(&TranslateV430, {430},
                    {{track("2", {"Float 0.5", "Float 0"}), track("0", {"Float 0.5", "Float 1.125"})},
                     {"SendTrack{DeviceChain: DeviceChain{}}", ""}});
}

// The fraction is cut off, not rounded: 255.9 gives FF and 127.5 gives 7F, which is 127. Values
// below 16 get a leading zero, so 10 is written 0A. Converting a NaN, an infinity or a float
// beyond the integer range to an integer is undefined in C++, so these have to be dealt with
// before the conversion.
TEST(VersionSteps422To436, ColorChannelsAreTwoHexadecimalDigits) {
    const struct {
        float channel;
        const char *text;
    } cases[] = {{255.0f, "FF"},
                 {255.9f, "FF"},
                 {10.0f, "0A"},
                 {0.0f, "00"},
                 {127.5f, "7F"},
                 {-0.5f, "00"},
                 // Mended: channels outside 0 .. 255 are clamped instead of written with more digits.
                 {256.0f, "FF"},
                 {300.0f, "FF"},
                 {-4.0f, "00"},
                 {std::numeric_limits<float>::infinity(), "FF"},
                 {-std::numeric_limits<float>::infinity(), "00"},
                 {std::numeric_limits<float>::quiet_NaN(), "00"}};
    // The channel is printed on failure because several rows expect the same text.
    for (const auto &c : cases)
        EXPECT_EQ(SColorChannelHex(c.channel).ToStdString(), c.text) << c.channel;
}

std::string Channel(const std::string &name, const std::string &value) {
    return name + ": RemoteableFloat{Value: Float " + value + "}";
}

std::string Channels(const std::string &r, const std::string &g, const std::string &b, const std::string &alpha) {
    return Channel("R", r) + ", " + Channel("G", g) + ", " + Channel("B", b) + ", " + Channel("Alpha", alpha);
}

// The text is a # followed by red, green, blue and alpha with two digits each: 255, 0, 127.5, 255
// gives FF 00 7F FF. In the second case 300 is clamped to FF, -4 and nan both give 00, and 16
// gives 10. The four channel members give way to one Value member at the end, behind Other.
TEST(VersionSteps422To436, V431StoresColoursAsText) {
    // All four channels are required, and each needs a value inside. A Value member that is
    // already there makes the step fail instead of being overwritten.
    ExpectStepCases(
        &TranslateV431, {431},
        {{"RemoteableColor{" + Channels("255", "0", "127.5", "255") + ", Other: Int 1}",
          "RemoteableColor{Other: Int 1, " + Text("Value", "#FF007FFF") + "}"},
         {"RemoteableColor{" + Channels("300", "-4", "nan", "16") + "}",
          "RemoteableColor{" + Text("Value", "#FF000010") + "}"},
         {"RemoteableColor{" + Channel("R", "1") + ", " + Channel("G", "1") + ", " + Channel("B", "1") + "}", "",
          MissingMember("Alpha", "RemoteableColor")},
         {"RemoteableColor{R: RemoteableFloat{}, " + Channel("G", "1") + ", " + Channel("B", "1") + ", " +
              Channel("Alpha", "1") + "}",
          "", MissingMember("Value", "RemoteableFloat")},
         {"RemoteableColor{" + Channels("1", "2", "3", "4") + ", " + Text("Value", "#000000FF") + "}", "",
          AlreadyHasMember("RemoteableColor", "Value")}});
}

// A meter of the table as the step adds it.
std::string Meter(const std::string &name, bool onlyMinimumToMaximum, const std::vector<std::string> &colors) {
    std::string meter =
        name + ": VuMeterColors{OnlyMinimumToMaximum: Bool " + step_testing::BoolText(onlyMinimumToMaximum);
    // The colours are matched to these names by position, from Maximum down to Minimum, so colors
    // may hold four entries at the most.
    const char *names[] = {"Maximum", "AboveZeroDecibel", "ZeroDecibel", "Minimum"};
    for (std::size_t i = 0; i < colors.size(); ++i)
        meter += std::string(", ") + names[i] + ": RemoteableColor{" + Text("Value", colors[i]) + "}";
    return meter + "}";
}

// The step appends seven meters in a fixed order. A member that already has the name of a meter is
// kept as it is, even an Int, and the other six are still added.
TEST(VersionSteps422To436, V432AddsTheLevelMeterColours) {
    // The texts are split into standard, overload and rest so that the second case can leave out
    // the overload meter and keep the order of the others. These colours have six lower case
    // digits and no alpha, unlike the texts that step 431 writes.
    const std::string standard = Meter("StandardVuMeter", false, {"#ff0a0a", "#ffd00a", "#c6f864", "#0af864"});
    const std::string rest = Meter("DisabledVuMeter", false, {"#ff0a0a", "#ffd00a", "#828282", "#6e6e6e"}) + ", " +
                             Meter("HeadphonesVuMeter", false, {"#a5a5f1", "#90aaec", "#90aaec", "#0affff"}) + ", " +
                             Meter("SendsOnlyVuMeter", false, {"#c8c800", "#c8c800", "#6464ff", "#6464ff"}) + ", " +
                             Meter("BipolarGainReductionVuMeter", false, {"#5577c6", "#5577c6", "#ffa519", "#ffa519"}) +
                             ", " + Meter("OrangeVuMeter", true, {"#ffa519", "#ffa519", "#ffa519", "#ffa519"});
    const std::string overload = Meter("OverloadVuMeter", true, {"#ff0a0a", "#ffffff", "#ffffff", "#af0a0a"});
    ExpectStepCases(
        &TranslateV432, {432},
        {{"Theme{Name: Int 1}", "Theme{Name: Int 1, " + standard + ", " + overload + ", " + rest + "}"},
         {"Theme{OverloadVuMeter: Int 7}", "Theme{OverloadVuMeter: Int 7, " + standard + ", " + rest + "}"}});
}

std::string Transmute(std::int32_t mode, const std::string &send) {
    return "Transmute{Modulation_ModMode: " + RemoteableEnum(mode) +
           ", Global_InputSend: TimeableFloat{Manual: RemoteableFloat{Value: Float " + send + "}}}";
}

// Modes 1 and 2 lower the manual value by 3, so 0 becomes -3; modes 0 and 3 are the neighbours on
// either side. The result for 0.1 is computed in float instead of being written out, so that its
// rounding need not be worked out by hand.
TEST(VersionSteps422To436, V433LowersTheInputSendOfTheModulationModes) {
    ExpectStepCases(
        &TranslateV433, {433},
        {{Transmute(2, "0"), Transmute(2, "-3")},
         {Transmute(1, "0.1"), Transmute(1, step_testing::FloatText(0.1f - 3.0f))},
         {Transmute(0, "0"), ""},
         {Transmute(3, "0"), ""},
         {"Transmute{Modulation_ModMode: " + RemoteableEnum(2) + ", Global_InputSend: TimeableFloat{}}", ""},
         {"Transmute{Modulation_ModMode: RemoteableEnum{}, Global_InputSend: TimeableFloat{Manual: "
          "RemoteableFloat{Value: Float 0}}}",
          ""}});
}

// A song without the switch gets it at the end, set to false.
TEST(VersionSteps422To436, V434AddsTheControllerResetSwitch) {
    ExpectStepCases(&TranslateV434, {434},
                    {{"Song{Tempo: Int 1}", "Song{Tempo: Int 1, ResetNonautomatedMidiControllersOnClipStarts: " +
                                                RemoteableBool(false) + "}"},
                     {"SampleSong{ResetNonautomatedMidiControllersOnClipStarts: " + RemoteableBool(true) + "}", ""}});
}

std::string Managers(const std::string &elements) {
    return "PluginManager{TypeManagers: RemoteableList[" + elements + "]}";
}

std::string VstManager(const std::string &members) { return "VstManager{" + members + "}"; }

// The system switch comes before the custom one here, while the old settings in the test below
// list the custom one first.
std::string Preferences(const std::string &dir, bool system, bool custom) {
    return "Vst2Preferences{" + Text("CustomPath", dir) + ", AreSystemPathsEnabled: " + RemoteableBool(system) +
           ", IsCustomPathEnabled: " + RemoteableBool(custom) + "}";
}

// The step takes the first VstManager out of the list and turns its settings into a
// Vst2Preferences appended to the PreferenceMembers of the document. CustomDir becomes CustomPath,
// and the two Activated switches become the Enabled ones. A second VstManager stays and keeps its
// number #2. A manager without members still yields preferences, with both switches false.
TEST(VersionSteps422To436, V435MovesTheVst2FolderSettingsIntoThePreferences) {
    // One switch is true and the other false, so that swapping them would show in the result.
    const std::string settings = Text("CustomDir", "/plugins") + ", CustomPathActivated: " + RemoteableBool(true) +
                                 ", SystemPathActivated: " + RemoteableBool(false);
    const auto document = [](const std::string &preferences, const std::string &managers) {
        return "Document{PreferenceMembers: RemoteableList[" + preferences + "], PluginManager: " + managers + "}";
    };
    // The step works on the node under PluginManager but writes to another branch of the document,
    // so these cases spell out the whole document and name the node with At.
    ExpectStepCases(
        &TranslateV435, {435},
        {TStepCase(document("Other{}", Managers("Vst3Manager{}, " + VstManager(settings) + ", " + VstManager(""))),
                   document("Other{}, " + Preferences("/plugins", false, true),
                            Managers("#0 Vst3Manager{}, #2 " + VstManager(""))))
             .At("PluginManager"),
         TStepCase(document("", Managers(VstManager(""))), document(Preferences("", false, false), Managers("")))
             .At("PluginManager"),
         // Without the preferences, or without a root, the manager still goes.
         {Managers(VstManager(settings) + ", Vst3Manager{}"), Managers("#1 Vst3Manager{}")},
         {Managers("Vst3Manager{}"), ""},
         {Managers(""), ""},
         {"PluginManager{}", ""}});
    // The second argument is the root, and null is passed for it here, so the step must check it
    // before it looks for PreferenceMembers. The VstManager was the only element, which leaves an
    // empty list. The step gets a raw pointer while managers keeps hold of the tree.
    const TPtr<LAbstractNode> managers = step_testing::Tree(Managers(VstManager(settings)));
    TranslateV435(managers.Get(), nullptr);
    EXPECT_EQ(step_testing::TreeText(*managers), Managers(""));
}

// FileIdMetadatum becomes IntMetadatum and ImmutableMetadatum becomes StringMetadatum; a missing
// value is filled in, with 0 for the number. A replaced element keeps its place in the list but
// gets the next free number: among elements 0 to 2 the second becomes #3. Where all three are
// replaced, they become #3, #4 and #5.
TEST(VersionSteps422To436, V436GivesMetadataValuesTheirNewClasses) {
    const auto item = [](const std::string &values) { return "MetadataItem{Values: RemoteableList[" + values + "]}"; };
    ExpectStepCases(
        &TranslateV436, {436},
        {{item("StringMetadatum{" + Text("Value", "a") + "}, FileIdMetadatum{}, IntMetadatum{Value: Int 5}"),
          item("#0 StringMetadatum{" + Text("Value", "a") +
               "}, #3 IntMetadatum{Value: Int 0}, #2 IntMetadatum{Value: "
               "Int 5}")},
         {item("ImmutableMetadatum{" + Text("Value", "b") + "}, FileIdMetadatum{Value: Int 9}, ImmutableMetadatum{}"),
          item("#3 StringMetadatum{" + Text("Value", "b") + "}, #4 IntMetadatum{Value: Int 9}, #5 StringMetadatum{" +
               Text("Value", "") + "}")},
         {item(""), ""},
         {"MetadataItem{Other: Int 1}", ""}});
}

} // namespace
} // namespace NDocumentVersions
