/*
 * Checks the document translation steps for versions 90 to 109 by running them on small trees
 * written as text. Small string builders put together the texts before and after a step, and
 * tables of cases pair the two, with a third entry where the step must end in an error.
 * ExpectStepCases runs such a table against one step. The index arithmetic behind time signatures
 * and the move of a section into a holder are also called directly. An expected text beside an
 * error shows how far the step had changed the tree when it failed, since earlier changes are not
 * rolled back.
 */
#include "document/versions/VersionSteps90To109.h"

#include "document/versions/VersionSteps.h"
#include "step_cases.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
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

// Yields a whole member, name included but without a separator, so callers add the comma
// themselves when it follows another member.
std::string Bool(const std::string &name, bool value) {
    return name + ": RemoteableBool{Value: Bool " + (value ? "true" : "false") + "}";
}

// Wraps a single event, with the same fixed time that Signature uses, into a TimeableBool. It is
// the switch expected wherever a step has to create one instead of moving an existing one.
std::string OnEvent(bool value) { return Timeable("TimeableBool", step_testing::BoolEvent(-63072000.0, value)); }

TEST(VersionSteps90To109, V90V94V97AddFixedSwitches) {
    // A Saturator that already has PreDcFilter is accepted without an error, unlike the Reverb in
    // V97, where a second StereoSeparationOnDrySignal is refused.
    ExpectStepCases(&TranslateV90, {90},
                    {{"Saturator{Drive: Float 1}", "Saturator{Drive: Float 1, " + Bool("PreDcFilter", true) + "}"},
                     {"Saturator{" + Bool("PreDcFilter", false) + "}", ""}});
    // The new switch goes into the nested QuellanGlobals and not into Quellan itself, so a Quellan
    // without Globals is an error.
    ExpectStepCases(&TranslateV94, {94},
                    {{"Quellan{Globals: QuellanGlobals{X: Int 1}}",
                      "Quellan{Globals: QuellanGlobals{X: Int 1, " + Bool("AntiAlias", false) + "}}"},
                     {"Quellan{}", "", MissingMember("Globals", "Quellan")}});
    // This step adds its member without allowing for one that is there, so running it on a tree
    // that was already translated ends in the duplicate member error.
    ExpectStepCases(&TranslateV97, {97},
                    {{"Reverb{}", "Reverb{" + Bool("StereoSeparationOnDrySignal", true) + "}"},
                     {"Reverb{" + Bool("StereoSeparationOnDrySignal", false) + "}", "",
                      "Class Reverb already has member StereoSeparationOnDrySignal"}});
}

// The solo text is put directly in front of the list name, so it must be empty or end in a comma
// and a space. The list name is a parameter because V91 works on Branches and V92 on
// BranchPresets.
std::string Branches(const std::string &className, const std::string &solo, const std::string &list,
                     const std::vector<std::string> &branches) {
    std::string text = className + "{" + solo + list + ": RemoteableList[";
    for (std::size_t i = 0; i < branches.size(); ++i)
        text += (i > 0 ? ", " : "") + branches[i];
    return text + "]}";
}

