/*
 * Runs the document upgrade steps for versions 34 to 64 on small trees written as text and
 * compares the text of the tree afterwards. A case holds the text before, the text after and,
 * where the step has to fail, the error message; an empty second text stands for a tree that stays
 * as it was. Steps do not roll back, so a failing case with a second text pins how far the step
 * got before the error, and with it the order of its edits. The helper functions build matching
 * old and new texts from the same arguments, so a test varies just the values that decide the
 * outcome. Member order is part of the expected text: a moved, renamed or added member goes to the
 * end of its parent.
 */
#include "document/versions/VersionSteps34To64.h"

#include "document/versions/ParameterConversion.h"
#include "document/versions/VersionSteps.h"
#include "step_cases.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::EnumEvents;
using step_testing::ExpectStepCases;
using step_testing::FloatEvents;
using step_testing::MissingMember;
using step_testing::Timeable;
using step_testing::TimeableEnums;
using step_testing::TimeableFloats;
using step_testing::TStepCase;

// Neither step may be run twice on one tree: an automation that is already a ListAutomation is
// refused as a class mismatch instead of being skipped. The member is required as well, so a
// TimeableBool without ArrangerAutomation is an error.
TEST(VersionSteps34To64, V34AndV35MakeListAutomations) {
    ExpectStepCases(&TranslateV34, {34},
                    {{"TimeableSample{ArrangerAutomation: Automation{Events: RemoteableList[]}, Manual: Int 1}",
                      "TimeableSample{ArrangerAutomation: ListAutomation{Events: RemoteableList[]}, Manual: Int 1}"},
                     {"Timeable{ArrangerAutomation: ListAutomation{}}", "", "Class mismatch at ListAutomation"},
                     {"TimeableBool{}", "", MissingMember("ArrangerAutomation", "TimeableBool")}});
    // The same change of class, but for the member named Automation. A Modulation that holds just
    // an ArrangerAutomation fails, which keeps the two steps apart.
    ExpectStepCases(&TranslateV35, {35},
                    {{"Modulation{Automation: Automation{Events: RemoteableList[]}}",
                      "Modulation{Automation: ListAutomation{Events: RemoteableList[]}}"},
                     {"Modulation{ArrangerAutomation: Automation{}}", "", MissingMember("Automation", "Modulation")}});
}

// The failing cases show the order of work. The member is renamed to SampleRef before its class is
// checked, so the mismatch case already has the new member name. The class and DurationInSamples
// are changed before ModDate is looked up, so the missing member is reported for class SampleRef
// and DefaultDuration is already in place. A missing Path raises no error before that point.
TEST(VersionSteps34To64, V36MakesTheSampleReference) {
    ExpectStepCases(
        &TranslateV36, {36},
        {{"AudioClip{Sample: SegmentedSample{DurationInSamples: Int64 100, Path: String \"a\", ModDate: Int64 5}, "
          "Name: String \"c\"}",
          "AudioClip{Name: String \"c\", SampleRef: SampleRef{Path: String \"a\", DefaultDuration: Int64 100, "
          "LastModDate: Int64 5}}"},
         {"AudioClip{Sample: SegmentedSample{DurationInSamples: Int64 100}}",
          "AudioClip{SampleRef: SampleRef{DefaultDuration: Int64 100}}", MissingMember("ModDate", "SampleRef")},
         {"AudioClip{Sample: SampleRef{}}", "AudioClip{SampleRef: SampleRef{}}", "Class mismatch at SampleRef"}});
}

// Parameters change their class and keep their members, and an empty parameter is converted like a
// filled one. An entry that already has the new class stops the step.
TEST(VersionSteps34To64, V37MakesFloatParameters) {
    ExpectStepCases(&TranslateV37, {37},
                    {{"PluginDevice{ParameterList: RemoteableList[PluginParameter{V: Float 1}, PluginParameter{}]}",
                      "PluginDevice{ParameterList: RemoteableList[PluginFloatParameter{V: Float 1}, "
                      "PluginFloatParameter{}]}"},
                     {"PluginDevice{ParameterList: RemoteableList[PluginFloatParameter{}]}", "",
                      "Class mismatch at PluginFloatParameter"}});
}

// Full mapping as the old members hold it. A channel of -1 and a key text that is not one
// character long are the values the merge passes over.
std::string KeyMidi(const std::string &key, int channel) {
    return "RemoteableKeyMidi{Key: KeyPart{KeyString: RemoteableString{Value: String \"" + key +
           "\"}}, Midi: MidiPart{Channel: RemoteableInt{Value: Int " + std::to_string(channel) + "}}}";
}

std::string Key(const std::string &key) {
    return "KeyPart{KeyString: RemoteableString{Value: String \"" + key + "\"}}";
}

std::string Midi(int channel) { return "MidiPart{Channel: RemoteableInt{Value: Int " + std::to_string(channel) + "}}"; }

// Volume stands between the two mappings so that the expected text shows both being taken out and
// the merged one being added behind it.
std::string RecordDevice(const std::string &session, const std::string &arranger) {
    return "TrackDevice{SessionRecordKeyMidi: " + session + ", Volume: Int 1, ArrangerRecordKeyMidi: " + arranger + "}";
}

// Takes key and channel parts separately because the merged mapping can take one from the session
// and the other from the arranger.
std::string Armed(const std::string &key, const std::string &midi) {
    return "TrackDevice{Volume: Int 1, ArmKeyMidi: RemoteableKeyMidi{Key: " + key + ", Midi: " + midi + "}}";
}

