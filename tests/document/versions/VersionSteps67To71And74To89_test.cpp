/*
 * Feeds small document trees, written as text, to the version steps 67 to 71 and 74 to 89 and
 * compares the resulting tree text or the error. Tables of before, after and error texts go to
 * ExpectStepCases, and helper functions build those texts from a few parameters. Many expected
 * numbers come from the toolkit itself, such as the log10 rescale and the fader tables, so these
 * cases check which range or table a step picks rather than the arithmetic. Where a step fails
 * midway, the after text records how far the tree had already been converted.
 */
#include "document/versions/VersionSteps67To71And74To89.h"

#include "document/versions/AUserFloatConverter.h"
#include "document/versions/EventValueRewriters.h"
#include "document/versions/FaderLaws.h"
#include "document/versions/ParameterConversion.h"
#include "document/versions/VersionSteps.h"
#include "step_cases.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::BoolEvent;
using step_testing::EnumEvent;
using step_testing::EnumEvents;
using step_testing::ExpectStepCases;
using step_testing::FloatEvents;
using step_testing::MissingMember;
using step_testing::Timeable;
using step_testing::TimeableEnums;
using step_testing::TimeableFloats;
using step_testing::TStepCase;

std::string Float(float value) { return "Float " + step_testing::FloatText(value); }
// A numbered placeholder node. A step that moves it under a new name keeps its number, so the
// expected text shows which old member ended up where, and two swapped members cannot go
// unnoticed.
std::string Marker(int n) { return "M{N: Int " + std::to_string(n) + "}"; }

// The parameter of the values after the toolkit's rescale from one log10 range to the other.
std::string Rescaled(std::initializer_list<float> values, float oldMin, float oldMax, float newMin, float newMax) {
    // The rescale works in place on a parsed tree, so the expected text carries the same float
    // rounding as the step's own result.
    const TPtr<LAbstractNode> parameter = step_testing::Tree(TimeableFloats(values));
    SRescaleLog10Events(*parameter, oldMin, oldMax, newMin, newMax);
    return step_testing::TreeText(*parameter);
}

// Old decay positions span 5 to 60000 on a log10 scale, new ones 1 to 60000. Position 0 therefore
// means 5 and becomes log10(5) / log10(60000), about 0.146, while position 1 stays at 1 because
// both ranges end at 60000.
TEST(VersionSteps67To71And74To89, V67RenamesTheEnvelopeTimesAndRescalesTheDecay) {
    // Renamed members are expected behind the ones that keep their name, which is why X comes
    // first afterwards. The two failing cases fix the order of work: D{} has no
    // ArrangerAutomation, and that is reported after the four renames, so the rescale comes last.
    // A missing Release stops the step with Attack and Decay already renamed.
    ExpectStepCases(&TranslateV67, {67},
                    {{"VolumeEnvelope{Attack: A{}, Decay: " + TimeableFloats({0, 0.5f, 1}) +
                          ", X: Int 1, Release: R{}, VelTimeScaleAmount: V{}}",
                      "VolumeEnvelope{X: Int 1, AttackTime: A{}, DecayTime: " +
                          Rescaled({0, 0.5f, 1}, 5, 60000, 1, 60000) + ", ReleaseTime: R{}, TimeVelScale: V{}}"},
                     {"PercentEnvelope{Attack: A{}, Decay: D{}, Release: R{}, VelTimeScaleAmount: V{}}",
                      "PercentEnvelope{AttackTime: A{}, DecayTime: D{}, ReleaseTime: R{}, TimeVelScale: V{}}",
                      MissingMember("ArrangerAutomation", "D")},
                     {"SemitoneEnvelope{Attack: A{}, Decay: D{}}", "SemitoneEnvelope{AttackTime: A{}, DecayTime: D{}}",
                      MissingMember("Release", "SemitoneEnvelope")}});
}

TEST(VersionSteps67To71And74To89, V68AndV70ConvertClasses) {
    // AdsrScale is the class this step produces, so running it over its own output is refused as a
    // class mismatch.
    ExpectStepCases(&TranslateV68, {68},
                    {{"QuellanEnvelopeScale{X: Int 1}", "AdsrScale{X: Int 1}"},
                     TStepCase("AdsrScale{}", "", "Class mismatch at AdsrScale").DirectOnly()});
    // The step is given the Flanger and converts its child. The Lfo has to exist and still be a
    // StereoLfo; a FlangerLfo counts as a mismatch, not as work already done.
    ExpectStepCases(&TranslateV70, {70},
                    {{"Flanger{Lfo: StereoLfo{X: Int 1}}", "Flanger{Lfo: FlangerLfo{X: Int 1}}"},
                     {"Flanger{Lfo: FlangerLfo{}}", "", "Class mismatch at FlangerLfo"},
                     {"Flanger{}", "", MissingMember("Lfo", "Flanger")}});
}

