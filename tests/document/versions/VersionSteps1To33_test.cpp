/*
 * Checks the conversion steps for versions 1 to 33, which reshape old song trees: they rename
 * members and classes, move values between nodes and bring fader positions onto other curves.
 * Trees are written as text, and small helpers build the text before and after a step so that the
 * two differ just where the step acts. ExpectStepCases runs a step on such pairs, with an error
 * message where the step has to fail. Several failing cases also spell out a half-converted tree,
 * which fixes the order of operations inside the step, since changes made before the error stay in
 * place.
 */
#include "document/versions/VersionSteps1To33.h"

#include "document/versions/FaderLaws.h"
#include "document/versions/ParameterConversion.h"
#include "document/versions/VersionSteps.h"
#include "step_cases.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::BoolEvent;
using step_testing::EnumEvent;
using step_testing::ExpectStepCases;
using step_testing::FloatEvent;
using step_testing::FloatEvents;
using step_testing::MissingMember;
using step_testing::Timeable;
using step_testing::TimeableEnums;
using step_testing::TimeableFloats;
using step_testing::TStepCase;

std::string Float(float value) { return "Float " + step_testing::FloatText(value); }

// A song whose master track holds a plain track chain.
std::string Song(const std::string &transport, const std::string &master) {
    // The transport text must bring its own trailing comma, so that a song without a transport can
    // be written by passing nothing.
    return "Song{" + transport + "MasterTrack: MasterTrack{Name: String \"Master\", " + master + "}}";
}

// The 120 here is the value V1 has to carry over into the first tempo event of the master track.
const std::string kTransport = "Transport: Transport{Bpm: RemoteableFloat{Value: Float 120}}, ";
const std::string kPlainChain =
    "DeviceChain: DeviceChain{TrackDevice: TrackDevice{Volume: Int 1}, Devices: RemoteableList[]}";

// The device moves behind Devices in the wanted tree because it is taken out and added again under
// its new name. The failing cases show the order: the member is renamed before its class is
// checked, so OtherChain already sits under MasterChain, and the chain has its new class before
// TrackDevice is looked up, so the error names MasterDeviceChain.
TEST(VersionSteps1To33, V1BuildsTheMasterChainAndItsTempo) {
    ExpectStepCases(
        &TranslateV1, {1},
        {{Song(kTransport, kPlainChain),
          Song(kTransport, "MasterChain: MasterDeviceChain{Devices: RemoteableList[], MasterDevice: "
                           "MasterTrackDevice{Volume: Int 1, Tempo: TimeableFloat{ArrangerAutomation: "
                           "Automation{Events: RemoteableList[#0 " +
                               FloatEvent(0.0, 120.0f) + "]}}}}")},
         {Song(kTransport, "MasterChain: MasterDeviceChain{}")},
         // The tempo is read first, also when nothing else changes.
         {Song("", "MasterChain: MasterDeviceChain{}"), "", MissingMember("Transport", "Song")},
         {"Song{Transport: Transport{Bpm: RemoteableFloat{Value: Float 90}}}", "",
          MissingMember("MasterTrack", "Song")},
         {Song(kTransport, "DeviceChain: OtherChain{}"), Song(kTransport, "MasterChain: OtherChain{}"),
          "Class mismatch at OtherChain"},
         {Song(kTransport, "DeviceChain: DeviceChain{}"), Song(kTransport, "MasterChain: MasterDeviceChain{}"),
          MissingMember("TrackDevice", "MasterDeviceChain")}});
}

std::string GroupsTrack(const std::string &className, const std::string &loopOns) {
    return className + "{Groups: RemoteableList[" + loopOns + "]}";
}

// The groups are handled one by one and nothing is rolled back: when the second holds an Int, the
// first is already on and the third is still off.
TEST(VersionSteps1To33, V2SwitchesTheLoopOfEveryGroupOn) {
    const std::string on = "SampleGroup{LoopOn: RemoteableBool{Value: Bool true}}";
    const std::string off = "SampleGroup{LoopOn: RemoteableBool{Value: Bool false}}";
    ExpectStepCases(
        &TranslateV2, {2},
        {{GroupsTrack("Track", off + ", " + on), GroupsTrack("Track", on + ", " + on)},
         {GroupsTrack("SendTrack", ""), ""},
         {GroupsTrack("PlayerTrack", off + ", SampleGroup{LoopOn: RemoteableBool{Value: Int 0}}, " + off),
          GroupsTrack("PlayerTrack", on + ", SampleGroup{LoopOn: RemoteableBool{Value: Int 0}}, " + off),
          "Type mismatch: expected to set a value of type Bool, but the document contained a value of type Int"},
         {GroupsTrack("Track", "SampleGroup{}"), "", MissingMember("LoopOn", "SampleGroup")},
         {"MasterTrack{}", "", MissingMember("Groups", "MasterTrack")}});
}

// The added text follows the Tempo member directly, so it has to start with its own comma, as
// ViewRange does.
std::string TempoDevice(const std::string &events, const std::string &added = "") {
    return "MasterTrackDevice{Tempo: " + Timeable("TimeableFloat", events) + added + "}";
}