TEST(VersionSteps90To109, V91AndV92MarkTheSoloedBranch) {
    const std::string soloed = Bool("IsSoloed", true);
    // Gives the index in its wrapped RemoteableInt form, with the trailing separator that Branches
    // expects. Cases with a plain Int index spell it out by hand.
    const auto solo = [](std::int32_t i) {
        return "SoloBranchIndex: RemoteableInt{Value: Int " + std::to_string(i) + "}, ";
    };
    // The index counts from zero: 2 marks the third of three branches. With -1 no branch is marked
    // and no error arises, as when the index is missing, but -2 is out of range, so -1 alone among
    // the negative values tried means no solo. Index 2 with two branches is one past the end and
    // fails as well.
    ExpectStepCases(
        &TranslateV91, {91},
        {{Branches("AudioEffectGroupDevice", solo(2), "Branches", {"B{}", "B{}", "B{X: Int 1}"}),
          Branches("AudioEffectGroupDevice", solo(2), "Branches", {"B{}", "B{}", "B{X: Int 1, " + soloed + "}"})},
         {Branches("DrumGroupDevice", solo(0), "Branches", {"B{}"}),
          Branches("DrumGroupDevice", solo(0), "Branches", {"B{" + soloed + "}"})},
         {Branches("GroupDevice", solo(-1), "Branches", {"B{}"}), ""},
         {Branches("MidiGroupDevice", "", "Branches", {"B{}"}), ""},
         // A plain Int index counts as well.
         {Branches("InstrumentGroupDevice", "SoloBranchIndex: Int 1, ", "Branches", {"B{}", "B{}"}),
          Branches("InstrumentGroupDevice", "SoloBranchIndex: Int 1, ", "Branches", {"B{}", "B{" + soloed + "}"})},
         {Branches("MidiEffectGroupDevice", solo(2), "Branches", {"B{}", "B{}"}), "",
          "List index out of range, class RemoteableList"},
         {Branches("MidiEffectGroupDevice", solo(-2), "Branches", {"B{}"}), "",
          "List index out of range, class RemoteableList"}});
    // Presets take the same index rules as V91, in both the plain and the wrapped form, but the
    // mark differs: a preset gets a plain Bool where a branch gets a RemoteableBool. Mixing up the
    // two forms would break one of the steps.
    ExpectStepCases(&TranslateV92, {92},
                    {{Branches("GroupDevicePreset", "SoloBranchIndex: Int 1, ", "BranchPresets", {"P{}", "P{}"}),
                      Branches("GroupDevicePreset", "SoloBranchIndex: Int 1, ", "BranchPresets",
                               {"P{}", "P{IsSoloed: Bool true}"})},
                     {Branches("GroupDevicePreset", solo(0), "BranchPresets", {"P{}"}),
                      Branches("GroupDevicePreset", solo(0), "BranchPresets", {"P{IsSoloed: Bool true}"})},
                     {Branches("GroupDevicePreset", "SoloBranchIndex: Int -1, ", "BranchPresets", {"P{}"}), ""},
                     {Branches("GroupDevicePreset", "SoloBranchIndex: Int 3, ", "BranchPresets", {"P{}"}), "",
                      "List index out of range, class RemoteableList"}});
}

// The two connections are separate members whose names contain the bracketed index; they are not
// entries of a list. That is why a missing second one is reported by the member name
// Connections[1].
std::string Connections(const std::string &className, std::int32_t first, std::int32_t second) {
    return className + "{Connections[0]: RemoteableEnum{Value: Int " + std::to_string(first) +
           "}, Connections[1]: RemoteableEnum{Value: Int " + std::to_string(second) + "}}";
}

// Turns a remapping table, where the position is the old value and the entry the new one, into
// step cases. The table needs at least two entries, because the error cases below read table[1].
std::vector<TStepCase> ConnectionCases(const std::vector<std::int32_t> &table) {
    std::vector<TStepCase> cases;
    const std::int32_t count = static_cast<std::int32_t>(table.size());
    // The second connection runs through the table backwards while the first runs forwards, so
    // each old value is tried in both places. With the 26 entries of V93, old 14 is paired with 11
    // and must become 15 and 11. Even values use one class and odd ones the other, so both classes
    // must share the table.
    for (std::int32_t old = 0; old < count; ++old)
        cases.push_back(
            {Connections(old % 2 == 0 ? "VandrelModDst" : "VandrelModDstWithFeedback", old, count - 1 - old),
             Connections(old % 2 == 0 ? "VandrelModDst" : "VandrelModDstWithFeedback", table[old],
                         table[count - 1 - old])});
    // The second connection is left alone when the first fails.
    cases.push_back({Connections("VandrelModDst", count, 0), "", "Enum value out of range"});
    // The value count is the first one past the table. Here the first connection is valid and
    // stays translated although the second then fails: with the V96 table, 1 and 27 end as 2 and
    // 27.
    cases.push_back({Connections("VandrelModDst", 1, count), Connections("VandrelModDst", table[1], count),
                     "Enum value out of range"});
    // Negative values must be refused too, and not used as an index into the table.
    cases.push_back({Connections("VandrelModDst", -1, 0), "", "Enum value out of range"});
    // Both connections are required, so a device with only the first one fails.
    cases.push_back({"VandrelModDst{Connections[0]: RemoteableEnum{Value: Int 0}}", "",
                     MissingMember("Connections[1]", "VandrelModDst")});
    return cases;
}

