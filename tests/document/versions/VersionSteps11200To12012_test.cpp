/*
 * Runs the upgrade steps for document versions 11201 to 12012 on small trees written as text and
 * compares the outcome with a second text. A case holds the tree before, the tree after and, where
 * the step is expected to fail, the error; an empty second text means that the tree stays as it
 * was. Failing cases therefore also pin how far a step got before it stopped, which fixes the
 * order of its work. Small builder functions compose the longer texts, and a test on node identity
 * covers what text cannot show.
 */
#include "document/versions/VersionSteps.h"
#include "remoteable_texts.h"
#include "step_cases.h"
#include "step_errors.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::ClassMismatch;
using step_testing::EnumEvent;
using step_testing::ExpectStepCases;
using step_testing::MissingMember;
using step_testing::NewTimeable;
using step_testing::RemoteableBool;
using step_testing::RemoteableEnum;
using step_testing::RemoteableInt;
using step_testing::TStepCase;

// DryWet is a bystander that stands in both the input and the expected text, so a step that
// touched more than RoomType would show up as a difference.
std::string Reverb(std::int32_t roomType) {
    return "Reverb{RoomType: TimeableEnum{Manual: " + RemoteableEnum(roomType) + "}, DryWet: Int 1}";
}

// A track whose envelope aims at the room type (id 7) of the reverb in its chain.
std::string TrackWithReverb(const std::string &trackClass, std::int32_t event, const std::string &manual) {
    // The number 7 ties the two halves together: it is the PointeeId of the envelope and the Id of
    // the AutomationTarget inside RoomType. The manual text is spliced in directly behind that
    // target, so it has to be empty or begin with a comma.
    return trackClass + "{AutomationEnvelopes: AutomationEnvelopes{Envelopes: RemoteableList[AutomationEnvelope{" +
           "EnvelopeTarget: EnvelopeTarget{PointeeId: Int 7}, Automation: ArrangerAutomation{Events: RemoteableList[" +
           EnumEvent(0, event) + "]}}]}, DeviceChain: DeviceChain{DeviceChain: DeviceChain{Devices: RemoteableList[" +
           "Reverb{RoomType: TimeableEnum{AutomationTarget: AutomationTarget{Id: Int 7}" + manual + "}}]}}}";
}

// The room types 0, 1 and 2 each move up by one: the plain device shows 0 to 1 and 2 to 3, the
// direct track cases below show 1 to 2. The old value 3 is already past the end, so it fails just
// as -1 does, and the tree keeps its value.
TEST(VersionSteps11200To12012, V11201RemapsTheReverbRoomType) {
    const std::string wrongClass = "Incorrect node type for this translator. Should be Reverb or Tracks only.";
    ExpectStepCases(
        &TranslateV11201, {11201},
        {{Reverb(0), Reverb(1)},
         {Reverb(2), Reverb(3)},
         {Reverb(3), "", "Enum out of range"},
         {Reverb(-1), "", "Enum out of range"},
         {"Reverb{DryWet: Int 1}", ""},
         {"Reverb{RoomType: TimeableEnum{}}", ""},
         // The table hands the step no other class.
         TStepCase("Chorus{RoomType: TimeableEnum{Manual: " + RemoteableEnum(0) + "}}", "", wrongClass).DirectOnly(),
         // The track remaps the automation; the device's own value is left to the device.
         {TrackWithReverb("AudioTrack", 0, ""), TrackWithReverb("AudioTrack", 1, "")},
         {TrackWithReverb("MidiTrack", 2, ""), TrackWithReverb("MidiTrack", 3, "")},
         {TrackWithReverb("GroupTrack", 3, ""), "", "Enum out of range"},
         {"SendTrack{Name: String \"a\"}", ""}});
    // Called directly with a track, the reverb's manual value stays; every track class counts, also one
    // the table does not hand the step.
    const std::string manual = ", Manual: " + RemoteableEnum(0);
    // The manual value is 0 before and after while the event goes from 1 to 2. These cases are
    // called directly because a run through the table would also reach the Reverb inside the track
    // and turn its manual 0 into 1.
    ExpectStepCases(
        &TranslateV11201, {11201},
        {TStepCase(TrackWithReverb("AudioTrack", 1, manual), TrackWithReverb("AudioTrack", 2, manual)).DirectOnly(),
         TStepCase(TrackWithReverb("PreHearTrack", 1, manual), TrackWithReverb("PreHearTrack", 2, manual))
             .DirectOnly()});
}