std::string ViewRange(float bottom, float top) {
    return ", AutomationViewBottom: UserFloat{Value: " + Float(bottom) +
           "}, AutomationViewTop: UserFloat{Value: " + Float(top) + "}";
}

// The range is the lowest tempo less 20 and the highest plus 20, held between 20 and 999. Tempos
// 120 and 130 give 100 and 150; a lone 5 would give -15 and 25, and the bottom is raised to 20; 60
// and 990 give 40 and 1010, and the top is cut to 999. Without events, 980 and 20 fit a minimum
// started at 1000 and a maximum started at 0, so the bottom ends above the top.
TEST(VersionSteps1To33, V3AddsTheTempoViewRange) {
    ExpectStepCases(
        &TranslateV3, {3},
        {{TempoDevice(FloatEvents({120, 130})), TempoDevice(FloatEvents({120, 130}), ViewRange(100, 150))},
         {TempoDevice(FloatEvents({5})), TempoDevice(FloatEvents({5}), ViewRange(20, 25))},
         // No tempo at all: the starting values give the range.
         {TempoDevice(""), TempoDevice("", ViewRange(980, 20))},
         {TempoDevice(FloatEvents({990, 60, 200})), TempoDevice(FloatEvents({990, 60, 200}), ViewRange(40, 999))},
         {"MasterTrackDevice{}", "", MissingMember("Tempo", "MasterTrackDevice")}});
}

// Mark stands between the two times so that the tests can see members the step does not touch, and
// where the converted ones end up in relation to them.
std::string TimeInfo(const std::string &className, double seconds, double beats) {
    return className + "{SecTime: RemoteableDouble{Value: Double " + step_testing::DoubleText(seconds) +
           "}, Mark: Int 7, BeatTime: RemoteableDouble{Value: Double " + step_testing::DoubleText(beats) + "}}";
}

// The times lose their RemoteableDouble wrapper and become plain doubles. They follow Mark because
// they are removed and added again at the end.
std::string Marker(double seconds, double beats) {
    return "WarpMarker{Mark: Int 7, SecTime: Double " + step_testing::DoubleText(seconds) + ", BeatTime: Double " +
           step_testing::DoubleText(beats) + "}";
}

// The list is renamed first and its entries are converted afterwards, one at a time and keeping
// their ids. In the mixed case the list therefore already has its new name and the first entry its
// new form when the second, already a WarpMarker, stops the step.
TEST(VersionSteps1To33, V4AndV5TurnTimeInfosIntoWarpMarkers) {
    ExpectStepCases(
        &TranslateV4, {4, 5},
        {{"SampleNoteEvent{TimeInfoList: RemoteableList[" + TimeInfo("StretchTimeInfo", 0.5, 1.0) + ", " +
              TimeInfo("StretchTimeInfo", 2.25, 4.5) + "], Time: Double 0}",
          "SampleNoteEvent{Time: Double 0, WarpMarkers: RemoteableList[#0 " + Marker(0.5, 1.0) + ", #1 " +
              Marker(2.25, 4.5) + "]}"},
         {"SampleData{TimeInfoList: RemoteableList[]}", "SampleData{WarpMarkers: RemoteableList[]}"},
         {"SampleData{TimeInfoList: RemoteableList[" + TimeInfo("StretchTimeInfo", 1, 2) + ", " +
              TimeInfo("WarpMarker", 3, 4) + "]}",
          "SampleData{WarpMarkers: RemoteableList[" + Marker(1, 2) + ", " + TimeInfo("WarpMarker", 3, 4) + "]}",
          "Class mismatch at WarpMarker"},
         {"SampleData{}", "", MissingMember("TimeInfoList", "SampleData")}});
}

std::string LevelOut(float volume) {
    return "LevelOutRemoteable{Volume: RemoteableFloat{Value: " + Float(volume) + "}}";
}

// The stored gain becomes the fader position that yields it. Unity gain lands at 0.85, a written
// number that pins the curve, while the 0.25 case takes its result from the converter itself. A
// gain of 4 is about +12 dB, beyond the end of the curve, and stays at position 1.
TEST(VersionSteps1To33, V6TurnsTheOutputGainIntoItsFaderPosition) {
    const TPtr<TUFITConverterLevel> level = SLevelConverter(1);
    ExpectStepCases(&TranslateV6, {6},
                    {{LevelOut(1.0f), LevelOut(0.850000024f)},
                     {LevelOut(0.25f), LevelOut(level->ConvertBack(0.25f))},
                     // Above the +6 dB of the range: the top of the travel.
                     {LevelOut(4.0f), LevelOut(1.0f)},
                     {"LevelOutRemoteable{Volume: RemoteableFloat{}}", "", MissingMember("Value", "RemoteableFloat")}});
}

// One slot has a member and the other has none, so a change of class must keep the contents and
// also reach an empty node.
std::string SlotTrack(const std::string &className, const std::string &slotClass) {
    return className + "{ClipSlotList: RemoteableList[" + slotClass + "{Clip: Int 1}, " + slotClass + "{}]}";
}

