/*
 * Checks the document upgrade steps between versions 281 and 309, which rewrite a tree of named
 * members in place. A test hands ExpectStepCases a step function, its version and cases written as
 * tree texts: the tree before, the tree expected after and, where the step must fail, the error.
 * An empty second text stands for a tree left as it was. Member order counts in these texts, and
 * after an error they show how far the step had got. Small builder functions assemble them from
 * values, so that before and after differ just in what the step changes.
 */
#include "document/versions/VersionSteps.h"
#include "remoteable_texts.h"
#include "step_cases.h"
#include "step_errors.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::ClassMismatch;
using step_testing::EnumEvents;
using step_testing::ExpectStepCases;
using step_testing::MissingMember;
using step_testing::NewTimeable;
using step_testing::RemoteableBool;
using step_testing::RemoteableEnum;
using step_testing::RemoteableInt;
using step_testing::TStepCase;

// The members lose their SideEq prefix and move into a new SideChainEq in the fixed order On,
// Mode, Freq, Q, Gain, whatever order they were stored in. Missing ones are left out, but
// SideChainEq is made even when there is nothing to gather. If the name is taken, the step fails
// before it moves anything.
TEST(VersionSteps281To309, V281GathersTheSideChainEqualiser) {
    ExpectStepCases(
        &TranslateV281, {281},
        {{"Compressor2{SideEqGain: G{}, A: Int 1, SideEqQ: Q{}, SideEqOn: O{}, SideEqFreq: F{}, SideEqMode: "
          "M{}}",
          "Compressor2{A: Int 1, SideChainEq: SideChainEq{On: O{}, Mode: M{}, Freq: F{}, Q: Q{}, Gain: G{}}}"},
         {"Compressor2{A: Int 1, SideEqFreq: F{}}", "Compressor2{A: Int 1, SideChainEq: SideChainEq{Freq: F{}}}"},
         {"Compressor2{}", "Compressor2{SideChainEq: SideChainEq{}}"},
         {"Compressor2{SideChainEq: Int 1, SideEqOn: O{}}", "", AlreadyHasMember("Compressor2", "SideChainEq")}});
}

// These steps append one member with a fixed value. A member of that name already there is an
// error that leaves the tree alone, not a reason to skip the step as in V295.
TEST(VersionSteps281To309, AddedSwitchesAndValues) {
    const struct {
        TStepFunction *mStep;
        std::int32_t mVersion;
        std::string mClass;
        std::string mName;
        std::string mAdded;
    } additions[] = {{&TranslateV282, 282, "Gate", "Oxil8LegacyMode", RemoteableBool(true)},
                     {&TranslateV285, 285, "QuellanMidiCtrl", "NeutralKey", "RemoteableInt{Value: Int 64}"},
                     {&TranslateV286, 286, "Gate", "Return", NewTimeable("Float", "Float", "0")},
                     {&TranslateV287, 287, "Eq8", "Oxil8ShelfScaleLegacyMode", RemoteableBool(true)},
                     {&TranslateV306, 306, "VandrelGlobals", "LegacyMode", RemoteableBool(true)}};
    for (const auto &a : additions) {
        // The versions share the call below, so without this trace a failure would not tell which
        // step it belongs to.
        SCOPED_TRACE(a.mVersion);
        ExpectStepCases(a.mStep, {a.mVersion},
                        {{a.mClass + "{A: Int 1}", a.mClass + "{A: Int 1, " + a.mName + ": " + a.mAdded + "}"},
                         {a.mClass + "{" + a.mName + ": Int 1}", "", AlreadyHasMember(a.mClass, a.mName)}});
    }
}

// The modulation sources after the new source 8.
std::int32_t NewSource(std::int32_t old) { return old < 8 ? old : old + 1; }

std::string Connection(std::int32_t value) {
    return "M{Connection: RemoteableEnum{Value: Int " + std::to_string(value) + "}}";
}

// The two connections are separate members with an index in their names, not entries of a list, so
// one can be missing while the other is there.
std::string ModConnections(const std::string &className, std::int32_t first, std::int32_t second) {
    return className + "{ModConnections[0]: " + Connection(first) + ", ModConnections[1]: " + Connection(second) + "}";
}