// Each converted member is taken out and added again at the end, which is why Volume moves to the
// front. The work goes oscillator 1, oscillator 2, depth: a missing Oscillator2_Type leaves the
// first one converted, and a depth without a Value leaves both converted.
TEST(VersionSteps11200To12012, V11202MakesTheOscillatorsAndTheDepthTimeable) {
    const std::string oscillators =
        "Oscillator1_Type: " + RemoteableEnum(2) + ", Oscillator2_Type: " + RemoteableEnum(0);
    // An enum keeps its number as an Int, hence the two type names. The last case below stores a
    // Float there instead and is refused before Oscillator1_Type has moved.
    const std::string timeableOscillators = "Oscillator1_Type: " + NewTimeable("Enum", "Int", "2") +
                                            ", Oscillator2_Type: " + NewTimeable("Enum", "Int", "0");
    ExpectStepCases(
        &TranslateV11202, {11202},
        {{"Tessirn{" + oscillators + ", Volume: Int 1, Global_PemmickDepth: RemoteableFloat{Value: Float 0.1}}",
          "Tessirn{Volume: Int 1, " + timeableOscillators +
              ", Global_PemmickDepth: " + NewTimeable("Float", "Float", "0.1") + "}"},
         {"Tessirn{Oscillator1_Type: " + RemoteableEnum(3) + "}",
          "Tessirn{Oscillator1_Type: " + NewTimeable("Enum", "Int", "3") + "}",
          MissingMember("Oscillator2_Type", "Tessirn")},
         {"Tessirn{" + oscillators + ", Global_PemmickDepth: RemoteableFloat{}}",
          "Tessirn{Global_PemmickDepth: RemoteableFloat{}, " + timeableOscillators + "}",
          MissingMember("Value", "RemoteableFloat")},
         {"Tessirn{Oscillator1_Type: RemoteableEnum{Value: Float 1}}", "",
          "Type mismatch: expected to get a value of type Int, but the document contained a value of type Float"}});
}

// Five steps that each rename one member of one class share the same three cases, so a row with
// the step, its version, the class and both names is all that differs.
TEST(VersionSteps11200To12012, RenamesOfVersions12001To12011) {
    struct TRename {
        TStepFunction *mStep;
        std::int32_t mVersion;
        std::string mClass;
        std::string mOld;
        std::string mNew;
    };
    const std::vector<TRename> renames{
        {&TranslateV12001, 12001, "TrackSendHolder", "Active", "EnabledByUser"},
        {&TranslateV12002, 12002, "AudioClip", "IsSongTempoMaster", "IsSongTempoLeader"},
        {&TranslateV12003, 12003, "MidiTrack", "ReWireSlaveMidiTargetId", "ReWireDeviceMidiTargetId"},
        {&TranslateV12004, 12004, "OmbrevoxSignalChain2", "FilterSlave", "FilterControllee"},
        {&TranslateV12011, 12011, "MidiClip", "NoteSpellingPreference", "AccidentalSpellingPreference"}};
    // The renamed member lands behind B, so a rename also changes the member order. A class
    // without the old member passes unchanged, and a member that already has the new name stops
    // the step.
    for (const TRename &r : renames) {
        ExpectStepCases(
            r.mStep, {r.mVersion},
            {{r.mClass + "{" + r.mOld + ": " + RemoteableBool(true) + ", B: Int 2}",
              r.mClass + "{B: Int 2, " + r.mNew + ": " + RemoteableBool(true) + "}"},
             {r.mClass + "{B: Int 2}", ""},
             // A refused name leaves the member where it was.
             {r.mClass + "{" + r.mOld + ": Int 1, " + r.mNew + ": Int 2}", "", AlreadyHasMember(r.mClass, r.mNew)}});
    }
}

// The closing brace of MidiNotes is left off on purpose: callers append either the brace alone or
// a further member that brings its own.
std::string Groups(const std::string &elements) {
    return "MidiNotes{Notes: RemoteableList[], NoteProbabilityGroups: RemoteableList[" + elements + "]";
}