TEST(VersionSteps1To33, V7MakesSendSlotsOfTheSendingTracksOnly) {
    std::vector<TStepCase> cases;
    for (const char *track : {"Track", "MasterTrack", "PreHearTrack", "SendTrack"})
        cases.push_back({SlotTrack(track, "ClipSlot"), SlotTrack(track, "SendSlot")});
    for (const char *track : {"BrowserTrack", "MetronomeTrack", "PlayerTrack"})
        cases.push_back({SlotTrack(track, "ClipSlot"), ""});
    cases.push_back({"PlayerTrack{}", ""});
    // An entry that already has the new class is an error, not something to skip, so the step
    // cannot be run twice on the same track. The slot before it has been converted by then.
    cases.push_back({"MasterTrack{ClipSlotList: RemoteableList[ClipSlot{}, SendSlot{}]}",
                     "MasterTrack{ClipSlotList: RemoteableList[SendSlot{}, SendSlot{}]}",
                     "Class mismatch at SendSlot"});
    // A track class that the step converts must have the slot list, whereas the PlayerTrack above
    // may lack it, since the step does not read the list there.
    cases.push_back({"SendTrack{}", "", MissingMember("ClipSlotList", "SendTrack")});
    ExpectStepCases(&TranslateV7, {7}, cases);
}

std::string Preferences(const std::string &members) {
    return "OxilPreferences{PreferenceMembers: RemoteableList[" + members + "]}";
}

// Only the first match goes: #5 is removed while its twin #6 stays, and the remaining entries keep
// their ids. The class name is compared whole, so neither the shorter Ekl nor the longer
// VstPrefsOld counts as a match.
TEST(VersionSteps1To33, V8AndV12RemoveOnePreferenceOfTheirClass) {
    for (const auto &[step, version, className] :
         {std::tuple{&TranslateV8, 8, "EklData"}, std::tuple{&TranslateV12, 12, "VstPrefs"}}) {
        const std::string mine = std::string(className) + "{Mine: Int 1}";
        ExpectStepCases(
            step, {version},
            {{Preferences("#4 Other{}, #5 " + mine + ", #6 " + mine), Preferences("#4 Other{}, #6 " + mine)},
             {Preferences("Other{}, Ekl{}, VstPrefsOld{}"), ""},
             {Preferences(""), ""},
             {"OxilPreferences{}", "", MissingMember("PreferenceMembers", "OxilPreferences")}});
    }
}

// The second slot is always empty, so a step that looks at a slot's first entry also meets one
// without any.
std::string SlotsOf(const std::string &firstSlot) {
    return "ClipSlotList: RemoteableList[ClipSlot{ClipSlot: Slot{Value: RemoteableList[" + firstSlot +
           "]}}, ClipSlot{ClipSlot: Slot{Value: RemoteableList[]}}]";
}

// Every group in the list is renamed, but in a slot just the first entry: the second SampleGroup
// there keeps its class. The groups come first, which is why they are already SampleClips when a
// slot holding a Clip stops the step.
TEST(VersionSteps1To33, V9RenamesSampleGroupsToSampleClips) {
    ExpectStepCases(
        &TranslateV9, {9},
        {{"PlayerTrack{Groups: RemoteableList[SampleGroup{A: Int 1}, SampleGroup{}], " +
              SlotsOf("SampleGroup{}, SampleGroup{}") + "}",
          "PlayerTrack{Groups: RemoteableList[SampleClip{A: Int 1}, SampleClip{}], " +
              SlotsOf("SampleClip{}, SampleGroup{}") + "}"},
         {"BrowserTrack{Groups: RemoteableList[], ClipSlotList: RemoteableList[]}", ""},
         {"MetronomeTrack{Groups: RemoteableList[SampleClip{}], " + SlotsOf("") + "}", "",
          "Class mismatch at SampleClip"},
         {"PlayerTrack{Groups: RemoteableList[SampleGroup{}], " + SlotsOf("Clip{}") + "}",
          "PlayerTrack{Groups: RemoteableList[SampleClip{}], " + SlotsOf("Clip{}") + "}", "Class mismatch at Clip"},
         {"PlayerTrack{Groups: RemoteableList[], ClipSlotList: RemoteableList[ClipSlot{}]}", "",
          MissingMember("ClipSlot", "ClipSlot")}});
}

// The members a sample group hands to its clip, in the order they move.
std::string ClipMembers(int n, bool quantised) {
    // The numbers are built from n, so members from the wrong group would show: for n = 1 the end
    // is 11 and the launch mode 21, for n = 2 they are 12 and 22. LaunchQuantisation is the one
    // member a group may lack.
    const std::string i = std::to_string(n);
    return "CurrentStart: Double " + i + ", CurrentEnd: Double 1" + i + ", ColorIndex: Int " + i +
           ", Name: String \"g" + i + "\", LoopOn: Bool true, LaunchMode: Int 2" +
           (quantised ? ", LaunchQuantisation: Int " + i : "");
}

// Keep is not among the members handed over; it has to remain in the group and shows that the
// group is emptied, not deleted.
std::string Group(int n, bool quantised) {
    return "SampleGroup{Keep: Int " + std::to_string(n) + ", " + ClipMembers(n, quantised) + "}";
}