// Sources from 8 up move by one: 7 stays 7, 8 becomes 9 and 19 becomes 20, the last old value
// accepted. The connections are handled in order and nothing is undone on an error.
TEST(VersionSteps281To309, V283RemapsBothConnectionSources) {
    std::vector<TStepCase> cases;
    // The second value runs backwards, so both positions see the whole range with different values
    // in each case: old 8 is paired with 11 and gives 9 and 12.
    for (std::int32_t old = 0; old < 20; ++old)
        cases.push_back({ModConnections("QuellanDualModConnection", old, 19 - old),
                         ModConnections("QuellanDualModConnection", NewSource(old), NewSource(19 - old))});
    // The first value is rewritten before the second fails.
    cases.push_back({ModConnections("QuellanFeedbackModConnection", 8, 20),
                     ModConnections("QuellanFeedbackModConnection", 9, 20), "Enum value out of range"});
    cases.push_back({ModConnections("QuellanFeedbackModConnection", -1, 0), "", "Enum value out of range"});
    // The second connection is looked up after the first has been rewritten, so its absence still
    // leaves 9 in place of 8.
    cases.push_back({"QuellanDualModConnection{ModConnections[0]: " + Connection(8) + "}",
                     "QuellanDualModConnection{ModConnections[0]: " + Connection(9) + "}",
                     MissingMember("ModConnections[1]", "QuellanDualModConnection")});
    ExpectStepCases(&TranslateV283, {283}, cases);
}

// An empty argument leaves its part out altogether, so a case can have a connection without
// automation or without a manual value.
std::string TimeableConnection(const std::string &events, const std::string &manual) {
    std::string text = "QuellanTimeableModConnection{Connection: TimeableEnum{";
    if (!events.empty())
        text += "ArrangerAutomation: ListAutomation{Events: RemoteableList[" + events + "]}";
    if (!manual.empty())
        text += std::string(events.empty() ? "" : ", ") + "Manual: " + manual;
    return text + "}}";
}

// Events are remapped in list order and the manual value after them, by the same rule as in V283.
// With events 8 and 20 the first is already 9 when 20 is refused, and the manual 8 is not reached.
// The automation may be missing, the manual value may not, but its absence is noticed after the
// events were rewritten.
TEST(VersionSteps281To309, V284RemapsTheConnectionsEventsAndManualValue) {
    ExpectStepCases(
        &TranslateV284, {284},
        {{TimeableConnection(EnumEvents({0, 8, 19, 7}), RemoteableEnum(8)),
          TimeableConnection(EnumEvents({0, 9, 20, 7}), RemoteableEnum(9))},
         {TimeableConnection("", RemoteableEnum(19)), TimeableConnection("", RemoteableEnum(20))},
         {TimeableConnection(EnumEvents({8, 20}), RemoteableEnum(8)),
          TimeableConnection(EnumEvents({9, 20}), RemoteableEnum(8)), "Enum value out of range"},
         {TimeableConnection(EnumEvents({8}), RemoteableEnum(-1)),
          TimeableConnection(EnumEvents({9}), RemoteableEnum(-1)), "Enum value out of range"},
         {TimeableConnection(EnumEvents({8}), ""), TimeableConnection(EnumEvents({9}), ""),
          MissingMember("Manual", "TimeableEnum")},
         {"QuellanTimeableModConnection{}", "", MissingMember("Connection", "QuellanTimeableModConnection")}});
}

// Name stands behind Slices so that the result shows where CoreSlice goes: to the end, not into
// the place of the list.
std::string Slices(const std::string &slices) {
    return "ContentLibrary{Slices: RemoteableList[" + slices + "], Name: String \"lib\"}";
}