// Groups are numbered from 1 in list order and NextId ends one past the last, so three groups get
// 1, 2, 3 and NextId 4. An empty or absent group list gets no generator at all.
TEST(VersionSteps11200To12012, V12005NumbersTheProbabilityGroups) {
    const std::string generator =
        ", ProbabilityGroupIdGenerator: NoteIdGenerator{NextId: RemoteableInt64{Value: Int64 4}}}";
    // The two failures show the order. A generator that exists already stops the step before a
    // group is numbered. A second group with its own GroupId stops it later: the first group has
    // its 1, and the new generator still holds the NextId 0 it was created with.
    ExpectStepCases(
        &TranslateV12005, {12005},
        {{Groups("NoteProbabilityGroup{A: Int 1}, NoteProbabilityGroup{}, NoteProbabilityGroup{}") + "}",
          Groups("NoteProbabilityGroup{A: Int 1, GroupId: Int64 1}, NoteProbabilityGroup{GroupId: Int64 2}, "
                 "NoteProbabilityGroup{GroupId: Int64 3}") +
              generator},
         {Groups("") + "}", ""},
         {"MidiNotes{Notes: RemoteableList[]}", ""},
         {Groups("NoteProbabilityGroup{}") + ", ProbabilityGroupIdGenerator: NoteIdGenerator{}}", "",
          AlreadyHasMember("MidiNotes", "ProbabilityGroupIdGenerator")},
         {Groups("NoteProbabilityGroup{}, NoteProbabilityGroup{GroupId: Int64 9}") + "}",
          Groups("NoteProbabilityGroup{GroupId: Int64 1}, NoteProbabilityGroup{GroupId: Int64 9}") +
              ", ProbabilityGroupIdGenerator: NoteIdGenerator{NextId: RemoteableInt64{Value: Int64 0}}}",
          AlreadyHasMember("NoteProbabilityGroup", "GroupId")}});
}

// Both steps change the class of a member in place, so its position and its content stay, and a
// RemoteableInt without a Value is accepted too.
TEST(VersionSteps11200To12012, V12007AndV12008MakeRangedInts) {
    // BankSelectCoarse is handled before BankSelectFine: in the last case the first is already
    // ranged when the RemoteableEnum in the second is refused.
    ExpectStepCases(
        &TranslateV12007, {12007},
        {{"MidiClip{ProgramChange: RemoteableInt{Value: Int 5}, BankSelectCoarse: RemoteableInt{}, A: Int 1}",
          "MidiClip{ProgramChange: RangedRemoteableInt{Value: Int 5}, BankSelectCoarse: "
          "RangedRemoteableInt{}, A: Int 1}"},
         {"MidiClip{BankSelectFine: RemoteableInt{}}", "MidiClip{BankSelectFine: RangedRemoteableInt{}}"},
         {"MidiClip{A: Int 1}", ""},
         {"MidiClip{BankSelectCoarse: RemoteableInt{}, BankSelectFine: RemoteableEnum{}}",
          "MidiClip{BankSelectCoarse: RangedRemoteableInt{}, BankSelectFine: RemoteableEnum{}}",
          ClassMismatch("RemoteableEnum")}});
    // A member that is ranged already is a class mismatch, so the step cannot be run twice over
    // the same FollowAction.
    ExpectStepCases(
        &TranslateV12008, {12008},
        {{"FollowAction{LoopIterations: RemoteableInt{Value: Int 1}}",
          "FollowAction{LoopIterations: RangedRemoteableInt{Value: Int 1}}"},
         {"FollowAction{A: Int 1}", ""},
         {"FollowAction{LoopIterations: RangedRemoteableInt{}}", "", ClassMismatch("RangedRemoteableInt")}});
}

// The switch is added as false behind the existing members, unless it is there under either of two
// names; then its value, here true, is kept. A Quellan without Globals is an error, not a case to
// skip.
TEST(VersionSteps11200To12012, V12009AddsThePerNotePitchBendSwitch) {
    ExpectStepCases(&TranslateV12009, {12009},
                    {{"Quellan{Globals: QuellanGlobals{A: Int 1}}",
                      "Quellan{Globals: QuellanGlobals{A: Int 1, PerNotePitchBendOn: " + RemoteableBool(false) + "}}"},
                     // The switch as stored, and as the source names it.
                     {"Quellan{Globals: QuellanGlobals{PerNotePitchBendOn: " + RemoteableBool(true) + "}}", ""},
                     {"Quellan{Globals: QuellanGlobals{mpPerNotePitchBendOn: " + RemoteableBool(true) + "}}", ""},
                     {"Quellan{A: Int 1}", "", MissingMember("Globals", "Quellan")}});
}