// An envelope as it looks before the conversion. The four parameters hold different values, so a
// mix-up between them would show in the result.
std::string OldEnvelope(const std::string &className) {
    return className + "{Attack: " + TimeableFloats({0, 0.5f}) + ", Decay: " + TimeableFloats({0.25f}) +
           ", Sustain: " + TimeableFloats({0.5f}) + ", Release: " + TimeableFloats({1}) + "}";
}

// The converted form of OldEnvelope. Attack moves from the range 0.05 to 20000 to 0.1 to 20000,
// decay and release from 5 to 60000 to 1 to 60000. Sustain is passed in because the filter
// envelope stores it differently. The amount text is appended directly, so it has to bring its own
// leading comma or be empty.
std::string NewEnvelope(const std::string &className, const std::string &sustain, const std::string &amount) {
    return className + "{AttackTime: " + Rescaled({0, 0.5f}, 0.05f, 20000, 0.1f, 20000) +
           ", DecayTime: " + Rescaled({0.25f}, 5, 60000, 1, 60000) + ", SustainLevel: " + sustain +
           ", ReleaseTime: " + Rescaled({1}, 5, 60000, 1, 60000) + amount + "}";
}

// The facts about an old sampler that change the shape of its converted form. OldVandrel and
// NewVandrel take the same value, so the two texts of a case stay in step.
struct TVandrel {
    bool mSample = true;
    // Besides being copied into the globals, the number decides the portamento mode: zero voices
    // select another mode than a positive number.
    std::int32_t mVoices = 8;
    bool mPitchEnvelope = true;
    bool mPortamento = true;
};

// Builds the old flat sampler, in which settings of the filter, the volume, the pitch and the
// voices lie side by side. The markers 1 to 24 are found again in NewVandrel below the group they
// belong to. Keep stands for a member the step does not know and has to leave in place.
std::string OldVandrel(const TVandrel &v) {
    return "InstrumentVandrel{SampleSlotSlot: Slot{Value: RemoteableList[" +
           std::string(v.mSample ? "SampleRef{Path: String \"s.wav\"}" : "") +
           "]}, LoopAlpha: RemoteableDouble{Value: Double 10}, LoopOmega: RemoteableDouble{Value: Double 1000}, "
           "LoopSampleStart: " +
           Marker(1) + ", LoopSampleLength: " + Marker(2) + ", LoopSampleLoop: " + Marker(3) +
           ", LoopSampleFade: " + Marker(4) + ", LoopLoopOn: " + Marker(5) + ", LoopSnapIsOn: " + Marker(6) +
           ", FilterFreq: " + Marker(7) + ", FilterQ: " + Marker(8) + ", FilterType: " + Marker(9) +
           ", FilterIsOn: " + Marker(10) + ", FilterModByPitch: " + Marker(11) +
           ", FilterModByVelocity: " + Marker(12) + ", FilterModByLfo: " + Marker(13) +
           ", FilterEnvelope: " + OldEnvelope("InstrumentVandrelFilterEnvelope") +
           ", FilterModByEnvelope: " + Marker(14) + ", Lfo: InstrumentVandrelLfo{Type: " + TimeableEnums({0, 1, 4, 5}) +
           ", Frequency: " + TimeableFloats({0, 1}) + "}, VolumeVolume: " + Marker(15) +
           ", VolumeVelocity: " + Marker(16) + ", VolumeKeyScale: " + Marker(17) + ", Panorama: " + Marker(18) +
           ", Envelope: " + OldEnvelope("InstrumentVandrelVolumeEnvelope") + ", LoopRootKey: " + Marker(19) +
           ", LoopRootFine: " + Marker(20) + ", LoopPitchMod: " + Marker(21) +
           (v.mPitchEnvelope ? ", PitchEnvelope: " + OldEnvelope("InstrumentVandrelPitchEnvelope") : "") +
           ", PitchEnvAmount: " + Marker(22) + ", VolumeNumVoices: RemoteableInt{Value: Int " +
           std::to_string(v.mVoices) + "}, SpreadAmount: " + Marker(23) + ", PortamentoTime: " + Marker(24) +
           (v.mPortamento ? ", PortamentoOn: " + Timeable("TimeableBool", step_testing::BoolEvents({true, false}))
                          : "") +
           ", Keep: Int 99}";
}

