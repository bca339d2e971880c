/*
 * Checks how step 72 turns a group preset into a group device preset and how step 73 folds runs of
 * devices marked by GroupState into group devices. Both choose the kind of group from the device
 * classes at its two ends. Step 73 also rewrites routing targets that name a moved device, wraps
 * the device chains and splits player tracks by their sequencer. The helpers build a song before
 * and after from the same device texts. The last test runs an old song through the steps up to
 * 109, where each step has to accept the output of the earlier ones.
 */
#include "document/versions/VersionSteps72And73.h"

#include "document/versions/FaderLaws.h"
#include "document/versions/VersionSteps.h"
#include "step_cases.h"
#include "step_runner.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::ExpectStepCases;
using step_testing::MissingMember;
using step_testing::Timeable;
using step_testing::TimeableEnums;
using step_testing::TimeableFloats;
using step_testing::TStepCase;

TEST(VersionSteps72And73, EveryDeviceClassHasTheFlagsOfItsKind) {
    // The flags by class: 2 for audio effects, 4 for MIDI effects and 1 for instruments. They are
    // bits, so SGroupKind can test them singly.
    const std::vector<std::pair<std::int32_t, std::vector<const char *>>> rows = {
        {2,
         {"AutoFilter",   "AutoPan",    "Kadrillo",      "Chorus",  "Compressor",  "Compressor2", "Brisquel",
          "Tube",         "Eq8",        "FilterEQ3",     "Erosion", "FilterDelay", "Flanger",     "Gate",
          "Mottrel",      "Phaser",     "PingPongDelay", "Redux",   "Resonator",   "Reverb",      "Saturator",
          "Transmute",    "CrossDelay", "StereoGain",    "Tuner",   "Vinyl",       "LatencyTest", "BufferLatencyTest",
          "LatencyTestMs"}},
        {4,
         {"MidiArpeggiator", "MidiCcControl", "MidiChord", "MidiPitcher", "MidiRandom", "MidiScale", "MidiVelocity",
          "MidiLatencyTest", "MidiLatencyTestMs"}},
        {1, {"InstrumentBrantok", "Quellan", "OriginalVandrel"}}};
    // Counting the names and comparing with the size of the map catches the opposite mistake too:
    // a class in the map that has no row here.
    std::size_t count = 0;
    for (const auto &[flags, names] : rows) {
        for (const char *name : names) {
            EXPECT_EQ(SDeviceKindFlags(*step_testing::Compound(name)), flags) << name;
            ++count;
        }
    }
    EXPECT_EQ(SDeviceKindMap().size(), count);
    // The lookup is exact and has no default. InstrumentVandrel is the name before step 69, and by
    // now a device has to be called OriginalVandrel; "reverb" differs from a known class in its
    // case alone.
    for (const char *name : {"InstrumentVandrel", "reverb", "GroupDevice", ""})
        EXPECT_EQ(step_testing::NodeError([&] { SDeviceKindFlags(*step_testing::Compound(name)); }),
                  std::string("Unknown device class name \"") + name + "\" for a device in a group");
}