// Key and channel are chosen independently, the session's first. With session "AB", -1 and
// arranger "C", 4 both come from the arranger; with session "", 0 and arranger "C", -1 the key is
// C and the channel 0, so channel 0 counts as set. When one of the two mappings is absent, nothing
// changes. In the failing case ArmKeyMidi has already been added and the old members are still
// there, so they are removed last.
TEST(VersionSteps34To64, V38MergesTheRecordMappings) {
    ExpectStepCases(&TranslateV38, {38},
                    {{RecordDevice(KeyMidi("A", 3), KeyMidi("B", 4)), Armed(Key("A"), Midi(3))},
                     {RecordDevice(KeyMidi("AB", -1), KeyMidi("C", 4)), Armed(Key("C"), Midi(4))},
                     {RecordDevice(KeyMidi("", 0), KeyMidi("C", -1)), Armed(Key("C"), Midi(0))},
                     {RecordDevice(KeyMidi("Q", -1), KeyMidi("", 5)), Armed(Key("Q"), Midi(5))},
                     {"MasterTrackDevice{SessionRecordKeyMidi: " + KeyMidi("A", 3) + "}", ""},
                     {"TrackDevice{ArrangerRecordKeyMidi: " + KeyMidi("A", 3) + "}", ""},
                     {RecordDevice("RemoteableKeyMidi{}", KeyMidi("B", 4)),
                      "TrackDevice{SessionRecordKeyMidi: RemoteableKeyMidi{}, Volume: Int 1, ArrangerRecordKeyMidi: " +
                          KeyMidi("B", 4) + ", ArmKeyMidi: RemoteableKeyMidi{}}",
                      MissingMember("Key", "RemoteableKeyMidi")}});
}

// The indexes are 32-bit so that the extreme values can be passed through unchanged. The routables
// text is pasted in directly behind TrackDevice, so it has to bring its own leading comma, as the
// result of Routables does.
std::string IoChain(const std::string &className, const std::string &device, std::int32_t in, std::int32_t out,
                    const std::string &routables = "") {
    return className +
           "{TrackDevice: TrackDevice{IORemoteables: IORemoteables{InRoutingDevice: "
           "RemoteableString{Value: String \"" +
           device + "\"}, InRoutingIndex: RemoteableInt{Value: Int " + std::to_string(in) +
           "}, OutRoutingIndex: RemoteableInt{Value: Int " + std::to_string(out) + "}}}" + routables + "}";
}

std::string Text(const std::string &name, const std::string &text) {
    return name + ": RemoteableString{Value: String \"" + text + "\"}";
}

// Either argument may be empty, which gives a Routable without members: the step adds both
// routables even when it has no target for one of them.
std::string Routables(const std::string &input, const std::string &output) {
    return ", AudioInputRoutable: Routable{" + input + "}, AudioOutputRoutable: Routable{" + output + "}";
}

// An index of 0 or more on the input is a mono channel: 2 gives M2 and the text "3". A negative
// one is a stereo pair numbered -index - 1: -2 gives S1 and "3/4". On the output, 0 or more is a
// stereo pair, so 3 gives S3 and "7/8", while -1 is the master, -3 is none, and -2 and -4 leave
// the routable empty.
TEST(VersionSteps34To64, V39AddsTheAudioRoutablesOfTheTrackDevice) {
    // Output texts have the upper string before the lower one, input texts the other way round.
    // The expected strings keep this difference because member order is compared.
    const std::string externalPair = Text("Target", "AudioOut/External/S0") + ", " +
                                     Text("UpperDisplayString", "Ext. Out") + ", " +
                                     Text("LowerDisplayString", "1/2 (n/a)");
    // The device text picks the kind of input: "None" and "Master Out" ignore the index, "Oxil In"
    // is external, and other names become a ReWire target that carries the name. For INT32_MIN the
    // pair number is 2147483647 and its channels are 4294967295 and 4294967296, which do not fit
    // in 32 bits, so the arithmetic has to be wider. A TrackDevice without IORemoteables is left
    // alone, but an IORemoteables without InRoutingDevice is an error.
    const std::vector<TStepCase> cases = {
        {IoChain("DeviceChain", "Oxil In", -2, -2),
         IoChain("DeviceChain", "Oxil In", -2, -2,
                 Routables(Text("Target", "AudioIn/External/S1") + ", " + Text("LowerDisplayString", "3/4 (n/a)") +
                               ", " + Text("UpperDisplayString", "Ext. In"),
                           ""))},
        {IoChain("DeviceChain", "None", 0, 0),
         IoChain("DeviceChain", "None", 0, 0, Routables(Text("Target", "AudioIn/None"), externalPair))},
        {IoChain("PlayerDeviceChain", "Master Out", 5, -1),
         IoChain("PlayerDeviceChain", "Master Out", 5, -1,
                 Routables(Text("Target", "AudioIn/Master"), Text("Target", "AudioOut/Master")))},
        {IoChain("DeviceChain", "X", 0, -3),
         IoChain("DeviceChain", "X", 0, -3,
                 Routables(Text("Target", "AudioIn/ReWire.X/M0") + ", " + Text("LowerDisplayString", "1 (n/a)") + ", " +
                               Text("UpperDisplayString", "X"),
                           Text("Target", "AudioOut/None")))},
        {IoChain("DeviceChain", "Oxil In", 2, 3),
         IoChain("DeviceChain", "Oxil In", 2, 3,
                 Routables(Text("Target", "AudioIn/External/M2") + ", " + Text("LowerDisplayString", "3 (n/a)") + ", " +
                               Text("UpperDisplayString", "Ext. In"),
                           Text("Target", "AudioOut/External/S3") + ", " + Text("UpperDisplayString", "Ext. Out") +
                               ", " + Text("LowerDisplayString", "7/8 (n/a)")))},
        // The device text is compared exactly.
        {IoChain("DeviceChain", "none", -1, -4),
         IoChain("DeviceChain", "none", -1, -4,
                 Routables(Text("Target", "AudioIn/ReWire.none/S0") + ", " + Text("LowerDisplayString", "1/2 (n/a)") +
                               ", " + Text("UpperDisplayString", "none"),
                           ""))},
        // The extreme indexes of a damaged document are written out in full, without overflow.
        {IoChain("DeviceChain", "Oxil In", INT32_MIN, INT32_MAX),
         IoChain("DeviceChain", "Oxil In", INT32_MIN, INT32_MAX,
                 Routables(Text("Target", "AudioIn/External/S2147483647") + ", " +
                               Text("LowerDisplayString", "4294967295/4294967296 (n/a)") + ", " +
                               Text("UpperDisplayString", "Ext. In"),
                           Text("Target", "AudioOut/External/S2147483647") + ", " +
                               Text("UpperDisplayString", "Ext. Out") + ", " +
                               Text("LowerDisplayString", "4294967295/4294967296 (n/a)")))},
        {"DeviceChain{TrackDevice: TrackDevice{}}", ""},
        {"DeviceChain{TrackDevice: TrackDevice{IORemoteables: IORemoteables{}}}", "",
         MissingMember("InRoutingDevice", "IORemoteables")},
        {"DeviceChain{}", "", MissingMember("TrackDevice", "DeviceChain")}};
    ExpectStepCases(&TranslateV39, {39}, cases);
}

