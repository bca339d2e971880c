/*
 * Carries a document tree through the version steps 67 to 71, 74 to 79, 81 and 83 to 89, mainly
 * for instruments and their parameters. Members are renamed, moved into new sections or converted
 * in class, and stored values are rewritten event by event where a range or a scale changed.
 * TranslateV69 rebuilds a whole instrument with the helpers for samples, envelopes and the LFO,
 * and its moves must run in the given order, since later ones look for members at their new
 * places. TranslateV88 and TranslateV89 share the calculation that divides a volume by a filter's
 * compensation factor. The remaining steps make small changes to lists, zones and routing texts.
 */
#include "document/versions/VersionSteps67To71And74To89.h"

#include "document/versions/AUserFloatConverter.h"
#include "document/versions/EventTypeChanges.h"
#include "document/versions/EventValueRewriters.h"
#include "document/versions/FaderLaws.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/ParameterConversion.h"
#include "document/versions/SRemoveFirstElementWhere.h"
#include "document/versions/SRequireRoot.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace NDocumentVersions {
namespace {

using TMoves = std::initializer_list<std::pair<const char *, const char *>>;

// The table is its own inverse: 1 and 4 change places, as do 3 and 6, and the rest stay. No two
// types fall together.
constexpr std::array<std::int32_t, 8> kQuellanFilterType{0, 4, 2, 6, 1, 5, 3, 7};
// The entry at a position is that position plus 2, from 2 at position 0 to 21 at position 19.
constexpr std::array<std::int32_t, 20> kBeatRate71{2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                   12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

// By the filter type of a Quellan device (0 to 7): whether its resonance is compensated, and the
// position of the type that the gain factor is taken at.
constexpr std::array<bool, 8> kCompensatedFilterType{false, true, false, true, false, true, false, false};
// TranslateV88 reads this for the types 1, 3 and 5, whose positions are 0, 1 and 2. None lies
// above 2, so SFilterGainFactor uses the full boost for them.
constexpr std::array<float, 8> kFilterTypePosition{0, 0, 1, 1, 2, 2, 3, 3};

// The gains a compensated Quellan volume is held between (-70 and +6 dB), and those of a sampler's
// volume in dB (-36 and +36 dB).
constexpr float kQuellanMinGain = 0.00031622776f;
constexpr float kQuellanMaxGain = 1.9952624f;
constexpr float kSamplerMinGain = 0.015848929f;
constexpr float kSamplerMaxGain = 63.095745f;

// One flag holds for the whole list. Members that may be absent therefore need a call of their own
// with false, as in TranslateV69.
void MoveAll(LAbstractNode &from, LAbstractNode &to, TMoves names, bool mandatory = true) {
    for (const auto &[name, newName] : names)
        SMoveMember(from, to, name, newName, mandatory);
}

void RenameAll(LAbstractNode &node, TMoves names) {
    for (const auto &[name, newName] : names)
        node.RenameMember(name, newName);
}

// Each float event value of the events list becomes the function of it.
template <class F> void RewriteEventValues(LAbstractNode &events, F &&rewrite) {
    // The function gets the old value as a float and its result replaces it; the times of the
    // events are not touched.
    SForEachEvent(events, [&rewrite](LAbstractNode &event) {
        LAbstractBaseType &value = SValueAt(event, "Value");
        value.SetValue(rewrite(value.GetValue<float>()));
    });
}

// The user value of a stored resonance on the range 0.3 to 10, in decades.
float ResonanceOf(const AUserFloatConverter &converter, float stored) {
    float q = 0.0f;
    // The result comes back through q. Its start value of 0 lies below the limit of 1 that both
    // callers test, so a q left unset would mean no compensation.
    converter.NormalizedToUser(stored, 0.0f, 1.0f, q);
    return q;
}

float Clamped(float gain, float low, float high) {
    // Written as a negated comparison so that NaN, for which every comparison is false, gives the
    // lower limit as well.
    if (!(gain >= low))
        return low;
    return gain > high ? high : gain;
}

// The compensation factor of a resonant filter: its gain at half the boost over its gain at the full one.
float CompensationFactor(float q, float c) { return SFilterGainFactor(q, 0.5f, c) / SFilterGainFactor(q, 1.0f, c); }

// The sample part of the old instrument's one sample, with its sustain and release loops.
void MoveSamplePart(LAbstractNode &instrument, LAbstractNode &player, LAbstractNode &samples) {
    // Builds the list of sample parts with a single part at position 0, which takes over the old
    // instrument's limits and its sample.
    LAbstractNode &part = *player.AddNewCompoundMember("MultiSampleMap", "MultiSampleMap")
                               ->AddNewMember("RemoteableList", NNodeKind::kList, "SampleParts")
                               ->AddNewElement("MultiSamplePart", NNodeKind::kCompound, 0);
    SAddRemoteableBool(part, "Selection", true);
    SMoveMember(instrument, part, "LoopAlpha", "SampleStart", true);
    SMoveMember(instrument, part, "LoopOmega", "SampleEnd", true);
    // The end goes down by one, from 44100 to 44099 for example. This has to happen before the
    // value is read again for the loops.
    LAbstractBaseType &end = SValueAt(part, "SampleEnd/Value");
    end.SetValue(end.GetValue<double>() - 1.0);
    // The pointer holds the sample while it belongs to neither parent; without it the removal
    // could destroy the node before it is added to the part.
    const TPtr<LAbstractNode> sample(samples.ElementAt(0));
    samples.RemoveElement(0);
    part.AddMember(sample.Get(), "SampleRef");
    const double start = SGetValueAt<double>(part, "SampleStart/Value");
    const double last = SGetValueAt<double>(part, "SampleEnd/Value");
    // Both loops start out spanning the whole part, with the already lowered end.
    for (const char *name : {"SustainLoop", "ReleaseLoop"}) {
        LAbstractNode &loop = *part.AddNewCompoundMember("SampleLoop", name);
        SAddRemoteableDouble(loop, "Start", start);
        SAddRemoteableDouble(loop, "End", last);
    }
}

// The envelope member converted and moved into the section under "Envelope".
LAbstractNode &MoveEnvelope(LAbstractNode &instrument, const char *name, LAbstractNode &section, const char *fromClass,
                            const char *toClass) {
    // The conversion finds the envelope under its old name on the instrument, so it comes before
    // the move. The moved node is returned because callers still have to put the amount into it.
    SConvertEnvelopeTimes(*instrument.Member(name), fromClass, toClass);
    return *SMoveMember(instrument, section, name, "Envelope", true);
}

} // namespace

// Renames come before the rescaling, which looks the times up under their new names. Sustain is
// renamed but not rescaled.
void SConvertEnvelopeTimes(LAbstractNode &envelope, const char *fromClass, const char *toClass) {
    envelope.ConvertClass(fromClass, toClass);
    RenameAll(
        envelope,
        {{"Attack", "AttackTime"}, {"Decay", "DecayTime"}, {"Sustain", "SustainLevel"}, {"Release", "ReleaseTime"}});
    // The first pair of numbers is the old range, the second the new one. In these three calls the
    // upper ends stay and the lower ends change: up from 0.05 to 0.1 for the attack, down from 5
    // to 1 for decay and release.
    SRescaleLog10Events(*envelope.Member("AttackTime"), 0.05f, 20000.0f, 0.1f, 20000.0f);
    SRescaleLog10Events(*envelope.Member("DecayTime"), 5.0f, 60000.0f, 1.0f, 60000.0f);
    SRescaleLog10Events(*envelope.Member("ReleaseTime"), 5.0f, 60000.0f, 1.0f, 60000.0f);
}

// Converts the LFO and derives the new Retrigger events from its Type events.
void SConvertVandrelLfo(LAbstractNode &lfo) {
    lfo.ConvertClass("InstrumentVandrelLfo", "VandrelLfo");
    LAbstractNode &retrigger = SAddTimeableEvents(lfo, "TimeableBool", "Retrigger");
    // Each type event gives one switch event at the same time, true for the types 1 to 4. Type 0
    // at time 0 and type 3 at time 8 give false at 0 and true at 8.
    SForEachEvent(SEventsOf(*lfo.Member("Type")), [&retrigger](LAbstractNode &event) {
        const std::int32_t type = SGetValueAt<std::int32_t>(event, "Value");
        SAddBoolEvent(retrigger, type >= 1 && type <= 4, SGetValueAt<double>(event, "Time"));
    });
    SRescaleLog10Events(*lfo.Member("Frequency"), 0.05f, 30.0f, 0.01f, 30.0f);
}

// A position outside the filter types' positions (NaN among them) counts as one of the full boost.
float SFilterGainFactor(float q, float b, float c) {
    // Covers resonances up to 1 and NaN: without a boost there is nothing to weigh.
    if (!(q > 1.0f))
        return 1.0f;
    // w is the share of the boost that counts. Between 2 and 3 it fades from b to 0, between 3 and
    // 4 it grows back, and at exactly 3 it is 0.
    float w = b;
    if (c > 2.0f && c <= 3.0f)
        w = b * (3.0f - c);
    else if (c > 3.0f && c < 4.0f)
        w = b * (c - 3.0f);
    // Blends between 1 for no boost and 1/q for the full one. With q = 4, b = 1 and c = 2.5, w is
    // 0.5 and the result 0.5 + 0.125 = 0.625.
    return (1.0f - w) + w / q;
}

// Gives these members the names that SConvertEnvelopeTimes uses too, but rescales the decay alone.
// The rescaling needs the new name and so follows the renaming.
void TranslateV67(LAbstractNode *node, LAbstractNode *) {
    RenameAll(*node, {{"Attack", "AttackTime"},
                      {"Decay", "DecayTime"},
                      {"Release", "ReleaseTime"},
                      {"VelTimeScaleAmount", "TimeVelScale"}});
    SRescaleLog10Events(*node->Member("DecayTime"), 5.0f, 60000.0f, 1.0f, 60000.0f);
}

void TranslateV68(LAbstractNode *node, LAbstractNode *) { node->ConvertClass("QuellanEnvelopeScale", "AdsrScale"); }

void TranslateV69(LAbstractNode *node, LAbstractNode *) {
    // Splits the flat instrument into the sections Player, Filter, VolumeAndPan, Pitch and
    // Globals. The LFO stays where it is and is converted in place.
    node->ConvertClass("InstrumentVandrel", "OriginalVandrel");
    LAbstractNode &player = *node->AddNewCompoundMember("VandrelPlayer", "Player");
    LAbstractNode &samples = *node->NodeAtPath("SampleSlotSlot/Value");
    // With an empty sample slot no sample map is made, and LoopAlpha and LoopOmega are not moved.
    if (samples.Count() > 0)
        MoveSamplePart(*node, player, samples);

    LAbstractNode &modulators = *player.AddNewCompoundMember("VandrelLoopModulators", "LoopModulators");
    SAddRemoteableBool(modulators, "IsModulated", true);
    MoveAll(*node, modulators,
            {{"LoopSampleStart", "SampleStart"},
             {"LoopSampleLength", "SampleLength"},
             {"LoopSampleLoop", "LoopLength"},
             {"LoopSampleFade", "LoopFade"},
             {"LoopLoopOn", "LoopOn"}});
    SMoveMember(*node, player, "LoopSnapIsOn", "Snap", true);

    // The section has to exist before the envelope moves into it further down.
    LAbstractNode &filter = *node->AddNewCompoundMember("VandrelFilter", "Filter");
    MoveAll(*node, filter,
            {{"FilterFreq", "Freq"},
             {"FilterQ", "Q"},
             {"FilterType", "Type"},
             {"FilterIsOn", "IsOn"},
             {"FilterModByPitch", "ModByPitch"},
             {"FilterModByVelocity", "ModByVelocity"},
             {"FilterModByLfo", "ModByLfo"}});
    LAbstractNode &filterEnvelope =
        MoveEnvelope(*node, "FilterEnvelope", filter, "InstrumentVandrelFilterEnvelope", "VandrelFilterEnvelope");
    // The amount was a member of the instrument and now belongs to the envelope, so it is moved
    // into the node that MoveEnvelope returned.
    SMoveMember(*node, filterEnvelope, "FilterModByEnvelope", "Amount", true);
    // The filter envelope's sustain holds gains from now on.
    const std::vector<float> &gains = SFaderLawTable(0, TFaderLaw::kNew);
    // The path holds after the move into the filter and the renaming of Sustain to SustainLevel;
    // earlier in the step it would lead nowhere. Each stored fader position is replaced by its
    // gain from the table.
    RewriteEventValues(*filter.NodeAtPath("Envelope/SustainLevel/ArrangerAutomation/Events"),
                       [&gains](float position) { return SFaderGainAt(gains, position); });

    SConvertVandrelLfo(*node->Member("Lfo"));

    LAbstractNode &volumeAndPan = *node->AddNewCompoundMember("VandrelVolumeAndPan", "VolumeAndPan");
    MoveAll(*node, volumeAndPan, {{"VolumeVolume", "Volume"}, {"VolumeVelocity", "VolumeVelScale"}});
    // These members may be missing in a document, so they are moved with the flag off, apart from
    // the two above.
    MoveAll(*node, volumeAndPan,
            {{"VolumeKeyScale", nullptr},
             {"VolumeLfoAmount", nullptr},
             {"Panorama", nullptr},
             {"PanoramaKeyScale", nullptr},
             {"PanoramaRnd", nullptr},
             {"PanoramaLfoAmount", nullptr}},
            false);
    MoveEnvelope(*node, "Envelope", volumeAndPan, "InstrumentVandrelVolumeEnvelope", "VolumeEnvelope");

    LAbstractNode &pitch = *node->AddNewCompoundMember("VandrelPitch", "Pitch");
    MoveAll(*node, pitch,
            {{"LoopRootKey", "TransposeKey"}, {"LoopRootFine", "TransposeFine"}, {"LoopPitchMod", "PitchLfoAmount"}});
    // The pitch envelope is optional as a whole. Its amount is moved along with it and is not
    // looked for when there is no envelope.
    if (node->HasMember("PitchEnvelope")) {
        LAbstractNode &pitchEnvelope =
            MoveEnvelope(*node, "PitchEnvelope", pitch, "InstrumentVandrelPitchEnvelope", "VandrelPitchEnvelope");
        SMoveMember(*node, pitchEnvelope, "PitchEnvAmount", "Amount", true);
    }

    LAbstractNode &globals = *node->AddNewCompoundMember("VandrelGlobals", "Globals");
    // Must come before the portamento below, which reads the number of voices from Globals.
    SMoveMember(*node, globals, "VolumeNumVoices", "NumVoices", true);
    MoveAll(*node, globals, {{"SpreadAmount", nullptr}, {"RetriggerMode", nullptr}, {"PortamentoTime", nullptr}},
            false);
    SAddRemoteableBool(globals, "IsVandrel", true);

    if (node->HasMember("PortamentoOn")) {
        // A stored NumVoices of 0 stands for a single voice here. Portamento that is off becomes
        // mode 0; on, it becomes 1 with several voices and 2 with one.
        const bool polyphonic = SGetValueAt<std::int32_t>(globals, "NumVoices/Value") != 0;
        SConvertBoolEventsToEnum(*node, "PortamentoOn", globals, "PortamentoMode", 0, polyphonic ? 1 : 2);
    }
}

void TranslateV70(LAbstractNode *node, LAbstractNode *) {
    node->Member("Lfo")->ConvertClass("StereoLfo", "FlangerLfo");
}

void TranslateV71(LAbstractNode *node, LAbstractNode *) {
    // A node without BeatRate has nothing to remap and is left alone.
    if (LAbstractNode *rate = SMemberIfPresent(node, "BeatRate"))
        SRemapFloatEnumEvents(*rate, kBeatRate71);
}

void TranslateV74(LAbstractNode *node, LAbstractNode *) {
    // KeyMin stands for the whole set: if it is there, the other seven limits are expected too,
    // and if not, no zone settings are made.
    if (!node->HasMember("KeyMin"))
        return;
    LAbstractNode &zones = *node->AddNewCompoundMember("ZoneSettings", "ZoneSettings");
    // Keys and velocities get the same class and the same four names, so the member name alone
    // tells the two ranges apart.
    LAbstractNode &keys = *zones.AddNewCompoundMember("ZoneRange", "KeyRange");
    LAbstractNode &velocities = *zones.AddNewCompoundMember("ZoneRange", "VelocityRange");
    MoveAll(*node, keys,
            {{"KeyMin", "Min"},
             {"KeyMax", "Max"},
             {"KeyCrossfadeMin", "CrossfadeMin"},
             {"KeyCrossfadeMax", "CrossfadeMax"}});
    MoveAll(*node, velocities,
            {{"VelocityMin", "Min"},
             {"VelocityMax", "Max"},
             {"VelocityCrossfadeMin", "CrossfadeMin"},
             {"VelocityCrossfadeMax", "CrossfadeMax"}});
}

void TranslateV75(LAbstractNode *node, LAbstractNode *) {
    // Turns the sign around, so a detune of 3 becomes -3. The member is optional.
    if (LAbstractNode *detune = SMemberIfPresent(node, "Detune")) {
        LAbstractBaseType &value = SValueAt(*detune, "Value");
        value.SetValue(-value.GetValue<float>());
    }
}

void TranslateV76(LAbstractNode *node, LAbstractNode *) {
    // Takes out the first element of this class; a list without one stays as it is.
    SRemoveFirstElementWhere(*node->Member("PreferenceMembers"),
                             [](const LAbstractNode &element) { return SIsNodeOfClass(element, "ClosedFolders"); });
}

void TranslateV77(LAbstractNode *node, LAbstractNode *) {
    // Judged by the stored architecture name, not by the class of the element, and again for the
    // first match.
    SRemoveFirstElementWhere(*node->Member("PrefDeviceList"), [](LAbstractNode &element) {
        return SGetValueAt<TString>(element, "ArchitectureClassName") == "DirectIoArchitecture";
    });
}

// No track gets a number that leaves 255 over modulo 256.
void TranslateV78(LAbstractNode *node, LAbstractNode *) {
    std::int32_t number = 0;
    LAbstractNode &tracks = *node->Member("Tracks");
    for (TStepMemberRange range = SMemberRange(&tracks); LAbstractNode *track = range.Node(); range.Next()) {
        // Other tracks get no number and use none up, so the numbering follows the MIDI tracks
        // alone.
        if (!SIsNodeOfClass(*track, "MidiTrack"))
            continue;
        track->AddInt("ReWireDeviceMidiTargetId", number);
        ++number;
        // After 254 the counter stands at 255, where (255 + 1) % 256 is 0, so it moves on and the
        // next track gets 256. The same happens at 511.
        if ((number + 1) % 256 == 0)
            ++number;
    }
}

void TranslateV79(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *zones = SMemberIfPresent(node, "ZoneSettings");
    if (zones == nullptr)
        return;
    // Converted first, then MacroRange leaves the zones and becomes a member of the node itself,
    // beside them.
    zones->ConvertClass("BranchZoneSettings", "ZoneSettings");
    SMoveMember(*zones, *node, "MacroRange", "BranchSelectorRange", true);
}

// Step 81 repeats the work of step 79 for the nodes it is given; a change to one changes both.
void TranslateV81(LAbstractNode *node, LAbstractNode *root) { TranslateV79(node, root); }

// A routable without a target (step 39 leaves some so) has nothing to rewrite.
void TranslateV83(LAbstractNode *node, LAbstractNode *root) {
    LAbstractNode &document = SRequireRoot(root, 83);
    LAbstractNode *target = SNodeAtPath(node, "Target/Value");
    if (target == nullptr)
        return;
    LAbstractBaseType &value = SBaseValue(*target);
    const TString text = value.GetValue<TString>();
    // Other targets are left alone. Past this test the text surely contains a dot, so the search
    // below finds the one that ends the prefix.
    if (!text.StartsWith("MidiIn/Track."))
        return;
    // For "MidiIn/Track.12/TrackOut" the rest is "12/TrackOut", which splits into the track "12"
    // and the output "TrackOut". The result is "MidiIn/Track.12/PostFxOut".
    const TString rest = text.Mid(text.FindChar(u'.') + 1);
    const std::int32_t slash = rest.FindChar(u'/');
    // Without a slash the output is empty, fails the comparison below and leaves the target
    // unchanged.
    const TString trackText = slash < 0 ? rest : rest.Mid(0, slash);
    const TString output = slash < 0 ? TString() : rest.Mid(slash + 1);
    bool valid = false;
    const std::int32_t track = trackText.ToInt(&valid);
    // The number is looked up as an element id, not as a position in the list. The target is
    // rewritten when the number is valid, its track exists and the output is exactly "TrackOut".
    LAbstractNode *tracks = SMemberIfPresent(&document, "Tracks");
    if (!valid || track < 0 || tracks == nullptr || tracks->ElementById(track) == nullptr || !(output == "TrackOut"))
        return;
    value.SetValue(TString("MidiIn/Track.") + TString::FromInt(track) + "/PostFxOut");
}

void TranslateV84(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *mode = SMemberIfPresent(node, "InterpolationMode");
    if (mode == nullptr)
        return;
    LAbstractBaseType &value = SValueAt(*mode, "Value");
    // Caps the mode at 3, so 5 becomes 3 while 0 to 3 stay.
    if (value.GetValue<std::int32_t>() > 3)
        value.SetValue(std::int32_t{3});
}

void TranslateV85(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *volume = SMemberIfPresent(node, "Volume");
    if (volume == nullptr)
        return;
    LAbstractBaseType &value = SValueAt(*volume, "Value");
    // Goes from decibels to a gain and from there to a position on the fader table, the unit the
    // member holds from now on.
    value.SetValue(SFaderPositionOf(SFaderLawTable(3, TFaderLaw::kNew), SFaderGainOfDb(value.GetValue<float>())));
}

void TranslateV86(LAbstractNode *node, LAbstractNode *) { SRemapEnumEvents(*node->Member("Type"), kQuellanFilterType); }

void TranslateV87(LAbstractNode *node, LAbstractNode *) { SAddRemoteableEnum(*node, "CrossfadeCurve", 6); }

// A filter type outside 0 to 7 has no place in the tables and is passed over uncompensated.
void TranslateV88(LAbstractNode *node, LAbstractNode *) {
    // Built on the first call and shared by later ones, as its range is fixed.
    static const TPtr<AUserFloatConverter> resonance(new ALog10UserFloatConverter(0.3f, 10.0f));
    LAbstractNode &filter = *node->Member("Filter");
    // The type and the resonance are read from the first event of their lists, so later automation
    // of the filter has no influence on the factor.
    const std::int32_t type = SGetValueAt<std::int32_t>(filter, "Type/ArrangerAutomation/Events/0/Value");
    // The range tests stand before the table access and guard it, because || stops at the first
    // true operand.
    if (type < 0 || type >= static_cast<std::int32_t>(kCompensatedFilterType.size()) || !kCompensatedFilterType[type])
        return;
    const float q = ResonanceOf(*resonance, SGetValueAt<float>(filter, "Resonance/ArrangerAutomation/Events/0/Value"));
    // A resonance of 1 or less has a factor of 1, so the volume would not change.
    if (!(q > 1.0f))
        return;
    // At these positions the factor comes to (q + 1) / 2. With q = 3 it is (0.5 + 0.5/3) / (1/3) =
    // 2.
    const float factor = CompensationFactor(q, kFilterTypePosition[type]);
    const TPtr<TUFITConverterLevel> level = SLevelConverter(1);
    // A position is turned into a gain, divided, limited and turned back. With a factor of 2, a
    // gain of 1 becomes 0.5.
    RewriteEventValues(*node->NodeAtPath("Globals/Volume/ArrangerAutomation/Events"), [&](float position) {
        return level->ConvertBack(Clamped(level->Convert(position) / factor, kQuellanMinGain, kQuellanMaxGain));
    });
}

void TranslateV89(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &filter = *node->Member("Filter");
    // The compensation applies to filter type 1; a node with another type keeps its volume.
    if (SGetValueAt<std::int32_t>(filter, "Type/ArrangerAutomation/Events/0/Value") != 1)
        return;
    const TPtr<AUserFloatConverter> resonance(new ALog10UserFloatConverter(0.3f, 10.0f));
    const float q = ResonanceOf(*resonance, SGetValueAt<float>(filter, "Q/ArrangerAutomation/Events/0/Value"));
    if (!(q > 1.0f))
        return;
    // The factor 4 stretches the stored X to the positions that SFilterGainFactor expects. X =
    // 0.625 gives 2.5, which halves the boost; with q = 2 the factor is 0.875 / 0.75, about 1.17.
    const float factor =
        CompensationFactor(q, 4.0f * SGetValueAt<float>(filter, "X/ArrangerAutomation/Events/0/Value"));
    // In contrast to TranslateV88 the events hold decibels before and after. With a factor of 2, 0
    // dB becomes about -6 dB. The lower limit also keeps the argument of log10 above zero.
    RewriteEventValues(*node->NodeAtPath("VolumeAndPan/Volume/ArrangerAutomation/Events"), [factor](float dB) {
        return 20.0f * std::log10(Clamped(SFaderGainOfDb(dB) / factor, kSamplerMinGain, kSamplerMaxGain));
    });
}

} // namespace NDocumentVersions