TEST(VersionSteps90To109, V93AndV96RemapTheModulationDestinations) {
    // Values up to 13 stay and those from 14 move up by one, which leaves 14 free as a new value.
    // The highest result is 26, which is also the highest old value that the V96 table takes.
    std::vector<std::int32_t> table93;
    for (std::int32_t old = 0; old <= 25; ++old)
        table93.push_back(old <= 13 ? old : old + 1);
    // Three places are opened up: 1, 9 and 15 are never produced. Old 7 becomes 8 but old 8
    // becomes 10, and old 12 becomes 14 but old 13 becomes 16.
    std::vector<std::int32_t> table96;
    for (std::int32_t old = 0; old <= 26; ++old)
        table96.push_back(old == 0 ? 0 : old <= 7 ? old + 1 : old <= 12 ? old + 2 : old + 3);
    ExpectStepCases(&TranslateV93, {93}, ConnectionCases(table93));
    ExpectStepCases(&TranslateV96, {96}, ConnectionCases(table96));
    // These lines check the expected tables, not the steps. They pin the values at the edges of
    // the shifted ranges with plain numbers, so a slip in the loop formulas above shows up here.
    EXPECT_EQ(table93[13], 13);
    EXPECT_EQ(table93[14], 15);
    EXPECT_EQ(table96[1], 2);
    EXPECT_EQ(table96[8], 10);
    EXPECT_EQ(table96[13], 16);
    EXPECT_EQ(table96[26], 29);
}

// Both ranges leave ZoneSettings and become members of the part, while the other settings stay
// where they are. A part without ZoneSettings is no error, but once it has them both ranges must
// be there. KeyRange is moved first, so when VelocityRange is missing the part already holds
// KeyRange.
TEST(VersionSteps90To109, V95LiftsTheZoneRanges) {
    ExpectStepCases(
        &TranslateV95, {95},
        {{"MultiSamplePart{ZoneSettings: ZoneSettings{KeyRange: K{}, VelocityRange: V{}, Other: Int 1}, X: Int 2}",
          "MultiSamplePart{ZoneSettings: ZoneSettings{Other: Int 1}, X: Int 2, KeyRange: K{}, VelocityRange: V{}}"},
         {"MultiSamplePart{X: Int 2}", ""},
         {"MultiSamplePart{ZoneSettings: ZoneSettings{KeyRange: K{}}}",
          "MultiSamplePart{ZoneSettings: ZoneSettings{}, KeyRange: K{}}",
          MissingMember("VelocityRange", "ZoneSettings")}});
}

// The class name is a parameter so that a clip of another class can carry the same HiQ flag, which
// shows that the flag alone is not enough.
std::string Clip(const std::string &className, bool hiQ) {
    return className + "{HiQ: RemoteableBool{Value: Bool " + (hiQ ? "true" : "false") + "}}";
}

// An audio track with the first clip of each slot and its arrangement events.
std::string AudioTrack(const std::vector<std::string> &slots, const std::string &events) {
    // An entry of slots is the text of a slot's whole clip list, so it may be empty or hold
    // several clips separated by commas. The events text fills the arrangement list in the same
    // way.
    std::string text = "AudioTrack{DeviceChain: AudioTrackDeviceChain{MainSequencer: AudioSequencer{ClipSlotList: "
                       "RemoteableList[";
    // The literal is made a std::string first because the conditional before it yields a character
    // pointer, and two pointers cannot be added.
    for (std::size_t i = 0; i < slots.size(); ++i)
        text += (i > 0 ? ", " : "") + std::string("ClipSlot{ClipSlot: Slot{Value: RemoteableList[") + slots[i] + "]}}";
    return text + "], Sample: SampleTimeable{ArrangerAutomation: ListAutomation{Events: RemoteableList[" + events +
           "]}}}}}";
}

