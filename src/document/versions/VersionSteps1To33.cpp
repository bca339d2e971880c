/*
 * Upgrades the nodes of old documents in place, one function per version step, by renaming or
 * moving members, changing node classes and recomputing stored values. The steps keep no document
 * state between calls; what links them is the tree, since a later step looks for the names and
 * classes that an earlier one left. Step 9 for instance turns "SampleGroup" into "SampleClip", and
 * step 10 then moves the members of those groups into note events that become "AudioClip". Members
 * reached through a dereferenced Member call have to exist, while those found with
 * SMemberIfPresent may be absent.
 */
#include "document/versions/VersionSteps1To33.h"

#include "document/BaseTypes.h"
#include "document/SThrowDocumentError.h"
#include "document/versions/EventTypeChanges.h"
#include "document/versions/EventValueRewriters.h"
#include "document/versions/FaderLaws.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/ParameterConversion.h"
#include "document/versions/SAddDouble.h"
#include "document/versions/SRemoveFirstElementWhere.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"
#include "shared/base/SFormat.h"

#include <array>
#include <cstdint>

namespace NDocumentVersions {
namespace {

// Read by position, the first seven entries are unchanged (0 to 6), then the numbers spread out:
// entry 7 is 8, entry 8 is 10 and entry 10 is 14. The order of the entries carries the meaning, so
// none may be inserted or sorted.
constexpr std::array<std::int32_t, 11> kLaunchQuantisation{0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14};
constexpr std::array<std::int32_t, 7> kQuantisation{0, 4, 5, 7, 9, 11, 13};

void ConvertElements(LAbstractNode &list, const char *from, const char *to) {
    for (TStepMemberRange range = SMemberRange(&list); LAbstractNode *element = range.Node(); range.Next())
        element->ConvertClass(from, to);
}

void RemovePreference(LAbstractNode &preferences, const char *className) {
    SRemoveFirstElementWhere(*preferences.Member("PreferenceMembers"),
                             [className](const LAbstractNode &element) { return SIsNodeOfClass(element, className); });
}

void AddMarker(LAbstractNode &element, double seconds, double beats) {
    SAddDouble(element, "SecTime", seconds);
    SAddDouble(element, "BeatTime", beats);
}

} // namespace

void SMoveClipMembers(LAbstractNode &group, LAbstractNode &event) {
    for (const char *name : {"CurrentStart", "CurrentEnd", "ColorIndex", "Name", "LoopOn", "LaunchMode"})
        SMoveMember(group, event, name, nullptr, true);
    SMoveMember(group, event, "LaunchQuantisation", nullptr, false);
}

// Groups and events are paired by index alone, group 0 with event 0 and so on, so the counts are
// compared before anything is moved. On a mismatch the track is therefore still untouched when the
// error is thrown.
void SConvertGroupsToClips(LAbstractNode &track) {
    LAbstractNode &groups = *track.Member("Groups");
    LAbstractNode &events = *track.NodeAtPath("DeviceChain/PlayerDevice/0/Sample/ArrangerAutomation/Events");
    if (groups.Count() != events.Count())
        SThrowDocumentErrorText("Different number of groups and note events.");
    for (std::int32_t i = 0; i < groups.Count(); ++i) {
        LAbstractNode &event = *events.ElementAt(i);
        SMoveClipMembers(*groups.ElementAt(i), event);
        event.ConvertClass("SampleNoteEvent", "AudioClip");
    }
}

// Slots and automations are paired by index, as in SConvertGroupsToClips, but the count of events
// is tested slot by slot. An empty slot is passed over without a look at its automation, so only a
// filled slot needs exactly one note event.
void SConvertSlotsToClips(LAbstractNode &track) {
    LAbstractNode &slots = *track.Member("ClipSlotList");
    LAbstractNode &automations = *track.NodeAtPath("DeviceChain/PlayerDevice/0/Sample/SlotAutomations");
    if (slots.Count() != automations.Count())
        SThrowDocumentErrorText("Different number of slots and slot automations.");
    for (std::int32_t i = 0; i < slots.Count(); ++i) {
        LAbstractNode &clips = *slots.ElementAt(i)->NodeAtPath("ClipSlot/Value");
        if (clips.Count() == 0)
            continue;
        // The TPtr takes hold of the group before it leaves the list, so it is still alive when
        // its members are moved below. The event gets the same treatment before it changes lists.
        const TPtr<LAbstractNode> group(clips.ElementAt(0));
        clips.RemoveElement(0);
        LAbstractNode &events = *automations.ElementAt(i)->Member("Events");
        if (events.Count() != 1)
            SThrowDocumentError(SFormat(
                TFormatter("Expected one note event, found $1.").Arg(static_cast<std::int32_t>(events.Count()))));
        const TPtr<LAbstractNode> event(events.ElementAt(0));
        events.RemoveElement(0);
        SMoveClipMembers(*group, *event);
        clips.InsertElement(event.Get(), 0, LAbstractNode::kNewId);
        event->ConvertClass("SampleNoteEvent", "AudioClip");
    }
}

void SConvertVstDevice(LAbstractNode &device) {
    device.ConvertClass("VstDevice", "PluginDevice");
    LAbstractNode &info = *device.AddNewMember("Slot<PluginInfo>", NNodeKind::kList, "PluginDesc")
                               ->AddNewElement("VstPluginInfo", NNodeKind::kCompound, 0);
    // A device may lack "Name", and then the description gets no "PlugName". When it is there,
    // only its "Value" child moves, so "PlugName" holds the value directly and the "Name" node
    // stays on the device.
    if (LAbstractNode *name = SMemberIfPresent(&device, "Name"))
        SMoveMember(*name, info, "Value", "PlugName", true);
    SMoveMember(device, info, "UniqueId", nullptr, true);
    SMoveMember(device, info, "ProgramBag", "ObsoleteProgramBag", true);
    LAbstractNode &parameters = *device.Member("ParameterList");
    for (TStepMemberRange range = SMemberRange(&parameters); LAbstractNode *parameter = range.Node(); range.Next()) {
        parameter->ConvertClass("VstDeviceParam", "PluginParameter");
        parameter->RenameMember("ParamValue", "ParameterValue");
    }
}

// The bpm is read before anything else, so a song without a transport tempo fails even when its master
// track has its chain already.
void TranslateV1(LAbstractNode *node, LAbstractNode *) {
    const float bpm = SGetValueAt<float>(*node, "Transport/Bpm/Value");
    LAbstractNode &master = *node->Member("MasterTrack");
    if (master.HasMember("MasterChain"))
        return;
    master.RenameMember("DeviceChain", "MasterChain");
    LAbstractNode &chain = *master.Member("MasterChain");
    chain.ConvertClass("DeviceChain", "MasterDeviceChain");
    chain.RenameMember("TrackDevice", "MasterDevice");
    LAbstractNode &device = *chain.Member("MasterDevice");
    device.ConvertClass("TrackDevice", "MasterTrackDevice");
    // The bpm becomes a "Tempo" parameter whose automation holds a single event at time 0.0. That
    // start time matters later, since TranslateV15 throws when the first event of a parameter is
    // at another time.
    LAbstractNode &events = *device.AddNewCompoundMember("TimeableFloat", "Tempo")
                                 ->AddNewCompoundMember("Automation", "ArrangerAutomation")
                                 ->AddNewMember("RemoteableList", NNodeKind::kList, "Events");
    SAddFloatEvent(events, bpm, 0.0);
}

void TranslateV2(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &groups = *node->Member("Groups");
    for (TStepMemberRange range = SMemberRange(&groups); LAbstractNode *group = range.Node(); range.Next())
        SSetValueAt(*group, "LoopOn/Value", true);
}

// The view range is the span of the tempo events widened by 20 on both sides and cut to 20 and
// 999. Events at 100 and 140 give 80 and 160; a single event at 30 gives 20 (10 is below the
// floor) and 50; a highest tempo of 990 gives 999, not 1010.
void TranslateV3(LAbstractNode *node, LAbstractNode *) {
    float lowest = 1000.0f;
    float highest = 0.0f;
    SForEachEvent(*node->NodeAtPath("Tempo/ArrangerAutomation/Events"), [&](LAbstractNode &event) {
        const float tempo = SGetValueAt<float>(event, "Value");
        if (tempo < lowest)
            lowest = tempo;
        if (tempo > highest)
            highest = tempo;
    });
    const float bottom = lowest - 20.0f;
    const float top = highest + 20.0f;
    SAddUserFloat(*node, "AutomationViewBottom", bottom > 20.0f ? bottom : 20.0f);
    SAddUserFloat(*node, "AutomationViewTop", top < 999.0f ? top : 999.0f);
}

void TranslateV4(LAbstractNode *node, LAbstractNode *) {
    node->RenameMember("TimeInfoList", "WarpMarkers");
    LAbstractNode &markers = *node->Member("WarpMarkers");
    for (TStepMemberRange range = SMemberRange(&markers); LAbstractNode *marker = range.Node(); range.Next()) {
        marker->ConvertClass("StretchTimeInfo", "WarpMarker");
        // Both numbers are read before their members go, since AddMarker reuses the same two
        // names. The old members wrapped the number in a "Value" child; the new ones hold a plain
        // double.
        const double seconds = SGetValueAt<double>(*marker, "SecTime/Value");
        const double beats = SGetValueAt<double>(*marker, "BeatTime/Value");
        marker->RemoveMember("SecTime");
        marker->RemoveMember("BeatTime");
        AddMarker(*marker, seconds, beats);
    }
}

// The stored volume goes through the converter backwards and is written over the old number. The
// converter is built on the first call and shared by later ones. Running the step twice on a node
// would convert the value twice.
void TranslateV6(LAbstractNode *node, LAbstractNode *) {
    static const TPtr<TUFITConverterLevel> level = SLevelConverter(1);
    LAbstractBaseType &volume = SValueAt(*node, "Volume/Value");
    volume.SetValue(level->ConvertBack(volume.GetValue<float>()));
}

void TranslateV7(LAbstractNode *node, LAbstractNode *) {
    const bool sends = SIsNodeOfClass(*node, "Track") || SIsNodeOfClass(*node, "MasterTrack") ||
                       SIsNodeOfClass(*node, "PreHearTrack") || SIsNodeOfClass(*node, "SendTrack");
    if (sends)
        ConvertElements(*node->Member("ClipSlotList"), "ClipSlot", "SendSlot");
}

void TranslateV8(LAbstractNode *node, LAbstractNode *) { RemovePreference(*node, "EklData"); }

void TranslateV9(LAbstractNode *node, LAbstractNode *) {
    ConvertElements(*node->Member("Groups"), "SampleGroup", "SampleClip");
    LAbstractNode &slots = *node->Member("ClipSlotList");
    for (TStepMemberRange range = SMemberRange(&slots); LAbstractNode *slot = range.Node(); range.Next()) {
        LAbstractNode &clips = *slot->NodeAtPath("ClipSlot/Value");
        // The count is tested first because an empty slot has no element 0. Just that first clip
        // is converted, which is also the one SConvertSlotsToClips takes.
        if (clips.Count() > 0)
            clips.ElementAt(0)->ConvertClass("SampleGroup", "SampleClip");
    }
}

void TranslateV10(LAbstractNode *node, LAbstractNode *) {
    SConvertGroupsToClips(*node);
    SConvertSlotsToClips(*node);
}

void TranslateV11(LAbstractNode *node, LAbstractNode *) {
    node->Member("PlayerDevice")->ConvertClass("Slot<PlayerDevice>", "Slot<SequencerDevice>");
}

void TranslateV12(LAbstractNode *node, LAbstractNode *) { RemovePreference(*node, "VstPrefs"); }

void TranslateV13(LAbstractNode *node, LAbstractNode *) {
    node->Member("BeatTimeHelper")->ConvertClass("RemoteableBeatTime", "BeatTimeViewPosConverter");
}

void TranslateV14(LAbstractNode *node, LAbstractNode *) {
    node->RenameMember("CurrentSampleZoomFactor", "CurrentZoomFactor");
    node->RenameMember("CurrentSamplePos", "CurrentViewPos");
}

// A value of another base type fails after the new event has its time: what was written stays.
void TranslateV15(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &events = *node->NodeAtPath("ArrangerAutomation/Events");
    LAbstractNode &first = *events.ElementAt(0);
    LAbstractBaseType &time = SValueAt(first, "Time");
    if (time.GetValue<double>() != 0.0)
        SThrowDocumentErrorText("Event of unautomated parameter is not at 0.0");
    // A lone event means the parameter has no automation, and moving it to the default time is
    // enough. With more events the first one stays at 0.0 and a new event of the same class
    // carries a copy of its value at the default time. Events at 0.0 and 4.0 thus become three, at
    // the default time, 0.0 and 4.0.
    if (events.Count() == 1) {
        time.SetValue(kDefaultEventTime);
        return;
    }
    LAbstractNode &value = *first.Member("Value");
    LAbstractNode &event = *events.AddNewElement(first.ClassId().Name(), NNodeKind::kCompound, 0);
    SAddDouble(event, "Time", kDefaultEventTime);
    switch (value.ClassId().Id()) {
    case NBaseTypeId::kFloat:
        event.AddFloat("Value", SBaseValue(value).GetValue<float>());
        break;
    case NBaseTypeId::kBool:
        event.AddBool("Value", SBaseValue(value).GetValue<bool>());
        break;
    case NBaseTypeId::kInt:
        event.AddInt("Value", SBaseValue(value).GetValue<std::int32_t>());
        break;
    default:
        SThrowDocumentError(TString("Unknown event type found: ") + value.ClassId().Name());
    }
}

// Four members leave the node for a new "Loop" child, all of them required. "SampleOffset" is the
// one that changes its name on the way.
void TranslateV16(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &loop = *node->AddNewCompoundMember("Loop", "Loop");
    for (const char *name : {"LoopStart", "LoopEnd", "LoopOn"})
        SMoveMember(*node, loop, name, nullptr, true);
    SMoveMember(*node, loop, "SampleOffset", "StartRelative", true);
}

void TranslateV17(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *quantisation = SMemberIfPresent(node, "LaunchQuantisation"))
        SRemapEnumValue(*quantisation, kLaunchQuantisation);
}