// Both arguments are pasted in as member or element text, so an empty one gives a TrackDevice
// without members or an empty device list.
std::string Monitored(const std::string &monitoring, const std::string &sequencer) {
    return "PlayerDeviceChain{TrackDevice: TrackDevice{" + monitoring + "}, PlayerDevice: RemoteableList[" + sequencer +
           "]}";
}

// The choice is the reverse of the flag: true becomes 0 and false becomes 1. It is written to the
// first entry of PlayerDevice, so B in the second case gets nothing. Without a Monitoring member
// the step does nothing; with one, an empty list is an index error.
TEST(VersionSteps34To64, V40GivesTheSequencerItsMonitoringChoice) {
    const std::string on = "Monitoring: RemoteableBool{Value: Bool true}";
    const std::string off = "Monitoring: RemoteableBool{Value: Bool false}";
    ExpectStepCases(&TranslateV40, {40},
                    {{Monitored(on, "AudioSequencer{}"),
                      Monitored(on, "AudioSequencer{MonitoringEnum: RemoteableEnum{Value: Int 0}}")},
                     {Monitored(off, "AudioSequencer{A: Int 1}, B{}"),
                      Monitored(off, "AudioSequencer{A: Int 1, MonitoringEnum: RemoteableEnum{Value: Int 1}}, B{}")},
                     {Monitored("", "AudioSequencer{}"), ""},
                     {Monitored(on, ""), "", "List index out of range, class RemoteableList"}});
}

std::string Quantised(const std::string &className, int value) {
    return className + "{AutoQuantisation: RemoteableEnum{Value: Int " + std::to_string(value) + "}}";
}

TEST(VersionSteps34To64, V41RemapsTheAutoQuantisation) {
    std::vector<TStepCase> cases;
    // The position is the old value and the entry the new one: 0 to 3 stay, 4 becomes 5 and 5
    // becomes 6, so no old value maps to 4.
    const int expected[] = {0, 1, 2, 3, 5, 6};
    for (int old = 0; old < 6; ++old)
        cases.push_back({Quantised("Song", old), Quantised("Song", expected[old])});
    // The first values outside the table on either side have to be refused with the tree
    // untouched.
    for (int old : {6, -1})
        cases.push_back({Quantised("OxilDocument", old), "", "Enum value out of range"});
    cases.push_back({"ArrangerSong{}", ""});
    ExpectStepCases(&TranslateV41, {41}, cases);
}

// An envelope segment of the old instrument: automation, a modulation target and a key mapping.
std::string Segment(std::initializer_list<float> values, int id) {
    // Each caller passes a different id per segment, so an envelope whose segments were swapped
    // would show up in the text even if their values were alike.
    return "TimeableFloat{ArrangerAutomation: ListAutomation{Events: RemoteableList[" + FloatEvents(values) +
           "]}, ModulationTarget: ModulationTarget{Id: Int " + std::to_string(id) + "}, KeyMidi: KeyMidi{}}";
}

// The text of a segment once its modulation target and key mapping are gone; the automation events
// stay.
std::string Unmodulated(std::initializer_list<float> values) {
    return "TimeableFloat{ArrangerAutomation: ListAutomation{Events: RemoteableList[" + FloatEvents(values) + "]}}";
}