std::string NoteEvent(double time) { return "SampleNoteEvent{Time: Double " + step_testing::DoubleText(time) + "}"; }

// The clip is the former note event: it keeps its own Time, and the group's members are appended
// behind it.
std::string Clip(double time, int n, bool quantised) {
    return "AudioClip{Time: Double " + step_testing::DoubleText(time) + ", " + ClipMembers(n, quantised) + "}";
}

// A player track: its groups, the note events of the player's sample, its clip slots (each slot's
// "ClipSlot/Value" list) and the slot automations (each one's "Events").
std::string PlayerTrack(const std::string &groups, const std::string &events, const std::vector<std::string> &slots,
                        const std::vector<std::string> &automations) {
    // Groups and events pair up by position, as do slots and automations, so a test makes a count
    // mismatch by passing lists of unequal length.
    std::string text = "PlayerTrack{Groups: RemoteableList[" + groups +
                       "], DeviceChain: PlayerDeviceChain{PlayerDevice: RemoteableList[Sampler{Sample: SampleTimeable{"
                       "ArrangerAutomation: ListAutomation{Events: RemoteableList[" +
                       events + "]}, SlotAutomations: RemoteableList[";
    for (std::size_t i = 0; i < automations.size(); ++i)
        text += (i > 0 ? ", " : "") + std::string("SlotAutomation{Events: RemoteableList[") + automations[i] + "]}";
    text += "]}}]}, ClipSlotList: RemoteableList[";
    for (std::size_t i = 0; i < slots.size(); ++i)
        text += (i > 0 ? ", " : "") + std::string("ClipSlot{ClipSlot: Slot{Value: RemoteableList[") + slots[i] + "]}}";
    return text + "]}";
}

// In the first case the slot's leading group gives its members to the single event of its
// automation, and that event, now a clip, takes the group's place at the front. It arrives as #2
// because ids 0 and 1 were already given out in that list. The group behind it is left as it was,
// the automation ends up empty, and the empty second slot is passed over.
TEST(VersionSteps1To33, V10TurnsSampleGroupsAndNoteEventsIntoAudioClips) {
    const std::string groups = Group(1, true) + ", " + Group(2, false);
    const std::string clips = Clip(0, 1, true) + ", " + Clip(8, 2, false);
    // The groups of the track stay in their list after the conversion, unlike a slot's group,
    // which is replaced.
    const std::string emptied = "SampleGroup{Keep: Int 1}, SampleGroup{Keep: Int 2}";
    const std::string events = NoteEvent(0) + ", " + NoteEvent(8);
    ExpectStepCases(
        &TranslateV10, {10},
        {{PlayerTrack(groups, events, {Group(3, true) + ", " + Group(4, false), ""}, {NoteEvent(5), ""}),
          PlayerTrack(emptied, clips, {"#2 " + Clip(5, 3, true) + ", #1 " + Group(4, false), ""}, {"", ""})},
         {PlayerTrack("", "", {}, {}), ""},
         {PlayerTrack(groups, NoteEvent(0), {}, {}), "", "Different number of groups and note events."},
         {PlayerTrack("", "", {""}, {}), "", "Different number of slots and slot automations."},
         // The slot's group is taken out before its automation is found wanting.
         {PlayerTrack("", "", {Group(3, true)}, {NoteEvent(1) + ", " + NoteEvent(2)}),
          PlayerTrack("", "", {""}, {NoteEvent(1) + ", " + NoteEvent(2)}), "Expected one note event, found 2."},
         {PlayerTrack("", "", {Group(3, true)}, {""}), PlayerTrack("", "", {""}, {""}),
          "Expected one note event, found 0."},
         {PlayerTrack(Group(1, true), "SampleEvent{}", {}, {}),
          PlayerTrack("SampleGroup{Keep: Int 1}", "SampleEvent{" + ClipMembers(1, true) + "}", {}, {}),
          "Class mismatch at SampleEvent"},
         {PlayerTrack("SampleGroup{CurrentStart: Double 0}", NoteEvent(0), {}, {}),
          PlayerTrack("SampleGroup{}", "SampleNoteEvent{Time: Double 0, CurrentStart: Double 0}", {}, {}),
          MissingMember("CurrentEnd", "SampleGroup")}});
}

// Each half changes its tree in place, so each gets a fresh tree from the same text. The first
// must leave the slot's group and its automation alone, the second the track's groups and the
// arranger events. The slot's clip is #1 here, as its list held one entry before.
TEST(VersionSteps1To33, V10HalvesAsOperationsOfTheirOwn) {
    const std::string before = PlayerTrack(Group(1, true), NoteEvent(0), {Group(3, false)}, {NoteEvent(5)});
    const TPtr<LAbstractNode> groups = step_testing::Tree(before);
    SConvertGroupsToClips(*groups);
    EXPECT_EQ(step_testing::TreeText(*groups),
              step_testing::Canonical(
                  PlayerTrack("SampleGroup{Keep: Int 1}", Clip(0, 1, true), {Group(3, false)}, {NoteEvent(5)})));
    const TPtr<LAbstractNode> slots = step_testing::Tree(before);
    SConvertSlotsToClips(*slots);
    EXPECT_EQ(step_testing::TreeText(*slots),
              step_testing::Canonical(PlayerTrack(Group(1, true), NoteEvent(0), {"#1 " + Clip(5, 3, false)}, {""})));
}

