#include "document/SParseClassIdList.h"
#include "document/SThrowDocumentError.h"
#include "document/versions/DeviceParameterRemaps.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/ParameterAutomationRemap.h"
#include "document/versions/SRenameMemberIfPresent.h"
#include "document/versions/STrackClasses.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableBuilders.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace NDocumentVersions {
namespace {

constexpr std::array<std::int32_t, 12> kGrendtShaperTypes{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 4};

// The note generators and transformations of a song tell their kind by the class name alone.
bool IsNamed(const LAbstractNode &node, const char *className) { return node.ClassId().Name() == TString(className); }

// Each element of the song's note algorithms, the count taken before the first.
template <class F> void ForEachNoteAlgorithm(LAbstractNode &song, F &&action) {
    LAbstractNode *algorithms = SMemberIfPresent(&song, "NoteAlgorithms");
    if (algorithms == nullptr)
        return;
    const std::int32_t count = algorithms->Count();
    for (std::int32_t i = 0; i < count; ++i)
        action(*algorithms->ElementAt(i));
}

// The chord sequence of each chord algorithm of the song.
template <class F> void ForEachChordSequence(LAbstractNode &song, F &&action) {
    LAbstractNode *algorithms = SMemberIfPresent(&song, "NoteAlgorithms");
    if (algorithms == nullptr)
        return;
    for (const LAbstractNode::TMember *member : algorithms->Members()) {
        LAbstractNode &algorithm = *member->Node();
        if (IsNamed(algorithm, "ChordAlgorithm") && algorithm.HasMember("Sequence"))
            action(*algorithm.Member("Sequence"));
    }
}

void ConvertNamedAlgorithms(LAbstractNode &song, const char *oldClass, const char *newClass) {
    ForEachNoteAlgorithm(song, [&](LAbstractNode &algorithm) {
        if (IsNamed(algorithm, oldClass))
            algorithm.ConvertClass(oldClass, newClass);
    });
}

// The LFO generator type and its macro 2 of each engine of the synthesizer.
constexpr std::array<std::pair<const char *, const char *>, 2> kYorraLfos{
    {{"YorraVoice_EngineA_Lfo1_GeneratorType", "YorraVoice_EngineA_Lfo1_GeneratorMacro2"},
     {"YorraVoice_EngineB_Lfo1_GeneratorType", "YorraVoice_EngineB_Lfo1_GeneratorMacro2"}}};

// The action on the macro of each engine whose LFO generator is of type 2.
template <class F> void ForEachRescaledYorraMacro(LAbstractNode &yorra, F &&action) {
    for (const auto &[typeName, macroName] : kYorraLfos) {
        LAbstractNode *type = SMemberIfPresent(&yorra, typeName);
        LAbstractNode *macro = SMemberIfPresent(&yorra, macroName);
        if (type == nullptr || macro == nullptr)
            continue;
        if (SBaseValue(*type->Member("Manual")->Member("Value")).GetValue<std::int32_t>() == 2)
            action(*macro);
    }
}

} // namespace

// Beat, permute, melody and random generators became the rhythm, recombine, shape and seed ones; a beat
// generator drops its pattern settings.
void TranslateV12035(LAbstractNode *node, LAbstractNode *) {
    ForEachNoteAlgorithm(*node, [](LAbstractNode &algorithm) {
        if (IsNamed(algorithm, "BeatAlgorithm")) {
            for (const char *name : {"PatternSize", "Pattern", "Accents", "NumberOfRepetitions", "Repetitions",
                                     "StepDuration", "Pitch", "Velocity"})
                SRemoveMemberIfPresent(&algorithm, name);
            algorithm.ConvertClass("BeatAlgorithm", "RhythmAlgorithm");
        }
        if (IsNamed(algorithm, "PermuteAlgorithm"))
            algorithm.ConvertClass("PermuteAlgorithm", "RecombineAlgorithm");
        if (IsNamed(algorithm, "MelodyAlgorithm"))
            algorithm.ConvertClass("MelodyAlgorithm", "ShapeAlgorithm");
        if (IsNamed(algorithm, "RandomAlgorithm"))
            algorithm.ConvertClass("RandomAlgorithm", "SeedAlgorithm");
    });
}

void TranslateV12036(LAbstractNode *node, LAbstractNode *) { SRemoveMemberIfPresent(node, "FiltersLinked"); }

// The LFO macro 2 of an engine whose generator is of type 2 takes its new scale. The device's own value
// is converted when the device is handed to the step; a MIDI track handed to it directly (the table
// names none: its entry's second class is " MidiTrack") converts only the automation that the track
// holds for the macros of its devices, so that nothing is converted twice.
void TranslateV12037(LAbstractNode *node, LAbstractNode *) {
    if (SIsNodeOfClass(*node, "MidiTrack")) {
        const TParameterRemap remap = TParameterRemap::Float(SYorraLfoMacro);
        SForEachNode(SNodeAtPath(node, "DeviceChain/DeviceChain"), [&](LAbstractNode &device) {
            if (SIsNodeOfClass(device, "InstrumentYorra"))
                ForEachRescaledYorraMacro(
                    device, [&](LAbstractNode &macro) { SRemapParameterAutomation(macro, *node, remap); });
        });
        return;
    }
    if (!SIsNodeOfClass(*node, "InstrumentYorra"))
        SThrowDocumentErrorText("Incorrect node type for this translator. Should be InstrumentYorra or Tracks only.");
    for (const auto &[typeName, macroName] : kYorraLfos)
        SConvertYorraLfoMacro(SMemberIfPresent(node, typeName), SMemberIfPresent(node, macroName), nullptr);
}