// Builds the expected nested sampler from the same switches. The order of the text matters:
// members that stay come first, then Player, Filter, VolumeAndPan, Pitch and Globals in the order
// in which they are added.
std::string NewVandrel(const TVandrel &v) {
    // The filter envelope's sustain is turned from a fader position into a gain, so 0.5 becomes
    // the gain that table 0 of the new law has there. The volume and pitch envelopes keep 0.5 as
    // it is.
    const std::vector<float> &gains = SFaderLawTable(0, TFaderLaw::kNew);
    // The new loop end is one less than the old LoopOmega, 1000 becoming 999, while the start is
    // carried over as 10.
    const std::string loop = "SampleLoop{Start: RemoteableDouble{Value: Double 10}, End: RemoteableDouble{Value: "
                             "Double 999}}";
    // The sample reference leaves the slot and becomes a part with the loop bounds as its sample
    // bounds. The same loop is expected twice, as the sustain loop and as the release loop.
    const std::string part =
        "MultiSampleMap: MultiSampleMap{SampleParts: RemoteableList[MultiSamplePart{Selection: "
        "RemoteableBool{Value: Bool true}, SampleStart: RemoteableDouble{Value: Double 10}, SampleEnd: "
        "RemoteableDouble{Value: Double 999}, SampleRef: SampleRef{Path: String \"s.wav\"}, SustainLoop: " +
        loop + ", ReleaseLoop: " + loop + "}]}, ";
    // The mode that a portamento switched on turns into: 1 with voices, 2 with zero voices. An
    // event that is off becomes mode 0 in either case, as the second event below shows.
    const std::int32_t portamento = v.mVoices != 0 ? 1 : 2;
    // What has no new home stays at the top level: without a sample LoopAlpha and LoopOmega are
    // left over, and without a pitch envelope PitchEnvAmount is. PortamentoOn is kept even though
    // PortamentoMode is derived from it. Retrigger gets one event per Lfo type event, with the
    // types 0, 1, 4 and 5 giving false, true, true and false.
    return "OriginalVandrel{SampleSlotSlot: Slot{Value: RemoteableList[]}, " +
           std::string(v.mSample ? ""
                                 : "LoopAlpha: RemoteableDouble{Value: Double 10}, LoopOmega: "
                                   "RemoteableDouble{Value: Double 1000}, ") +
           "Lfo: VandrelLfo{Type: " + TimeableEnums({0, 1, 4, 5}) +
           ", Frequency: " + Rescaled({0, 1}, 0.05f, 30, 0.01f, 30) + ", Retrigger: " +
           Timeable("TimeableBool", BoolEvent(0, false) + ", " + BoolEvent(1, true) + ", " + BoolEvent(2, true) + ", " +
                                        BoolEvent(3, false)) +
           "}" + (v.mPitchEnvelope ? "" : ", PitchEnvAmount: " + Marker(22)) +
           (v.mPortamento ? ", PortamentoOn: " + Timeable("TimeableBool", step_testing::BoolEvents({true, false}))
                          : "") +
           ", Keep: Int 99, Player: VandrelPlayer{" + (v.mSample ? part : "") +
           "LoopModulators: VandrelLoopModulators{IsModulated: RemoteableBool{Value: Bool true}, SampleStart: " +
           Marker(1) + ", SampleLength: " + Marker(2) + ", LoopLength: " + Marker(3) + ", LoopFade: " + Marker(4) +
           ", LoopOn: " + Marker(5) + "}, Snap: " + Marker(6) + "}, Filter: VandrelFilter{Freq: " + Marker(7) +
           ", Q: " + Marker(8) + ", Type: " + Marker(9) + ", IsOn: " + Marker(10) + ", ModByPitch: " + Marker(11) +
           ", ModByVelocity: " + Marker(12) + ", ModByLfo: " + Marker(13) + ", Envelope: " +
           NewEnvelope("VandrelFilterEnvelope", TimeableFloats({SFaderGainAt(gains, 0.5f)}),
                       ", Amount: " + Marker(14)) +
           "}, VolumeAndPan: VandrelVolumeAndPan{Volume: " + Marker(15) + ", VolumeVelScale: " + Marker(16) +
           ", VolumeKeyScale: " + Marker(17) + ", Panorama: " + Marker(18) +
           ", Envelope: " + NewEnvelope("VolumeEnvelope", TimeableFloats({0.5f}), "") +
           "}, Pitch: VandrelPitch{TransposeKey: " + Marker(19) + ", TransposeFine: " + Marker(20) +
           ", PitchLfoAmount: " + Marker(21) +
           (v.mPitchEnvelope ? ", Envelope: " + NewEnvelope("VandrelPitchEnvelope", TimeableFloats({0.5f}),
                                                            ", Amount: " + Marker(22))
                             : "") +
           "}, Globals: VandrelGlobals{NumVoices: RemoteableInt{Value: Int " + std::to_string(v.mVoices) +
           "}, SpreadAmount: " + Marker(23) + ", PortamentoTime: " + Marker(24) +
           ", IsVandrel: RemoteableBool{Value: Bool true}" +
           (v.mPortamento
                ? ", PortamentoMode: " + Timeable("TimeableEnum", EnumEvent(0, portamento) + ", " + EnumEvent(1, 0))
                : "") +
           "}}";
}

