/*
 * Upgrades nodes of a stored document tree in place, one function per version. A step gets the
 * node to change and a second argument that none of the steps here reads. Data passes from step to
 * step only through the tree: a name or number that one step leaves is what a step of a higher
 * version reads, so the order must ascend, and a shift such as that of the chooser value applied
 * twice would give another result. The helpers in the unnamed namespace build the device id texts
 * of version 298 and split one member into two.
 */
#include "document/versions/EventTypeChanges.h"
#include "document/versions/EventValueRewriters.h"
#include "document/versions/FileRefPaths.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SRenameMemberIfPresent.h"
#include "document/versions/SStringInList.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableBuilders.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"

#include <array>
#include <climits>
#include <cstdint>

namespace NDocumentVersions {
namespace {

// The modulation sources of the connections after a new source at 8.
constexpr std::array<std::int32_t, 20> kModulationSources{0,  1,  2,  3,  4,  5,  6,  7,  9,  10,
                                                          11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// The band modes after a new mode at 0.
constexpr std::array<std::int32_t, 6> kBandModes{1, 2, 3, 4, 5, 6};

// The built-in devices by the kind that their branch's device id names.
constexpr const char *kAudioEffects[] = {"Amp",
                                         "AudioEffectGroupDevice",
                                         "AutoFilter",
                                         "AutoPan",
                                         "Kadrillo",
                                         "Cabinet",
                                         "Chorus",
                                         "Compressor2",
                                         "Skelvin",
                                         "Tube",
                                         "Eq8",
                                         "FilterEQ3",
                                         "Erosion",
                                         "ProxyAudioEffectDevice",
                                         "FilterDelay",
                                         "Flanger",
                                         "FrequencyShifter",
                                         "Gate",
                                         "Brisquel",
                                         "Mottrel",
                                         "Limiter",
                                         "Looper",
                                         "VxDeviceAudioEffect",
                                         "MultibandDynamics",
                                         "Overdrive",
                                         "Phaser",
                                         "PingPongDelay",
                                         "Redux",
                                         "Resonator",
                                         "Reverb",
                                         "Saturator",
                                         "CrossDelay",
                                         "SpectrumAnalyzer",
                                         "StereoGain",
                                         "Tuner",
                                         "Vinyl",
                                         "Vocoder",
                                         nullptr};
constexpr const char *kMidiEffects[] = {"MidiArpeggiator",
                                        "MidiCcControl",
                                        "MidiChord",
                                        "VxDeviceMidiEffect",
                                        "MidiEffectGroupDevice",
                                        "MidiNoteLength",
                                        "MidiPitcher",
                                        "MidiRandom",
                                        "MidiScale",
                                        "MidiVelocity",
                                        nullptr};
constexpr const char *kInstruments[] = {"Ombrevox",
                                        "Darnoth",
                                        "DrumGroupDevice",
                                        "Quorvane",
                                        "ProxyInstrumentDevice",
                                        "InstrumentBrantok",
                                        "InstrumentGroupDevice",
                                        "VxDeviceInstrument",
                                        "Quellan",
                                        "MultiSampler",
                                        "OriginalVandrel",
                                        "Trisklen",
                                        nullptr};

// The three lists share no name, so the order of the tests does not change the result. A class in
// none of them still gets a kind, so that the id built from it keeps its four parts. "Reverb"
// gives "audiofx", "MidiChord" gives "midifx" and "Quellan" gives "instr".
TString BuiltInDeviceKind(const TString &className) {
    if (SStringInList(kAudioEffects, className))
        return TString("audiofx");
    if (SStringInList(kMidiEffects, className))
        return TString("midifx");
    if (SStringInList(kInstruments, className))
        return TString("instr");
    return TString("undefined");
}

// Turns the device type of an Audio Unit into the same kind words that BuiltInDeviceKind uses, so
// that both forms of id read alike. A type of 3 falls to "undefined", as 0 or 5 do.
TString AudioUnitKind(std::int32_t devType) {
    switch (devType) {
    case 1:
        return TString("instr");
    case 2:
        return TString("audiofx");
    case 4:
        return TString("midifx");
    default:
        return TString("undefined");
    }
}

// The device id text of a branch's device; empty for an identifier of another kind.
TString BranchDeviceId(LAbstractNode &identifier) {
    // The class name serves twice: it picks the kind and it closes the id. "MidiPitcher" gives
    // "device:zorvant:midifx:MidiPitcher".
    if (SIsNodeOfClass(identifier, "ZorvantDeviceIdentifier")) {
        const TString name = SBaseValue(*identifier.Member("DevClassId")).GetValue<TClassId>().Name();
        return TString("device:zorvant:") + BuiltInDeviceKind(name) + TString(":") + name;
    }
    if (SIsNodeOfClass(identifier, "AuDeviceIdentifier")) {
        const auto number = [&identifier](const char *name) {
            return SBaseValue(*identifier.Member(name)).GetValue<std::int32_t>();
        };
        const std::int32_t manufacturer = number("Manufacturer");
        const std::int32_t subType = number("SubType");
        const std::int32_t type = number("Type");
        // DevType shows up only as the kind word, not as a number. With a DevType of 2,
        // manufacturer 10, subtype 20 and type 30 the id is "device:au:audiofx:10:20:30".
        return TString("device:au:") + AudioUnitKind(number("DevType")) + TString(":") +
               TString::FromInt(manufacturer) + TString(":") + TString::FromInt(subType) + TString(":") +
               TString::FromInt(type);
    }
    // By this empty text TranslateV298 knows that it has no id to add.
    return TString();
}

// Two copies of the member under the new names; the member itself goes.
void SplitMember(LAbstractNode &node, const char *name, const char *first, const char *second) {
    // Without the member the node stays untouched, so the two new members come as a pair or not at
    // all.
    if (!node.HasMember(name))
        return;
    // Two separate clones are taken while the member is still there to copy, which is why its
    // removal comes last.
    node.AddMember(node.Member(name)->Clone().Get(), first);
    node.AddMember(node.Member(name)->Clone().Get(), second);
    node.RemoveMember(name);
}

} // namespace

void TranslateV281(LAbstractNode *node, LAbstractNode *) {
    // The equaliser settings leave the flat node for a compound of their own and drop their prefix
    // there: "SideEqFreq" becomes "Freq" inside "SideChainEq".
    LAbstractNode &eq = *node->AddNewCompoundMember("SideChainEq", "SideChainEq");
    SMoveMember(*node, eq, "SideEqOn", "On", false);
    SMoveMember(*node, eq, "SideEqMode", "Mode", false);
    SMoveMember(*node, eq, "SideEqFreq", "Freq", false);
    SMoveMember(*node, eq, "SideEqQ", "Q", false);
    SMoveMember(*node, eq, "SideEqGain", "Gain", false);
}

void TranslateV282(LAbstractNode *node, LAbstractNode *) { SAddRemoteableBool(*node, "Oxil8LegacyMode", true); }

void TranslateV283(LAbstractNode *node, LAbstractNode *) {
    // The position in the table is the old source and the entry the new one: 7 stays 7, 8 becomes
    // 9 and 19 becomes 20, which leaves 8 free for the new source.
    SRemapEnumValue(*node->NodeAtPath("ModConnections[0]/Connection"), kModulationSources);
    SRemapEnumValue(*node->NodeAtPath("ModConnections[1]/Connection"), kModulationSources);
}

void TranslateV284(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &connection = *node->Member("Connection");
    // The source stands in the automation events as well as in the manual value. Both go through
    // the same table; with one left out, the two would name different sources for the same choice.
    SRemapEnumEvents(connection, kModulationSources);
    SRemapEnumValue(*connection.Member("Manual"), kModulationSources);
}

void TranslateV285(LAbstractNode *node, LAbstractNode *) { SAddRemoteableInt(*node, "NeutralKey", 64); }

void TranslateV286(LAbstractNode *node, LAbstractNode *) { SAddTimeableFloat(*node, "Return", 0.0f); }

void TranslateV287(LAbstractNode *node, LAbstractNode *) {
    SAddRemoteableBool(*node, "Oxil8ShelfScaleLegacyMode", true);
}

// Only the first slice is kept: it becomes the library's core slice.
void TranslateV289(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *slices = SMemberIfPresent(node, "Slices");
    if (slices == nullptr || slices->Count() == 0)
        return;
    // The smart pointer holds the slice while it is in neither list, between its removal from
    // "Slices" and its insertion into "CoreSlice".
    const TPtr<LAbstractNode> first(slices->ElementAt(0));
    slices->RemoveElement(0);
    // The new slot is one for a LibraryProject, so the slice changes its class before it goes in.
    first->ConvertClass("LibrarySlice", "LibraryProject");
    node->AddNewMember("Slot<LibraryProject>", NNodeKind::kList, "CoreSlice")
        ->InsertElement(first.Get(), 0, LAbstractNode::kNewId);
    // The slices after the first go with the member. An absent or empty "Slices" has already left
    // the step above, with no "CoreSlice" added.
    node->RemoveMember("Slices");
}

void TranslateV290(LAbstractNode *node, LAbstractNode *) {
    // Both values are fetched before either is tested, so a node needs both paths even when
    // nothing will change.
    LAbstractBaseType &sizeChoice = SValueAt(*node, "DeviceChain/TrackDevice/TrackSizeChoice/Value");
    LAbstractBaseType &groupVisible = SValueAt(*node, "TrackGroupVisible/Value");
    if (sizeChoice.GetValue<bool>())
        return;
    // The size choice is false here. With a visible group it becomes true; with a hidden group it
    // stays false and the group becomes visible. Either way the group ends up visible, and the
    // case of both being false is gone.
    if (groupVisible.GetValue<bool>())
        sizeChoice.SetValue(true);
    else
        groupVisible.SetValue(true);
}

void TranslateV292(LAbstractNode *node, LAbstractNode *) {
    // A master track first gets the member names that the path below uses. In the other order that
    // path would not lead to its size choice.
    if (SIsNodeOfClass(*node, "MasterTrack")) {
        node->RenameMember("MasterChain", "DeviceChain");
        node->Member("DeviceChain")->RenameMember("MasterDevice", "TrackDevice");
    }
    // The unfolded state starts from the size choice, which step 290 may have changed, so that
    // step has to come first. It also reads "TrackGroupVisible" by the name that ends here.
    SAddRemoteableBool(*node, "TrackUnfolded",
                       SGetValueAt<bool>(*node, "DeviceChain/TrackDevice/TrackSizeChoice/Value"));
    SRenameMemberIfPresent(*node, "TrackGroupVisible", "GroupedTracksRevealed");
}

void TranslateV293(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *mode = SMemberIfPresent(node, "Mode");
    if (mode == nullptr)
        return;
    // The modes move up by one in the events and in the manual value alike: 0 becomes 1 and 5
    // becomes 6, so that 0 is free for the new mode.
    SRemapEnumEvents(*mode, kBandModes);
    SRemapEnumValue(*mode->Member("Manual"), kBandModes);
}

void TranslateV295(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("AdaptiveQ"))
        SAddTimeableBool(*node, "AdaptiveQ", false);
}

void TranslateV298(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *identifiers = SMemberIfPresent(node, "DeviceIdentifier");
    if (identifiers == nullptr || identifiers->Count() == 0)
        return;
    // Only the first identifier counts. Its text is built before the removal below, because
    // BranchDeviceId reads it from the member that goes.
    const TString id = BranchDeviceId(*identifiers->ElementAt(0));
    // An identifier of another kind adds no id, and "DeviceIdentifier" is removed all the same.
    if (!id.IsEmpty())
        SAddString(*node, "BranchDeviceId", id);
    node->RemoveMember("DeviceIdentifier");
}

void TranslateV300(LAbstractNode *node, LAbstractNode *) {
    // Session and arrangement start with a copy each of the same key mapping. Step 301 splits the
    // "Overdub" member in the same way.
    SplitMember(*node, "OverdubReplaceKeyMidi", "SessionOverdubKeyMidi", "ArrangementOverdubKeyMidi");
}

void TranslateV301(LAbstractNode *node, LAbstractNode *) {
    SplitMember(*node, "Overdub", "SessionOverdub", "ArrangementOverdub");
}

void TranslateV302(LAbstractNode *node, LAbstractNode *) {
    SAddRemoteableBool(*node, "Oxil8LegacyMode", true);
    // A stored view mode wins over the default of 1.
    if (!node->HasMember("ViewMode"))
        SAddRemoteableEnum(*node, "ViewMode", 1);
    SRenameMembersIfPresent(*node, {{"Model", "LegacyModel"}, {"EnvFollowerMode", "LegacyEnvFollowerMode"}});
    for (const char *name :
         {"RmsTimeShort", "RmsTimeLong", "ReleaseTimeShort", "ReleaseTimeLong", "CrossfaderSmoothingTime"}) {
        // The class decides as well as the name: one of these five members goes only as a
        // "TimeableFloat", and one of another class stays. The null test has to stand first, since
        // the class test takes a reference.
        LAbstractNode *member = SMemberIfPresent(node, name);
        if (member != nullptr && SIsNodeOfClass(*member, "TimeableFloat"))
            node->RemoveMember(name);
    }
}

// A chooser value at the top of the int range stays there instead of overflowing.
void TranslateV303(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("ChooserValue"))
        return;
    LAbstractBaseType &value = SValueAt(*node, "ChooserValue/Value");
    const std::int32_t chooser = value.GetValue<std::int32_t>();
    // Values up to 3 stay and higher ones move up by one, which leaves 4 unused: 3 stays 3, 4
    // becomes 5 and 5 becomes 6.
    if (chooser > 3 && chooser < INT32_MAX)
        value.SetValue(chooser + 1);
}