// Pitch sits among the envelope members to show that unrelated members keep their order while
// those around it are moved. Sustain has two events so that a conversion of just the first one
// would be noticed.
std::string OldVandrel(int voices, const std::string &wave) {
    return "InstrumentVandrel{VolumeNumVoices: RemoteableInt{Value: Int " + std::to_string(voices) +
           "}, EnvelopeAttack: " + Segment({0.1f}, 1) + ", EnvelopeDecay: " + Segment({0.2f}, 2) +
           ", EnvelopeSustain: " + Segment({0.5f, 1.0f}, 3) + ", Pitch: Int 0, EnvelopeRelease: " + Segment({0.4f}, 4) +
           ", LfoRate: Rate{}, LfoWave: " + wave + ", LfoOn: Switch{}, LfoDetune: Detune{}}";
}

// The volume envelope receives the original segments with their modulation, the filter envelope
// copies without it. Only the sustain of the filter envelope is converted to another scale; the
// sustain of the volume envelope keeps 0.5 and 1.
std::string NewVandrel(int voices, const std::string &type) {
    // Expected levels come from the converter itself, so the comparison checks where the
    // conversion is applied and does not fix the numbers it yields.
    const TPtr<TUFITConverterLevel> level = SLevelConverter(0);
    return "InstrumentVandrel{VolumeNumVoices: RemoteableInt{Value: Int " + std::to_string(voices) +
           "}, Pitch: Int 0, Envelope: InstrumentVandrelVolumeEnvelope{Attack: " + Segment({0.1f}, 1) +
           ", Decay: " + Segment({0.2f}, 2) + ", Sustain: " + Segment({0.5f, 1.0f}, 3) +
           ", Release: " + Segment({0.4f}, 4) +
           "}, FilterEnvelope: InstrumentVandrelFilterEnvelope{Attack: " + Unmodulated({0.1f}) +
           ", Decay: " + Unmodulated({0.2f}) +
           ", Sustain: " + Unmodulated({level->Convert(0.5f), level->Convert(1.0f)}) +
           ", Release: " + Unmodulated({0.4f}) + "}, Lfo: InstrumentVandrelLfo{Frequency: Rate{}, Type: " + type +
           ", IsOn: Switch{}, FrequencyKeyScale: Detune{}}}";
}

// The number of voices is capped at 13: 16 and 20 become 13, 8 stays. Of the waves 0 to 4, just 4
// changes, to 5, and an old 5 is out of range. In {1, 5, 4} the last event is still 4, so events
// are converted in order up to the bad one, and everything else has been moved by then. Both
// envelopes are created before EnvelopeAttack is looked up, hence the empty ones in the fourth
// case.
TEST(VersionSteps34To64, V42BuildsTheEnvelopesAndTheLfo) {
    ExpectStepCases(&TranslateV42, {42},
                    {{OldVandrel(16, TimeableEnums({4, 2, 0})), NewVandrel(13, TimeableEnums({5, 2, 0}))},
                     {OldVandrel(8, TimeableEnums({3, 1})), NewVandrel(8, TimeableEnums({3, 1}))},
                     {OldVandrel(13, TimeableEnums({1, 5, 4})), NewVandrel(13, TimeableEnums({1, 5, 4})),
                      "Enum value out of range"},
                     {"InstrumentVandrel{VolumeNumVoices: RemoteableInt{Value: Int 20}}",
                      "InstrumentVandrel{VolumeNumVoices: RemoteableInt{Value: Int 13}, Envelope: "
                      "InstrumentVandrelVolumeEnvelope{}, FilterEnvelope: InstrumentVandrelFilterEnvelope{}}",
                      MissingMember("EnvelopeAttack", "InstrumentVandrel")},
                     {"InstrumentVandrel{}", "", MissingMember("VolumeNumVoices", "InstrumentVandrel")}});
}

// Cloning must leave the source as it was, because the step still moves the original segment into
// the volume envelope after or before copying it.
TEST(VersionSteps34To64, V42ClonesTheSegmentsWithoutTheirModulation) {
    const TPtr<LAbstractNode> segment = step_testing::Tree(Segment({0.5f}, 1));
    const TPtr<LAbstractNode> clone = SCloneWithoutModulation(*segment);
    EXPECT_EQ(step_testing::TreeText(*clone), step_testing::Canonical(Unmodulated({0.5f})));
    EXPECT_EQ(step_testing::TreeText(*segment), step_testing::Canonical(Segment({0.5f}, 1)));
    // The members to be dropped are required, so cloning a clone fails instead of giving a second
    // plain copy.
    EXPECT_EQ(step_testing::NodeError([&] { SCloneWithoutModulation(*clone); }),
              MissingMember("ModulationTarget", "TimeableFloat"));
}

// LfoModeNew is the one member the flag can leave out, since the step accepts a filter without it.
std::string OldAutoFilter(const std::string &wave, bool mode) {
    return "AutoFilter{LfoWaveForm: " + wave + ", Cutoff: Cut{}, LfoRate: Rate{}" +
           (mode ? ", LfoModeNew: Mode{}" : "") +
           ", LfoPhase: Phase{}, LfoSpin: Spin{}, QuantizeOn: On{}, BeatQuantized: Beat{}}";
}

std::string NewAutoFilter(const std::string &type, bool mode) {
    return "AutoFilter{Cutoff: Cut{}, Lfo: AutoFilterLfo{Type: " + type + ", Frequency: Rate{}" +
           (mode ? ", StereoMode: Mode{}" : "") +
           ", Phase: Phase{}, Spin: Spin{}, Quantize: On{}, BeatQuantize: Beat{}}}";
}