// The first slice leaves the list, becomes a LibraryProject and goes into a slot named CoreSlice;
// then the list is removed. An empty or missing list means no change, so an empty one stays. Both
// errors come after the slice was taken out, which is why the failing trees show a list that is
// one slice shorter.
TEST(VersionSteps281To309, V289KeepsTheFirstSliceAsTheCoreSlice) {
    ExpectStepCases(
        &TranslateV289, {289},
        {// The slice takes a new id in its new list; the slices behind it go with the old list.
         {Slices("#5 LibrarySlice{A: Int 1}, LibrarySlice{B: Int 2}"),
          "ContentLibrary{Name: String \"lib\", CoreSlice: Slot<LibraryProject>[#0 LibraryProject{A: Int 1}]}"},
         {Slices(""), ""},
         {"ContentLibrary{Name: String \"lib\"}", ""},
         // The slice is out of the list when its class is found wrong.
         {Slices("Other{}, LibrarySlice{B: Int 2}"), Slices("#1 LibrarySlice{B: Int 2}"), ClassMismatch("Other")},
         {"ContentLibrary{Slices: RemoteableList[LibrarySlice{}], CoreSlice: Int 1}",
          "ContentLibrary{Slices: RemoteableList[], CoreSlice: Int 1}",
          AlreadyHasMember("ContentLibrary", "CoreSlice")}});
}

std::string SizeChoice(bool value) {
    return "DeviceChain: TrackDeviceChain{TrackDevice: TrackDevice{TrackSizeChoice: " + RemoteableBool(value) + "}}";
}

std::string GroupTrack(bool size, bool visible) {
    return "GroupTrack{" + SizeChoice(size) + ", TrackGroupVisible: " + RemoteableBool(visible) + "}";
}

// When the size choice is off, one switch is turned on: the group's visibility if that was off
// too, otherwise the size choice. So (false, false) becomes (false, true), and (false, true)
// becomes (true, true). With the size choice on, nothing changes.
TEST(VersionSteps281To309, V290ShowsTheGroupOrItsSizeChoice) {
    ExpectStepCases(&TranslateV290, {290},
                    {{GroupTrack(false, false), GroupTrack(false, true)},
                     {GroupTrack(false, true), GroupTrack(true, true)},
                     {GroupTrack(true, false), ""},
                     {GroupTrack(true, true), ""},
                     // Both values are looked up before either is read.
                     {"GroupTrack{" + SizeChoice(true) + "}", "", MissingMember("TrackGroupVisible", "GroupTrack")},
                     {"GroupTrack{TrackGroupVisible: " + RemoteableBool(false) + "}", "",
                      MissingMember("DeviceChain", "GroupTrack")}});
}

// TrackUnfolded takes the value of the size choice, and TrackGroupVisible, where present, is
// renamed to GroupedTracksRevealed and moves to the end. The first case gives the two switches
// opposite values, so a value taken from the wrong one would show.
TEST(VersionSteps281To309, V292AddsTheTrackUnfoldedSwitch) {
    std::vector<TStepCase> cases;
    for (const char *track : {"AudioTrack", "GroupTrack", "Track", "SendTrack"}) {
        const std::string name(track);
        cases.push_back(
            {name + "{" + SizeChoice(true) + ", TrackGroupVisible: " + RemoteableBool(false) + ", A: Int 1}",
             name + "{" + SizeChoice(true) + ", A: Int 1, TrackUnfolded: " + RemoteableBool(true) +
                 ", GroupedTracksRevealed: " + RemoteableBool(false) + "}"});
        cases.push_back({name + "{" + SizeChoice(false) + "}",
                         name + "{" + SizeChoice(false) + ", TrackUnfolded: " + RemoteableBool(false) + "}"});
    }
    // The master track's chain and device have names of their own. They must become DeviceChain
    // and TrackDevice before the size choice is read, because it is looked up by the same path as
    // in the other tracks.
    cases.push_back(
        {"MasterTrack{MasterChain: MasterTrackDeviceChain{MasterDevice: MasterTrackDevice{TrackSizeChoice: " +
             RemoteableBool(true) + "}, Devices: RemoteableList[]}, Name: String \"m\"}",
         "MasterTrack{Name: String \"m\", DeviceChain: MasterTrackDeviceChain{Devices: RemoteableList[], "
         "TrackDevice: MasterTrackDevice{TrackSizeChoice: " +
             RemoteableBool(true) + "}}, TrackUnfolded: " + RemoteableBool(true) + "}"});
    // Only the master track has its chain renamed, and without a presence test.
    cases.push_back({"MasterTrack{" + SizeChoice(true) + "}", "", MissingMember("MasterChain", "MasterTrack")});
    cases.push_back(
        {"MidiTrack{MasterChain: MasterTrackDeviceChain{}}", "", MissingMember("DeviceChain", "MidiTrack")});
    ExpectStepCases(&TranslateV292, {292}, cases);
}

