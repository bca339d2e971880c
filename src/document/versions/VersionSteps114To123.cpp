// Parameter rescaling: compressor times and ratios, equalizer bands, zero-centred octaves and the
// arpeggiator's retrigger choices move to their new curves, and two track steps reshape members. The
// user-float converters and the level converter are kept for the process from their first use, a set of
// its own for each place of use.

#include "document/versions/ATimeableFloatValueConversion.h"
#include "document/versions/AUserFloatConverter.h"
#include "document/versions/EventTypeChanges.h"
#include "document/versions/EventValueRewriters.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/ParameterConversion.h"
#include "document/versions/SKeptForProcess.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/VersionSteps.h"

#include <cstdint>
#include <iterator>
#include <utility>

namespace NDocumentVersions {
namespace {

using TUserCurve = TPtr<AUserFloatConverter>;

// A logarithmic curve needs both ends above zero; the lowest end used in this file is 0.01.
TUserCurve Log10(float userMin, float userMax) { return TUserCurve(new ALog10UserFloatConverter(userMin, userMax)); }

TUserCurve Reciprocal(float userMin, float userMax) {
    // Serves the compressors' Ratio alone, with the user range 1 to 100 both times.
    return TUserCurve(new AReciprocalUserFloatConverter(userMin, userMax));
}

TPtr<TUFITConverter> LevelOfType4() { return SLevelConverter(4); }

// The conversion on the member's automation events and its MIDI controller range.
void Apply(LAbstractNode &node, const char *name, const ATimeableFloatValueConversion &conversion) {
    // Takes the name of a direct member, which must exist; steps whose nodes may lack it test with
    // HasMember first.
    SApplyValueConversion(*node.Member(name), conversion, false);
}

// The conversion on the events of the parameter at the path alone.
void ApplyWithoutRange(LAbstractNode &node, const char *path, const ATimeableFloatValueConversion &conversion) {
    // Takes a slash-separated path, so it also reaches parameters inside an envelope, such as
    // Envelope[1]/AttackTime.
    SApplyValueConversion(*node.NodeAtPath(path), conversion, true);
}

void HideSomething(LAbstractNode &node) { SSetValueAt(node, "ShowSomething/Value", false); }

// User values in milliseconds are scaled between the old and the new curve of a time parameter.
void ScaleTime(LAbstractNode &node, const char *name, const TUserCurve &oldCurve, float factor,
               const TUserCurve &newCurve) {
    // Three passes run over the same events. The first has no new curve and so ends in
    // milliseconds, the second multiplies, and the third has no old curve and so starts from
    // milliseconds. The order matters because the factor applies to times and not to curve
    // positions: 30 ms with a factor of 0.33333334 is stored as about 10 ms on the new curve.
    Apply(node, name, ADualUserFloatConversion(oldCurve, nullptr));
    Apply(node, name, AMultiplierOffsetConversion(factor, 0.0f));
    Apply(node, name, ADualUserFloatConversion(nullptr, newCurve));
}

// The threshold in decibels becomes the fader position of its gain.
void ThresholdToFaderPosition(LAbstractNode &node, const TPtr<TUFITConverter> &level) {
    // The second pass expects the gain that the first leaves in the events, so the two cannot be
    // swapped; 0 dB passes through as a gain of 1.
    Apply(node, "Threshold", ADbToLevelConversion());
    Apply(node, "Threshold", ATUFITConverterToUserFloatConversion(level));
}

// Multipliers for times in milliseconds, handed to ScaleTime.
struct TFollowerFactors {
    float mAttack;
    float mRelease;
};

// The mode is an EnvFollowerMode as TranslateV114 writes it. In mode 1 a release of 100 ms becomes
// 180 ms; in mode 2 an attack of 64 ms becomes 1 ms.
TFollowerFactors FollowerFactors(std::int32_t mode) {
    switch (mode) {
    case 1:
        return {0.33333334f, 1.8f};
    case 2:
        return {0.015625f, 6.0f};
    // A factor of 1 keeps the time itself, though ScaleTime still moves it to the new curve.
    default:
        return {1.0f, 1.0f};
    }
}

// The two signal chains of the analogue instrument, in their order.
constexpr const char *kSignalChains[] = {"SignalChain1", "SignalChain2"};

// The old bool timeable becomes the enum timeable newName (false 0, true 1) and goes.
void BoolToEnum(LAbstractNode &node, const char *name, const char *newName) {
    // The conversion leaves the old timeable in place, hence the removal after it.
    SConvertBoolEventsToEnum(node, name, node, newName, 0, 1);
    node.RemoveMember(name);
}

bool IsClass(const LAbstractNode &node, const char *className) { return node.ClassId().Name() == className; }

// The note editor's fold settings, which move from a MIDI track to its clips.
constexpr const char *kFoldMembers[] = {"NoteEditorFoldInZoom", "NoteEditorFoldInScroll", "NoteEditorFoldOutZoom",
                                        "NoteEditorFoldOutScroll"};

} // namespace

void TranslateV114(LAbstractNode *node, LAbstractNode *) {
    HideSomething(*node);
    // The renames come first because the remapping and the curve change below use the new names.
    node->RenameMember("Freq", "SideEqFreq");
    node->RenameMember("SideGain", "SideEqGain");
    node->RenameMember("SideOn", "SideEqOn");
    node->RenameMember("SideMode", "SideEqMode");
    // PeakOn false becomes mode 1 and true becomes mode 2, the two modes that FollowerFactors
    // scales.
    SConvertBoolEventsToEnum(*node, "PeakOn", *node, "EnvFollowerMode", 1, 2);
    node->RemoveMember("PeakOn");
    // The old mode is the index and the entry its new number: 0 and 1 trade places, 2 to 5 stay.
    static constexpr std::int32_t kSideEqModes[] = {1, 0, 2, 3, 4, 5};
    SRemapEnumEvents(*node->Member("SideEqMode"), kSideEqModes);

    // This can be read only once PeakOn has become EnvFollowerMode. The first event alone picks
    // the factors, which then apply to all Attack and Release values, even where the mode is
    // automated.
    const TFollowerFactors factors =
        FollowerFactors(SBaseValue(*SEventsOf(*node->Member("EnvFollowerMode")).ElementAt(0)->Member("Value"))
                            .GetValue<std::int32_t>());
    ScaleTime(*node, "Attack", SKeptForProcess([] { return Log10(0.2f, 150.0f); }), factors.mAttack,
              SKeptForProcess([] { return Log10(0.01f, 1000.0f); }));
    ScaleTime(*node, "Release", SKeptForProcess([] { return Log10(2.0f, 3000.0f); }), factors.mRelease,
              SKeptForProcess([] { return Log10(1.0f, 3000.0f); }));
    // The ratio keeps its user value and only its position changes: a ratio of 4 is read off the
    // old curve and placed at 4 on the new one.
    Apply(*node, "Ratio",
          ADualUserFloatConversion(SKeptForProcess([] { return Log10(1.0f, 25.0f); }),
                                   SKeptForProcess([] { return Reciprocal(1.0f, 100.0f); })));
    // The top of the old range, 5000, lands about 0.82 of the way up the new logarithmic range.
    Apply(*node, "SideEqFreq",
          ADualUserFloatConversion(SKeptForProcess([] { return Log10(30.0f, 5000.0f); }),
                                   SKeptForProcess([] { return Log10(30.0f, 15000.0f); })));
    ThresholdToFaderPosition(*node, SKeptForProcess([] { return LevelOfType4(); }));
}

void TranslateV115(LAbstractNode *node, LAbstractNode *) {
    // The steps of 114 and 115 end on the same curves for Attack, Release and Ratio, so a change
    // to a new range in one has to be made in the other.
    node->ConvertClass("Compressor", "Compressor2");
    HideSomething(*node);
    SAddTimeableBoolEvent(*node, "GainCompensation", false);
    // These settings start from fixed values, not from anything in the document. EnvFollowerMode
    // is 1, and the release factor of 1.8 below is the one FollowerFactors gives for that mode.
    static constexpr std::pair<const char *, std::int32_t> kNewEnums[] = {
        {"Model", 0}, {"EnvFollowerMode", 1}, {"LookAhead", 1}};
    for (const auto &[name, value] : kNewEnums)
        SAddEnumEvent(SAddTimeableEvents(*node, "TimeableEnum", name), value, kDefaultEventTime);
    // The longest old attack, 150 ms, becomes about 800 ms, and the longest old release, 500 ms,
    // becomes 900 ms; both fit the new ranges.
    ScaleTime(*node, "Attack", SKeptForProcess([] { return Log10(0.01f, 150.0f); }), 5.3333335f,
              SKeptForProcess([] { return Log10(0.01f, 1000.0f); }));
    ScaleTime(*node, "Release", SKeptForProcess([] { return Log10(1.0f, 500.0f); }), 1.8f,
              SKeptForProcess([] { return Log10(1.0f, 3000.0f); }));
    ThresholdToFaderPosition(*node, SKeptForProcess([] { return LevelOfType4(); }));
    Apply(*node, "Ratio",
          ADualUserFloatConversion(SKeptForProcess([] { return Log10(1.0f, 35.0f); }),
                                   SKeptForProcess([] { return Reciprocal(1.0f, 100.0f); })));
}

// Also the step of versions 117, 296 and 299, one device class each.
void TranslateV116(LAbstractNode *node, LAbstractNode *) { HideSomething(*node); }

void TranslateV118(LAbstractNode *node, LAbstractNode *) {
    // Each of the three members is optional, so a node that lacks some of them still passes.
    if (node->HasMember("Freq"))
        Apply(*node, "Freq",
              ADualUserFloatConversion(SKeptForProcess([] { return Log10(40.0f, 18500.0f); }),
                                       SKeptForProcess([] { return Log10(30.0f, 22000.0f); })));
    if (node->HasMember("Q"))
        Apply(*node, "Q",
              ADualUserFloatConversion(SKeptForProcess([] { return Log10(0.1f, 12.0f); }),
                                       SKeptForProcess([] { return Log10(0.1f, 18.0f); })));
    if (node->HasMember("Mode")) {
        // Old modes 0 to 2 stay, 3 becomes 4 and 4 becomes 5, which leaves 3 unused by upgraded
        // documents.
        static constexpr std::int32_t kModes[] = {0, 1, 2, 4, 5};
        SRemapEnumEvents(*node->Member("Mode"), kModes);
    }
}

void TranslateV119(LAbstractNode *node, LAbstractNode *) {
    // An old octave of 3 becomes 0 and 5 becomes 2; an old semitone of 12 becomes 0 and 7 becomes
    // -5.
    const AMultiplierOffsetConversion octaves(1.0f, -3.0f);
    const AMultiplierOffsetConversion semitones(1.0f, -12.0f);
    Apply(*node, "Octave", octaves);
    Apply(*node, "Transpose", semitones);
    for (const char *chain : kSignalChains) {
        Apply(*node->Member(chain), "OscillatorOct", octaves);
        Apply(*node->Member(chain), "OscillatorSemi", semitones);
    }
    // Each value x becomes 1 - x: 0.25 turns into 0.75 and 0.5 stays.
    const AMultiplierOffsetConversion mirrored(-1.0f, 1.0f);
    Apply(*node, "NoiseBalance", mirrored);
    for (const char *chain : kSignalChains)
        Apply(*node->Member(chain), "OscillatorBalance", mirrored);
    for (const char *chain : kSignalChains)
        BoolToEnum(*node->Member(chain), "OscillatorSync", "OscillatorMode");
    // UpgradeKeyboard turned PortamentoMode into this flag; the old name returns here, now holding
    // just 0 or 1.
    BoolToEnum(*node, "PortamentoProportional", "PortamentoMode");
}

// The track's envelope chooser also becomes the first envelope parent of its chain; the chooser node is
// then reachable from both places.
void TranslateV120(LAbstractNode *node, LAbstractNode *) {
    // The master track keeps its chain and device under names of their own; the rest of the step
    // is the same for every track.
    const bool master = IsClass(*node, "MasterTrack");
    LAbstractNode &chain = *node->Member(master ? "MasterChain" : "DeviceChain");
    // The literal must match the stored name letter for letter. A chain without the member leaves
    // the track untouched.
    if (!chain.HasMember("EnvelopeChooerParent"))
        return;
    LAbstractNode &chooser = *chain.Member("EnvelopeChooerParent");
    chain.AddNewCompoundMember("TrackAutomationEnvelopeParent", "AutomationEnvelopeParent")
        ->AddNewMember("RemoteableList", NNodeKind::kList, "EnvelopeParents")
        ->InsertElement(&chooser, 0, LAbstractNode::kNewId);
    // The values are copied from the track and its device, which keep theirs. They are added to
    // the shared chooser node, so both places that reach it see them.
    LAbstractNode &device = *chain.Member(master ? "MasterDevice" : "TrackDevice");
    if (device.HasMember("TrackSize"))
        SAddRemoteableInt(chooser, "LaneHeight", SGetValueAt<std::int32_t>(device, "TrackSize/Value"));
    if (node->HasMember("SelectedForEdit"))
        SAddRemoteableBool(chooser, "IsContentSelected", SGetValueAt<bool>(*node, "SelectedForEdit/Value"));
}

// Only MIDI tracks hold the fold settings; the step's other classes pass unchanged.
void TranslateV121(LAbstractNode *node, LAbstractNode *) {
    if (!IsClass(*node, "MidiTrack"))
        return;
    // These pointers refer to the track's own nodes, so they serve only until the removal at the
    // end.
    LAbstractNode *folds[std::size(kFoldMembers)];
    for (std::size_t i = 0; i < std::size(kFoldMembers); ++i)
        folds[i] = node->Member(kFoldMembers[i]);
    // Each clip gets its own clones, so that changing the fold of one clip does not change
    // another's.
    const auto addCopies = [&folds](LAbstractNode &target) {
        for (std::size_t i = 0; i < std::size(kFoldMembers); ++i)
            target.AddMember(folds[i]->Clone().Get(), kFoldMembers[i]);
    };
    LAbstractNode &sequencer = *node->NodeAtPath("DeviceChain/MainSequencer");
    LAbstractNode &clips = *sequencer.NodeAtPath("ClipTimeable/ArrangerAutomation/Events");
    for (std::int32_t i = 0; i < clips.Count(); ++i)
        addCopies(*clips.ElementAt(i));
    LAbstractNode &slots = *sequencer.Member("ClipSlotList");
    for (std::int32_t i = 0; i < slots.Count(); ++i) {
        // The slot's value is a list that is empty when the slot holds no clip; otherwise its
        // first element is the clip.
        LAbstractNode &slot = *slots.ElementAt(i)->NodeAtPath("ClipSlot/Value");
        if (slot.Count() > 0)
            addCopies(*slot.ElementAt(0));
    }
    // The originals go last because every clone is taken from them. They go even when the track
    // has no clips.
    for (const char *name : kFoldMembers)
        node->RemoveMember(name);
}

// Envelopes that were switched off no longer modulate: their amounts are cleared before the switches go.
void TranslateV122(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("SelectedFinger"))
        SSetValueAt(*node, "SelectedFinger/Value", std::int32_t{7});
    // Only the first Toggle event counts; later automation of the switch is not considered.
    const auto isOff = [](LAbstractNode &chain, const char *envelope) {
        return !SBaseValue(*SEventsOf(*chain.Member(envelope)->Member("Toggle")).ElementAt(0)->Member("Value"))
                    .GetValue<bool>();
    };
    for (const char *name : kSignalChains) {
        LAbstractNode &chain = *node->Member(name);
        // A factor of 0 discards the old value, so the offset alone is the result: 0 here and 1
        // for the conversion named full. A controller range treated this way would shrink to a
        // single point, which is why these calls leave it out.
        const AMultiplierOffsetConversion cleared(0.0f, 0.0f);
        if (isOff(chain, "Envelope[0]")) {
            ApplyWithoutRange(chain, "FilterEnvCutoffMod", cleared);
            ApplyWithoutRange(chain, "FilterEnvQMod", cleared);
        }
        // With the second envelope off, its attack time becomes 0 and its sustain level and time
        // become 1, whatever they held.
        if (isOff(chain, "Envelope[1]")) {
            const AMultiplierOffsetConversion full(0.0f, 1.0f);
            ApplyWithoutRange(chain, "Envelope[1]/AttackTime", cleared);
            ApplyWithoutRange(chain, "Envelope[1]/SustainLevel", full);
            ApplyWithoutRange(chain, "Envelope[1]/SustainTime", full);
        }
        // The switches can go only after both tests have read them.
        chain.Member("Envelope[0]")->RemoveMember("Toggle");
        chain.Member("Envelope[1]")->RemoveMember("Toggle");
        // This sign change does not depend on the envelopes and covers the controller range too:
        // 0.3 becomes -0.3.
        Apply(chain, "AmplifierKbdAmpMod", AMultiplierOffsetConversion(-1.0f, 0.0f));
    }
}

void TranslateV123(LAbstractNode *node, LAbstractNode *) {
    // Each synced rate moves up by four, so 0 becomes 4.
    if (node->HasMember("SyncedRate"))
        Apply(*node, "SyncedRate", AMultiplierOffsetConversion(1.0f, 4.0f));
    // Old choices outside 0 to 8 are held at the ends of the retrigger table.
    if (node->HasMember("RetriggerInterval"))
        Apply(*node, "RetriggerInterval", ARemapArpeggiatorRetrigger());
    // Only the lower end of the range moves, so a value keeps its meaning but sits lower: 1000
    // goes from about 0.74 of the old curve to about 0.53 of the new one.
    if (node->HasMember("VelocityDecay"))
        Apply(*node, "VelocityDecay",
              ADualUserFloatConversion(SKeptForProcess([] { return Log10(0.01f, 60000.0f); }),
                                       SKeptForProcess([] { return Log10(10.0f, 60000.0f); })));
}

} // namespace NDocumentVersions
