/*
 * Rebuilds flat device lists as nested group devices and gives the track chains their new classes.
 * TranslateV73 walks the tracks, and for each chain SBuildGroupDevices folds the marked runs
 * before the device list is moved one level down into a new inner chain. While a run is folded,
 * SMoveDeviceIntoGroup rewrites the routing texts of the whole document, which is why the root is
 * passed through nearly every call. TranslateV72 does the matching job for a stored group preset
 * and needs no routing changes. Both choose the group's classes from the kinds of its first and
 * last device.
 */
#include "document/versions/VersionSteps72And73.h"

#include "document/SThrowDocumentError.h"
#include "document/versions/EventTypeChanges.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SRequireRoot.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"
#include "shared/base/SFormat.h"

#include <array>

namespace NDocumentVersions {
namespace {

// The kinds are separate bits, so SGroupKind can combine two devices' flags with "or" and test for
// one kind in the result.
constexpr std::int32_t kInstrument = 1;
constexpr std::int32_t kAudioEffect = 2;
constexpr std::int32_t kMidiEffect = 4;

// The track ids that routing targets give the pre-hear and the master track.
constexpr std::int32_t kPreHearTrackId = -2;
constexpr std::int32_t kMasterTrackId = -1;

// The classes of a group of a kind.
struct TGroupClasses {
    const char *mDevice;
    const char *mBranch;
    const char *mChain;
    const char *mBranchPreset;
};

// A kind other than 1 or 4 gets the audio effect classes, which fits SGroupKind, as it returns
// only 1, 2 or 4. The tables are static, so the returned reference stays valid after the call.
const TGroupClasses &GroupClasses(std::int32_t kind) {
    static const TGroupClasses instrument{"InstrumentGroupDevice", "InstrumentBranch", "MidiToAudioDeviceChain",
                                          "InstrumentBranchPreset"};
    static const TGroupClasses midiEffect{"MidiEffectGroupDevice", "MidiEffectBranch", "MidiToMidiDeviceChain",
                                          "MidiEffectBranchPreset"};
    static const TGroupClasses audioEffect{"AudioEffectGroupDevice", "AudioEffectBranch", "AudioToAudioDeviceChain",
                                           "AudioEffectBranchPreset"};
    return kind == kInstrument ? instrument : kind == kMidiEffect ? midiEffect : audioEffect;
}

// A new group device of the kind, not yet in the tree, whose one branch holds the list of devices.
TPtr<LAbstractNode> GroupDeviceAround(std::int32_t kind, LAbstractNode &devices) {
    const TGroupClasses &classes = GroupClasses(kind);
    TPtr<LAbstractNode> group = LAbstractNode::CreateNamed(TString(classes.mDevice), NNodeKind::kCompound);
    SInitGroupDevice(*group);
    // The rewritten routing texts name this single branch as "B0", so a change to the branch built
    // here has to be matched in SMoveDeviceIntoGroup.
    LAbstractNode &chain = *group->AddNewMember("RemoteableList", NNodeKind::kList, "Branches")
                                ->AddNewElement(classes.mBranch, NNodeKind::kCompound, 0)
                                ->AddNewMember("Slot<EditableDeviceChain>", NNodeKind::kList, "DeviceChain")
                                ->AddNewElement(classes.mChain, NNodeKind::kCompound, 0);
    chain.AddMember(&devices, "Devices");
    return group;
}

// The chain's "Devices" go into a new "DeviceChain" of the class.
void WrapChain(LAbstractNode &chain, const char *className) {
    LAbstractNode &wrapper = *chain.AddNewCompoundMember(className, "DeviceChain");
    SMoveMember(chain, wrapper, "Devices", nullptr, true);
}

void ConvertTrackChain(LAbstractNode &chain, const char *fromClass, const char *toClass, LAbstractNode &root,
                       std::int32_t trackId) {
    chain.ConvertClass(fromClass, toClass);
    SBuildGroupDevices(root, *chain.Member("Devices"), trackId);
    WrapChain(chain, "AudioToAudioDeviceChain");
}

TString Decimal(std::int32_t value) { return TString::FromInt(value); }

} // namespace

// A class name that is already in the map keeps its first flags: emplace neither overwrites them
// nor adds the new bits.
void SAddDeviceKind(TDeviceKindMap &map, std::int32_t flags, std::initializer_list<const char *> classNames) {
    for (const char *name : classNames)
        map.emplace(TString(name), flags);
}

const TDeviceKindMap &SDeviceKindMap() {
    static const TDeviceKindMap map = [] {
        TDeviceKindMap kinds;
        SAddDeviceKind(kinds, kAudioEffect,
                       {"AutoFilter", "AutoPan", "Kadrillo",  "Chorus",    "Compressor",    "Compressor2",
                        "Brisquel",   "Tube",    "Eq8",       "FilterEQ3", "Erosion",       "FilterDelay",
                        "Flanger",    "Gate",    "Mottrel",   "Phaser",    "PingPongDelay", "Redux",
                        "Resonator",  "Reverb",  "Saturator", "Transmute", "CrossDelay",    "StereoGain",
                        "Tuner",      "Vinyl"});
        SAddDeviceKind(kinds, kMidiEffect,
                       {"MidiArpeggiator", "MidiCcControl", "MidiChord", "MidiPitcher", "MidiRandom", "MidiScale",
                        "MidiVelocity"});
        SAddDeviceKind(kinds, kInstrument, {"InstrumentBrantok", "Quellan", "OriginalVandrel"});
        SAddDeviceKind(kinds, kAudioEffect, {"LatencyTest", "BufferLatencyTest", "LatencyTestMs"});
        SAddDeviceKind(kinds, kMidiEffect, {"MidiLatencyTest", "MidiLatencyTestMs"});
        return kinds;
    }();
    return map;
}

// SBuildGroupDevices asks only for the first and last device of a group, so a class that is
// missing from the map goes unnoticed in the middle of one.
std::int32_t SDeviceKindFlags(const LAbstractNode &device) {
    const TDeviceKindMap &map = SDeviceKindMap();
    const TString &name = device.ClassId().Name();
    const auto found = map.find(name);
    if (found == map.end())
        SThrowDocumentError(TString("Unknown device class name \"") + name + "\" for a device in a group");
    return found->second;
}

// The first device tells what goes into the group and the last what comes out. Flags 4 and 2 give
// 1, since MIDI enters and audio leaves, even though neither end is an instrument; 4 and 4 give 4,
// 2 and 2 give 2. An instrument between a MIDI effect and an audio effect is not looked at, but
// the two ends already lead to 1.
std::int32_t SGroupKind(std::int32_t firstFlags, std::int32_t lastFlags) {
    if (((firstFlags | lastFlags) & kInstrument) != 0)
        return kInstrument;
    if ((firstFlags & kMidiEffect) != 0 && (lastFlags & kAudioEffect) != 0)
        return kInstrument;
    if ((firstFlags & kMidiEffect) != 0)
        return kMidiEffect;
    return kAudioEffect;
}

void SInitGroupDevice(LAbstractNode &groupDevice) {
    SAddRemoteableBool(groupDevice, "IsBranchesListVisible", false);
    SAddRemoteableBool(groupDevice, "AreDevicesVisible", true);
    SAddRemoteableBool(groupDevice, "AreMacroControlsVisible", false);
}

// A routable without a target (step 39 leaves some so) has nothing to rewrite.
void SReplaceRoutingTargets(LAbstractNode &node, std::span<const std::pair<TString, TString>> prefixes) {
    static const TString routable("Routable");
    if (node.ClassId().Name() == routable) {
        LAbstractNode *target = SNodeAtPath(&node, "Target/Value");
        if (target == nullptr)
            return;
        LAbstractBaseType &value = SBaseValue(*target);
        const TString text = value.GetValue<TString>();
        // The first matching pair ends the search, so a text that has just been rewritten is not
        // compared with the remaining pairs. The part behind the old prefix is kept as it was.
        for (const auto &[old, replacement] : prefixes) {
            if (text.StartsWith(old)) {
                value.SetValue(replacement + text.Mid(old.Length()));
                return;
            }
        }
        return;
    }
    for (TStepMemberRange range = SMemberRange(&node); LAbstractNode *member = range.Node(); range.Next())
        SReplaceRoutingTargets(*member, prefixes);
}

void SMoveDeviceIntoGroup(LAbstractNode &root, LAbstractNode &devices, LAbstractNode &group, LAbstractNode &device,
                          std::int32_t index, std::int32_t trackId, std::int32_t groupId) {
    // Keeps the device alive between RemoveElement and InsertElement, when neither list holds it.
    const TPtr<LAbstractNode> held(&device);
    // The old id has to be read before the removal, because it is the list that knows it. The new
    // one exists only after the insertion into the group.
    const std::int32_t oldId = devices.IdOf(&device);
    devices.RemoveElement(index);
    group.InsertElement(&device, group.Count(), LAbstractNode::kNewId);
    const std::int32_t newId = group.IdOf(&device);
    const TString track = TString("/Track.") + Decimal(trackId);
    // The closing dot keeps device 1 from matching a text that names device 12. With track 3, old
    // id 5, group id 9 and new id 0, "AudioIn/Track.3/DeviceOut.5." becomes
    // "AudioIn/Track.3/DeviceOut.9.B0,0.", and whatever follows is carried over.
    const TString oldDevice = Decimal(oldId) + ".";
    const TString newDevice = Decimal(groupId) + ".B0," + Decimal(newId) + ".";
    const std::array<std::pair<TString, TString>, 4> prefixes = {{
        {TString("AudioIn") + track + "/DeviceOut." + oldDevice,
         TString("AudioIn") + track + "/DeviceOut." + newDevice},
        {TString("AudioOut") + track + "/DeviceIn." + oldDevice,
         TString("AudioOut") + track + "/DeviceIn." + newDevice},
        {TString("MidiIn") + track + "/DeviceOut." + oldDevice, TString("MidiIn") + track + "/DeviceOut." + newDevice},
        {TString("MidiOut") + track + "/DeviceIn." + oldDevice, TString("MidiOut") + track + "/DeviceIn." + newDevice},
    }};
    SReplaceRoutingTargets(root, prefixes);
    // The devices that moved before this one are in the group list, outside the document until the
    // group is complete: their own routings (a side chain within the group) follow too.
    SReplaceRoutingTargets(group, prefixes);
}

// A non-null group means that a run is open. The index advances only past an ungrouped device or a
// finished group; moving a device out brings the next one to the same index. For the states 0, 1,
// 2, 3, 0 the three middle devices all leave from index 1, the group is inserted there, and the
// scan goes on at index 2 with the last device.
void SBuildGroupDevices(LAbstractNode &root, LAbstractNode &devices, std::int32_t trackId) {
    TPtr<LAbstractNode> group;
    std::int32_t i = 0;
    while (i < devices.Count()) {
        LAbstractNode &device = *devices.ElementAt(i);
        // The first device without this member ends the scan and stays where it is, with all that
        // follow. If a run is still open at that point, the check after the loop throws.
        if (!device.HasMember("GroupState"))
            break;
        const std::int32_t state = SGetValueAt<std::int32_t>(device, "GroupState/Value");
        switch (state) {
        case 0:
            if (group)
                SThrowDocumentErrorText("Device is in a group but GroupState claims it isn't");
            ++i;
            break;
        case 1:
            if (group)
                SThrowDocumentErrorText("Device is start of group but we are already in a group");
            group = LAbstractNode::CreateNamed(TString("RemoteableList"), NNodeKind::kList);
            // The group device does not exist yet, so the routing texts are given the id that the
            // list will hand out next. This holds for the whole run only while nothing is inserted
            // into the list before the group device itself.
            SMoveDeviceIntoGroup(root, devices, *group, device, i, trackId, devices.NextId());
            break;
        case 2:
            if (!group)
                SThrowDocumentErrorText("GroupState claims device is in a group but no start of group was found");
            SMoveDeviceIntoGroup(root, devices, *group, device, i, trackId, devices.NextId());
            break;
        case 3: {
            if (!group)
                SThrowDocumentErrorText("GroupState claims device is end of a group but no start of group was found");
            const TPtr<LAbstractNode> last(&device);
            SMoveDeviceIntoGroup(root, devices, *group, device, i, trackId, devices.NextId());
            // The last device is already in the group list here, and element 0 is the one that
            // opened the run with state 1, so the list holds at least two devices.
            const std::int32_t kind = SGroupKind(SDeviceKindFlags(*group->ElementAt(0)), SDeviceKindFlags(*last));
            // The temporary pointer returned by GroupDeviceAround lives until the end of this
            // statement, which keeps the new group device alive until the list has taken it.
            devices.InsertElement(GroupDeviceAround(kind, *group).Get(), i, LAbstractNode::kNewId);
            // Clearing the pointer also marks the run as closed, so that a following state 0 or 1
            // is accepted again.
            group = TPtr<LAbstractNode>();
            ++i;
            break;
        }
        default:
            SThrowDocumentError(SFormat(TFormatter("Unknown GroupState value: $1").Arg(state)));
        }
    }
    if (group)
        SThrowDocumentErrorText("'End of group' device missing");
}

// Works in a fixed order: the devices are grouped while they are still directly under the chain,
// then the sequencer's class decides the new classes, and last the sequencers are attached under
// their new names. A sequencer of another class is a document error.
void SConvertPlayerTrack(LAbstractNode &track, LAbstractNode &root, std::int32_t trackId) {
    LAbstractNode &chain = *track.Member("DeviceChain");
    // Held because the slot around the sequencer is removed below, before the sequencer is added
    // again as a direct member.
    const TPtr<LAbstractNode> player(chain.NodeAtPath("PlayerDevice/0"));
    SBuildGroupDevices(root, *chain.Member("Devices"), trackId);
    if (SIsNodeOfClass(*player, "AudioSequencer")) {
        track.ConvertClass("PlayerTrack", "AudioTrack");
        chain.ConvertClass("PlayerDeviceChain", "AudioTrackDeviceChain");
        WrapChain(chain, "AudioToAudioDeviceChain");
    } else if (SIsNodeOfClass(*player, "MidiSequencer")) {
        track.ConvertClass("PlayerTrack", "MidiTrack");
        chain.ConvertClass("PlayerDeviceChain", "MidiTrackDeviceChain");
        WrapChain(chain, "MidiToAudioDeviceChain");
    } else {
        SThrowDocumentErrorText("Sequencer type for PlayerTrack is not an AudioSequencer or a MidiSequencer");
    }
    chain.RemoveMember("PlayerDevice");
    chain.AddMember(player.Get(), "MainSequencer");
    // An existing freeze sequencer is taken out of its slot. The slot has the same member name as
    // the sequencer gets, so it must be removed first, and the pointer keeps the sequencer alive
    // meanwhile.
    if (LAbstractNode *freeze = SMemberIfPresent(&chain, "FreezeSequencer")) {
        const TPtr<LAbstractNode> sequencer(freeze->ElementAt(0));
        chain.RemoveMember("FreezeSequencer");
        chain.AddMember(sequencer.Get(), "FreezeSequencer");
        return;
    }
    // Without one, an empty AudioSequencer is created, for MIDI tracks as well. It gets as many
    // clip slots as the main sequencer has: eight there give eight here, and none give an empty
    // list.
    LAbstractNode &slots = *chain.AddNewCompoundMember("AudioSequencer", "FreezeSequencer")
                                ->AddNewMember("RemoteableList", NNodeKind::kList, "ClipSlotList");
    for (std::int32_t count = player->Member("ClipSlotList")->Count(); count > 0; --count)
        slots.AddNewElement("ClipSlot", NNodeKind::kCompound, 0);
}

void SConvertSendTrackChain(LAbstractNode &sendTrack, LAbstractNode &root, std::int32_t trackId) {
    ConvertTrackChain(*sendTrack.Member("DeviceChain"), "DeviceChain", "SendTrackDeviceChain", root, trackId);
}

void SConvertPreHearTrackChain(LAbstractNode &preHearTrack, LAbstractNode &root) {
    ConvertTrackChain(*preHearTrack.Member("DeviceChain"), "DeviceChain", "PreHearTrackDeviceChain", root,
                      kPreHearTrackId);
}

// Takes the chain itself, while the send and pre-hear variants take the track and look up its
// "DeviceChain". The class it converts from differs too.
void SConvertMasterTrackChain(LAbstractNode &masterChain, LAbstractNode &root) {
    ConvertTrackChain(masterChain, "MasterDeviceChain", "MasterTrackDeviceChain", root, kMasterTrackId);
}

// Turns the preset's flat list into one branch preset: "Presets" ends up as "DevicePresets" of the
// only element of "BranchPresets". The list must have at least one entry, as the first and last
// decide the group's kind.
void TranslateV72(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &presets = *node->Member("Presets");
    const std::int32_t first = SDeviceKindFlags(*presets.ElementAt(0)->NodeAtPath("Device/0"));
    const std::int32_t last = SDeviceKindFlags(*presets.ElementAt(presets.Count() - 1)->NodeAtPath("Device/0"));
    const TGroupClasses &classes = GroupClasses(SGroupKind(first, last));
    LAbstractNode &branchPresets =
        *node->AddNewMember("List<GroupDeviceBranchPreset>", NNodeKind::kList, "BranchPresets");
    node->ConvertClass("GroupPreset", "GroupDevicePreset");
    // This group device carries only its view switches and no branches; the devices' presets go
    // into the branch preset instead.
    const TPtr<LAbstractNode> group = LAbstractNode::CreateNamed(TString(classes.mDevice), NNodeKind::kCompound);
    LAbstractNode &branchPreset = *branchPresets.AddNewElement(classes.mBranchPreset, NNodeKind::kCompound, 0);
    SInitGroupDevice(*group);
    node->AddNewMember("Slot<Device>", NNodeKind::kList, "Device")
        ->InsertElement(group.Get(), 0, LAbstractNode::kNewId);
    SMoveMember(*node, branchPreset, "Presets", "DevicePresets", true);
}

// The root is required because a routing anywhere in the document may name a device that moves,
// not only one within the same track.
void TranslateV73(LAbstractNode *node, LAbstractNode *root) {
    LAbstractNode &document = SRequireRoot(root, 73);
    LAbstractNode &tracks = *node->Member("Tracks");
    for (TStepMemberRange range = SMemberRange(&tracks); LAbstractNode *track = range.Node(); range.Next()) {
        // This id is the number that routing texts carry after "/Track.", so it has to come from
        // the track list and not from the position in the loop.
        const std::int32_t id = tracks.IdOf(track);
        if (SIsNodeOfClass(*track, "PlayerTrack"))
            SConvertPlayerTrack(*track, document, id);
        else if (SIsNodeOfClass(*track, "SendTrack"))
            SConvertSendTrackChain(*track, document, id);
        else
            SThrowDocumentError(TString("Unknown track type ") + track->ClassId().Name() + " found");
    }
    // These two tracks are not in the "Tracks" list, so they are converted separately, with fixed
    // ids in place of list ids.
    SConvertPreHearTrackChain(*node->Member("PreHearTrack"), document);
    SConvertMasterTrackChain(*node->NodeAtPath("MasterTrack/MasterChain"), document);
}

} // namespace NDocumentVersions