TEST(VersionSteps67To71And74To89, V69RestructuresTheClassicSampler) {
    std::vector<TStepCase> cases;
    // The four samplers cover both values of each switch. Their portamento modes are 1 for eight
    // voices, 2 for none, no mode where PortamentoOn is absent, and 1 again for three voices.
    for (const TVandrel &v :
         {TVandrel{}, TVandrel{false, 0, false, true}, TVandrel{true, 0, true, false}, TVandrel{false, 3, true, true}})
        cases.push_back({OldVandrel(v), NewVandrel(v)});
    // An empty sample slot is no error; it just yields no MultiSampleMap. The step then fails at
    // the first loop member, when the class is renamed and the modulators already hold
    // IsModulated.
    cases.push_back(
        {"InstrumentVandrel{SampleSlotSlot: Slot{Value: RemoteableList[]}}",
         "OriginalVandrel{SampleSlotSlot: Slot{Value: RemoteableList[]}, Player: VandrelPlayer{LoopModulators: "
         "VandrelLoopModulators{IsModulated: RemoteableBool{Value: Bool true}}}}",
         MissingMember("LoopSampleStart", "OriginalVandrel")});
    // Without the slot the step stops earlier still, with a Player that is attached but empty.
    cases.push_back({"InstrumentVandrel{}", "OriginalVandrel{Player: VandrelPlayer{}}",
                     MissingMember("SampleSlotSlot", "OriginalVandrel")});
    ExpectStepCases(&TranslateV69, {69}, cases);
}

TEST(VersionSteps67To71And74To89, V69SamplerPartsAsOperationsOfTheirOwn) {
    // OldEnvelope("E") begins with the two characters "E{", and substr(2) cuts them off so that
    // another class name and a member X can be put in front. This works because the class name
    // passed is a single letter.
    const TPtr<LAbstractNode> envelope = step_testing::Tree("Env{X: Int 1, " + OldEnvelope("E").substr(2));
    SConvertEnvelopeTimes(*envelope, "Env", "NewEnv");
    EXPECT_EQ(step_testing::TreeText(*envelope),
              step_testing::Canonical("NewEnv{X: Int 1, " + NewEnvelope("E", TimeableFloats({0.5f}), "").substr(2)));
    // The class check makes a second conversion fail. Without it the times would be rescaled
    // twice, and the result would look like a valid envelope.
    EXPECT_EQ(step_testing::NodeError([&] { SConvertEnvelopeTimes(*envelope, "Env", "NewEnv"); }),
              "Class mismatch at NewEnv");
    // Types 2, 0 and 3 give true, false and true. Together with the types in NewVandrel this
    // covers 0 to 5: 0 and 5 do not retrigger, 1 to 4 do.
    const TPtr<LAbstractNode> lfo = step_testing::Tree("InstrumentVandrelLfo{Type: " + TimeableEnums({2, 0, 3}) +
                                                       ", Frequency: " + TimeableFloats({0.5f}) + "}");
    SConvertVandrelLfo(*lfo);
    EXPECT_EQ(step_testing::TreeText(*lfo),
              step_testing::Canonical("VandrelLfo{Type: " + TimeableEnums({2, 0, 3}) +
                                      ", Frequency: " + Rescaled({0.5f}, 0.05f, 30, 0.01f, 30) + ", Retrigger: " +
                                      Timeable("TimeableBool", step_testing::BoolEvents({true, false, true})) + "}"));
}

TEST(VersionSteps67To71And74To89, V71AndV86RemapTheirEvents) {
    // The index is the old rate and the entry the new one, so the twenty rates 0 to 19 move up by
    // two: 0 becomes 2 and 19 becomes 21.
    std::vector<std::int32_t> rates;
    for (std::int32_t i = 0; i < 20; ++i)
        rates.push_back(i + 2);
    std::vector<TStepCase> rateCases = step_testing::RemapEventCases("VandrelAuxLfo", "BeatRate", rates, true);
    // The remap belongs to VandrelAuxLfo. A FlangerLfo with a member called Rate is left alone.
    rateCases.push_back({"FlangerLfo{Rate: Int 3}", ""});
    ExpectStepCases(&TranslateV71, {71}, rateCases);
    // Read as old type to new type, the table swaps 1 with 4 and 3 with 6 and keeps 0, 2, 5 and 7.
    // Such a swap undoes itself when applied twice, so the step has to run exactly once.
    ExpectStepCases(&TranslateV86, {86},
                    step_testing::RemapEventCases("QuellanFilter", "Type", {0, 4, 2, 6, 1, 5, 3, 7}, false));
}