// The added text lands after the track list, inside the song, and has to bring its own leading
// comma.
std::string Song(const std::vector<std::string> &tracks, const std::string &added = "") {
    std::string text = "Song{Tracks: RemoteableList[";
    for (std::size_t i = 0; i < tracks.size(); ++i)
        text += (i > 0 ? ", " : "") + tracks[i];
    return text + "]" + added + "}";
}

TEST(VersionSteps90To109, V98KeepsTheLegacyHiQModeOfSongsThatUseIt) {
    // The member is expected with false as well as true, so every successfully translated song in
    // the cases below gets it.
    const auto flag = [](bool on) { return ", " + Bool("UseWarperLegacyHiQMode", on); };
    // The device chain of this track has no MainSequencer, yet songs with it translate without an
    // error, so a MIDI track must not be searched the way an audio track is.
    const std::string midi = "MidiTrack{DeviceChain: X{}}";
    // Has no HiQ clip in either place and includes an empty slot, which the step has to pass over
    // without failing on a missing first clip.
    const std::string quiet = AudioTrack({Clip("AudioClip", false), ""}, Clip("AudioClip", false));
    // One HiQ clip is enough, whether in a slot or in the arrangement and even if only a later
    // track has it. A slot holding true then false gives true, while false then true gives false.
    // An audio track without a DeviceChain fails when it is reached, and so does an arrangement
    // AudioClip without HiQ.
    std::vector<TStepCase> cases = {
        {Song({midi, midi}), Song({midi, midi}, flag(false))},
        {Song({quiet}), Song({quiet}, flag(false))},
        {Song({quiet, AudioTrack({}, Clip("AudioClip", true)), midi}),
         Song({quiet, AudioTrack({}, Clip("AudioClip", true)), midi}, flag(true))},
        {Song({AudioTrack({"", Clip("AudioClip", true) + ", " + Clip("AudioClip", false)}, "")}),
         Song({AudioTrack({"", Clip("AudioClip", true) + ", " + Clip("AudioClip", false)}, "")}, flag(true))},
        // Only the first clip of a slot counts, and only audio clips of the arrangement.
        {Song({AudioTrack({Clip("AudioClip", false) + ", " + Clip("AudioClip", true)}, Clip("MidiClip", true))}),
         Song({AudioTrack({Clip("AudioClip", false) + ", " + Clip("AudioClip", true)}, Clip("MidiClip", true))},
              flag(false))},
        // Once one track has it, the tracks after it are not read.
        {Song({AudioTrack({}, Clip("AudioClip", true)), "AudioTrack{}"}),
         Song({AudioTrack({}, Clip("AudioClip", true)), "AudioTrack{}"}, flag(true))},
        {Song({"AudioTrack{}"}), "", MissingMember("DeviceChain", "AudioTrack")},
        {Song({AudioTrack({}, "AudioClip{}")}), "", MissingMember("HiQ", "AudioClip")}};
    ExpectStepCases(&TranslateV98, {98}, cases);
}

// Describes a section after it was wrapped: the section sits in the holder's Slot and the switch
// beside it. The section text must therefore be written without its own IsOn.
std::string Held(const std::string &name, const std::string &holder, const std::string &section,
                 const std::string &isOn) {
    return name + ": " + holder + "{Slot: RemoteableSlot{Value: Slot<Compound>[#0 " + section + "]}, IsOn: " + isOn +
           "}";
}