// Wave 0 stays, 1 becomes 5 and 2 becomes 6; 3 is out of range. That error comes after the whole
// Lfo has been put together, so waves are remapped last. In the final case LfoWaveForm has already
// become Type when the missing LfoRate is reported.
TEST(VersionSteps34To64, V43GathersTheLfoOfTheAutoFilter) {
    ExpectStepCases(&TranslateV43, {43},
                    {{OldAutoFilter(TimeableEnums({2, 1, 0}), true), NewAutoFilter(TimeableEnums({6, 5, 0}), true)},
                     {OldAutoFilter(TimeableEnums({1}), false), NewAutoFilter(TimeableEnums({5}), false)},
                     {OldAutoFilter(TimeableEnums({3}), false), NewAutoFilter(TimeableEnums({3}), false),
                      "Enum value out of range"},
                     {"AutoFilter{LfoWaveForm: W{}}", "AutoFilter{Lfo: AutoFilterLfo{Type: W{}}}",
                      MissingMember("LfoRate", "AutoFilter")}});
}

// Clearing the browser list keeps the list member itself, and a chooser without the member, or
// with an empty list, passes unchanged.
TEST(VersionSteps34To64, V44ToV46EmptyAddAndMove) {
    ExpectStepCases(&TranslateV44, {44},
                    {{"OxilBrowserChooserRemoteable{BrowserList: RemoteableList[A{}, B{}, C{}], X: Int 1}",
                      "OxilBrowserChooserRemoteable{BrowserList: RemoteableList[], X: Int 1}"},
                     {"OxilBrowserChooserRemoteable{BrowserList: RemoteableList[]}", ""},
                     {"OxilBrowserChooserRemoteable{X: Int 1}", ""}});
    // An existing LatencyCompensation is an error here, unlike the RetriggerMode of the steps for
    // versions 58 and 59, which is kept.
    ExpectStepCases(&TranslateV45, {45},
                    {{"Song{X: Int 1}", "Song{X: Int 1, LatencyCompensation: RemoteableEnum{Value: Int 0}}"},
                     {"OxilDocument{LatencyCompensation: Int 1}", "",
                      "Class OxilDocument already has member LatencyCompensation"}});
    // Left open inside the MidiSequencer so that a case can close it at once or put the moved
    // ClipSlotList in first.
    const std::string chain = "DeviceChain: PlayerDeviceChain{PlayerDevice: RemoteableList[MidiSequencer{Clips: Int 1";
    // The slot list goes into the first entry of PlayerDevice, and the slot is still written with
    // its #3 after the move. With an empty device list the step fails while ClipSlotList is still
    // in the track, so the slots are not lost on the way.
    ExpectStepCases(&TranslateV46, {46},
                    {{"PlayerTrack{ClipSlotList: RemoteableList[#3 ClipSlot{}], " + chain + "}]}}",
                      "PlayerTrack{" + chain + ", ClipSlotList: RemoteableList[#3 ClipSlot{}]}]}}"},
                     {"BrowserTrack{ClipSlotList: RemoteableList[], DeviceChain: PlayerDeviceChain{PlayerDevice: "
                      "RemoteableList[]}}",
                      "", "List index out of range, class RemoteableList"},
                     {"MetronomeTrack{" + chain + "}]}}", "", MissingMember("ClipSlotList", "MetronomeTrack")}});
}

// ModHub is fixed at 5, so the sums in the cases depend on the cutoff and the LFO amount alone.
std::string Cutoff(const std::string &cutoff, const std::string &amount, const std::string &limit = "") {
    return "AutoFilter{Cutoff: " + cutoff + ", ModHub: " + TimeableFloats({5}) + ", LfoAmount: " + amount + limit + "}";
}

// The largest values decide: 120, 5 and 3 add up to 128 and a limit is added, while 122, 5 and 0
// come to exactly 127 and need none. An existing limit of 90 is kept even with a cutoff of 200.
// Integer events in LfoAmount are a type error, and it comes before anything is added.
TEST(VersionSteps34To64, V47LimitsTheCutoffOfAFilterThatCouldReachAbove127) {
    const std::string limit = ", CutoffLimit: UserFloat{Value: Float 127}";
    ExpectStepCases(
        &TranslateV47, {47},
        {{Cutoff(TimeableFloats({100, 120}), TimeableFloats({3})),
          Cutoff(TimeableFloats({100, 120}), TimeableFloats({3}), limit)},
         {Cutoff(TimeableFloats({122}), TimeableFloats({0})), ""},
         // No LFO events: the lowest float stands for its largest value.
         {Cutoff(TimeableFloats({1000}), TimeableFloats({})), ""},
         {Cutoff(TimeableFloats({200}), TimeableFloats({3}), ", CutoffLimit: UserFloat{Value: Float 90}"), ""},
         {Cutoff(TimeableFloats({200}), Timeable("TimeableEnum", EnumEvents({3}))), "",
          "Type mismatch: expected to get a value of type Float, but the document contained a value of type Int"},
         {"AutoFilter{Cutoff: " + TimeableFloats({1}) + "}", "", MissingMember("ModHub", "AutoFilter")}});
}