TEST(VersionSteps67To71And74To89, V74GathersTheZoneSettings) {
    std::string before = "MultiSamplePart{";
    // Each member holds a node of its own name. The new members are called just Min or Max, so the
    // class of the node is what tells a key limit from a velocity limit.
    for (const char *name : {"KeyMin", "KeyMax", "KeyCrossfadeMin", "KeyCrossfadeMax", "VelocityMin", "VelocityMax",
                             "VelocityCrossfadeMin", "VelocityCrossfadeMax"})
        before += std::string(name) + ": " + name + "{}, ";
    const std::string keys =
        "KeyRange: ZoneRange{Min: KeyMin{}, Max: KeyMax{}, CrossfadeMin: KeyCrossfadeMin{}, CrossfadeMax: "
        "KeyCrossfadeMax{}}";
    // A part without KeyMin is passed over, even if it has other zone members. Once KeyMin is
    // there the rest is required: with VelocityMax missing, the step fails after building the
    // whole key range and moving VelocityMin, so the members move one by one.
    ExpectStepCases(
        &TranslateV74, {74},
        {{before + "Other: Int 1}",
          "MultiSamplePart{Other: Int 1, ZoneSettings: ZoneSettings{" + keys +
              ", VelocityRange: ZoneRange{Min: VelocityMin{}, Max: VelocityMax{}, CrossfadeMin: "
              "VelocityCrossfadeMin{}, CrossfadeMax: VelocityCrossfadeMax{}}}}"},
         {"MultiSamplePart{KeyMax: K{}, VelocityMin: V{}}", ""},
         {"MultiSamplePart{KeyMin: KeyMin{}, KeyMax: KeyMax{}, KeyCrossfadeMin: KeyCrossfadeMin{}, KeyCrossfadeMax: "
          "KeyCrossfadeMax{}, VelocityMin: VelocityMin{}}",
          "MultiSamplePart{ZoneSettings: ZoneSettings{" + keys + ", VelocityRange: ZoneRange{Min: VelocityMin{}}}}",
          MissingMember("VelocityMax", "MultiSamplePart")}});
}

std::string Detuned(float detune) { return "MultiSamplePart{Detune: RemoteableFloat{Value: " + Float(detune) + "}}"; }

TEST(VersionSteps67To71And74To89, V75TurnsTheDetuneAround) {
    // The sign of the value is flipped, which turns 0 into -0. A part may lack Detune, but a
    // Detune without a Value is an error.
    ExpectStepCases(&TranslateV75, {75},
                    {{Detuned(3.5f), Detuned(-3.5f)},
                     {Detuned(-12), Detuned(12)},
                     {Detuned(0.0f), Detuned(-0.0f)},
                     {"MultiSamplePart{}", ""},
                     {"MultiSamplePart{Detune: RemoteableFloat{}}", "", MissingMember("Value", "RemoteableFloat")}});
}

TEST(VersionSteps67To71And74To89, V76AndV77RemoveOnePreferenceEach) {
    // Of two ClosedFolders entries the first is removed and the second stays. The survivors keep
    // their ids 0 and 2 rather than being renumbered. The class name has to match completely, so
    // ClosedFolder is not touched.
    ExpectStepCases(
        &TranslateV76, {76},
        {{"OxilPreferences{PreferenceMembers: RemoteableList[A{}, ClosedFolders{X: Int 1}, ClosedFolders{}]}",
          "OxilPreferences{PreferenceMembers: RemoteableList[#0 A{}, #2 ClosedFolders{}]}"},
         {"OxilPreferences{PreferenceMembers: RemoteableList[ClosedFolder{}]}", ""},
         {"OxilPreferences{}", "", MissingMember("PreferenceMembers", "OxilPreferences")}});
    const auto device = [](const char *architecture) {
        return std::string("Device{ArchitectureClassName: String \"") + architecture + "\"}";
    };
    // The device is found by the text in its ArchitectureClassName, compared with case, and again
    // just the first match goes. A device without that member is an error, not a mismatch.
    ExpectStepCases(&TranslateV77, {77},
                    {{"LAudioInOut{PrefDeviceList: RemoteableList[" + device("Alsa") + ", " +
                          device("DirectIoArchitecture") + ", " + device("DirectIoArchitecture") + "]}",
                      "LAudioInOut{PrefDeviceList: RemoteableList[#0 " + device("Alsa") + ", #2 " +
                          device("DirectIoArchitecture") + "]}"},
                     {"LAudioInOut{PrefDeviceList: RemoteableList[" + device("directioarchitecture") + "]}", ""},
                     {"LAudioInOut{PrefDeviceList: RemoteableList[Device{}]}", "",
                      MissingMember("ArchitectureClassName", "Device")}});
}

// Joins the track texts into the song's list. None of them states an id, so the list numbers them
// by position.
std::string Tracks(const std::vector<std::string> &tracks) {
    std::string text = "Song{Tracks: RemoteableList[";
    for (std::size_t i = 0; i < tracks.size(); ++i)
        text += (i > 0 ? ", " : "") + tracks[i];
    return text + "]}";
}

std::string Numbered(std::int32_t number) {
    return "MidiTrack{ReWireDeviceMidiTargetId: Int " + std::to_string(number) + "}";
}

TEST(VersionSteps67To71And74To89, V78NumbersTheMidiTracksPastEvery255) {
    std::vector<std::string> many;
    std::vector<std::string> numbered;
    // 257 tracks are enough to cross the gap: track 254 gets 254, track 255 gets 256 and track 256
    // gets 257, so the number 255 is not given out.
    for (std::int32_t i = 0; i < 257; ++i) {
        many.push_back("MidiTrack{}");
        numbered.push_back(Numbered(i < 255 ? i : i + 1));
    }
    // Tracks of other kinds use up no number: the MIDI tracks at positions 0, 2 and 4 get 0, 1 and
    // 2.
    ExpectStepCases(&TranslateV78, {78},
                    {{Tracks({"MidiTrack{}", "AudioTrack{}", "MidiTrack{}", "ReturnTrack{}", "MidiTrack{}"}),
                      Tracks({Numbered(0), "AudioTrack{}", Numbered(1), "ReturnTrack{}", Numbered(2)})},
                     {Tracks(many), Tracks(numbered)},
                     {Tracks({}), ""},
                     {"MidiSong{}", "", MissingMember("Tracks", "MidiSong")}});
}