std::string BandMode(const std::string &events, std::int32_t manual) {
    return "Eq8BandParameter{Mode: TimeableEnum{ArrangerAutomation: ListAutomation{Events: RemoteableList[" + events +
           "]}, Manual: " + RemoteableEnum(manual) + "}, Freq: Int 3}";
}

// Old modes 0 to 5 become 1 to 6, so 6 is refused as an old value although it is a valid new one.
// Events go before the manual value: with event 0 and manual 6, the event is already 1 when the
// step fails. A parameter without Mode is passed over, but a Mode without Manual is an error.
TEST(VersionSteps281To309, V293MovesTheBandModesUpByOne) {
    ExpectStepCases(&TranslateV293, {293},
                    {{BandMode(EnumEvents({0, 5, 2}), 0), BandMode(EnumEvents({1, 6, 3}), 1)},
                     {BandMode(EnumEvents({}), 5), BandMode(EnumEvents({}), 6)},
                     {BandMode(EnumEvents({0}), 6), BandMode(EnumEvents({1}), 6), "Enum value out of range"},
                     {BandMode(EnumEvents({6}), 0), "", "Enum value out of range"},
                     {"Eq8BandParameter{Freq: Int 3}", ""},
                     {"Eq8BandParameter{Mode: TimeableEnum{}}", "", MissingMember("Manual", "TimeableEnum")}});
}

// An AdaptiveQ that is already there is kept whatever it holds, here a plain Int 1, and raises no
// error.
TEST(VersionSteps281To309, V295AddsTheAdaptiveQWhenMissing) {
    ExpectStepCases(&TranslateV295, {295},
                    {{"Eq8{A: Int 1}", "Eq8{A: Int 1, AdaptiveQ: " + NewTimeable("Bool", "Bool", "false") + "}"},
                     {"Eq8{AdaptiveQ: Int 1}", ""}});
}

// Serves both sides of a case: identifiers alone give the tree before the step, an added id alone
// the tree after it.
std::string Branch(const std::string &identifiers, const std::string &added = "") {
    return "BranchSourceContext{A: Int 1" +
           (identifiers.empty() ? "" : ", DeviceIdentifier: RemoteableList[" + identifiers + "]") +
           (added.empty() ? "" : ", BranchDeviceId: String \"" + added + "\"") + "}";
}

std::string Au(std::int32_t manufacturer, std::int32_t subType, std::int32_t type, std::int32_t devType) {
    return "AuDeviceIdentifier{Manufacturer: Int " + std::to_string(manufacturer) + ", SubType: Int " +
           std::to_string(subType) + ", Type: Int " + std::to_string(type) + ", DevType: Int " +
           std::to_string(devType) + "}";
}

std::string BuiltIn(const std::string &className) {
    return "ZorvantDeviceIdentifier{DevClassId: ClassId " + className + "}";
}