// The paths that the API access preferences allow or deny are patch file paths now.
void TranslateV12038(LAbstractNode *node, LAbstractNode *) {
    for (const auto &[oldName, newName] : {std::pair{"AllowedVexaDevicePaths", "AllowedVexaPatchFilePaths"},
                                           std::pair{"DeniedVexaDevicePaths", "DeniedVexaPatchFilePaths"}}) {
        if (!node->HasMember(oldName))
            continue;
        LAbstractNode &paths = *node->Member(oldName);
        paths.ConvertClass("List<VxDevicePathForApiAccessPreference>", "List<VxPatchFilePathForApiAccessPreference>");
        for (std::int32_t i = 0; i < paths.Count(); ++i) {
            LAbstractNode &path = *paths.ElementAt(i);
            path.ConvertClass("VxDevicePathForApiAccessPreference", "VxPatchFilePathForApiAccessPreference");
            SRenameMemberIfPresent(path, "DevicePath", "PatchFilePath");
        }
        node->RenameMember(oldName, newName);
    }
}

void TranslateV12039(LAbstractNode *node, LAbstractNode *) {
    ForEachChordSequence(*node, [](LAbstractNode &sequence) {
        std::vector<std::int32_t> empty;
        for (std::int32_t i = sequence.Count() - 1; i >= 0; --i) {
            if (IsNamed(*sequence.ElementAt(i), "EmptyChordSequenceElement"))
                empty.push_back(i);
        }
        for (std::int32_t index : empty)
            sequence.RemoveElement(index);
    });
}

// A chord sequence holds four chords at most.
void TranslateV12040(LAbstractNode *node, LAbstractNode *) {
    ForEachChordSequence(*node, [](LAbstractNode &sequence) {
        for (std::int32_t i = sequence.Count() - 1; i >= 4; --i)
            sequence.RemoveElement(i);
    });
}

void TranslateV12041(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &connections = *node->Member("ModulationConnections");
    for (std::int32_t i = 0; i < connections.Count(); ++i) {
        LAbstractBaseType &target = SBaseValue(*connections.ElementAt(i)->Member("TargetId"));
        const TString text = target.GetValue<TString>();
        if (text == TString("YorraVoice_EngineA_Volume"))
            target.SetValue(TString("YorraVoice_EngineA_AmpModulation"));
        else if (text == TString("YorraVoice_EngineB_Volume"))
            target.SetValue(TString("YorraVoice_EngineB_AmpModulation"));
    }
}

void TranslateV12042(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("UnisonVoices"))
        return;
    LAbstractBaseType &voices = SBaseValue(*node->Member("UnisonVoices")->Member("Value"));
    if (voices.GetValue<std::int32_t>() == 3)
        voices.SetValue(std::int32_t{2});
}

// Stored documents name the switch without the source prefix; a device that has it already keeps it
// instead of failing on the add.
void TranslateV12043(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("mpSendPerNoteEventsToGeneratedNotes") &&
        !node->HasMember("SendPerNoteEventsToGeneratedNotes"))
        SAddRemoteableBool(*node, "SendPerNoteEventsToGeneratedNotes", false);
}

void TranslateV12044(LAbstractNode *node, LAbstractNode *) {
    ConvertNamedAlgorithms(*node, "ChordAlgorithm", "StacksAlgorithm");
}

// A track's distortions have their automation remapped here; each device's own values are remapped when
// the device itself is handed to the step.
void TranslateV12045(LAbstractNode *node, LAbstractNode *) {
    if (SIsTrackNode(*node)) {
        if (LAbstractNode *chain = SNodeAtPath(node, "DeviceChain/DeviceChain"))
            SUpgradeGrendtShapers(chain, *node);
        return;
    }
    if (!SIsNodeOfClass(*node, "Grendt"))
        SThrowDocumentErrorText("Incorrect node type for this translator. Should be Grendt or Tracks only.");
    const TParameterRemap remap = TParameterRemap::Enum(kGrendtShaperTypes);
    for (const char *name : {"Stage1_Shaper_Type", "Stage2_Shaper_Type", "Stage3_Shaper_Type"}) {
        if (LAbstractNode *shaper = SMemberIfPresent(node, name))
            remap.RewriteValueAt(*shaper, "Manual/Value");
    }
}

void TranslateV12046(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("MonoLegato"))
        SAddTimeableBool(*node, "MonoLegato", true);
}

void TranslateV12047(LAbstractNode *node, LAbstractNode *) {
    ConvertNamedAlgorithms(*node, "ArticulateAlgorithm", "SpanAlgorithm");
}

// A MIDI track is tuned unless it holds a drum rack or a drum synthesizer; a tuning system keeps its
// reference pitch as the default one.
void TranslateV12048(LAbstractNode *node, LAbstractNode *) {
    if (SIsNodeOfClass(*node, "MidiTrack")) {
        if (SRenameMemberIfPresent(*node, "Tuned", "IsTuned"))
            return;
        LAbstractNode &tuned = *SAddRemoteableBool(*node, "IsTuned", true).Member("Value");
        static const std::vector<TClassId> untuned = SParseClassIdList("DrumGroupDevice,InstrumentBrantok");
        SClearFlagIfClassFound(node, untuned, tuned);
        return;
    }
    if (node->HasMember("ReferencePitch") && !node->HasMember("DefaultReferencePitch"))
        node->AddMember(node->NodeAtPath("ReferencePitch")->Clone().Get(), "DefaultReferencePitch");
}

void TranslateV12049(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("RandomStepsCompatibilityMode"))
        SAddRemoteableBool(*node, "RandomStepsCompatibilityMode", true);
}

} // namespace NDocumentVersions