// The pitch that V12012 puts into a tuning system whose own list of pitches is empty.
const std::string kDefaultPitch = "ReferencePitch: ReferencePitch{Octave: " + RemoteableInt(-2) +
                                  ", NoteIndexWithinOctave: " + RemoteableInt(0) +
                                  ", FrequencyInHz: RemoteableDouble{Value: Double 8.175798915643707}}";

// The rest is placed behind the TuningSystem member, so it has to start with a comma when it is
// given.
std::string Song(const std::string &systems, const std::string &rest = "") {
    return "MidiSong{TuningSystem: RemoteableTuningSystems{Value: RemoteableList[" + systems + "]}" + rest + "}";
}

// The stored bool carries over as the value of the new timeable, and the member moves to the end.
// Without a Value the step fails before it takes the old member out, so the tree is unchanged.
TEST(VersionSteps11200To12012, V12010MakesTheSongScaleSwitchTimeable) {
    ExpectStepCases(
        &TranslateV12010, {12010},
        {{"MidiArpeggiator{UseSongScale: " + RemoteableBool(true) + ", Rate: Int 3}",
          "MidiArpeggiator{Rate: Int 3, UseSongScale: " + NewTimeable("Bool", "Bool", "true") + "}"},
         {"MidiArpeggiator{UseSongScale: " + RemoteableBool(false) + "}",
          "MidiArpeggiator{UseSongScale: " + NewTimeable("Bool", "Bool", "false") + "}"},
         {"MidiArpeggiator{Rate: Int 3}", ""},
         {"MidiArpeggiator{UseSongScale: RemoteableBool{}}", "", MissingMember("Value", "RemoteableBool")}});
}

// The step first replaces the list in ReferencePitch by its first element, or by the default when
// the list is empty, and then puts the tuning system into a new TuningSystems list. Further
// pitches are dropped. A second tuning system is neither read nor moved: the empty one here has no
// ReferencePitch, yet nothing fails.
TEST(VersionSteps11200To12012, V12012MovesTheTuningSystemIntoTheList) {
    const std::string emptyPitch = "TuningSystem{Name: String \"t\", ReferencePitch: P{Value: RemoteableList[]}}";
    const std::string withDefault = "TuningSystem{Name: String \"t\", " + kDefaultPitch + "}";
    const std::string givenPitch = "ReferencePitch{Octave: " + RemoteableInt(3) + "}";
    const std::string withGiven = "TuningSystem{Name: String \"t\", ReferencePitch: " + givenPitch + "}";
    // With a TuningSystems member already present the error comes late, so the pitch has been
    // replaced by then. An empty list of systems leaves the song alone and adds no TuningSystems.
    ExpectStepCases(
        &TranslateV12012, {12012},
        {{Song(emptyPitch), Song(withDefault, ", TuningSystems: RemoteableList[" + withDefault + "]")},
         {Song("TuningSystem{Name: String \"t\", ReferencePitch: P{Value: RemoteableList[" + givenPitch +
               ", ReferencePitch{}]}}, TuningSystem{}"),
          Song(withGiven + ", TuningSystem{}", ", TuningSystems: RemoteableList[" + withGiven + "]")},
         {Song(""), ""},
         {"MidiSong{A: Int 1}", ""},
         {Song(emptyPitch, ", TuningSystems: RemoteableList[]"), Song(withDefault, ", TuningSystems: RemoteableList[]"),
          AlreadyHasMember("MidiSong", "TuningSystems")},
         {"MidiSong{TuningSystem: RemoteableTuningSystems{}}", "", MissingMember("Value", "RemoteableTuningSystems")},
         {Song("TuningSystem{Name: String \"t\"}"), "", MissingMember("ReferencePitch", "TuningSystem")}});
}

// Text looks the same for a shared node and for a copy, so this test compares the nodes behind
// both paths: the list has to hold the very node that TuningSystem holds.
TEST(VersionSteps11200To12012, V12012SharesTheOneTuningSystemNode) {
    const TPtr<LAbstractNode> song =
        step_testing::Tree(Song("TuningSystem{ReferencePitch: P{Value: RemoteableList[]}}"));
    TranslateV12012(song.Get(), nullptr);
    EXPECT_EQ(song->NodeAtPath("TuningSystems/0"), song->NodeAtPath("TuningSystem/Value/0"));
}

} // namespace
} // namespace NDocumentVersions