// Two is added to every event, so 0.5 becomes 2.5 and -2 becomes 0; negative values get no special
// treatment.
TEST(VersionSteps34To64, V48RaisesTheFixedFrequencies) {
    ExpectStepCases(&TranslateV48, {48},
                    {{"QuellanQuellanTune{FixedFrequencyMulti: " + TimeableFloats({0.5f, 3, -2}) + "}",
                      "QuellanQuellanTune{FixedFrequencyMulti: " + TimeableFloats({2.5f, 5, 0}) + "}"},
                     {"QuellanQuellanTune{}", "", MissingMember("FixedFrequencyMulti", "QuellanQuellanTune")}});
}

// In these tables the position is the old value and the entry the new one, so for WaveForm 5 stays
// and 6 becomes 8.
TEST(VersionSteps34To64, V49ToV62RemapTheirEvents) {
    ExpectStepCases(
        &TranslateV49, {49},
        step_testing::RemapEventCases("QuellanQuellan", "WaveForm",
                                      {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 24, 25}, false));
    ExpectStepCases(&TranslateV60, {60},
                    step_testing::RemapEventCases("QuellanGlobals", "Algorithm", {0, 1, 2, 3, 6, 4, 7, 8, 10}, false));
    // Values 0 and 5 change places. Each event therefore has to be mapped once from its old value;
    // replacing 0 by 5 and then 5 by 0 would turn both into 0.
    ExpectStepCases(&TranslateV62, {62},
                    step_testing::RemapEventCases("Saturator", "Type", {5, 1, 2, 3, 4, 0, 6}, false));
    std::vector<TStepCase> rates53 = step_testing::RemapEventCases(
        "StereoLfo", "BeatRate", {0, 1, 2, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 17, 19}, true);
    rates53.push_back({"AutoPanLfo{Rate: Int 1}", ""});
    ExpectStepCases(&TranslateV53, {53}, rates53);
    // A rotation near the middle: 9 becomes 10, 10 becomes 11 and 11 becomes 9, while the other
    // rates stay.
    std::vector<TStepCase> rates55 = step_testing::RemapEventCases(
        "PhaserLfo", "BeatRate", {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9, 12, 13, 14, 15, 16, 17, 18, 19}, true);
    // Here the LFO of another class, without a BeatRate, passes through unchanged rather than
    // failing for the missing member.
    rates55.push_back({"AutoFilterLfo{}", ""});
    ExpectStepCases(&TranslateV55, {55}, rates55);
}

// The renamed play mode moves behind X, and preference data without the old member is accepted.
TEST(VersionSteps34To64, V50AndV51RenameAndAddLoopMarkers) {
    ExpectStepCases(&TranslateV50, {50},
                    {{"SongPrefData{ClipDefaultPlayMode: RemoteableEnum{Value: Int 1}, X: Int 0}",
                      "SongPrefData{X: Int 0, ShortClipDefaultPlayMode: RemoteableEnum{Value: Int 1}}"},
                     {"SongPrefData{X: Int 0}", ""}});
    // The start is copied once and the end twice, into HiddenLoopEnd and OutMarker. Start and end
    // differ, 1.5 and 4, so a copy from the wrong one would be seen.
    const std::string markers = ", HiddenLoopStart: RemoteableDouble{Value: Double 1.5}, HiddenLoopEnd: "
                                "RemoteableDouble{Value: Double 4}, OutMarker: RemoteableDouble{Value: Double 4}";
    const std::string loop =
        "LoopStart: RemoteableDouble{Value: Double 1.5}, LoopEnd: RemoteableDouble{Value: Double 4}";
    // The same step serves versions 51 and 52. Both loop ends are needed before a marker is added:
    // without LoopEnd the tree has no HiddenLoopStart either.
    ExpectStepCases(&TranslateV51, {51, 52},
                    {{"Loop{" + loop + "}", "Loop{" + loop + markers + "}"},
                     {"SampleData{" + loop + "}", "SampleData{" + loop + markers + "}"},
                     {"Loop{LoopStart: RemoteableDouble{Value: Double 1.5}}", "", MissingMember("LoopEnd", "Loop")}});
}

std::string Plugin(const std::string &className, const std::string &info) {
    return className + "{PluginDesc: Slot<PluginInfo>[" + info + "]}";
}

// The first entry of PluginDesc decides, so a device with a VstPluginInfo in front keeps its class
// even if an AuPluginInfo follows. Reverb needs no PluginDesc, but a PluginDevice must have one
// with at least one entry. A device that is already an AuPluginDevice stays as it is, so repeating
// the step does no harm.
TEST(VersionSteps34To64, V54MakesAudioUnitDevices) {
    ExpectStepCases(
        &TranslateV54, {54},
        {{"DeviceChain{Devices: RemoteableList[" + Plugin("PluginDevice", "AuPluginInfo{}, VstPluginInfo{}") + ", " +
              Plugin("PluginDevice", "VstPluginInfo{}, AuPluginInfo{}") + ", Reverb{}]}",
          "DeviceChain{Devices: RemoteableList[" + Plugin("AuPluginDevice", "AuPluginInfo{}, VstPluginInfo{}") + ", " +
              Plugin("PluginDevice", "VstPluginInfo{}, AuPluginInfo{}") + ", Reverb{}]}"},
         {"MasterDeviceChain{Devices: RemoteableList[" + Plugin("AuPluginDevice", "AuPluginInfo{}") + "]}", ""},
         {"AbstractTrackDeviceChain{Devices: RemoteableList[PluginDevice{}]}", "",
          MissingMember("PluginDesc", "PluginDevice")},
         {"PlayerDeviceChain{Devices: RemoteableList[" + Plugin("PluginDevice", "") + "]}", "",
          "List index out of range, class Slot<PluginInfo>"},
         {"DeviceChain{}", "", MissingMember("Devices", "DeviceChain")}});
}