TEST(VersionSteps1To33, V11ToV14ConvertAndRename) {
    // Only the type named in the slot changes; the Sampler inside keeps its class. A slot that
    // already has the new type is refused.
    ExpectStepCases(
        &TranslateV11, {11},
        {{"PlayerDeviceChain{PlayerDevice: Slot<PlayerDevice>[Sampler{}]}",
          "PlayerDeviceChain{PlayerDevice: Slot<SequencerDevice>[Sampler{}]}"},
         {"PlayerDeviceChain{PlayerDevice: Slot<SequencerDevice>[]}", "", "Class mismatch at Slot<SequencerDevice>"},
         {"PlayerDeviceChain{}", "", MissingMember("PlayerDevice", "PlayerDeviceChain")}});
    // The class changes in place, so the member keeps its position before Zoom, its name and its
    // value.
    ExpectStepCases(&TranslateV13, {13},
                    {{"SequencerNavigator{BeatTimeHelper: RemoteableBeatTime{Value: Double 1}, Zoom: Float 2}",
                      "SequencerNavigator{BeatTimeHelper: BeatTimeViewPosConverter{Value: Double 1}, Zoom: Float 2}"},
                     {"SequencerNavigator{BeatTimeHelper: BeatTimeViewPosConverter{}}", "",
                      "Class mismatch at BeatTimeViewPosConverter"}});
    // Each renamed member is taken out and appended, which puts both behind Name. They are handled
    // in turn, so a missing CurrentSamplePos leaves the zoom factor already renamed.
    ExpectStepCases(&TranslateV14, {14},
                    {{"AudioClip{CurrentSampleZoomFactor: Float 2, CurrentSamplePos: Double 3, Name: String \"a\"}",
                      "AudioClip{Name: String \"a\", CurrentZoomFactor: Float 2, CurrentViewPos: Double 3}"},
                     {"AudioClip{CurrentSampleZoomFactor: Float 2}", "AudioClip{CurrentZoomFactor: Float 2}",
                      MissingMember("CurrentSamplePos", "AudioClip")}});
}

std::string Events(const std::string &className, const std::string &events) { return Timeable(className, events); }

// A single event is moved to the default time, whereas with several events a copy of the first is
// put in front and the originals stay. The copy gets the next free id: #2 with two events, #3 with
// three. A lone event must stand at 0, and -0.0 passes because it compares equal to 0.0. In the
// String case the new event is already in the list with its time, but without a Value, when the
// type is refused.
TEST(VersionSteps1To33, V15GivesEveryAutomationItsDefaultEvent) {
    // The default event stands at this time, far before the start of the song, so it precedes the
    // events at 0 and later.
    const double t = -63072000.0;
    ExpectStepCases(
        &TranslateV15, {15},
        {{Events("TimeableFloat", FloatEvent(0, 0.5f)), Events("TimeableFloat", FloatEvent(t, 0.5f))},
         {Events("TimeableFloat", FloatEvent(0, 0.5f) + ", " + FloatEvent(4, 1.0f)),
          Events("TimeableFloat",
                 "#2 " + FloatEvent(t, 0.5f) + ", #0 " + FloatEvent(0, 0.5f) + ", #1 " + FloatEvent(4, 1.0f))},
         {Events("TimeableBool", step_testing::BoolEvents({true, false})),
          Events("TimeableBool",
                 "#2 " + BoolEvent(t, true) + ", #0 " + BoolEvent(0, true) + ", #1 " + BoolEvent(1, false))},
         {Events("TimeableEnum", step_testing::EnumEvents({3, 4, 5})),
          Events("TimeableEnum", "#3 " + EnumEvent(t, 3) + ", #0 " + EnumEvent(0, 3) + ", #1 " + EnumEvent(1, 4) +
                                     ", #2 " + EnumEvent(2, 5))},
         // The new event takes the class of the first one, whatever it is.
         {Events("TimeableValue", "ValueEvent{Time: Double 0, Value: Int 1}, " + FloatEvent(1, 2)),
          Events("TimeableValue", "#2 ValueEvent{Time: Double " + step_testing::DoubleText(t) +
                                      ", Value: Int 1}, #0 ValueEvent{Time: Double 0, Value: Int 1}, #1 " +
                                      FloatEvent(1, 2))},
         {Events("TimeableFloat", FloatEvent(1, 0.5f)), "", "Event of unautomated parameter is not at 0.0"},
         {Events("TimeableFloat", FloatEvent(-0.0, 0.5f)), Events("TimeableFloat", FloatEvent(t, 0.5f))},
         {Events("TimeableValue", "StringEvent{Time: Double 0, Value: String \"x\"}, " + FloatEvent(1, 2)),
          Events("TimeableValue", "#2 StringEvent{Time: Double " + step_testing::DoubleText(t) +
                                      "}, #0 StringEvent{Time: Double 0, Value: String \"x\"}, #1 " + FloatEvent(1, 2)),
          "Unknown event type found: String"},
         {Events("TimeableFloat", ""), "", "List index out of range, class RemoteableList"},
         {"TimeableFloat{}", "", MissingMember("ArrangerAutomation", "TimeableFloat")}});
}