// The id is built from the first identifier, and then the whole list is dropped. For an Au
// identifier, DevType picks the kind: 1 gives instr, 2 audiofx, 4 midifx, while 0 and 3 give
// undefined. The three other numbers follow as signed decimals, so Au(1, 2, 3, 4) ends in
// midifx:1:2:3. A missing field is noticed before anything is removed.
TEST(VersionSteps281To309, V298WritesTheBranchDeviceId) {
    std::vector<TStepCase> cases = {
        {Branch(Au(1, 2, 3, 4)), Branch("", "device:au:midifx:1:2:3")},
        {Branch(Au(1, 2, 3, 1)), Branch("", "device:au:instr:1:2:3")},
        {Branch(Au(1, 2, 3, 2)), Branch("", "device:au:audiofx:1:2:3")},
        {Branch(Au(1, 2, 3, 3)), Branch("", "device:au:undefined:1:2:3")},
        {Branch(Au(INT32_MIN, -1, INT32_MAX, 0)), Branch("", "device:au:undefined:-2147483648:-1:2147483647")},
        // Only the first identifier counts.
        {Branch(Au(5, 6, 7, 2) + ", " + Au(1, 2, 3, 4)), Branch("", "device:au:audiofx:5:6:7")},
        {Branch(BuiltIn("Unknown")), Branch("", "device:zorvant:undefined:Unknown")},
        // The class name is compared as stored: the case counts.
        {Branch(BuiltIn("eq8")), Branch("", "device:zorvant:undefined:eq8")},
        // Another kind of identifier gives no id, and the identifiers go all the same.
        {Branch("VstDeviceIdentifier{}"), Branch("")},
        {Branch(""), ""},
        {"BranchSourceContext{DeviceIdentifier: RemoteableList[]}", ""},
        {Branch("AuDeviceIdentifier{Manufacturer: Int 1, SubType: Int 2, Type: Int 3}"), "",
         MissingMember("DevType", "AuDeviceIdentifier")},
        {Branch("ZorvantDeviceIdentifier{}"), "", MissingMember("DevClassId", "ZorvantDeviceIdentifier")}};
    // A built-in device gets its kind from its class name alone, as listed here. A name the step
    // does not know, such as Unknown above, still gets an id, with undefined as the kind.
    const struct {
        const char *mKind;
        std::vector<const char *> mDevices;
    } kinds[] = {{"audiofx",
                  {"Amp", "AudioEffectGroupDevice", "Tube", "ProxyAudioEffectDevice", "Brisquel", "PingPongDelay",
                   "CrossDelay", "Tuner", "Vocoder"}},
                 {"midifx", {"MidiArpeggiator", "MidiCcControl", "VxDeviceMidiEffect", "MidiVelocity"}},
                 {"instr", {"Ombrevox", "DrumGroupDevice", "Quellan", "MultiSampler", "Trisklen"}}};
    for (const auto &kind : kinds)
        for (const char *device : kind.mDevices)
            cases.push_back(
                {Branch(BuiltIn(device)), Branch("", std::string("device:zorvant:") + kind.mKind + ":" + device)});
    ExpectStepCases(&TranslateV298, {298}, cases);
}

// The old member gives way to two with the same content, the session one first. It is removed
// last: when ArrangementOverdubKeyMidi is already taken, the step fails with the session copy
// added and the old member still there.
TEST(VersionSteps281To309, V300AndV301SplitTheOverdubSwitch) {
    ExpectStepCases(&TranslateV300, {300},
                    {{"Transport{OverdubReplaceKeyMidi: KeyMidi{Key: Int 1}, B: Int 2}",
                      "Transport{B: Int 2, SessionOverdubKeyMidi: KeyMidi{Key: Int 1}, ArrangementOverdubKeyMidi: "
                      "KeyMidi{Key: Int 1}}"},
                     {"Transport{B: Int 2}", ""},
                     {"Transport{OverdubReplaceKeyMidi: KeyMidi{}, ArrangementOverdubKeyMidi: Int 1}",
                      "Transport{OverdubReplaceKeyMidi: KeyMidi{}, ArrangementOverdubKeyMidi: Int 1, "
                      "SessionOverdubKeyMidi: KeyMidi{}}",
                      AlreadyHasMember("Transport", "ArrangementOverdubKeyMidi")}});
    // V301 splits Overdub in the same order. A song without it gets neither of the new switches.
    std::vector<TStepCase> cases;
    for (const char *song : {"Song", "ArrangerSong", "OxilDocument", "ToolSong"}) {
        const std::string name(song);
        cases.push_back({name + "{Overdub: " + RemoteableBool(true) + ", B: Int 2}",
                         name + "{B: Int 2, SessionOverdub: " + RemoteableBool(true) +
                             ", ArrangementOverdub: " + RemoteableBool(true) + "}"});
        cases.push_back({name + "{B: Int 2}", ""});
    }
    ExpectStepCases(&TranslateV301, {301}, cases);
}