// Truncation is toward zero: 1.7 becomes 1 and -2.5 becomes -2, where rounding down would give -3.
TEST(VersionSteps34To64, V56TruncatesTheKadrilloSettings) {
    const char *names[] = {"Interval", "Grid", "Gate", "Offset", "GridChance", "BasePitch"};
    std::string before = "Kadrillo{";
    std::string after = "Kadrillo{";
    std::string partial = "Kadrillo{";
    for (const char *name : names) {
        before += std::string(name) + ": " + TimeableFloats({1.7f, -2.5f}) + ", ";
        after += std::string(name) + ": " + TimeableFloats({1, -2}) + ", ";
        // The failing tree lacks BasePitch and holds whole numbers from the start. Truncating its
        // other settings leaves no trace, so the text is the same whether or not they were
        // converted before the error.
        if (std::string(name) != "BasePitch")
            partial += std::string(name) + ": " + TimeableFloats({1, -2}) + ", ";
    }
    ExpectStepCases(&TranslateV56, {56},
                    {{before + "On: Bool true}", after + "On: Bool true}"},
                     {partial + "On: Bool true}", "", MissingMember("BasePitch", "Kadrillo")}});
}

// The range text follows Manual directly and must start with a comma; an empty one gives a cutoff
// without a controller range.
std::string Ranged(const std::string &range) {
    return "AutoFilter{Cutoff: TimeableFloat{Manual: Float 1" + range + "}}";
}

// A maximum of 127 becomes 135 and the minimum stays 0. The range is optional, but one without Max
// is an error, and so is a filter without Cutoff.
TEST(VersionSteps34To64, V57WidensTheCutoffsControllerRange) {
    // Ends just before the number of Max, so each case adds the value and the closing braces.
    const std::string range = ", MidiControllerRange: Range{Min: RemoteableFloat{Value: Float 0}, Max: "
                              "RemoteableFloat{Value: Float ";
    ExpectStepCases(&TranslateV57, {57},
                    {{Ranged(range + "127}}"), Ranged(range + "135}}")},
                     {Ranged(""), ""},
                     {Ranged(", MidiControllerRange: Range{}"), "", MissingMember("Max", "Range")},
                     {"AutoFilter{}", "", MissingMember("Cutoff", "AutoFilter")}});
}

// The new mode starts as false, and a mode that is already there keeps its value, here true.
TEST(VersionSteps34To64, V58AndV59AddTheRetriggerMode) {
    // The tuples deduce plain character pointers for the class names, which gives both the same
    // type although the names differ in length; the braced list needs that.
    for (const auto &[step, version, className] :
         {std::tuple{&TranslateV58, 58, "QuellanGlobals"}, std::tuple{&TranslateV59, 59, "InstrumentVandrel"}}) {
        // A std::string is needed for the joins below, since two character pointers cannot be
        // added.
        const std::string name = className;
        ExpectStepCases(step, {version},
                        {{name + "{X: Int 1}", name + "{X: Int 1, RetriggerMode: RemoteableBool{Value: Bool false}}"},
                         {name + "{RetriggerMode: RemoteableBool{Value: Bool true}}", ""}});
    }
}

// Builds ParameterA alone; an empty parameters text is a band that was created but received
// nothing.
std::string Band(const std::string &name, const std::string &parameters) {
    return name + ": Eq8Band{ParameterA: Eq8BandParameter{" + parameters + "}}";
}

// Bands 4 to 7 have no counterpart in the old equaliser. They get a single IsOn event with the
// value false and no other parameter. The text starts with a comma because it always follows the
// first four bands.
std::string OffBands() {
    std::string text;
    for (int band = 4; band < 8; ++band)
        text += ", " + Band("Bands[" + std::to_string(band) + "]",
                            "IsOn: TimeableBool{ArrangerAutomation: ListAutomation{Events: RemoteableList[" +
                                step_testing::BoolEvent(-63072000.0, false) + "]}}");
    return text;
}

// The old members of band n of the four-band equaliser, with or without a mode.
std::string OldBand(int n, const std::string &mode) {
    // The number is both part of the member names and the value inside them, so a member that
    // landed in the wrong band would be visible.
    const std::string i = std::to_string(n);
    return "IsOn" + i + ": On{N: Int " + i + "}, " + (mode.empty() ? "" : "Mode" + i + ": " + mode + ", ") + "Freq" +
           i + ": Freq{N: Int " + i + "}, Gain" + i + ": Gain{N: Int " + i + "}, Q" + i + ": Q{N: Int " + i + "}";
}

// Old bands count from 1 and new ones from 0, so old band 1 is expected in Bands[0].
std::string NewBand(int n, const std::string &mode) {
    const std::string i = std::to_string(n);
    return Band("Bands[" + std::to_string(n - 1) + "]",
                "IsOn: On{N: Int " + i + "}, " + (mode.empty() ? "" : "Mode: " + mode + ", ") + "Freq: Freq{N: Int " +
                    i + "}, Gain: Gain{N: Int " + i + "}, Q: Q{N: Int " + i + "}");
}