// Sections that had an IsOn hand it to the holder, and the others get a new switch that is on.
// SubOsc stays within Player and Envelope within Pitch; the remaining sections are wrapped in the
// sampler itself, where AuxEnvelope also changes its name to AuxEnv.
TEST(VersionSteps90To109, V99WrapsTheSamplerSectionsIntoHolders) {
    // The class Switch and the value false differ from the TimeableBool set to true that the step
    // creates. A step that made a new switch instead of moving the old one would be noticed.
    const std::string on = "Switch{Value: Bool false}";
    const std::string full = "OriginalVandrel{Player: VandrelPlayer{SubOsc: Osc{IsOn: " + on +
                             ", Tone: Int 1}, X: Int 0}, Pitch: "
                             "VandrelPitch{Envelope: Env{}}, Shaper: Shaper{}, AuxEnvelope: Aux{IsOn: " +
                             on + "}, Lfo: Lfo{IsOn: " + on +
                             "}, AuxLfos[0]: AuxLfo{}, AuxLfos[1]: AuxLfo{N: Int 1}, Keep: Int 2}";
    const std::string wrapped =
        "OriginalVandrel{Player: VandrelPlayer{X: Int 0, " +
        Held("SubOsc", "VandrelSubOscHolder", "Osc{Tone: Int 1}", on) + "}, Pitch: VandrelPitch{" +
        Held("Envelope", "VandrelPitchEnvelopeHolder", "Env{}", OnEvent(true)) + "}, Keep: Int 2, " +
        Held("Shaper", "VandrelShaperHolder", "Shaper{}", OnEvent(true)) + ", " +
        Held("AuxEnv", "VandrelAuxEnvelopeHolder", "Aux{}", on) + ", " + Held("Lfo", "VandrelLfoHolder", "Lfo{}", on) +
        ", " + Held("AuxLfos[0]", "VandrelAuxLfoHolder", "AuxLfo{}", OnEvent(true)) + ", " +
        Held("AuxLfos[1]", "VandrelAuxLfoHolder", "AuxLfo{N: Int 1}", OnEvent(true)) + "}";
    // The sections are optional, as the MultiSampler case shows, but Player and Pitch themselves
    // are required.
    ExpectStepCases(&TranslateV99, {99},
                    {{full, wrapped},
                     {"MultiSampler{Player: P{}, Pitch: P{}}", ""},
                     {"InstrumentVandrel{Player: P{}}", "", MissingMember("Pitch", "InstrumentVandrel")},
                     {"InstrumentVandrel{Pitch: P{}}", "", MissingMember("Player", "InstrumentVandrel")}});
}

// Only the class name changes and the contents stay. The new name is not accepted as input, so the
// step cannot be run twice on the same node.
TEST(VersionSteps90To109, V100RenamesTheSendHolder) {
    ExpectStepCases(&TranslateV100, {100},
                    {{"SendHolder{Send: S{}}", "TrackSendHolder{Send: S{}}"},
                     {"TrackSendHolder{}", "", "Class mismatch at TrackSendHolder"},
                     {"AudioBranchSendInfo{}", "", "Class mismatch at AudioBranchSendInfo"}});
}

// The two numbers sit in the Transport, but the new parameter belongs to the MasterTrackDevice, so
// the optional text is inserted behind Tempo. It must start with a comma, as the result of
// Signature does.
std::string Signed(float numerator, float denominator, const std::string &signature = "") {
    return "Song{Transport: Transport{SignatureNumerator: RemoteableFloat{Value: Float " +
           step_testing::FloatText(numerator) + "}, SignatureDenominator: RemoteableFloat{Value: Float " +
           step_testing::FloatText(denominator) +
           "}}, MasterTrack: MasterTrack{MasterChain: MasterTrackDeviceChain{MasterDevice: MasterTrackDevice{Tempo: "
           "Int 120" +
           signature + "}}}}";
}

std::string Signature(std::int32_t index) {
    return ", TimeSignature: " + Timeable("TimeableTimeSignature", step_testing::EnumEvent(-63072000.0, index));
}

// The song's denominator is an exponent of two: 4 with 2 means 4/4 and gives 201, and 6 with 3
// means 6/8 and gives 302. Fractions are cut off, so 7.9 with 3.9 counts as 7 with 3, that is 7/8,
// and gives 303.
TEST(VersionSteps90To109, V101GivesTheSongItsTimeSignatureParameter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ExpectStepCases(&TranslateV101, {101},
                    {{Signed(4, 2), Signed(4, 2, Signature(201))},
                     {Signed(3, 2), Signed(3, 2, Signature(200))},
                     {Signed(6, 3), Signed(6, 3, Signature(302))},
                     {Signed(7.9f, 3.9f), Signed(7.9f, 3.9f, Signature(303))},
                     {Signed(1, 0), Signed(1, 0, Signature(0))},
                     // Values that name no time signature end as the lowest index, without undefined arithmetic.
                     {Signed(4, nan), Signed(4, nan, Signature(INT32_MIN))},
                     {Signed(4, 40), Signed(4, 40, Signature(INT32_MIN))},
                     {Signed(4, -1), Signed(4, -1, Signature(INT32_MIN))},
                     {"Song{Transport: Transport{}}", "", MissingMember("SignatureNumerator", "Transport")}});
}