TEST(VersionSteps67To71And74To89, V79ToV82MoveTheBranchSelectorRange) {
    // One function serves the versions 79 and 80 and another 81 and 82. They do the same work on
    // different classes, the first pair on branches and the second on branch presets, so one set
    // of cases covers both.
    for (const auto &[step, versions] :
         {std::pair{&TranslateV79, std::pair{79, 80}}, std::pair{&TranslateV81, std::pair{81, 82}}}) {
        const char *first = versions.first == 79 ? "MidiEffectBranch" : "MidiEffectBranchPreset";
        const char *second = versions.first == 79 ? "InstrumentBranch" : "InstrumentBranchPreset";
        // R{} is the node to follow: it leaves the zone settings and turns up at the end of the
        // branch as BranchSelectorRange, while KeyRange stays where it is.
        const std::string zones = "ZoneSettings: BranchZoneSettings{MacroRange: R{}, KeyRange: K{}}, X: Int 1";
        const std::string moved = "ZoneSettings: ZoneSettings{KeyRange: K{}}, X: Int 1, BranchSelectorRange: R{}";
        // A branch without zone settings is accepted. Settings that already have the new class are
        // refused, and a missing MacroRange is noticed after the class has been changed.
        ExpectStepCases(
            step, {versions.first, versions.second},
            {{std::string(first) + "{" + zones + "}", std::string(first) + "{" + moved + "}"},
             {std::string(second) + "{" + zones + "}", std::string(second) + "{" + moved + "}"},
             {std::string(second) + "{X: Int 1}", ""},
             {std::string(first) + "{ZoneSettings: ZoneSettings{}}", "", "Class mismatch at ZoneSettings"},
             {std::string(first) + "{ZoneSettings: BranchZoneSettings{}}",
              std::string(first) + "{ZoneSettings: ZoneSettings{}}", MissingMember("MacroRange", "ZoneSettings")}});
    }
}

// The tracks text is either empty or ends with a comma and a space, because Routing follows it
// directly.
std::string Routed(const std::string &tracks, const std::string &target) {
    return "Song{" + tracks + "Routing: Routable{Target: RemoteableString{Value: String \"" + target + "\"}}}";
}

TEST(VersionSteps67To71And74To89, V83RoutesMidiTrackOutputsToThePostEffectsOutput) {
    // The ids 1 and 4 differ from the positions 0 and 1, so a step that took the number in a
    // target for a position would fail these cases.
    const std::string tracks = "Tracks: RemoteableList[#1 AudioTrack{}, #4 MidiTrack{}], ";
    std::vector<TStepCase> cases;
    // The number is parsed, not compared as text. Blanks and a plus sign are accepted, and the
    // target is written back in the plain form Track.4.
    for (const char *target : {"MidiIn/Track.4/TrackOut", "MidiIn/Track. 4 /TrackOut", "MidiIn/Track.+4/TrackOut"})
        cases.push_back(TStepCase(Routed(tracks, target), Routed(tracks, "MidiIn/Track.4/PostFxOut")).At("Routing"));
    // Track 1 is an AudioTrack and its target is rewritten as well: what counts is that the id is
    // in the list, not the kind of track.
    cases.push_back(
        TStepCase(Routed(tracks, "MidiIn/Track.1/TrackOut"), Routed(tracks, "MidiIn/Track.1/PostFxOut")).At("Routing"));
    // Targets that stay as they are: an id not in the list, numbers that are missing, negative or
    // not digits, a different or absent last part, an extra part behind it, another first part, a
    // missing dot and a different case.
    for (const char *target :
         {"MidiIn/Track.5/TrackOut", "MidiIn/Track.x/TrackOut", "MidiIn/Track.4/Other", "MidiIn/Track.4/TrackOut/2",
          "MidiIn/Track.4", "MidiIn/Track.-4/TrackOut", "MidiIn/Track./TrackOut", "AudioIn/Track.4/TrackOut",
          "MidiIn/Track4/TrackOut", "MidiIn/Track.4/trackout"})
        cases.push_back(TStepCase(Routed(tracks, target)).At("Routing"));
    // Without a list of tracks no track can be named.
    cases.push_back(TStepCase(Routed("", "MidiIn/Track.4/TrackOut")).At("Routing"));
    // Routables without a target are what step 39 leaves for outputs it cannot name.
    cases.push_back(TStepCase("Song{" + tracks + "Routing: Routable{}}").At("Routing"));
    cases.push_back(TStepCase("Song{" + tracks + "Routing: Routable{Target: RemoteableString{Value: Int 4}}}", "",
                              "Type mismatch: expected to get a value of type String, but the document contained a "
                              "value of type Int")
                        .At("Routing"));
    ExpectStepCases(&TranslateV83, {83}, cases);
    // The step has to look up the song's tracks, so it cannot work on the routable alone and
    // refuses a null root.
    const TPtr<LAbstractNode> routable = step_testing::Tree("Routable{}");
    EXPECT_EQ(step_testing::NodeError([&] { TranslateV83(routable.Get(), nullptr); }),
              "Version step 83 needs the document root");
}