// The four settings move in a fixed order into a new Loop node at the end of the clip, and
// SampleOffset changes its name to StartRelative on the way. If LoopOn is missing, the Loop stays
// behind with the two members moved so far.
TEST(VersionSteps1To33, V16MovesTheLoopSettingsIntoALoop) {
    ExpectStepCases(
        &TranslateV16, {16},
        {{"MidiClip{LoopStart: Double 1, Name: String \"c\", LoopEnd: Double 5, LoopOn: Bool true, SampleOffset: "
          "Double 0.5}",
          "MidiClip{Name: String \"c\", Loop: Loop{LoopStart: Double 1, LoopEnd: Double 5, LoopOn: Bool true, "
          "StartRelative: Double 0.5}}"},
         {"Clip{LoopStart: Double 1, LoopEnd: Double 5}", "Clip{Loop: Loop{LoopStart: Double 1, LoopEnd: Double 5}}",
          MissingMember("LoopOn", "Clip")}});
}

std::string Quantised(const std::string &className, const std::string &member, int value) {
    return className + "{" + member + ": RemoteableEnum{Value: Int " + std::to_string(value) + "}}";
}

TEST(VersionSteps1To33, V17AndV22RemapTheLaunchQuantisation) {
    std::vector<TStepCase> cases;
    // The index is the old enum value and the entry the new one: 0 to 6 stay as they are, then 7
    // becomes 8, 8 becomes 10, 9 becomes 12 and 10 becomes 14.
    const int expected[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14};
    // Even values run in an AudioClip and odd ones in a SampleData, so both classes are covered
    // without doubling the table.
    for (int old = 0; old <= 10; ++old)
        cases.push_back({Quantised(old % 2 == 0 ? "AudioClip" : "SampleData", "LaunchQuantisation", old),
                         Quantised(old % 2 == 0 ? "AudioClip" : "SampleData", "LaunchQuantisation", expected[old])});
    // These are the first values outside the table on either side; they must raise an error rather
    // than read past its ends.
    for (int old : {11, -1})
        cases.push_back({Quantised("Clip", "LaunchQuantisation", old), "", "Enum value out of range"});
    // A clip without the member is accepted here, while V18 insists on Quantisation.
    cases.push_back({"MidiClip{}", ""});
    ExpectStepCases(&TranslateV17, {17, 22}, cases);
}

TEST(VersionSteps1To33, V18RemapsTheQuantisation) {
    std::vector<TStepCase> cases;
    // Only 0 keeps its value in this table; 1 becomes 4, 2 becomes 5 and 6 becomes 13.
    const int expected[] = {0, 4, 5, 7, 9, 11, 13};
    for (int old = 0; old <= 6; ++old)
        cases.push_back(
            {Quantised("SongPrefData", "Quantisation", old), Quantised("SongPrefData", "Quantisation", expected[old])});
    for (int old : {7, -1})
        cases.push_back({Quantised("SongPrefData", "Quantisation", old), "", "Enum value out of range"});
    cases.push_back({"SongPrefData{}", "", MissingMember("Quantisation", "SongPrefData")});
    ExpectStepCases(&TranslateV18, {18}, cases);
}

std::string SampleVolume(const std::string &className, float value) {
    return className + "{SampleVolume: UserFloat{Value: " + Float(value) + "}}";
}

TEST(VersionSteps1To33, V19AndV20TurnTheSampleVolumeIntoAFaderPosition) {
    // Type 3 has a longer range above unity than the type 1 used for V6: 0 dB lies at position 0.4
    // here and at 0.85 there.
    const TPtr<TUFITConverterLevel> level = SLevelConverter(3);
    // The stored volume is in decibels, so it goes through a gain before it becomes a position:
    // -12 dB is a gain of about 0.25. A node without SampleVolume is accepted, and a member called
    // plain Volume is not taken for it.
    ExpectStepCases(
        &TranslateV19, {19, 20},
        {{SampleVolume("SampleData", 0.0f), SampleVolume("SampleData", 0.400000006f)},
         {SampleVolume("AudioClip", -12.0f), SampleVolume("AudioClip", level->ConvertBack(SFaderGainOfDb(-12.0f)))},
         {SampleVolume("AudioClip", 24.0f), SampleVolume("AudioClip", level->ConvertBack(SFaderGainOfDb(24.0f)))},
         {"SampleData{Volume: Float 1}", ""},
         {"AudioClip{SampleVolume: UserFloat{}}", "", MissingMember("Value", "UserFloat")}});
}