void TranslateV18(LAbstractNode *node, LAbstractNode *) {
    SRemapEnumValue(*node->Member("Quantisation"), kQuantisation);
}

// Two stages: the decibel figure becomes a gain with SFaderGainOfDb, and that gain goes backwards
// through the level converter. TranslateV6 has the second stage alone, with a converter made from
// 1, not 3.
void TranslateV19(LAbstractNode *node, LAbstractNode *) {
    static const TPtr<TUFITConverterLevel> level = SLevelConverter(3);
    LAbstractNode *volume = SMemberIfPresent(node, "SampleVolume");
    if (volume == nullptr)
        return;
    LAbstractBaseType &value = SValueAt(*volume, "Value");
    value.SetValue(level->ConvertBack(SFaderGainOfDb(value.GetValue<float>())));
}

void TranslateV21(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &devices = *node->Member("Devices");
    for (TStepMemberRange range = SMemberRange(&devices); LAbstractNode *device = range.Node(); range.Next())
        if (SIsNodeOfClass(*device, "VstDevice"))
            SConvertVstDevice(*device);
}

// The number passed to SRecurveEvents differs by step: 1 here and in steps 24 and 25, 0 in step 26
// and 2 in step 27. It belongs to the parameter, so it can't be carried over blindly when a step
// is copied.
void TranslateV23(LAbstractNode *node, LAbstractNode *) {
    SRecurveEvents(*node->Member("Volume"), 1);
    SRemoveMemberIfPresent(node, "UserName");
}