std::string Interpolated(int mode) {
    return "VandrelPlayer{InterpolationMode: RemoteableEnum{Value: Int " + std::to_string(mode) + "}}";
}

std::string PartVolume(float value) { return "MultiSamplePart{Volume: UserFloat{Value: " + Float(value) + "}}"; }

TEST(VersionSteps67To71And74To89, V84ToV87LimitMoveAndAdd) {
    // Modes above 3 are cut to 3. There is no lower limit, so -1 passes through, and a player
    // without the member is accepted.
    ExpectStepCases(&TranslateV84, {84},
                    {{Interpolated(5), Interpolated(3)},
                     {Interpolated(4), Interpolated(3)},
                     {Interpolated(3), ""},
                     {Interpolated(-1), ""},
                     {"VandrelPlayer{}", ""}});
    const std::vector<float> &gains = SFaderLawTable(3, TFaderLaw::kNew);
    // The stored decibels become a gain and then a position in table 3 of the new law. 0 dB is
    // gain 1, so its expected position is looked up for 1.0 directly.
    ExpectStepCases(&TranslateV85, {85},
                    {{PartVolume(0), PartVolume(SFaderPositionOf(gains, 1.0f))},
                     {PartVolume(-12), PartVolume(SFaderPositionOf(gains, SFaderGainOfDb(-12)))},
                     {PartVolume(24), PartVolume(SFaderPositionOf(gains, SFaderGainOfDb(24)))},
                     {"MultiSamplePart{}", ""}});
    ExpectStepCases(&TranslateV87, {87},
                    {{"VideoSong{X: Int 1}", "VideoSong{X: Int 1, CrossfadeCurve: RemoteableEnum{Value: Int 6}}"}});
}