std::string VstDevice(bool named) {
    // The second parameter has no Index, which the step has to accept, and the name can be left
    // out for the same purpose.
    return std::string("VstDevice{") + (named ? "Name: RemoteableString{Value: String \"Synth\"}, " : "") +
           "UniqueId: Int 42, ProgramBag: ByteBag{Size: Int 3}, ParameterList: RemoteableList[VstDeviceParam{Index: "
           "Int "
           "0, ParamValue: Float 0.5}, VstDeviceParam{ParamValue: Float 1}]}";
}

std::string PluginDevice(bool named) {
    // The name's value moves into PlugName and leaves an empty RemoteableString behind. UniqueId
    // and the program bag move into the new VstPluginInfo, the bag under another name, and the
    // parameters change both their class and the name of their value.
    return std::string("PluginDevice{") + (named ? "Name: RemoteableString{}, " : "") +
           "ParameterList: RemoteableList[PluginParameter{Index: Int 0, ParameterValue: Float 0.5}, "
           "PluginParameter{ParameterValue: Float 1}], PluginDesc: Slot<PluginInfo>[#0 VstPluginInfo{" +
           (named ? "PlugName: String \"Synth\", " : "") +
           "UniqueId: Int 42, ObsoleteProgramBag: ByteBag{Size: Int 3}}]}";
}

std::string Chain(const std::string &className, const std::string &devices) {
    return className + "{Devices: RemoteableList[" + devices + "]}";
}

// Other devices keep their place between the converted ones, and VstDevice2 is untouched because
// the whole class name has to match. When UniqueId is missing, the device already has its new
// class and its name has moved, so the error speaks of a PluginDevice.
TEST(VersionSteps1To33, V21AndV30TurnVstDevicesIntoPluginDevices) {
    ExpectStepCases(&TranslateV21, {21, 30},
                    {{Chain("DeviceChain", VstDevice(true) + ", Reverb{}, " + VstDevice(false)),
                      Chain("DeviceChain", PluginDevice(true) + ", Reverb{}, " + PluginDevice(false))},
                     {Chain("MasterDeviceChain", VstDevice(false)), Chain("MasterDeviceChain", PluginDevice(false))},
                     {Chain("PlayerDeviceChain", "PluginDevice{}, VstDevice2{}"), ""},
                     {Chain("DeviceChain", "VstDevice{Name: RemoteableString{Value: String \"a\"}}"),
                      Chain("DeviceChain", "PluginDevice{Name: RemoteableString{}, PluginDesc: Slot<PluginInfo>[#0 "
                                           "VstPluginInfo{PlugName: String \"a\"}]}"),
                      MissingMember("UniqueId", "PluginDevice")},
                     {"DeviceChain{}", "", MissingMember("Devices", "DeviceChain")}});
}

std::string Recurved(const std::string &className, const std::vector<const char *> &names, int volumeType,
                     bool converted, const std::string &extra = "") {
    // Each named member gets two events, so a step that converted only the first event would be
    // caught. Other closes the text, which lets each name end in a comma.
    std::string text = className + "{";
    for (const char *name : names) {
        // The wanted values come from SConvertFaderPosition, so these cases check which members
        // are converted and with which type, not the curve itself.
        const float a = converted ? SConvertFaderPosition(0.5f, volumeType) : 0.5f;
        const float b = converted ? SConvertFaderPosition(0.95f, volumeType) : 0.95f;
        text += std::string(name) + ": " + Timeable("TimeableFloat", FloatEvents({a, b})) + ", ";
    }
    return text + "Other: Int 1" + extra + "}";
}

// V23 also drops UserName from the track device, and a device that has none is accepted.
TEST(VersionSteps1To33, V23ToV27MoveEventsOntoTheNewFaderLaw) {
    ExpectStepCases(
        &TranslateV23, {23},
        {{Recurved("TrackDevice", {"Volume"}, 1, false, ", UserName: String \"x\""),
          Recurved("TrackDevice", {"Volume"}, 1, true)},
         {Recurved("MasterTrackDevice", {"Volume"}, 1, false), Recurved("MasterTrackDevice", {"Volume"}, 1, true)},
         {"TrackDevice{UserName: String \"x\"}", "", MissingMember("Volume", "TrackDevice")}});
    ExpectStepCases(&TranslateV24, {24},
                    {{Recurved("SendHolder", {"Send"}, 1, false), Recurved("SendHolder", {"Send"}, 1, true)},
                     {"SendHolder{}", "", MissingMember("Send", "SendHolder")}});
    // The three volumes are converted in order, so without Volume2 the first is already on the new
    // curve and the third still holds 0.5 and 0.95.
    ExpectStepCases(&TranslateV25, {25},
                    {{Recurved("FilterDelay", {"Volume1", "Volume2", "Volume3"}, 1, false),
                      Recurved("FilterDelay", {"Volume1", "Volume2", "Volume3"}, 1, true)},
                     {Recurved("FilterDelay", {"Volume1", "Volume3"}, 1, false),
                      "FilterDelay{Volume1: " +
                          Timeable("TimeableFloat",
                                   FloatEvents({SConvertFaderPosition(0.5f, 1), SConvertFaderPosition(0.95f, 1)})) +
                          ", Volume3: " + Timeable("TimeableFloat", FloatEvents({0.5f, 0.95f})) + ", Other: Int 1}",
                      MissingMember("Volume2", "FilterDelay")}});
    // This is the one written result among the curve cases: on type 0, the old position 0.7
    // becomes 0.85. A wrong curve would fail here even if step and helper agreed with each other.
    ExpectStepCases(
        &TranslateV26, {26},
        {{"FilterDelay{DryVolume: " + Timeable("TimeableFloat", FloatEvents({0.7f})) + "}",
          "FilterDelay{DryVolume: " + Timeable("TimeableFloat", FloatEvents({0.850000024f})) + "}"},
         {Recurved("FilterDelay", {"DryVolume"}, 0, false), Recurved("FilterDelay", {"DryVolume"}, 0, true)}});
    ExpectStepCases(&TranslateV27, {27},
                    {{Recurved("Gate", {"Threshold"}, 2, false), Recurved("Gate", {"Threshold"}, 2, true)}});
}