void TranslateV24(LAbstractNode *node, LAbstractNode *) { SRecurveEvents(*node->Member("Send"), 1); }

void TranslateV25(LAbstractNode *node, LAbstractNode *) {
    for (const char *name : {"Volume1", "Volume2", "Volume3"})
        SRecurveEvents(*node->Member(name), 1);
}

void TranslateV26(LAbstractNode *node, LAbstractNode *) { SRecurveEvents(*node->Member("DryVolume"), 0); }

void TranslateV27(LAbstractNode *node, LAbstractNode *) { SRecurveEvents(*node->Member("Threshold"), 2); }

void TranslateV28(LAbstractNode *node, LAbstractNode *) {
    LAbstractBaseType &volume = SValueAt(*node, "Volume/Value");
    volume.SetValue(SConvertFaderPosition(volume.GetValue<float>(), 1));
}

void TranslateV29(LAbstractNode *node, LAbstractNode *) {
    for (const char *path : {"VolumeL/Value", "VolumeR/Value"}) {
        LAbstractBaseType &volume = SValueAt(*node, path);
        volume.SetValue(SConvertFaderPosition(volume.GetValue<float>(), 1));
    }
}

void TranslateV31(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &players = *node->Member("PlayerDevice");
    // The count test has to come first, as an empty list has no element 0 to ask for its class. An
    // element of another class is left alone.
    if (players.Count() > 0 && SIsNodeOfClass(*players.ElementAt(0), "WarperDevice"))
        players.ElementAt(0)->ConvertClass("WarperDevice", "AudioSequencer");
}

void TranslateV32(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *manager = SMemberIfPresent(node, "SizeManager"))
        SSetValueAt(*manager, "Size/Value", std::int32_t{238});
}

void TranslateV33(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *open = SMemberIfPresent(node, "Open");
    if (open != nullptr && SIsNodeOfClass(*open, "RemoteableOpen"))
        open->ConvertClass("RemoteableOpen", "RemoteableBool");
}

} // namespace NDocumentVersions
