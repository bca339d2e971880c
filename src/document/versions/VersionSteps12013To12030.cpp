#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SRenameMemberIfPresent.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/VersionSteps.h"

#include <cstdint>

namespace NDocumentVersions {
namespace {

// The "Value" of the member, when the node has the member and the member has one.
LAbstractNode *ValueOfMember(LAbstractNode *node, const char *name) {
    LAbstractNode *member = SMemberIfPresent(node, name);
    return member != nullptr ? SMemberIfPresent(member, "Value") : nullptr;
}

// The routing target's text is replaced when it is exactly the old one.
void RenameRoutingTarget(LAbstractNode &chain, const char *routable, const char *oldTarget, const char *newTarget) {
    LAbstractNode *target = SMemberIfPresent(SMemberIfPresent(&chain, routable), "Target");
    if (target == nullptr)
        return;
    LAbstractBaseType &text = SBaseValue(*target->Member("Value"));
    if (text.GetValue<TString>() == TString(oldTarget))
        text.SetValue(TString(newTarget));
}

// The flag's value, or the default for a document without it; the old flag goes.
bool TakeDetailFlag(LAbstractNode &node, const char *name, bool defaultValue) {
    LAbstractNode *value = ValueOfMember(&node, name);
    const bool flag = value != nullptr ? SBaseValue(*value).GetValue<bool>() : defaultValue;
    SRemoveMemberIfPresent(&node, name);
    return flag;
}

} // namespace

// The master track is the main track now, with its chain, its track device and its name.
void TranslateV12020(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *track = SMemberIfPresent(node, "MasterTrack")) {
        track->ConvertClass("MasterTrack", "MainTrack");
        if (LAbstractNode *chain = SMemberIfPresent(track, "DeviceChain")) {
            chain->ConvertClass("MasterTrackDeviceChain", "MainTrackDeviceChain");
            if (LAbstractNode *device = SMemberIfPresent(chain, "TrackDevice"))
                device->ConvertClass("MasterTrackDevice", "MainTrackDevice");
        }
        if (LAbstractNode *name = ValueOfMember(SMemberIfPresent(track, "Name"), "EffectiveName"))
            SBaseValue(*name).SetValue(TString("Main"));
        node->RenameMember("MasterTrack", "MainTrack");
    }
    SRenameMemberIfPresent(*node, "AutoColorPickerForReturnAndMasterTracks", "AutoColorPickerForReturnAndMainTracks");
    LAbstractNode *values = SMemberIfPresent(node, "SongMasterValues");
    if (values == nullptr || !values->HasMember("SessionScrollerPos"))
        return;
    const TPtr<LAbstractNode> position(values->Member("SessionScrollerPos"));
    node->RemoveMember("SongMasterValues");
    node->AddMember(position.Get(), "SessionScrollPos");
}

void TranslateV12021(LAbstractNode *node, LAbstractNode *) {
    RenameRoutingTarget(*node, "AudioOutputRoutable", "AudioOut/Master", "AudioOut/Main");
    RenameRoutingTarget(*node, "AudioInputRoutable", "AudioIn/Master", "AudioIn/Main");
}

// Without fold-in the fold mode is marked as never chosen.
void TranslateV12022(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *foldIn = ValueOfMember(node, "MidiFoldIn");
    LAbstractNode *foldMode = ValueOfMember(node, "MidiFoldMode");
    if (foldIn != nullptr && foldMode != nullptr && !SBaseValue(*foldIn).GetValue<bool>())
        SBaseValue(*foldMode).SetValue(std::int32_t{-99});
}

void TranslateV12023(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *inKey = ValueOfMember(node, "InKey"))
        SBaseValue(*inKey).SetValue(true);
}

void TranslateV12024(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("PatchSlot"))
        return;
    LAbstractNode &slot = *node->NodeAtPath("PatchSlot/Value");
    if (slot.Count() > 0)
        slot.ElementAt(0)->ConvertClass("VxDPatchRef", "VxPatchRef");
}

// The allowed note range is its own first range, when that is one by note index; else it goes.
void TranslateV12025(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("AllowedNoteRange"))
        return;
    LAbstractNode &ranges = *node->NodeAtPath("AllowedNoteRange/Value");
    TPtr<LAbstractNode> range;
    if (ranges.Count() > 0 && ranges.ElementAt(0)->ClassId().Name() == TString("NoteRangeByNoteIndex"))
        range = ranges.ElementAt(0)->Clone();
    node->RemoveMember("AllowedNoteRange");
    if (range == nullptr)
        return;
    range->ConvertClass("NoteRangeByNoteIndex", "NoteRange");
    node->AddMember(range.Get(), "AllowedNoteRange");
}

void TranslateV12026(LAbstractNode *node, LAbstractNode *) {
    for (const char *name : {"ExpressionLanes", "ContentLanes"}) {
        LAbstractNode *lanes = SMemberIfPresent(node, name);
        if (lanes == nullptr)
            continue;
        for (std::int32_t i = 0; i < lanes->Count(); ++i)
            lanes->ElementAt(i)->ConvertClass("ExpressionLane", "MidiEditorLaneModel");
    }
}

// The detail views of the main window and of the second window, from the old flags of the arranger and
// the session; the view that the chooser shows is the one that was open.
void TranslateV12027(LAbstractNode *node, LAbstractNode *root) {
    LAbstractNode *chooserValue = ValueOfMember(root, "ChooserBar");
    const std::int32_t chooser = chooserValue != nullptr ? SBaseValue(*chooserValue).GetValue<std::int32_t>() : 1;
    const bool arrangerDetail = TakeDetailFlag(*node, "ViewStateArrangerHasDetail", true);
    const bool sessionDetail = TakeDetailFlag(*node, "ViewStateSessionHasDetail", true);
    const bool isSample = TakeDetailFlag(*node, "ViewStateDetailIsSample", false);
    const bool shown = chooser == 1 ? sessionDetail : arrangerDetail;
    const bool hidden = chooser == 1 ? arrangerDetail : sessionDetail;
    SAddRemoteableBool(*node, "ViewStateMainWindowClipDetailOpen", shown && isSample);
    SAddRemoteableBool(*node, "ViewStateMainWindowDeviceDetailOpen", shown && !isSample);
    SAddRemoteableBool(*node, "ViewStateMainWindowHiddenOtherDocViewTypeClipDetailOpen", hidden && isSample);
    SAddRemoteableBool(*node, "ViewStateMainWindowHiddenOtherDocViewTypeDeviceDetailOpen", hidden && !isSample);
    SAddRemoteableBool(*node, "ViewStateSecondWindowClipDetailOpen", !(shown && isSample));
    SAddRemoteableBool(*node, "ViewStateSecondWindowDeviceDetailOpen", false);
}

void TranslateV12028(LAbstractNode *node, LAbstractNode *) {
    SRenameMembersIfPresent(*node, {{"SessionMixer", "SessionVolume"}, {"ArrangerMixer", "ArrangerVolume"}});
}

void TranslateV12029(LAbstractNode *node, LAbstractNode *) {
    SRenameMembersIfPresent(
        *node, {{"SessionTrackDelay", "SessionTrackOptions"}, {"ArrangerTrackDelay", "ArrangerTrackOptions"}});
}

void TranslateV12030(LAbstractNode *node, LAbstractNode *) {
    for (const char *name :
         {"YorraVoice_LinkLfo2", "YorraVoice_EngineA_EnvelopeDelay", "YorraVoice_EngineB_EnvelopeDelay"})
        SRemoveMemberIfPresent(node, name);
}

} // namespace NDocumentVersions