// Here the denominator is the real one, not the exponent stored in a song. SPowerOfTwo covers the
// way from exponent to denominator.
TEST(VersionSteps90To109, TimeSignatureIndexAndPowerOfTwo) {
    struct Case {
        std::int32_t numerator, denominator, index;
    };
    // The expected values fit 99 times the exponent of the denominator, plus the numerator less
    // one: 6/8 is 3 * 99 + 5 = 302. Denominators between powers of two go to an exponent as well,
    // 3 to 2 and 6 to 3. Zero and negative denominators give INT32_MIN, and sums beyond the 32-bit
    // range stop at its ends.
    const std::vector<Case> cases = {{4, 4, 201},
                                     {3, 4, 200},
                                     {6, 8, 302},
                                     {1, 1, 0},
                                     {5, 16, 400},
                                     {7, 6, 303},
                                     {2, 3, 199},
                                     {1, 0, INT32_MIN},
                                     {1, -4, INT32_MIN},
                                     {INT32_MIN, 1, INT32_MIN},
                                     {INT32_MAX, 1024, INT32_MAX}};
    for (const Case &c : cases)
        EXPECT_EQ(STimeSignatureIndex(c.numerator, c.denominator), c.index) << c.numerator << "/" << c.denominator;
    // Exponents up to 30 have an exact result. From 31 on the power does not fit a signed 32-bit
    // integer and the result is INT32_MIN, also for 200, where a plain shift would be undefined.
    // Negative exponents give 0.
    const std::vector<std::pair<std::int32_t, std::int32_t>> powers = {
        {0, 1}, {2, 4}, {30, 1 << 30}, {-1, 0}, {31, INT32_MIN}, {200, INT32_MIN}, {INT32_MIN, 0}};
    for (const auto &[exponent, power] : powers)
        EXPECT_EQ(SPowerOfTwo(exponent), power) << exponent;
}

// The numerator and the denominator have classes of their own here, unlike the RemoteableFloat
// members they are made from, and the time is expected to be zero.
std::string TimeSignatureObject(float numerator, float denominator) {
    return "RemoteableTimeSignature{Numerator: TimeSignatureNumerator{Value: Float " +
           step_testing::FloatText(numerator) + "}, Denominator: TimeSignatureDenominator{Value: Float " +
           step_testing::FloatText(denominator) + "}, Time: RemoteableDouble{Value: Double 0}}";
}

// The closing brace is left out on purpose of reuse: callers append either the brace alone for the
// input or the new member and then the brace for the result.
std::string ClipSignature(const std::string &className, float numerator, float denominator) {
    return className + "{SignatureNumerator: RemoteableFloat{Value: Float " + step_testing::FloatText(numerator) +
           "}, SignatureDenominator: RemoteableFloat{Value: Float " + step_testing::FloatText(denominator) + "}";
}

// In these steps the denominator is carried over as it is, so 4 stays 4 and is not an exponent as
// in the song. A clip gets the object inside a manager with a list of one, while SampleData gets
// it directly. The two old members remain in both.
TEST(VersionSteps90To109, V102AndV103MakeTimeSignatureObjects) {
    ExpectStepCases(&TranslateV102, {102},
                    {{ClipSignature("MidiClip", 3, 4) + "}",
                      ClipSignature("MidiClip", 3, 4) +
                          ", TimeSignature: SingleTimeSignatureManager{TimeSignatures: RemoteableList[#0 " +
                          TimeSignatureObject(3, 4) + "]}}"},
                     {"Clip{SignatureNumerator: RemoteableFloat{Value: Float 3}}", "",
                      MissingMember("SignatureDenominator", "Clip")}});
    ExpectStepCases(&TranslateV103, {103},
                    {{ClipSignature("SampleData", 7, 8) + "}",
                      ClipSignature("SampleData", 7, 8) + ", TimeSignature: " + TimeSignatureObject(7, 8) + "}"}});
}