std::string Levels(const std::string &className, const std::vector<std::pair<const char *, float>> &volumes) {
    std::string text = className + "{";
    // With no volumes the node holds nothing but Mute, which serves as the case of the missing
    // member.
    for (const auto &[name, value] : volumes)
        text += std::string(name) + ": RemoteableFloat{Value: " + Float(value) + "}, ";
    return text + "Mute: Bool false}";
}

// These steps convert a single stored position, not a list of events, with the type 1 curve that
// V23 to V25 use.
TEST(VersionSteps1To33, V28AndV29MoveFaderPositionsOntoTheNewLaw) {
    ExpectStepCases(&TranslateV28, {28},
                    {{Levels("LevelOutRemoteable", {{"Volume", 0.5f}}),
                      Levels("LevelOutRemoteable", {{"Volume", SConvertFaderPosition(0.5f, 1)}})},
                     {Levels("LevelOutRemoteable", {{"Volume", 1.0f}}),
                      Levels("LevelOutRemoteable", {{"Volume", SConvertFaderPosition(1.0f, 1)}})},
                     {Levels("LevelOutRemoteable", {}), "", MissingMember("Volume", "LevelOutRemoteable")}});
    // The left volume is converted before the right one is looked up, so a missing VolumeR leaves
    // VolumeL on the new curve.
    ExpectStepCases(&TranslateV29, {29},
                    {{Levels("LevelInRemoteable", {{"VolumeL", 0.25f}, {"VolumeR", 0.75f}}),
                      Levels("LevelInRemoteable", {{"VolumeL", SConvertFaderPosition(0.25f, 1)},
                                                   {"VolumeR", SConvertFaderPosition(0.75f, 1)}})},
                     {Levels("LevelInRemoteable", {{"VolumeL", 0.25f}}),
                      Levels("LevelInRemoteable", {{"VolumeL", SConvertFaderPosition(0.25f, 1)}}),
                      MissingMember("VolumeR", "LevelInRemoteable")}});
}

TEST(VersionSteps1To33, V31ToV33ConvertWhatTheyFind) {
    // Only the first entry of the device list is considered. A WarperDevice in second place keeps
    // its class, whether or not the first was converted, and an empty list is no error.
    ExpectStepCases(&TranslateV31, {31},
                    {{"PlayerDeviceChain{PlayerDevice: RemoteableList[WarperDevice{A: Int 1}, WarperDevice{}]}",
                      "PlayerDeviceChain{PlayerDevice: RemoteableList[AudioSequencer{A: Int 1}, WarperDevice{}]}"},
                     {"PlayerDeviceChain{PlayerDevice: RemoteableList[MidiSequencer{}, WarperDevice{}]}", ""},
                     {"PlayerDeviceChain{PlayerDevice: RemoteableList[]}", ""},
                     {"PlayerDeviceChain{}", "", MissingMember("PlayerDevice", "PlayerDeviceChain")}});
    // SizeManager may be absent, but once it is there it must contain Size.
    ExpectStepCases(&TranslateV32, {32},
                    {{"RemoteableLowerManager{SizeManager: Manager{Size: RemoteableInt{Value: Int 100}}}",
                      "RemoteableLowerManager{SizeManager: Manager{Size: RemoteableInt{Value: Int 238}}}"},
                     {"RemoteableLowerManager{Size: Int 1}", ""},
                     {"RemoteableLowerManager{SizeManager: Manager{}}", "", MissingMember("Size", "Manager")}});
    // The class of Open is changed only if it is RemoteableOpen. One that is already a
    // RemoteableBool, or no Open at all, passes without an error, unlike in V11 and V13, where the
    // new class is a mismatch.
    ExpectStepCases(&TranslateV33, {33},
                    {{"RemoteableSizeManager{Open: RemoteableOpen{Value: Bool true}, Size: Int 3}",
                      "RemoteableSizeManager{Open: RemoteableBool{Value: Bool true}, Size: Int 3}"},
                     {"RemoteableSizeManager{Open: RemoteableBool{Value: Bool false}}", ""},
                     {"RemoteableSizeManager{}", ""}});
}

} // namespace
} // namespace NDocumentVersions