// Equal texts cannot tell two copies from one node reached by two names, so this test compares the
// nodes and then edits one. With a shared node, changing the session switch would change the
// arrangement switch too.
TEST(VersionSteps281To309, V301MakesTwoCopiesOfTheOverdubSwitch) {
    const TPtr<LAbstractNode> song = step_testing::Tree("Song{Overdub: " + RemoteableBool(true) + "}");
    TranslateV301(song.Get(), song.Get());
    ASSERT_NE(song->Member("SessionOverdub"), song->Member("ArrangementOverdub"));
    step_testing::Value(song->NodeAtPath("SessionOverdub/Value")).SetValue(false);
    EXPECT_EQ(step_testing::TreeText(*song),
              "Song{SessionOverdub: " + RemoteableBool(false) + ", ArrangementOverdub: " + RemoteableBool(true) + "}");
}

// Removal goes by name and class together: RmsTimeShort goes as a TimeableFloat but stays as a
// Float, and RmsTimeLong stays because it is a TimeableEnum. Model 1 and EnvFollowerMode 2 keep
// their values under Legacy names. An existing ViewMode keeps its 0, whereas an existing
// Oxil8LegacyMode is an error.
TEST(VersionSteps281To309, V302MarksTheCompressorsLegacyMode) {
    ExpectStepCases(
        &TranslateV302, {302},
        {{"Compressor2{Model: " + RemoteableEnum(1) +
              ", RmsTimeShort: TimeableFloat{}, RmsTimeLong: TimeableEnum{}, ReleaseTimeShort: TimeableFloat{}, "
              "ReleaseTimeLong: TimeableFloat{}, CrossfaderSmoothingTime: TimeableFloat{}, EnvFollowerMode: " +
              RemoteableEnum(2) + ", A: Int 1}",
          "Compressor2{RmsTimeLong: TimeableEnum{}, A: Int 1, Oxil8LegacyMode: " + RemoteableBool(true) +
              ", ViewMode: " + RemoteableEnum(1) + ", LegacyModel: " + RemoteableEnum(1) +
              ", LegacyEnvFollowerMode: " + RemoteableEnum(2) + "}"},
         {"Compressor2{ViewMode: " + RemoteableEnum(0) + ", RmsTimeShort: Float 1}",
          "Compressor2{ViewMode: " + RemoteableEnum(0) +
              ", RmsTimeShort: Float 1, Oxil8LegacyMode: " + RemoteableBool(true) + "}"},
         {"Compressor2{Oxil8LegacyMode: " + RemoteableBool(false) + "}", "",
          AlreadyHasMember("Compressor2", "Oxil8LegacyMode")}});
}

std::string Chooser(const std::string &className, std::int32_t value) {
    return className + "{ChooserValue: RemoteableInt{Value: Int " + std::to_string(value) + "}}";
}

// Values above 3 move up by one, so 4 becomes 5 and 1000 becomes 1001, while 3, 0 and the negative
// values stay. The preference itself may be missing, but a ChooserValue without a Value is an
// error.
TEST(VersionSteps281To309, V303MovesTheChooserValuesAboveThreeUp) {
    std::vector<TStepCase> cases;
    for (const char *preferences : {"OxilPreferencesBase", "OxilPreferences"}) {
        for (std::int32_t value : {INT32_MIN, -5, 0, 3})
            cases.push_back({Chooser(preferences, value), ""});
        // INT32_MAX cannot join this list, because value + 1 would overflow here in the test.
        for (std::int32_t value : {4, 5, 1000})
            cases.push_back({Chooser(preferences, value), Chooser(preferences, value + 1)});
        // The top of the int range has no value above it.
        cases.push_back({Chooser(preferences, INT32_MAX), ""});
    }
    cases.push_back({"OxilPreferences{}", ""});
    cases.push_back({"OxilPreferences{ChooserValue: RemoteableInt{}}", "", MissingMember("Value", "RemoteableInt")});
    ExpectStepCases(&TranslateV303, {303}, cases);
}