// The number is kept and marked as not based on samples, so it goes on counting as milliseconds.
// No conversion takes place: 12.5 stays 12.5.
std::string TimeInMs(const std::string &name, float value) {
    return name + ": TimeInSamplesOrMs{Value: UserFloat{Value: Float " + step_testing::FloatText(value) +
           "}, IsValueSampleBased: RemoteableBool{Value: Bool false}}";
}

// LatencyMs is replaced by a member with a new name, whereas TrackDelay keeps its name and changes
// only its class. The two steps also differ on absence: a proxy device must have its latency, but
// a track without a delay is accepted. A negative delay is kept.
TEST(VersionSteps90To109, V104AndV106MakeTimesInSamplesOrMilliseconds) {
    ExpectStepCases(&TranslateV104, {104},
                    {{"ProxyDevice{LatencyMs: UserFloat{Value: Float 12.5}, X: Int 1}",
                      "ProxyDevice{X: Int 1, " + TimeInMs("LatencyValue", 12.5f) + "}"},
                     {"ProxyMidiEffectDevice{}", "", MissingMember("LatencyMs", "ProxyMidiEffectDevice")}});
    ExpectStepCases(&TranslateV106, {106},
                    {{"MidiTrack{TrackDelay: UserFloat{Value: Float -3}, X: Int 1}",
                      "MidiTrack{X: Int 1, " + TimeInMs("TrackDelay", -3) + "}"},
                     {"SendTrack{X: Int 1}", ""},
                     {"AudioTrack{TrackDelay: UserFloat{}}", "", MissingMember("Value", "UserFloat")}});
}

std::string Note(float note) {
    return "DrumZoneSettings{ReceivingNote: UserFloat{Value: Float " + step_testing::FloatText(note) + "}, X: Int 1}";
}

std::string EnumNote(std::int32_t note) {
    return "DrumZoneSettings{X: Int 1, ReceivingNote: RemoteableEnum{Value: Int " + std::to_string(note) + "}}";
}

// The conversion cuts towards zero, so 60.9 becomes 60 and -1.5 becomes -1, where rounding down
// would give -2. NaN and 1e20 have no 32-bit value, and casting them directly would be undefined,
// so INT32_MIN is expected for them.
TEST(VersionSteps90To109, V105MakesTheReceivingNoteAChoice) {
    ExpectStepCases(&TranslateV105, {105},
                    {{Note(60), EnumNote(60)},
                     {Note(60.9f), EnumNote(60)},
                     {Note(-1.5f), EnumNote(-1)},
                     {Note(std::numeric_limits<float>::quiet_NaN()), EnumNote(INT32_MIN)},
                     {Note(1e20f), EnumNote(INT32_MIN)},
                     {"DrumZoneSettings{}", "", MissingMember("ReceivingNote", "DrumZoneSettings")}});
}

// The step depends on BaseDirRef having an entry: an empty or missing list is accepted even if
// other source members are there or absent. With an entry, SourceQuery becomes Query, the
// directories and OriginalFileRef follow, and FileRef stays outside. The context is attached
// before it is filled, so a missing SourceQuery leaves an empty one behind.
TEST(VersionSteps90To109, V107MovesTheSampleSourceIntoItsContext) {
    const std::string directories = "BaseDirRef: RemoteableList[FileRef{Path: String \"d\"}]";
    ExpectStepCases(
        &TranslateV107, {107},
        {{"SampleRef{SourceQuery: String \"q\", " + directories + ", FileRef: F{}, OriginalFileRef: O{}}",
          "SampleRef{FileRef: F{}, SourceContext: Slot<SourceContext>[#0 SourceContext{Query: String \"q\", " +
              directories + ", OriginalFileRef: O{}}]}"},
         {"SampleRef{SourceQuery: String \"q\", BaseDirRef: RemoteableList[], OriginalFileRef: O{}}", ""},
         {"SampleRef{FileRef: F{}}", ""},
         {"SampleRef{" + directories + "}",
          "SampleRef{" + directories + ", SourceContext: Slot<SourceContext>[#0 SourceContext{}]}",
          MissingMember("SourceQuery", "SampleRef")}});
}

