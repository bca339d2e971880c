/*
 * Checks the document upgrade steps 12035 to 12049 by comparing small trees, written as text,
 * before and after a single step. Most tests go through a shared table runner, whose rows hold the
 * input, the expected tree and, for refused input, the error. Rows marked DirectOnly call the step
 * function itself, for node classes that the step's table entry does not hand over. The helpers
 * nest: element texts go into a list, and the list into a song or track, so ids and class names
 * must agree between them.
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
using step_testing::FloatEvent;
using step_testing::FloatText;
using step_testing::MissingMember;
using step_testing::NewTimeable;
using step_testing::RemoteableBool;
using step_testing::RemoteableEnum;
using step_testing::RemoteableInt;
using step_testing::TStepCase;

// Wraps algorithm texts in the song list that steps 12035, 12039, 12040, 12044 and 12047 walk
// through.
std::string Algorithms(const std::string &elements) { return "Song{NoteAlgorithms: RemoteableList[" + elements + "]}"; }

TEST(VersionSteps12031To12049, V12035RenamesTheNoteGenerators) {
    // Four algorithm classes get new names and ChordAlgorithm keeps its own. The former
    // BeatAlgorithm also loses eight members, so that just Seed is left, and the second row shows
    // that none of them is required.
    ExpectStepCases(
        &TranslateV12035, {12035},
        {{Algorithms("BeatAlgorithm{Pattern: Int 1, Seed: Int 2, PatternSize: Int 3, Accents: Int 4, "
                     "NumberOfRepetitions: Int 5, Repetitions: Int 6, StepDuration: Int 7, Pitch: Int 8, "
                     "Velocity: Int 9}, PermuteAlgorithm{A: Int 1}, MelodyAlgorithm{}, RandomAlgorithm{}, "
                     "ChordAlgorithm{}"),
          Algorithms("RhythmAlgorithm{Seed: Int 2}, RecombineAlgorithm{A: Int 1}, ShapeAlgorithm{}, SeedAlgorithm{}, "
                     "ChordAlgorithm{}")},
         {Algorithms("BeatAlgorithm{}"), Algorithms("RhythmAlgorithm{}")},
         {Algorithms(""), ""},
         {"OxilDocument{A: Int 1}", ""}});
}

// Builds the type and macro 2 of one engine. The automation target id is 5 for engine A and 6 for
// any other letter, and TrackWithYorra relies on that 5 to aim at engine A. The range of 0 to 1 is
// included to show that the step leaves it alone.
std::string Lfo(char engine, std::int32_t type, float macro) {
    const std::string prefix = std::string("YorraVoice_Engine") + engine + "_Lfo1_";
    return prefix + "GeneratorType: TimeableEnum{Manual: " + RemoteableEnum(type) + "}, " + prefix +
           "GeneratorMacro2: TimeableFloat{AutomationTarget: AutomationTarget{Id: Int " +
           std::to_string(engine == 'A' ? 5 : 6) + "}, Manual: RemoteableFloat{Value: Float " + FloatText(macro) +
           "}, MidiControllerRange: R{Min: RemoteableFloat{Value: Float 0}, Max: RemoteableFloat{Value: Float 1}}}";
}

std::string Yorra(const std::string &lfos) { return "InstrumentYorra{A: Int 1, " + lfos + "}"; }

// A MIDI track whose envelope aims at the macro 2 of engine A (id 5) of its synthesizer.
std::string TrackWithYorra(float event, const std::string &yorra) {
    // Event is the one automation value on the track, separate from the manual value inside yorra,
    // so a test can see which of the two the step converts. An instrument text without id 5 leaves
    // the envelope without a match.
    return "MidiTrack{AutomationEnvelopes: AutomationEnvelopes{Envelopes: RemoteableList[AutomationEnvelope{"
           "EnvelopeTarget: EnvelopeTarget{PointeeId: Int 5}, Automation: ArrangerAutomation{Events: RemoteableList[" +
           FloatEvent(0, event) + "]}}]}, DeviceChain: DeviceChain{DeviceChain: DeviceChain{Devices: RemoteableList[" +
           yorra + "]}}}";
}

TEST(VersionSteps12031To12049, V12036AndV12037RescaleTheYorraLfoMacro) {
    ExpectStepCases(
        &TranslateV12036, {12036},
        {{"InstrumentYorra{FiltersLinked: " + RemoteableBool(true) + ", A: Int 1}", "InstrumentYorra{A: Int 1}"},
         {"InstrumentYorra{A: Int 1}", ""}});
    // Although the message speaks of Tracks, an AudioTrack is refused with it too, as the last
    // direct row shows.
    const std::string wrongClass = "Incorrect node type for this translator. Should be InstrumentYorra or Tracks only.";
    // For type 2 the expected values fit 1 - 0.6 * x: 0 gives 1, 0.25 gives 0.85, 0.5 gives 0.7
    // and 1 gives 0.4. The slope is negative, so running the step twice would not restore or keep
    // a value. A type without a macro is accepted, but a type without its Manual is an error.
    ExpectStepCases(
        &TranslateV12037, {12037},
        {// Only the manual value of a type 2 engine changes; its range and its automation stay.
         {Yorra(Lfo('A', 1, 0.5f) + ", " + Lfo('B', 2, 0.5f)), Yorra(Lfo('A', 1, 0.5f) + ", " + Lfo('B', 2, 0.7f))},
         {Yorra(Lfo('A', 2, 1.0f) + ", " + Lfo('B', 2, 0.0f)), Yorra(Lfo('A', 2, 0.4f) + ", " + Lfo('B', 2, 1.0f))},
         {Yorra(Lfo('A', 2, 0.25f)), Yorra(Lfo('A', 2, 0.85f))},
         {"InstrumentYorra{YorraVoice_EngineA_Lfo1_GeneratorType: TimeableEnum{Manual: " + RemoteableEnum(2) + "}}",
          ""},
         {"InstrumentYorra{YorraVoice_EngineA_Lfo1_GeneratorType: TimeableEnum{}, "
          "YorraVoice_EngineA_Lfo1_GeneratorMacro2: TimeableFloat{}}",
          "", MissingMember("Manual", "TimeableEnum")},
         // The table hands the step no MIDI track: the entry's second class is " MidiTrack".
         {TrackWithYorra(0.5f, "Chorus{}"), ""},
         TStepCase("Chorus{}", "", wrongClass).DirectOnly()});
    // A MIDI track given directly converts the automation of its synthesizers' macros, not their values.
    ExpectStepCases(
        &TranslateV12037, {12037},
        {TStepCase(TrackWithYorra(0.5f, Yorra(Lfo('A', 2, 0.5f))), TrackWithYorra(0.7f, Yorra(Lfo('A', 2, 0.5f))))
             .DirectOnly(),
         TStepCase(TrackWithYorra(0.5f, Yorra(Lfo('A', 3, 0.5f))), "").DirectOnly(),
         TStepCase(TrackWithYorra(0.5f, Yorra(Lfo('B', 2, 0.5f))), "").DirectOnly(),
         TStepCase("AudioTrack{}", "", wrongClass).DirectOnly()});
}

// Takes the list class as an argument because the step changes it along with the member name and
// the element classes.
std::string Paths(const std::string &name, const std::string &listClass, const std::string &elements) {
    return name + ": " + listClass + "[" + elements + "]";
}

TEST(VersionSteps12031To12049, V12038MakesPatchFilePaths) {
    const std::string oldList = "List<VxDevicePathForApiAccessPreference>";
    const std::string newList = "List<VxPatchFilePathForApiAccessPreference>";
    const std::string oldPath = "VxDevicePathForApiAccessPreference{DevicePath: String \"a\", B: Int 1}";
    // B comes first because the renamed path is appended behind the members that stay.
    const std::string newPath = "VxPatchFilePathForApiAccessPreference{B: Int 1, PatchFilePath: String \"a\"}";
    const std::string prefs = "LegacyNoteEditingWarningPreferenceData{";
    // The input has the denied list first and the result the allowed one, so the step handles the
    // allowed list first. An element without DevicePath just changes class. The list class is
    // checked and replaced before the elements are looked at, which is why the X row ends with a
    // new list class around an unconverted element.
    ExpectStepCases(
        &TranslateV12038, {12038},
        {{prefs + Paths("DeniedVexaDevicePaths", oldList, oldPath) + ", A: Int 1, " +
              Paths("AllowedVexaDevicePaths", oldList, oldPath + ", VxDevicePathForApiAccessPreference{}") + "}",
          prefs + "A: Int 1, " +
              Paths("AllowedVexaPatchFilePaths", newList, newPath + ", VxPatchFilePathForApiAccessPreference{}") +
              ", " + Paths("DeniedVexaPatchFilePaths", newList, newPath) + "}"},
         {prefs + "A: Int 1}", ""},
         {prefs + Paths("AllowedVexaDevicePaths", "List<X>", "") + "}", "", ClassMismatch("List<X>")},
         {prefs + Paths("AllowedVexaDevicePaths", oldList, "X{}") + "}",
          prefs + Paths("AllowedVexaDevicePaths", newList, "X{}") + "}", ClassMismatch("X")},
         // The list has its new class when its rename is refused.
         {prefs + Paths("AllowedVexaDevicePaths", oldList, "") + ", AllowedVexaPatchFilePaths: Int 1}",
          prefs + Paths("AllowedVexaDevicePaths", newList, "") + ", AllowedVexaPatchFilePaths: Int 1}",
          AlreadyHasMember("LegacyNoteEditingWarningPreferenceData", "AllowedVexaPatchFilePaths")}});
}

// The inner list for steps 12039 and 12040. Both act on ChordAlgorithm by name, so they have to
// run before step 12044 gives that class another one.
std::string Chords(const std::string &elements) { return "ChordAlgorithm{Sequence: RemoteableList[" + elements + "]}"; }

// The root serves as a label that shows which elements survived and in what order.
std::string Chord(std::int32_t root) { return "ChordSequenceElement{Root: Int " + std::to_string(root) + "}"; }

TEST(VersionSteps12031To12049, V12039AndV12040TrimTheChordSequences) {
    const std::string empty = "EmptyChordSequenceElement{}";
    // The six elements have positions 0 to 5 and the chords sit at 1 and 4. The marks #1 and #4 in
    // the result mean that survivors keep their list ids and are not numbered again. A sequence of
    // nothing but empty elements ends up as an empty list.
    ExpectStepCases(
        &TranslateV12039, {12039},
        {{Algorithms(Chords(empty + ", " + Chord(1) + ", " + empty + ", " + empty + ", " + Chord(2) + ", " + empty) +
                     ", " + Chords(empty)),
          Algorithms(Chords("#1 " + Chord(1) + ", #4 " + Chord(2)) + ", " + Chords(""))},
         // Other algorithms keep their empty elements.
         {Algorithms("StacksAlgorithm{Sequence: RemoteableList[" + empty + "]}, ChordAlgorithm{}"), ""},
         {Algorithms(Chords(Chord(1) + ", " + Chord(2))), ""}});
    // Numbers the roots from 0 to count - 1, so chords(4) is exactly the beginning of chords(7)
    // and a cut at the wrong end would show.
    const auto chords = [](std::int32_t count) {
        std::string text;
        for (std::int32_t i = 0; i < count; ++i)
            text += (i == 0 ? "" : ", ") + Chord(i);
        return Chords(text);
    };
    // Sequences are cut to their first four elements: 7 and 5 both become 4, and 4 is the limit
    // that passes untouched. The ArpAlgorithm has five elements and keeps them, since the limit
    // applies to chord algorithms alone.
    ExpectStepCases(&TranslateV12040, {12040},
                    {{Algorithms(chords(7) + ", " + chords(5)), Algorithms(chords(4) + ", " + chords(4))},
                     {Algorithms(chords(4)), ""},
                     {Algorithms("ArpAlgorithm{Sequence: RemoteableList[" + Chord(0) + ", " + Chord(1) + ", " +
                                 Chord(2) + ", " + Chord(3) + ", " + Chord(4) + "]}"),
                      ""},
                     {"Song{A: Int 1}", ""}});
}

// Amount is carried along to show that changing the target leaves the rest of the connection as it
// was.
std::string Connection(const std::string &target) {
    return "ModulationConnection{TargetId: String \"" + target + "\", Amount: Float 0.5}";
}

TEST(VersionSteps12031To12049, V12041To12043SynthesizerAndChordSettings) {
    // The target must match as a whole, so the id ending in Volume2 is kept although it begins
    // with a renamed one. Unlike many steps here, this one demands its list: an instrument without
    // ModulationConnections is an error.
    ExpectStepCases(
        &TranslateV12041, {12041},
        {{"InstrumentYorra{ModulationConnections: RemoteableList[" + Connection("YorraVoice_EngineB_Volume") + ", " +
              Connection("YorraVoice_EngineA_Volume") + ", " + Connection("YorraVoice_EngineA_Volume2") + "]}",
          "InstrumentYorra{ModulationConnections: RemoteableList[" + Connection("YorraVoice_EngineB_AmpModulation") +
              ", " + Connection("YorraVoice_EngineA_AmpModulation") + ", " + Connection("YorraVoice_EngineA_Volume2") +
              "]}"},
         {"InstrumentYorra{A: Int 1}", "", MissingMember("ModulationConnections", "InstrumentYorra")},
         {"InstrumentYorra{ModulationConnections: RemoteableList[ModulationConnection{}]}", "",
          MissingMember("TargetId", "ModulationConnection")}});
    // A voice count of 3 becomes 2, while 4 passes. The member may be absent, but if it is there
    // it must hold a value.
    ExpectStepCases(&TranslateV12042, {12042},
                    {{"InstrumentYorra{UnisonVoices: " + RemoteableInt(3) + "}",
                      "InstrumentYorra{UnisonVoices: " + RemoteableInt(2) + "}"},
                     {"InstrumentYorra{UnisonVoices: " + RemoteableInt(4) + "}", ""},
                     {"InstrumentYorra{A: Int 1}", ""},
                     {"InstrumentYorra{UnisonVoices: RemoteableInt{}}", "", MissingMember("Value", "RemoteableInt")}});
    // The switch is added as false only where neither spelling of its name is found, so a stored
    // true is not overwritten.
    ExpectStepCases(&TranslateV12043, {12043},
                    {{"MidiChord{A: Int 1}",
                      "MidiChord{A: Int 1, SendPerNoteEventsToGeneratedNotes: " + RemoteableBool(false) + "}"},
                     // The switch as stored, and as the source names it.
                     {"MidiChord{SendPerNoteEventsToGeneratedNotes: " + RemoteableBool(true) + "}", ""},
                     {"MidiChord{mpSendPerNoteEventsToGeneratedNotes: " + RemoteableBool(true) + "}", ""}});
}

TEST(VersionSteps12031To12049, V12044AndV12047RenameChordAndArticulateAlgorithms) {
    // Only the class name changes, and the sequence inside moves along untouched.
    // ArticulateAlgorithm has to wait for step 12047.
    ExpectStepCases(&TranslateV12044, {12044},
                    {{Algorithms(Chords(Chord(1)) + ", ArticulateAlgorithm{}, ChordAlgorithm{}"),
                      Algorithms("StacksAlgorithm{Sequence: RemoteableList[" + Chord(1) +
                                 "]}, ArticulateAlgorithm{}, StacksAlgorithm{}")},
                     {"Song{A: Int 1}", ""}});
    // Both matching elements are renamed, not just the first, and a ChordAlgorithm between them is
    // no obstacle.
    ExpectStepCases(&TranslateV12047, {12047},
                    {{Algorithms("ArticulateAlgorithm{A: Int 1}, ChordAlgorithm{}, ArticulateAlgorithm{}"),
                      Algorithms("SpanAlgorithm{A: Int 1}, ChordAlgorithm{}, SpanAlgorithm{}")},
                     {Algorithms(""), ""}});
}

// The second stage has no Manual on purpose: the step has to skip it and still reach the third.
std::string Grendt(std::int32_t first, std::int32_t third) {
    return "Grendt{Stage1_Shaper_Type: TimeableEnum{Manual: " + RemoteableEnum(first) +
           "}, Stage2_Shaper_Type: TimeableEnum{}, Stage3_Shaper_Type: TimeableEnum{Manual: " + RemoteableEnum(third) +
           "}}";
}

// A track whose envelope aims at the first shaper (id 3) of the distortion in its chain.
std::string TrackWithGrendt(const std::string &trackClass, std::int32_t event) {
    // The target id 3 must equal the PointeeId above, or the step would find no envelope to
    // convert. The shaper has no manual value, so the event is all that can change.
    return trackClass + "{AutomationEnvelopes: AutomationEnvelopes{Envelopes: RemoteableList[AutomationEnvelope{" +
           "EnvelopeTarget: EnvelopeTarget{PointeeId: Int 3}, Automation: ArrangerAutomation{Events: RemoteableList[" +
           EnumEvent(0, event) + "]}}]}, DeviceChain: DeviceChain{DeviceChain: DeviceChain{Devices: RemoteableList[" +
           "Grendt{Stage1_Shaper_Type: TimeableEnum{AutomationTarget: AutomationTarget{Id: Int 3}}}]}}}";
}

TEST(VersionSteps12031To12049, V12045MovesTheGrendtShapers) {
    const std::string wrongClass = "Incorrect node type for this translator. Should be Grendt or Tracks only.";
    // Value 11 moves to 4, and 4, 5 and 10 each go up by one to make room, while 0 and 3 stay.
    // Both 12 and -1 lie outside the accepted range. Automation events follow the same mapping and
    // the same range check as manual values, and a track without devices is accepted.
    ExpectStepCases(&TranslateV12045, {12045},
                    {{Grendt(11, 4), Grendt(4, 5)},
                     {Grendt(0, 10), Grendt(0, 11)},
                     {Grendt(3, 12), Grendt(3, 12), "Enum out of range"},
                     // The earlier shapers stay converted.
                     {Grendt(5, -1), Grendt(6, -1), "Enum out of range"},
                     {TrackWithGrendt("AudioTrack", 11), TrackWithGrendt("AudioTrack", 4)},
                     {TrackWithGrendt("MasterTrack", 12), "", "Enum out of range"},
                     {"MidiTrack{DeviceChain: DeviceChain{}}", ""},
                     TStepCase("Chorus{}", "", wrongClass).DirectOnly()});
}

TEST(VersionSteps12031To12049, V12046AndV12049AddSwitches) {
    // The new switch is a complete automatable value set to true. An existing member is kept
    // whatever its type, here a plain Int 0.
    ExpectStepCases(&TranslateV12046, {12046},
                    {{"InstrumentYorra{A: Int 1}",
                      "InstrumentYorra{A: Int 1, MonoLegato: " + NewTimeable("Bool", "Bool", "true") + "}"},
                     {"InstrumentYorra{MonoLegato: Int 0}", ""}});
    // Older arpeggiators get the mode switched on, but a stored false is respected.
    ExpectStepCases(&TranslateV12049, {12049},
                    {{"MidiArpeggiator{A: Int 1}",
                      "MidiArpeggiator{A: Int 1, RandomStepsCompatibilityMode: " + RemoteableBool(true) + "}"},
                     {"MidiArpeggiator{RandomStepsCompatibilityMode: " + RemoteableBool(false) + "}", ""}});
}

TEST(VersionSteps12031To12049, V12048MarksTunedTracksAndDefaultPitches) {
    // The drum device is buried in the chains of another device, so the search has to go down the
    // whole tree of the track and not just its first device list.
    const std::string drums = "DeviceChain: DeviceChain{Devices: RemoteableList[Reverb{Chains: RemoteableList["
                              "DrumGroupDevice{}]}]}";
    // The text starts with the member name, so putting Default in front of it below yields the
    // complete DefaultReferencePitch member.
    const std::string pitch = "ReferencePitch: ReferencePitch{Octave: " + RemoteableInt(-2) + "}";
    // A track counts as tuned unless a DrumGroupDevice or an InstrumentBrantok is found in it. The
    // fourth row has drums and still ends up true, because an existing Tuned wins over the search.
    // An IsTuned that is already there is an error, whereas an existing DefaultReferencePitch is
    // simply kept.
    ExpectStepCases(
        &TranslateV12048, {12048},
        {{"MidiTrack{A: Int 1}", "MidiTrack{A: Int 1, IsTuned: " + RemoteableBool(true) + "}"},
         {"MidiTrack{" + drums + "}", "MidiTrack{" + drums + ", IsTuned: " + RemoteableBool(false) + "}"},
         {"MidiTrack{Devices: RemoteableList[InstrumentBrantok{}]}",
          "MidiTrack{Devices: RemoteableList[InstrumentBrantok{}], IsTuned: " + RemoteableBool(false) + "}"},
         // The old member is only renamed, whatever it holds.
         {"MidiTrack{Tuned: " + RemoteableBool(true) + ", " + drums + "}",
          "MidiTrack{" + drums + ", IsTuned: " + RemoteableBool(true) + "}"},
         {"MidiTrack{IsTuned: Int 1}", "", AlreadyHasMember("MidiTrack", "IsTuned")},
         {"TuningSystem{" + pitch + ", A: Int 1}", "TuningSystem{" + pitch + ", A: Int 1, Default" + pitch + "}"},
         {"TuningSystem{" + pitch + ", DefaultReferencePitch: Int 1}", ""},
         {"TuningSystem{A: Int 1}", ""}});
}

TEST(VersionSteps12031To12049, V12048CopiesTheReferencePitch) {
    const TPtr<LAbstractNode> system = step_testing::Tree("TuningSystem{ReferencePitch: P{A: Int 1}}");
    TranslateV12048(system.Get(), nullptr);
    // Compares node addresses, because two equal texts cannot tell a copy from one node hung in
    // two places. With a shared node, a later change to one pitch would also alter the other.
    EXPECT_NE(system->NodeAtPath("DefaultReferencePitch"), system->NodeAtPath("ReferencePitch"));
}

} // namespace
} // namespace NDocumentVersions
