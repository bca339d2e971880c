#include "document/SThrowDocumentError.h"
#include "document/versions/DeviceParameterRemaps.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/ParameterAutomationRemap.h"
#include "document/versions/SRenameMemberIfPresent.h"
#include "document/versions/STrackClasses.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableBuilders.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace NDocumentVersions {
namespace {

constexpr std::array<std::int32_t, 3> kReverbRoomTypes{1, 2, 3};

// The class of the member becomes the ranged one, when the node has the member.
void MakeRangedInt(LAbstractNode &node, const char *name) {
    if (node.HasMember(name))
        node.Member(name)->ConvertClass("RemoteableInt", "RangedRemoteableInt");
}

// The lowest note a tuning system can name: octave -2, note 0, at 440 Hz times 2 to the -5.75.
void AddDefaultReferencePitch(LAbstractNode &tuningSystem) {
    static const double frequency = 440.0 * std::pow(2.0, -5.75);
    LAbstractNode &pitch = *tuningSystem.AddNewCompoundMember("ReferencePitch", "ReferencePitch");
    SAddRemoteableInt(pitch, "Octave", -2);
    SAddRemoteableInt(pitch, "NoteIndexWithinOctave", 0);
    SAddRemoteableDouble(pitch, "FrequencyInHz", frequency);
}

} // namespace

// A track's reverbs have their automation remapped here; each reverb's own value is remapped when the
// device itself is handed to the step.
void TranslateV11201(LAbstractNode *node, LAbstractNode *) {
    if (SIsTrackNode(*node)) {
        if (LAbstractNode *chain = SNodeAtPath(node, "DeviceChain/DeviceChain"))
            SUpgradeReverbRoomType(chain, *node);
        return;
    }
    if (!SIsNodeOfClass(*node, "Reverb"))
        SThrowDocumentErrorText("Incorrect node type for this translator. Should be Reverb or Tracks only.");
    if (LAbstractNode *roomType = SMemberIfPresent(node, "RoomType"))
        TParameterRemap::Enum(kReverbRoomTypes).RewriteValueAt(*roomType, "Manual/Value");
}

void TranslateV11202(LAbstractNode *node, LAbstractNode *) {
    for (const char *name : {"Oscillator1_Type", "Oscillator2_Type"}) {
        const std::int32_t type = SGetValueAt<std::int32_t>(*node->Member(name), "Value");
        node->RemoveMember(name);
        SAddTimeableEnum(*node, name, type);
    }
    const float depth = SGetValueAt<float>(*node->Member("Global_PemmickDepth"), "Value");
    node->RemoveMember("Global_PemmickDepth");
    SAddTimeableFloat(*node, "Global_PemmickDepth", depth);
}

void TranslateV12001(LAbstractNode *node, LAbstractNode *) { SRenameMemberIfPresent(*node, "Active", "EnabledByUser"); }

void TranslateV12002(LAbstractNode *node, LAbstractNode *) {
    SRenameMemberIfPresent(*node, "IsSongTempoMaster", "IsSongTempoLeader");
}

void TranslateV12003(LAbstractNode *node, LAbstractNode *) {
    SRenameMemberIfPresent(*node, "ReWireSlaveMidiTargetId", "ReWireDeviceMidiTargetId");
}

void TranslateV12004(LAbstractNode *node, LAbstractNode *) {
    SRenameMemberIfPresent(*node, "FilterSlave", "FilterControllee");
}

// The probability groups are numbered from 1 in list order; the generator hands out the next number.
void TranslateV12005(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("NoteProbabilityGroups"))
        return;
    LAbstractNode &groups = *node->Member("NoteProbabilityGroups");
    const std::int32_t count = groups.Count();
    if (count == 0)
        return;
    LAbstractNode &nextId = *node->AddNewMember("NoteIdGenerator", NNodeKind::kCompound, "ProbabilityGroupIdGenerator")
                                 ->AddNewMember("RemoteableInt64", NNodeKind::kCompound, "NextId")
                                 ->AddNewMember("Int64", NNodeKind::kBaseType, "Value");
    for (std::int32_t i = 0; i < count; ++i) {
        LAbstractNode &groupId = *groups.ElementAt(i)->AddNewMember("Int64", NNodeKind::kBaseType, "GroupId");
        SBaseValue(groupId).SetValue(static_cast<long long>(i) + 1);
    }
    SBaseValue(nextId).SetValue(static_cast<long long>(count) + 1);
}

void TranslateV12007(LAbstractNode *node, LAbstractNode *) {
    for (const char *name : {"BankSelectCoarse", "BankSelectFine", "ProgramChange"})
        MakeRangedInt(*node, name);
}

void TranslateV12008(LAbstractNode *node, LAbstractNode *) { MakeRangedInt(*node, "LoopIterations"); }

// Stored documents name the switch without the source prefix; a device that has it already keeps it
// instead of failing on the add.
void TranslateV12009(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &globals = *node->Member("Globals");
    if (!globals.HasMember("mpPerNotePitchBendOn") && !globals.HasMember("PerNotePitchBendOn"))
        SAddRemoteableBool(globals, "PerNotePitchBendOn", false);
}

void TranslateV12010(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *old = SMemberIfPresent(node, "UseSongScale");
    if (old == nullptr)
        return;
    const bool useSongScale = SGetValueAt<bool>(*old, "Value");
    node->RemoveMember("UseSongScale");
    SAddTimeableBool(*node, "UseSongScale", useSongScale);
}

void TranslateV12011(LAbstractNode *node, LAbstractNode *) {
    SRenameMemberIfPresent(*node, "NoteSpellingPreference", "AccidentalSpellingPreference");
}

// The song's first tuning system, given a reference pitch of its own, becomes the first of the list of
// tuning systems; it stays in the old member too, one node held by both lists.
void TranslateV12012(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("TuningSystem"))
        return;
    LAbstractNode &systems = *node->NodeAtPath("TuningSystem/Value");
    if (systems.Count() == 0)
        return;
    const TPtr<LAbstractNode> tuningSystem(systems.ElementAt(0));
    const TPtr<LAbstractNode> pitches(tuningSystem->NodeAtPath("ReferencePitch/Value"));
    tuningSystem->RemoveMember("ReferencePitch");
    if (pitches->Count() == 0)
        AddDefaultReferencePitch(*tuningSystem);
    else
        tuningSystem->AddMember(pitches->ElementAt(0), "ReferencePitch");
    node->AddNewMember("RemoteableList", NNodeKind::kList, "TuningSystems")
        ->InsertElement(tuningSystem.Get(), 0, LAbstractNode::kNewId);
}

} // namespace NDocumentVersions