// Two switches are involved. The filter's own IsOn moves to the holder, or a new one is made there
// if it had none; the envelope inside gets a new one only if it lacks it. A missing Filter or
// Envelope is accepted, but Player must exist because the crossfade switch goes into it.
TEST(VersionSteps90To109, V108WrapsTheFilterAndFixesTheCrossfade) {
    const std::string crossfade = Bool("UseConstPowCrossfade", false);
    const std::string on = "Switch{Value: Bool false}";
    ExpectStepCases(
        &TranslateV108, {108},
        {{"OriginalVandrel{Filter: VandrelFilter{IsOn: " + on + ", Envelope: Env{Amount: Int 1}}, Player: P{}}",
          "OriginalVandrel{Player: P{" + crossfade + "}, " +
              Held("Filter", "VandrelFilterHolder",
                   "VandrelFilter{Envelope: Env{Amount: Int 1, IsOn: " + OnEvent(true) + "}}", on) +
              "}"},
         {"OriginalVandrel{Filter: VandrelFilter{Envelope: Env{IsOn: " + on + "}}, Player: P{}}",
          "OriginalVandrel{Player: P{" + crossfade + "}, " +
              Held("Filter", "VandrelFilterHolder", "VandrelFilter{Envelope: Env{IsOn: " + on + "}}", OnEvent(true)) +
              "}"},
         {"OriginalVandrel{Filter: VandrelFilter{}, Player: P{}}",
          "OriginalVandrel{Player: P{" + crossfade + "}, " +
              Held("Filter", "VandrelFilterHolder", "VandrelFilter{}", OnEvent(true)) + "}"},
         // Only the classic sampler's filter envelope gets a switch.
         {"MultiSampler{Filter: SimplerFilter{Envelope: Env{}}, Player: P{}}",
          "MultiSampler{Player: P{" + crossfade + "}, " +
              Held("Filter", "VandrelFilterHolder", "SimplerFilter{Envelope: Env{}}", OnEvent(true)) + "}"},
         {"InstrumentVandrel{Player: P{}}", "InstrumentVandrel{Player: P{" + crossfade + "}}"},
         {"InstrumentVandrel{}", "", MissingMember("Player", "InstrumentVandrel")}});
}

TEST(VersionSteps90To109, V109CopiesTheQualitySwitch) {
    // The flag on sets both the source event and the expected copy, so a step that always wrote
    // the same value would fail one of the two cases.
    const auto globals = [](bool on, bool added) {
        return "QuellanGlobals{UseHiQuality: " + OnEvent(on) + (added ? ", " + Bool("Interpolation", on) : "") + "}";
    };
    // UseHiQuality keeps its events and Interpolation takes over the value as a plain switch
    // without events. The value is read from the event list, so a timeable with no event ends in
    // the index error.
    ExpectStepCases(&TranslateV109, {109},
                    {{globals(true, false), globals(true, true)},
                     {globals(false, false), globals(false, true)},
                     {"QuellanGlobals{UseHiQuality: " + Timeable("TimeableBool", "") + "}", "",
                      "List index out of range, class RemoteableList"}});
}

// Calls the move directly with names no step uses, to show that the holder's member name and class
// come from the arguments. The section's IsOn ends up beside the slot and the rest of the section
// inside it.
TEST(VersionSteps90To109, HolderAndTimeOperationsOfTheirOwn) {
    const TPtr<LAbstractNode> node = step_testing::Tree("N{Section: S{IsOn: B{}, X: Int 1}}");
    SMoveIntoHolder(*node, "Section", "Holder", "H");
    EXPECT_EQ(step_testing::TreeText(*node),
              step_testing::Canonical("N{" + Held("Holder", "H", "S{X: Int 1}", "B{}") + "}"));
    // Relies on the call above having taken Section out of the same node, so the second move must
    // report it as missing.
    EXPECT_EQ(step_testing::NodeError([&] { SMoveIntoHolder(*node, "Section", "Holder", "H"); }),
              MissingMember("Section", "N"));
}

} // namespace
} // namespace NDocumentVersions