// The mode table depends on the band. In band 1 the modes 0, 1, 2 become 2, 1, 0; in band 4 mode 2
// becomes 4 and 0 becomes 2. Old members are optional one by one: with just IsOn1 and Freq4 the
// first four bands still appear, two of them empty. In the case with mode 3, the 0 before it is
// already 2 and bands 4 to 7 are missing, so the switched-off bands are added last.
TEST(VersionSteps34To64, V61TurnsTheFourBandEqualiserIntoTheEightBandOne) {
    const std::string old = "Eq4{" + OldBand(1, TimeableEnums({0, 1, 2})) + ", " + OldBand(2, "") +
                            ", Gain: Float 1, " + OldBand(3, "") + ", " + OldBand(4, TimeableEnums({2, 0})) + "}";
    const std::string converted = "Eq8{Gain: Float 1, " + NewBand(1, TimeableEnums({2, 1, 0})) + ", " + NewBand(2, "") +
                                  ", " + NewBand(3, "") + ", " + NewBand(4, TimeableEnums({4, 2})) + OffBands() + "}";
    ExpectStepCases(
        &TranslateV61, {61},
        {{old, converted},
         {"Eq4{" + OldBand(1, "") + "}", "Eq8{" + NewBand(1, "") + ", " + Band("Bands[1]", "") + ", " +
                                             Band("Bands[2]", "") + ", " + Band("Bands[3]", "") + OffBands() + "}"},
         {"Eq4{IsOn1: On{}, Freq4: Freq{}}", "Eq8{" + Band("Bands[0]", "IsOn: On{}") + ", " + Band("Bands[1]", "") +
                                                 ", " + Band("Bands[2]", "") + ", " + Band("Bands[3]", "Freq: Freq{}") +
                                                 OffBands() + "}"},
         {"Eq4{" + OldBand(4, TimeableEnums({0, 3})) + "}",
          "Eq8{" + Band("Bands[0]", "") + ", " + Band("Bands[1]", "") + ", " + Band("Bands[2]", "") + ", " +
              NewBand(4, TimeableEnums({2, 3})) + "}",
          "Enum value out of range"},
         TStepCase("Eq8{}", "", "Class mismatch at Eq8").DirectOnly()});
}

std::string Sends(const std::vector<std::string> &sends) {
    std::string text = "SendTrack{DeviceChain: DeviceChain{TrackDevice: TrackDevice{Sends: RemoteableList[";
    for (std::size_t i = 0; i < sends.size(); ++i)
        text += (i > 0 ? ", " : "") + sends[i];
    return text + "]}}}";
}

// An inactive holder has its Active member behind Send, the place where the step adds it; without
// the flag there is no Active member at all, not one set to true.
std::string Send(const std::string &events, bool inactive = false) {
    return "SendHolder{Send: " + Timeable("TimeableFloat", events) +
           (inactive ? ", Active: RemoteableBool{Value: Bool false}}" : "}");
}

// A send is switched off when it has exactly one event and that event is not at or above the
// threshold. The threshold itself stays on, 1.0e-9 goes off, and so do negative values. Two events
// of 0 or no event leave the holder untouched.
TEST(VersionSteps34To64, V63SwitchesSilentSendsOff) {
    // A NaN compares false with everything, so a plain less-than test would leave this send on.
    // The expected result is off.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float threshold = 2.4586917e-8f;
    const std::vector<std::string> before = {Send(FloatEvents({0})),         Send(FloatEvents({threshold})),
                                             Send(FloatEvents({0, 0})),      Send(FloatEvents({1.0e-9f})),
                                             Send(FloatEvents({nan})),       Send(FloatEvents({})),
                                             Send(FloatEvents({-threshold}))};
    // Same order as the list before, so entries pair up by position; the first, fourth, fifth and
    // last are the ones switched off.
    const std::vector<std::string> after = {
        Send(FloatEvents({0}), true),         Send(FloatEvents({threshold})), Send(FloatEvents({0, 0})),
        Send(FloatEvents({1.0e-9f}), true),   Send(FloatEvents({nan}), true), Send(FloatEvents({})),
        Send(FloatEvents({-threshold}), true)};
    ExpectStepCases(&TranslateV63, {63},
                    {{Sends(before), Sends(after)},
                     {Sends({"SendHolder{}"}), "", MissingMember("Send", "SendHolder")},
                     {"SendTrack{DeviceChain: DeviceChain{TrackDevice: TrackDevice{}}}", "",
                      MissingMember("Sends", "TrackDevice")}});
}

std::string Note(float velocity) {
    return "MidiNoteEvent{Time: Double 1, OffVelocity: Float " + step_testing::FloatText(velocity) + "}";
}

// Values below 0.5 become 64: 0.49 and -1 change, while 0.5 itself and 100 stay. A NaN also
// becomes 64, so the condition has to hold for a value that fails every ordered comparison. A note
// without the member is an error and gets no default.
TEST(VersionSteps34To64, V64GivesNotesWithoutAnOffVelocityTheMiddleOne) {
    ExpectStepCases(&TranslateV64, {64},
                    {{Note(0.49f), Note(64)},
                     {Note(0.5f), ""},
                     {Note(std::numeric_limits<float>::quiet_NaN()), Note(64)},
                     {Note(-1), Note(64)},
                     {Note(100), ""},
                     {"MidiNoteEvent{}", "", MissingMember("OffVelocity", "MidiNoteEvent")}});
}

} // namespace
} // namespace NDocumentVersions