TEST(VersionSteps72And73, TheGroupKindComesFromTheFirstAndTheLastDevice) {
    struct Case {
        std::int32_t first, last, kind;
    };
    // The rows fit one rule. The kind is 1 if either end has bit 1, or if the first device has bit
    // 4 and the last has bit 2, since MIDI goes in and audio comes out. Otherwise a first device
    // with bit 4 gives 4, and the rest gives 2, even without flags. The order matters: 4 then 2 is
    // an instrument, 2 then 4 an audio effect.
    const std::vector<Case> cases = {{1, 1, 1}, {2, 1, 1}, {1, 4, 1}, {4, 2, 1}, {4, 4, 4}, {4, 1, 1},
                                     {2, 2, 2}, {2, 4, 2}, {0, 0, 2}, {6, 2, 1}, {5, 4, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(SGroupKind(c.first, c.last), c.kind) << c.first << " " << c.last;
}

std::string Preset(const std::string &device) { return "DevicePreset{Device: Slot<Device>[" + device + "{}]}"; }

std::string GroupPreset(const std::string &first, const std::string &last) {
    return "GroupPreset{Presets: RemoteableList[" + Preset(first) + ", " + Preset(last) + "], Name: String \"g\"}";
}

// The display switches a newly made group device starts with. They have no counterpart in the old
// data, so presets and songs get the same fixed values.
const std::string kSwitches = "IsBranchesListVisible: RemoteableBool{Value: Bool false}, AreDevicesVisible: "
                              "RemoteableBool{Value: Bool true}, AreMacroControlsVisible: RemoteableBool{Value: Bool "
                              "false}";

// The expected result of step 72: Name stays, the presets move unchanged into a single branch
// preset, and a group device with its switches is added. The classes of the branch and of the
// device both follow from the kind of the group.
std::string GroupDevicePreset(const std::string &first, const std::string &last, const std::string &branch,
                              const std::string &group) {
    return "GroupDevicePreset{Name: String \"g\", BranchPresets: List<GroupDeviceBranchPreset>[" + branch +
           "{DevicePresets: RemoteableList[" + Preset(first) + ", " + Preset(last) + "]}], Device: Slot<Device>[" +
           group + "{" + kSwitches + "}]}";
}

TEST(VersionSteps72And73, V72TurnsAGroupPresetIntoAGroupDevicePreset) {
    struct Kind {
        const char *first, *last, *branch, *group;
    };
    std::vector<TStepCase> cases;
    // Swapping the ends changes the result: MidiChord before Reverb makes an instrument group,
    // Reverb before MidiChord an audio effect group.
    for (const Kind &k : {Kind{"Reverb", "Reverb", "AudioEffectBranchPreset", "AudioEffectGroupDevice"},
                          Kind{"MidiChord", "Reverb", "InstrumentBranchPreset", "InstrumentGroupDevice"},
                          Kind{"MidiChord", "MidiScale", "MidiEffectBranchPreset", "MidiEffectGroupDevice"},
                          Kind{"Reverb", "Quellan", "InstrumentBranchPreset", "InstrumentGroupDevice"},
                          Kind{"Reverb", "MidiChord", "AudioEffectBranchPreset", "AudioEffectGroupDevice"}})
        cases.push_back({GroupPreset(k.first, k.last), GroupDevicePreset(k.first, k.last, k.branch, k.group)});
    // Only the first and the last preset count.
    cases.push_back({"GroupPreset{Presets: RemoteableList[" + Preset("Reverb") + ", " + Preset("Quellan") + ", " +
                         Preset("Gate") + "]}",
                     "GroupDevicePreset{BranchPresets: List<GroupDeviceBranchPreset>[AudioEffectBranchPreset{"
                     "DevicePresets: RemoteableList[" +
                         Preset("Reverb") + ", " + Preset("Quellan") + ", " + Preset("Gate") +
                         "]}], Device: Slot<Device>[AudioEffectGroupDevice{" + kSwitches + "}]}"});
    // The last device is looked up as well as the first, so one unknown class at the end is enough
    // to refuse the preset.
    cases.push_back(
        {GroupPreset("Reverb", "Unknown"), "", "Unknown device class name \"Unknown\" for a device in a group"});
    // An empty group has no first preset to take the kind from, and the list's range error is
    // passed on.
    cases.push_back({"GroupPreset{Presets: RemoteableList[]}", "", "List index out of range, class RemoteableList"});
    cases.push_back(
        {"GroupPreset{Presets: RemoteableList[DevicePreset{}]}", "", MissingMember("Device", "DevicePreset")});
    ExpectStepCases(&TranslateV72, {72}, cases);
}

// A device with its place in a group: 0 is outside, 1 starts a group, 2 is inside and 3 ends it.
// The state stays on the device after it has been moved.
std::string State(const std::string &device, std::int32_t state) {
    return device + "{GroupState: RemoteableInt{Value: Int " + std::to_string(state) + "}}";
}

std::string Target(const std::string &target) {
    return "Routable{Target: RemoteableString{Value: String \"" + target + "\"}}";
}

// A song whose one send track (id 3) holds the devices, with routables of the whole document.
std::string Song(const std::string &devices, const std::string &routings = "") {
    // The master and pre-hear tracks are there because the step requires them. Devices given
    // without an id are numbered by position from 0.
    return "Song{Tracks: RemoteableList[#3 SendTrack{DeviceChain: DeviceChain{Devices: RemoteableList[" + devices +
           "]}}], PreHearTrack: PreHearTrack{DeviceChain: DeviceChain{Devices: RemoteableList[]}}, MasterTrack: "
           "MasterTrack{MasterChain: MasterDeviceChain{Devices: RemoteableList[]}}, Routings: RemoteableList[" +
           routings + "]}";
}

// What the step makes of the other two chains, even when they hold no devices: each gets its own
// class and an inner chain that takes over the list.
const std::string kOtherChains = "PreHearTrack: PreHearTrack{DeviceChain: PreHearTrackDeviceChain{DeviceChain: "
                                 "AudioToAudioDeviceChain{Devices: RemoteableList[]}}}, MasterTrack: "
                                 "MasterTrack{MasterChain: MasterTrackDeviceChain{DeviceChain: "
                                 "AudioToAudioDeviceChain{Devices: RemoteableList[]}}}";

// The counterpart of Song. The devices text has to state the ids the step leaves, because moving
// devices into a group creates gaps and new numbers.
std::string Grouped(const std::string &devices, const std::string &routings = "") {
    return "Song{Tracks: RemoteableList[#3 SendTrack{DeviceChain: SendTrackDeviceChain{DeviceChain: "
           "AudioToAudioDeviceChain{Devices: RemoteableList[" +
           devices + "]}}}], " + kOtherChains + ", Routings: RemoteableList[" + routings + "]}";
}

std::string GroupDevice(const std::string &kind, const std::string &devices) {
    const std::string branch = kind == "AudioEffect" ? "AudioEffectBranch" : kind + "Branch";
    // The inner chain is named after what enters and leaves the group: audio to audio, MIDI to
    // audio for an instrument, MIDI to MIDI.
    const std::string chain = kind == "AudioEffect"  ? "AudioToAudioDeviceChain"
                              : kind == "Instrument" ? "MidiToAudioDeviceChain"
                                                     : "MidiToMidiDeviceChain";
    // A folded group has one branch and in it one chain, both with id 0. This branch is the B0 in
    // the rewritten routing targets.
    return kind + "GroupDevice{" + kSwitches + ", Branches: RemoteableList[#0 " + branch +
           "{DeviceChain: Slot<EditableDeviceChain>[#0 " + chain + "{Devices: RemoteableList[" + devices + "]}]}]}";
}

TEST(VersionSteps72And73, V73FoldsEveryMarkedRunIntoAGroupDevice) {
    // Devices 5, 1 and 2 move into the group, which takes the chain's next id 7.
    const std::string devices = "#0 " + State("Reverb", 0) + ", #5 " + State("Chorus", 1) + ", #1 " +
                                State("Redux", 2) + ", #2 " + State("Gate", 3) + ", #6 " + State("Tube", 0);
    // Inside the group the devices are numbered afresh in their order, so 5, 1 and 2 become 0, 1
    // and 2.
    const std::string group = "#0 " + State("Chorus", 1) + ", #1 " + State("Redux", 2) + ", #2 " + State("Gate", 3);
    const std::string folded =
        "#0 " + State("Reverb", 0) + ", #7 " + GroupDevice("AudioEffect", group) + ", #6 " + State("Tube", 0);
    // Device 5 becomes 7.B0,0: group 7, branch 0, device 0. Whatever follows the device id is
    // kept, even if it is empty or has several parts. The other targets stay: 50 merely begins
    // like 5, one has no part after the id, others name another track or a device that was not
    // moved, and AudioIn goes with DeviceOut, not with DeviceIn.
    const std::vector<std::pair<std::string, std::string>> targets = {
        {"AudioIn/Track.3/DeviceOut.5.Main", "AudioIn/Track.3/DeviceOut.7.B0,0.Main"},
        {"AudioOut/Track.3/DeviceIn.1.Main", "AudioOut/Track.3/DeviceIn.7.B0,1.Main"},
        {"MidiIn/Track.3/DeviceOut.2.", "MidiIn/Track.3/DeviceOut.7.B0,2."},
        {"MidiOut/Track.3/DeviceIn.5.x.y", "MidiOut/Track.3/DeviceIn.7.B0,0.x.y"},
        {"AudioIn/Track.3/DeviceOut.50.Main", "AudioIn/Track.3/DeviceOut.50.Main"},
        {"AudioIn/Track.3/DeviceOut.5", "AudioIn/Track.3/DeviceOut.5"},
        {"AudioIn/Track.4/DeviceOut.5.Main", "AudioIn/Track.4/DeviceOut.5.Main"},
        {"AudioIn/Track.3/DeviceOut.0.Main", "AudioIn/Track.3/DeviceOut.0.Main"},
        {"AudioIn/Track.3/DeviceIn.5.Main", "AudioIn/Track.3/DeviceIn.5.Main"},
        {"MidiIn/Track.-1/DeviceOut.5.Main", "MidiIn/Track.-1/DeviceOut.5.Main"}};
    std::string before;
    std::string after;
    // Builds the lists before and after in the same order, so a routing stays at its position and
    // is compared with its own expected target.
    for (const auto &[old, rewritten] : targets) {
        before += (before.empty() ? "" : ", ") + Target(old);
        after += (after.empty() ? "" : ", ") + Target(rewritten);
    }
    // A routable without a target, and one inside a routable, which is not searched.
    before += ", Routable{}, Routable{Target: RemoteableString{Value: String \"x\"}, Inner: " +
              Target("AudioIn/Track.3/DeviceOut.5.Main") + "}";
    after += ", Routable{}, Routable{Target: RemoteableString{Value: String \"x\"}, Inner: " +
             Target("AudioIn/Track.3/DeviceOut.5.Main") + "}";
    // The side chain of a device of the group names a device that moves into it after it.
    const std::string sideChained =
        "#5 Chorus{GroupState: RemoteableInt{Value: Int 1}, SideChain: " + Target("AudioIn/Track.3/DeviceOut.1.Main") +
        "}, #1 " + State("Redux", 3);
    // The highest id is 5, so the group gets 6. Chorus is already inside the unfinished group when
    // Redux moves, so the search for targets has to reach into that group too, or this side chain
    // would keep pointing at device 1.
    const std::string sideChainFollowed =
        "#6 " +
        GroupDevice("AudioEffect", "#0 Chorus{GroupState: RemoteableInt{Value: Int 1}, SideChain: " +
                                       Target("AudioIn/Track.3/DeviceOut.6.B0,1.Main") + "}, #1 " + State("Redux", 3));
    // Without stated ids the next free one is the number of devices, so two devices fold into
    // group 2 and three into group 3. Quellan in the middle of a run does not make it an
    // instrument group, since just the ends count.
    ExpectStepCases(
        &TranslateV73, {73},
        {{Song(devices, before), Grouped(folded, after)},
         {Song(sideChained), Grouped(sideChainFollowed)},
         {Song(""), Grouped("")},
         {Song(State("Reverb", 0) + ", " + State("Tube", 0)),
          Grouped("#0 " + State("Reverb", 0) + ", #1 " + State("Tube", 0))},
         // The first device without a state ends the grouping; the rest stays as it is.
         {Song(State("Reverb", 0) + ", Gate{}, " + State("Chorus", 1)),
          Grouped("#0 " + State("Reverb", 0) + ", #1 Gate{}, #2 " + State("Chorus", 1))},
         {Song(State("MidiChord", 1) + ", " + State("Reverb", 3)),
          Grouped("#2 " + GroupDevice("Instrument", "#0 " + State("MidiChord", 1) + ", #1 " + State("Reverb", 3)))},
         {Song(State("MidiChord", 1) + ", " + State("MidiScale", 3)),
          Grouped("#2 " + GroupDevice("MidiEffect", "#0 " + State("MidiChord", 1) + ", #1 " + State("MidiScale", 3)))},
         {Song(State("Reverb", 1) + ", " + State("Quellan", 2) + ", " + State("Gate", 3)),
          Grouped("#3 " + GroupDevice("AudioEffect", "#0 " + State("Reverb", 1) + ", #1 " + State("Quellan", 2) +
                                                         ", #2 " + State("Gate", 3)))},
         // Two groups in a row: the second takes the next id after the first.
         {Song(State("Reverb", 1) + ", " + State("Gate", 3) + ", " + State("Tube", 1) + ", " + State("Redux", 3)),
          Grouped("#4 " + GroupDevice("AudioEffect", "#0 " + State("Reverb", 1) + ", #1 " + State("Gate", 3)) +
                  ", #5 " + GroupDevice("AudioEffect", "#0 " + State("Tube", 1) + ", #1 " + State("Redux", 3)))}});
}

// A failed grouping stops the step: the devices already moved are gone with their unfinished group.
TEST(VersionSteps72And73, V73RefusesGroupStatesThatDoNotNest) {
    // The chain already has its new class, but its devices are not yet in an inner chain. This
    // pins the order: rename, then group, then wrap.
    const std::string chainBefore =
        "Song{Tracks: RemoteableList[#3 SendTrack{DeviceChain: SendTrackDeviceChain{Devices: "
        "RemoteableList[";
    // The pre-hear and master chains are still in their old form, since the tracks are converted
    // before them and the error ends the step.
    const auto failed = [&](const std::string &left) {
        return chainBefore + left +
               "]}}], PreHearTrack: PreHearTrack{DeviceChain: DeviceChain{Devices: RemoteableList[]}}, MasterTrack: "
               "MasterTrack{MasterChain: MasterDeviceChain{Devices: RemoteableList[]}}, Routings: RemoteableList[]}";
    };
    // A device is taken out of the chain as soon as it is accepted, so after a start followed by a
    // wrong state only the second device is left. The kind is looked up when the group closes:
    // with the unknown Synth both devices have gone by then. A device without a state ends the run
    // like the end of the list, which is an error while a group is open.
    ExpectStepCases(&TranslateV73, {73},
                    {{Song(State("Reverb", 3)), failed("#0 " + State("Reverb", 3)),
                      "GroupState claims device is end of a group but no start of group was found"},
                     {Song(State("Reverb", 2)), failed("#0 " + State("Reverb", 2)),
                      "GroupState claims device is in a group but no start of group was found"},
                     {Song(State("Reverb", 1) + ", " + State("Gate", 0)), failed("#1 " + State("Gate", 0)),
                      "Device is in a group but GroupState claims it isn't"},
                     {Song(State("Reverb", 1) + ", " + State("Gate", 1)), failed("#1 " + State("Gate", 1)),
                      "Device is start of group but we are already in a group"},
                     {Song(State("Reverb", 1) + ", " + State("Gate", 2)), failed(""), "'End of group' device missing"},
                     {Song(State("Reverb", 1) + ", Gate{}"), failed("#1 Gate{}"), "'End of group' device missing"},
                     {Song(State("Reverb", 0) + ", " + State("Gate", 5)),
                      failed("#0 " + State("Reverb", 0) + ", #1 " + State("Gate", 5)), "Unknown GroupState value: 5"},
                     {Song(State("Reverb", 1) + ", " + State("Synth", 3)), failed(""),
                      "Unknown device class name \"Synth\" for a device in a group"}});
}

// A track before the split, with its sequencer in a list called PlayerDevice. The freeze text is
// put right behind the devices, so it is empty or starts with a comma. The routing to device 1
// shows that track ids are taken from the list, here 2.
std::string PlayerTrack(const std::string &sequencer, const std::string &freeze) {
    return "Song{Tracks: RemoteableList[#2 PlayerTrack{DeviceChain: PlayerDeviceChain{PlayerDevice: RemoteableList[" +
           sequencer + "{ClipSlotList: RemoteableList[ClipSlot{}, ClipSlot{}]}], Devices: RemoteableList[" +
           State("Reverb", 1) + ", " + State("Gate", 3) + "]" + freeze +
           "}}], PreHearTrack: PreHearTrack{DeviceChain: DeviceChain{Devices: RemoteableList[]}}, MasterTrack: "
           "MasterTrack{MasterChain: MasterDeviceChain{Devices: RemoteableList[]}}, Routings: RemoteableList[" +
           Target("AudioIn/Track.2/DeviceOut.1.Main") + "]}";
}

// The expected track. Its class, its chain's class and the inner chain's class depend on the
// sequencer, which itself becomes MainSequencer without the list around it.
std::string Track(const std::string &track, const std::string &chain, const std::string &wrapper,
                  const std::string &sequencer, const std::string &freeze) {
    return "Song{Tracks: RemoteableList[#2 " + track + "{DeviceChain: " + chain + "{DeviceChain: " + wrapper +
           "{Devices: RemoteableList[#2 " +
           GroupDevice("AudioEffect", "#0 " + State("Reverb", 1) + ", #1 " + State("Gate", 3)) +
           "]}, MainSequencer: " + sequencer +
           "{ClipSlotList: RemoteableList[#0 ClipSlot{}, #1 ClipSlot{}]}, FreezeSequencer: " + freeze + "}}], " +
           kOtherChains + ", Routings: RemoteableList[" + Target("AudioIn/Track.2/DeviceOut.2.B0,1.Main") + "]}";
}

TEST(VersionSteps72And73, V73SplitsPlayerTracksByTheirSequencer) {
    // Without a freeze sequencer one is made with as many empty clip slots as the main sequencer
    // has. Their ids run downwards, 1 before 0, and are compared too.
    const std::string emptyFreeze = "AudioSequencer{ClipSlotList: RemoteableList[#1 ClipSlot{}, #0 ClipSlot{}]}";
    const std::string otherTrack = "Song{Tracks: RemoteableList[AudioTrack{}]}";
    // A freeze sequencer that exists is taken out of its list unchanged, whatever kind the main
    // one is. The step converts the tracks before it asks for the pre-hear track, so a song with
    // no tracks gets as far as that error. An AudioTrack is refused because the step expects the
    // old PlayerTrack.
    ExpectStepCases(
        &TranslateV73, {73},
        {{PlayerTrack("AudioSequencer", ""),
          Track("AudioTrack", "AudioTrackDeviceChain", "AudioToAudioDeviceChain", "AudioSequencer", emptyFreeze)},
         {PlayerTrack("MidiSequencer", ""),
          Track("MidiTrack", "MidiTrackDeviceChain", "MidiToAudioDeviceChain", "MidiSequencer", emptyFreeze)},
         {PlayerTrack("MidiSequencer", ", FreezeSequencer: RemoteableList[AudioSequencer{Frozen: Bool true}]"),
          Track("MidiTrack", "MidiTrackDeviceChain", "MidiToAudioDeviceChain", "MidiSequencer",
                "AudioSequencer{Frozen: Bool true}")},
         {otherTrack, "", "Unknown track type AudioTrack found"},
         {"Song{Tracks: RemoteableList[]}", "", MissingMember("PreHearTrack", "Song")},
         {"Song{}", "", MissingMember("Tracks", "Song")}});
    // This case is run by hand so that the half-converted song can be looked at afterwards.
    const TPtr<LAbstractNode> song = step_testing::Tree(PlayerTrack("WarperDevice", ""));
    EXPECT_EQ(step_testing::NodeError([&] { TranslateV73(song.Get(), song.Get()); }),
              "Sequencer type for PlayerTrack is not an AudioSequencer or a MidiSequencer");
    // The group was built before the sequencer was looked at.
    EXPECT_EQ(song->NodeAtPath("Tracks/0/DeviceChain/Devices")->Count(), 1);
    // The same song can be used again although its conversion stopped halfway, because a missing
    // root is reported ahead of its other problems.
    EXPECT_EQ(step_testing::NodeError([&] { TranslateV73(song.Get(), nullptr); }),
              "Version step 73 needs the document root");
}

TEST(VersionSteps72And73, V73PartsAsOperationsOfTheirOwn) {
    // The master track is not in the list of tracks, so routings name it with the fixed number -1.
    const TPtr<LAbstractNode> root = step_testing::Tree(
        "Song{MasterChain: MasterDeviceChain{Devices: RemoteableList[" + State("Reverb", 1) + ", " + State("Gate", 3) +
        "]}, Routings: RemoteableList[" + Target("AudioIn/Track.-1/DeviceOut.1.Main") + "]}");
    // This function takes the chain itself and the root, which it needs to find the routings to
    // rewrite.
    SConvertMasterTrackChain(*root->Member("MasterChain"), *root);
    EXPECT_EQ(step_testing::TreeText(*root),
              step_testing::Canonical(
                  "Song{MasterChain: MasterTrackDeviceChain{DeviceChain: AudioToAudioDeviceChain{Devices: "
                  "RemoteableList[#2 " +
                  GroupDevice("AudioEffect", "#0 " + State("Reverb", 1) + ", #1 " + State("Gate", 3)) +
                  "]}}, Routings: RemoteableList[" + Target("AudioIn/Track.-1/DeviceOut.2.B0,1.Main") + "]}"));
    // The pre-hear track has the number -2 in routings.
    const TPtr<LAbstractNode> preHear = step_testing::Tree(
        "Song{PreHear: PreHearTrack{DeviceChain: DeviceChain{Devices: RemoteableList[" + State("Reverb", 1) + ", " +
        State("Gate", 3) + "]}}, Routings: RemoteableList[" + Target("AudioOut/Track.-2/DeviceIn.0.Main") + "]}");
    // Unlike the master's function, this one is given the track and finds the chain below it.
    SConvertPreHearTrackChain(*preHear->Member("PreHear"), *preHear);
    EXPECT_EQ(step_testing::Value(preHear->NodeAtPath("Routings/0/Target/Value")).GetValue<TString>().ToStdString(),
              "AudioOut/Track.-2/DeviceIn.2.B0,0.Main");
}

// An old song through every step up to 109 as the reader runs them: the steps meet each other's
// output (the master chain of 1 grouped by 73, the empty output routable of 39 met by 73 and 83).
TEST(VersionSteps72And73, AnOldSongThroughTheStepsUpTo109) {
    // A volume in the oldest form: a plain Automation with one event at time 0 and the fader
    // position 0.5. Both the master and the pre-hear track use it.
    const std::string volume =
        "Volume: TimeableFloat{ArrangerAutomation: Automation{Events: RemoteableList[FloatEvent{Time: Double 0, "
        "Value: Float 0.5}]}}";
    // Tempo and signature lie in the transport, and the master's devices below its track chain.
    // The steps have to move them before 73 can find the master chain by its later name.
    const TPtr<LAbstractNode> song = step_testing::Tree(
        "Song{Transport: Transport{Bpm: RemoteableFloat{Value: Float 120}, SignatureNumerator: RemoteableFloat{Value: "
        "Float 3}, SignatureDenominator: RemoteableFloat{Value: Float 2}}, MasterTrack: MasterTrack{Groups: "
        "RemoteableList[], ClipSlotList: RemoteableList[], DeviceChain: DeviceChain{TrackDevice: TrackDevice{" +
        volume + "}, Devices: RemoteableList[" + State("Chorus", 1) + ", " + State("Redux", 3) +
        "]}}, PreHearTrack: PreHearTrack{Groups: RemoteableList[], ClipSlotList: RemoteableList[], DeviceChain: "
        "DeviceChain{TrackDevice: TrackDevice{" +
        volume +
        ", IORemoteables: IORemoteables{InRoutingDevice: RemoteableString{Value: String \"None\"}, InRoutingIndex: "
        "RemoteableInt{Value: Int 0}, OutRoutingIndex: RemoteableInt{Value: Int -2}}}, Devices: RemoteableList[]}}, "
        "Tracks: RemoteableList[], Routings: RemoteableList[" +
        Target("AudioOut/Track.-1/DeviceIn.1.Main") + "]}");
    // NodeError returns this text when nothing is thrown, so a failing step shows its message in
    // the test output.
    EXPECT_EQ(step_testing::NodeError([&] { step_testing::RunSteps(*song, 0, 109); }), "no error");

    const auto text = [&song](const char *path) { return step_testing::TreeText(*song->NodeAtPath(path)); };
    // A value as it looks at the end: the list has its new class, and its single event sits at the
    // same early time whatever the value.
    const auto event = [](float value) {
        return "TimeableFloat{ArrangerAutomation: ListAutomation{Events: RemoteableList[#0 " +
               step_testing::FloatEvent(-63072000.0, value) + "]}}";
    };
    // The last three members are not in the song at the start. The steps append them, and the
    // order of the names shows that the old ones stay in front.
    EXPECT_EQ(step_testing::MemberNames(*song),
              (std::vector<std::string>{"Transport", "MasterTrack", "PreHearTrack", "Tracks", "Routings",
                                        "LatencyCompensation", "CrossfadeCurve", "UseWarperLegacyHiQMode"}));
    // The run of Chorus and Redux is folded in the master chain too, which had the ids 0 and 1 and
    // so gives the group id 2.
    EXPECT_EQ(text("MasterTrack/MasterChain/DeviceChain/Devices"),
              step_testing::Canonical(
                  "RemoteableList[#2 " +
                  GroupDevice("AudioEffect", "#0 " + State("Chorus", 1) + ", #1 " + State("Redux", 3)) + "]"));
    // The volume has gone through the fader conversion, the tempo is the transport's 120, and the
    // numerator 3 over denominator 2 is stored as the single value 200. The device chain is
    // inserted as found, because its devices have just been compared.
    EXPECT_EQ(
        text("MasterTrack/MasterChain"),
        step_testing::Canonical("MasterTrackDeviceChain{MasterDevice: MasterTrackDevice{Volume: " +
                                event(SConvertFaderPosition(0.5f, 1)) + ", Tempo: " + event(120) +
                                ", AutomationViewBottom: UserFloat{Value: Float 100}, "
                                "AutomationViewTop: UserFloat{Value: Float 140}, TimeSignature: " +
                                Timeable("TimeableTimeSignature", "#0 " + step_testing::EnumEvent(-63072000.0, 200)) +
                                "}, DeviceChain: " + text("MasterTrack/MasterChain/DeviceChain") + "}"));
    // The target named device 1 of the master before the grouping and follows it into the group.
    EXPECT_EQ(text("Routings"),
              step_testing::Canonical("RemoteableList[#0 " + Target("AudioOut/Track.-1/DeviceIn.2.B0,1.Main") + "]"));
    EXPECT_EQ(text("PreHearTrack/DeviceChain/AudioInputRoutable"),
              "Routable{Target: RemoteableString{Value: String \"AudioIn/None\"}}");
    // The output index -2 has no name in the new form, so the routable is left without a target,
    // and the later steps have to accept it like that.
    EXPECT_EQ(text("PreHearTrack/DeviceChain/AudioOutputRoutable"), "Routable{}");
    EXPECT_EQ(song->NodeAtPath("PreHearTrack/DeviceChain")->ClassId().Name().ToStdString(), "PreHearTrackDeviceChain");
}

} // namespace
} // namespace NDocumentVersions