void TranslateV304(LAbstractNode *node, LAbstractNode *) {
    SRemoveMemberIfPresent(node, "ClipDefaultHiQ");
    // Depths below 2 are dropped and not converted, so the node then has no "RecordBitDepth"; 2
    // and above stay. The presence test guards the read behind it.
    if (node->HasMember("RecordBitDepth") && SGetValueAt<std::int32_t>(*node, "RecordBitDepth/Value") < 2)
        node->RemoveMember("RecordBitDepth");
}

void TranslateV305(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("Flip"))
        return;
    // The switch becomes a choice with off as 0 and on as 1. It is read here, before "Flip" goes.
    SAddTimeableEnum(*node, "FlipMode", SGetValueAt<bool>(*node, "Flip/Value") ? 1 : 0);
    node->RemoveMember("Flip");
}

void TranslateV306(LAbstractNode *node, LAbstractNode *) { SAddRemoteableBool(*node, "LegacyMode", true); }

void TranslateV307(LAbstractNode *node, LAbstractNode *) {
    // The stored settings keep their values under the legacy names, which leaves "Type" and "Q"
    // free on the node.
    SRenameMembersIfPresent(*node, {{"Type", "LegacyType"}, {"Q", "LegacyQ"}});
}

void TranslateV309(LAbstractNode *node, LAbstractNode *) {
    // A missing colour index counts as 0 and so gives automatic colour, while a stored 5 gives
    // false. The index itself stays in the node.
    const std::int32_t color = node->HasMember("ColorIndex") ? SGetValueAt<std::int32_t>(*node, "ColorIndex/Value") : 0;
    SAddRemoteableBool(*node, "AutoColored", color == 0);
}

} // namespace NDocumentVersions