TEST(VersionSteps67To71And74To89, FilterGainFactorFollowsThePositionOfTheFilterType) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The arguments of SFilterGainFactor in their order, followed by the expected result.
    struct Case {
        float q, b, c, factor;
    };
    // For q above 1 and c from 0 to 2 the rows fit (1 - b) + b / q: q 3 with b 0.5 gives 0.5 + 0.5
    // / 3, and b 1 gives 1/3. Towards c 3 the factor rises to 1 and then falls again, so with q 2
    // both 2.5 and 3.5 give 0.75. From 4 on, and for a c that is not a number, it is back at 1/2.
    // A q of 1 or less, or not a number, gives 1.
    const std::vector<Case> cases = {{3, 0.5f, 0, 0.5f + 0.5f / 3},
                                     {3, 1, 0, 1.0f / 3},
                                     {3, 1, 2, 1.0f / 3},
                                     {2, 1, 2.5f, 0.75f},
                                     {2, 1, 3, 1},
                                     {2, 1, 3.5f, 0.75f},
                                     {2, 1, 4, 0.5f},
                                     {2, 1, 5, 0.5f},
                                     {2, 1, nan, 0.5f},
                                     {1, 1, 0, 1},
                                     {0.5f, 1, 0, 1},
                                     {nan, 1, 0, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(SFilterGainFactor(c.q, c.b, c.c), c.factor) << c.q << " " << c.b << " " << c.c;
    // This quotient is what Factor computes: for q 3 it is (2/3) / (1/3), so the volume has to be
    // divided by 2.
    EXPECT_EQ(SFilterGainFactor(3, 0.5f, 0) / SFilterGainFactor(3, 1, 0), 2.0f);
}

// The stored resonance whose user value on 0.3 to 10 in decades is q.
float StoredResonance(double q) { return static_cast<float>(std::log10(q / 0.3) / std::log10(10.0 / 0.3)); }

// Turns a stored resonance back into its user value through the converter. StoredResonance rounds
// to float, so the q read back may differ slightly from the one asked for, and the expected
// factors have to start from the rounded one.
float UserResonance(float stored) {
    float q = 0;
    ALog10UserFloatConverter(0.3f, 10.0f).NormalizedToUser(stored, 0, 1, q);
    return q;
}

float Factor(float stored, float c) {
    const float q = UserResonance(stored);
    return SFilterGainFactor(q, 0.5f, c) / SFilterGainFactor(q, 1, c);
}

std::string Quellan(std::int32_t type, float resonance, std::initializer_list<float> volumes) {
    return "Quellan{Filter: QuellanFilter{Type: " + TimeableEnums({type}) +
           ", Resonance: " + TimeableFloats({resonance}) +
           "}, Globals: QuellanGlobals{Volume: " + TimeableFloats(volumes) + "}}";
}

TEST(VersionSteps67To71And74To89, V88CompensatesTheVolumeOfAResonantQuellanFilter) {
    const TPtr<TUFITConverterLevel> level = SLevelConverter(1);
    // The gain is divided first and limited afterwards. The bounds are -70 dB and about +6 dB as
    // gains, so a silent or very low volume comes back at the position of -70 dB rather than at 0.
    const auto compensated = [&level](float position, float factor) {
        float gain = level->Convert(position) / factor;
        gain = gain < 0.00031622776f ? 0.00031622776f : gain > 1.9952624f ? 1.9952624f : gain;
        return level->ConvertBack(gain);
    };
    const float q3 = StoredResonance(3);
    const float unity = level->ConvertBack(1.0f);
    std::vector<TStepCase> cases;
    // Types 1, 3 and 5 are compensated, at the positions 0, 1 and 2 of their types.
    for (const auto &[type, position] : {std::pair{1, 0.0f}, std::pair{3, 1.0f}, std::pair{5, 2.0f}}) {
        // For c from 0 to 2 the factor does not depend on c, so the three types expect the same
        // compensation of about 2 for q 3, which is 6 dB less volume.
        const float f = Factor(q3, position);
        cases.push_back({Quellan(type, q3, {unity, 0, 1}),
                         Quellan(type, q3, {compensated(unity, f), compensated(0, f), compensated(1, f)})});
    }
    // These types are left alone although the resonance is high enough, including -1 and 8.
    for (std::int32_t type : {0, 2, 4, 6, 7, 8, -1})
        cases.push_back({Quellan(type, q3, {unity}), ""});
    // A resonance of 1 or less boosts nothing.
    cases.push_back({Quellan(1, StoredResonance(1) - 0.01f, {unity}), ""});
    // A stored 0 is the lower end of the resonance range, 0.3, which is also below 1.
    cases.push_back({Quellan(1, 0, {unity}), ""});
    // The step reads a type event without asking whether there is one, so an empty event list ends
    // in the list's own range error.
    cases.push_back({"Quellan{Filter: QuellanFilter{Type: " + TimeableEnums({}) + "}}", "",
                     "List index out of range, class RemoteableList"});
    cases.push_back({"Quellan{}", "", MissingMember("Filter", "Quellan")});
    ExpectStepCases(&TranslateV88, {88}, cases);
}

std::string Sampler(std::int32_t type, float q, float x, std::initializer_list<float> volumes) {
    return "MultiSampler{Filter: SimplerFilter{Type: " + TimeableEnums({type}) + ", Q: " + TimeableFloats({q}) +
           ", X: " + TimeableFloats({x}) + "}, VolumeAndPan: VolumeAndPan{Volume: " + TimeableFloats(volumes) + "}}";
}

TEST(VersionSteps67To71And74To89, V89CompensatesTheVolumeOfAResonantSamplerFilter) {
    // Here the volumes are stored in decibels, so they pass through a gain and back. The limits
    // are -36 and +36 dB: with a factor of 2, 0 becomes about -6, while -50 and 50 end at -36 and
    // 36.
    const auto compensated = [](float dB, float factor) {
        float gain = SFaderGainOfDb(dB) / factor;
        gain = gain < 0.015848929f ? 0.015848929f : gain > 63.095745f ? 63.095745f : gain;
        return 20.0f * std::log10(gain);
    };
    const float q3 = StoredResonance(3);
    std::vector<TStepCase> cases;
    // X runs from 0 to 1 but the factor expects 0 to 4, so these values stand for 0, 2, 2.4, 3,
    // 3.5 and 4: the flat part, its edge, the rise to 3, the peak and the fall behind it.
    for (const float x : {0.0f, 0.5f, 0.6f, 0.75f, 0.875f, 1.0f}) {
        const float f = Factor(q3, 4 * x);
        cases.push_back(
            {Sampler(1, q3, x, {0, -6, -50, 50}),
             Sampler(1, q3, x, {compensated(0, f), compensated(-6, f), compensated(-50, f), compensated(50, f)})});
    }
    // Only type 1 is compensated here, unlike in step 88, where three types are.
    for (std::int32_t type : {0, 2, -1})
        cases.push_back({Sampler(type, q3, 0, {-6}), ""});
    cases.push_back({Sampler(1, 0, 0, {-6}), ""});
    // X is needed for a resonant filter of type 1, and its absence is an error.
    cases.push_back(
        {"MultiSampler{Filter: SimplerFilter{Type: " + TimeableEnums({1}) + ", Q: " + TimeableFloats({q3}) + "}}", "",
         MissingMember("X", "SimplerFilter")});
    ExpectStepCases(&TranslateV89, {89}, cases);
    // At X 0.75 the factor is 1, and only the clamp to -36 .. +36 dB is left.
    EXPECT_EQ(Factor(q3, 3), 1.0f);
}

} // namespace
} // namespace NDocumentVersions