// ClipDefaultHiQ is dropped whenever it is there. RecordBitDepth is dropped for the stored values
// 1 and -1 but kept for 2, so the step has to read the value first; a bare Int in its place has
// nothing inside to read and fails.
TEST(VersionSteps281To309, V304DropsTheOldRecordingPreferences) {
    const auto depth = [](std::int32_t bits) {
        return "RecordBitDepth: RemoteableEnum{Value: Int " + std::to_string(bits) + "}";
    };
    ExpectStepCases(&TranslateV304, {304},
                    {{"SongPrefData{ClipDefaultHiQ: " + RemoteableBool(true) + ", " + depth(1) + ", A: Int 1}",
                      "SongPrefData{A: Int 1}"},
                     {"SongPrefData{" + depth(-1) + "}", "SongPrefData{}"},
                     {"SongPrefData{" + depth(2) + ", ClipDefaultHiQ: " + RemoteableBool(true) + "}",
                      "SongPrefData{" + depth(2) + "}"},
                     {"SongPrefData{A: Int 1}", ""},
                     {"SongPrefData{RecordBitDepth: Int 1}", "", "Using class Int as if it were a compound"}});
}

// The plain switch turns into a timeable enum: true gives 1 and false gives 0. If FlipMode is
// already taken, Flip is still in place after the error.
TEST(VersionSteps281To309, V305MakesTheFlipMode) {
    ExpectStepCases(
        &TranslateV305, {305},
        {{"Gate{Flip: " + RemoteableBool(true) + ", A: Int 1}",
          "Gate{A: Int 1, FlipMode: " + NewTimeable("Enum", "Int", "1") + "}"},
         {"Gate{Flip: " + RemoteableBool(false) + "}", "Gate{FlipMode: " + NewTimeable("Enum", "Int", "0") + "}"},
         {"Gate{A: Int 1}", ""},
         {"Gate{Flip: " + RemoteableBool(true) + ", FlipMode: Int 0}", "", AlreadyHasMember("Gate", "FlipMode")}});
}

// Type is renamed before Q, and a renamed member goes to the end, so LegacyType comes out first
// even when Q was stored in front. Either may be missing.
TEST(VersionSteps281To309, V307NamesTheLegacyFilterMembers) {
    ExpectStepCases(&TranslateV307, {307},
                    {{"VandrelFilter{Q: Int 2, Type: Int 1, Freq: Int 3}",
                      "VandrelFilter{Freq: Int 3, LegacyType: Int 1, LegacyQ: Int 2}"},
                     {"VandrelFilter{Q: Int 2}", "VandrelFilter{LegacyQ: Int 2}"},
                     {"VandrelFilter{Freq: Int 3}", ""}});
}

// AutoColored becomes true when the colour index is 0 or missing; 5 and -1 both give false. The
// index itself stays.
TEST(VersionSteps281To309, V309MarksTheAutoColouredBranches) {
    std::vector<TStepCase> cases;
    for (const char *branch : {"GroupDeviceBranch", "AudioBranch", "DrumBranch", "InstrumentBranch"}) {
        const std::string name(branch);
        cases.push_back({name + "{}", name + "{AutoColored: " + RemoteableBool(true) + "}"});
        for (std::int32_t index : {0, 5, -1}) {
            const std::string color = "ColorIndex: RemoteableInt{Value: Int " + std::to_string(index) + "}";
            cases.push_back(
                {name + "{" + color + "}", name + "{" + color + ", AutoColored: " + RemoteableBool(index == 0) + "}"});
        }
    }
    cases.push_back({"AudioBranch{ColorIndex: Int 1}", "", "Using class Int as if it were a compound"});
    ExpectStepCases(&TranslateV309, {309}, cases);
}

} // namespace
} // namespace NDocumentVersions
