/*
 * Upgrades the node tree of a stored document, one version step at a time: each TranslateV
 * function takes the node it applies to and edits it in place. The steps share a few operations:
 * wrapping a section into a holder (99, 108), turning a number into a time value (104, 106),
 * renumbering modulation destinations (93, 96) and marking a soloed branch (91, 92). Where a
 * member is replaced, its content is read or held before the old member is removed, because old
 * and new names can be equal. The steps build on each other's results, so they have to run in
 * ascending version order.
 */
#include "document/versions/VersionSteps90To109.h"

#include "document/versions/EventTypeChanges.h"
#include "document/versions/EventValueRewriters.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/UFITFormulas.h"
#include "document/versions/VersionSteps.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace NDocumentVersions {
namespace {

// The position is the old number, the entry the new one. Numbers 0 to 13 stay, and from 14 on each
// goes up by one (14 becomes 15, 25 becomes 26), which leaves 14 free.
constexpr std::array<std::int32_t, 26> kModulationDestinations93{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                                 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
// Leaves 1, 9 and 15 free, so the shift grows along the table: 1 becomes 2, 8 becomes 10, 13
// becomes 16 and 26 becomes 29. The 27 positions cover 0 to 26, the full range of results of the
// table for version 93.
constexpr std::array<std::int32_t, 27> kModulationDestinations96{0,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 16,
                                                                 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

// The solo index of a group device or its preset, which may hold it as a plain Int or in a "Value".
std::int32_t SoloIndex(LAbstractNode &index) {
    if (index.Kind() == NNodeKind::kBaseType)
        return SBaseValue(index).GetValue<std::int32_t>();
    return SGetValueAt<std::int32_t>(index, "Value");
}

// Both connection members must be present on the node.
void RemapConnections(LAbstractNode &node, TRemapTable table) {
    SRemapEnumValue(*node.Member("Connections[0]"), table);
    SRemapEnumValue(*node.Member("Connections[1]"), table);
}

// A time signature object: numerator and denominator, at time 0.
void AddTimeSignature(LAbstractNode &signature, float numerator, float denominator) {
    signature.AddNewCompoundMember("TimeSignatureNumerator", "Numerator")->AddFloat("Value", numerator);
    signature.AddNewCompoundMember("TimeSignatureDenominator", "Denominator")->AddFloat("Value", denominator);
    SAddRemoteableDouble(signature, "Time", 0.0);
}

bool HiQ(LAbstractNode &clip) { return SGetValueAt<bool>(clip, "HiQ/Value"); }

// Whether one of the audio track's clips, in its slots or in its arrangement, plays in the old HiQ mode.
bool UsesHiQ(LAbstractNode &track) {
    bool hiQ = false;
    LAbstractNode &sequencer = *track.NodeAtPath("DeviceChain/MainSequencer");
    LAbstractNode &slots = *sequencer.Member("ClipSlotList");
    for (TStepMemberRange range = SMemberRange(&slots); LAbstractNode *slot = range.Node(); range.Next()) {
        // The list below a slot is empty when the slot holds no clip; otherwise its first element
        // is the clip.
        LAbstractNode &clips = *slot->NodeAtPath("ClipSlot/Value");
        if (clips.Count() > 0 && HiQ(*clips.ElementAt(0)))
            hiQ = true;
    }
    LAbstractNode &events = *sequencer.NodeAtPath("Sample/ArrangerAutomation/Events");
    for (TStepMemberRange range = SMemberRange(&events); LAbstractNode *clip = range.Node(); range.Next())
        if (clip->ClassId().Name() == "AudioClip" && HiQ(*clip))
            hiQ = true;
    return hiQ;
}

} // namespace

void SMoveIntoHolder(LAbstractNode &node, const char *oldName, const char *newName, const char *holderClass) {
    // Keeps the section alive between its removal from the node and its insertion into the
    // holder's list.
    const TPtr<LAbstractNode> section(node.Member(oldName));
    // Has to come before the holder is added: most callers pass the same name twice ("Filter" and
    // "Filter"), and the removal would otherwise meet two members of that name.
    node.RemoveMember(oldName);
    LAbstractNode &holder = *node.AddNewCompoundMember(holderClass, newName);
    // The section becomes the first element of the list and is afterwards reached as
    // "<newName>/Slot/Value/0", the path that TranslateV108 follows.
    holder.AddNewCompoundMember("RemoteableSlot", "Slot")
        ->AddNewMember("Slot<Compound>", NNodeKind::kList, "Value")
        ->InsertElement(section.Get(), 0, LAbstractNode::kNewId);
    if (section->HasMember("IsOn"))
        SMoveMember(*section, holder, "IsOn", nullptr, true);
    else
        SAddTimeableBoolEvent(holder, "IsOn", true);
}

void SConvertToTimeInSamplesOrMs(LAbstractNode &node, const char *oldName, const char *newName) {
    // Read before the removal, which takes the value with it. The number itself is not converted:
    // 5.0 stays 5.0 and counts as milliseconds.
    const float value = SGetValueAt<float>(*node.Member(oldName), "Value");
    node.RemoveMember(oldName);
    LAbstractNode &time = *node.AddNewCompoundMember("TimeInSamplesOrMs", newName);
    time.AddNewCompoundMember("UserFloat", "Value")->AddFloat("Value", value);
    time.AddNewCompoundMember("RemoteableBool", "IsValueSampleBased")->AddBool("Value", false);
}

std::int32_t STimeSignatureIndex(std::int32_t numerator, std::int32_t denominator) {
    // Rounding makes a denominator that is no power of two count as the nearest exponent: 6 has
    // the logarithm 2.58 and is treated like 8, exponent 3.
    const std::int32_t exponent = SUFITTruncate(std::round(std::log2(static_cast<float>(denominator))));
    // Each exponent owns a block of 99 indices, one for each numerator from 1 to 99: 99/1 is 98,
    // 1/2 is 99 and 6/8 is 6 - 1 + 297 = 302. The sum is made in 64 bits, because 99 times an
    // exponent of INT_MIN does not fit into 32; the clamp then brings it back into range.
    const std::int64_t index = std::int64_t{numerator} - 1 + 99 * std::int64_t{exponent};
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(index, INT32_MIN, INT32_MAX));
}

// An exponent of 2 gives 4. A negative one gives a fraction that truncates to 0, which
// STimeSignatureIndex in turn takes as a denominator without a logarithm.
std::int32_t SPowerOfTwo(std::int32_t exponent) { return SUFITTruncate(std::pow(2.0f, static_cast<float>(exponent))); }

void TranslateV90(LAbstractNode *node, LAbstractNode *) {
    // A node that already has the setting keeps its own value.
    if (!node->HasMember("PreDcFilter"))
        SAddRemoteableBool(*node, "PreDcFilter", true);
}

void TranslateV91(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *solo = SMemberIfPresent(node, "SoloBranchIndex");
    if (solo == nullptr)
        return;
    const std::int32_t index = SoloIndex(*solo);
    // The old form names one soloed branch by its index, with -1 for none; the new form is a flag
    // on the branch itself. Only the soloed branch gets the member here. The index must lie within
    // "Branches".
    if (index != -1)
        SAddRemoteableBool(*node->Member("Branches")->ElementAt(index), "IsSoloed", true);
}

void TranslateV92(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *solo = SMemberIfPresent(node, "SoloBranchIndex");
    if (solo == nullptr)
        return;
    const std::int32_t index = SoloIndex(*solo);
    // The counterpart of TranslateV91 for presets: the flag goes on the branch preset as a plain
    // bool, where the device's branch gets a remoteable one.
    if (index != -1)
        node->Member("BranchPresets")->ElementAt(index)->AddBool("IsSoloed", true);
}

void TranslateV93(LAbstractNode *node, LAbstractNode *) { RemapConnections(*node, kModulationDestinations93); }

void TranslateV94(LAbstractNode *node, LAbstractNode *) {
    SAddRemoteableBool(*node->Member("Globals"), "AntiAlias", false);
}

void TranslateV95(LAbstractNode *node, LAbstractNode *) {
    // A node without "ZoneSettings" is left as it is; otherwise both ranges move up one level,
    // from the zone settings to the node itself.
    if (LAbstractNode *zones = SMemberIfPresent(node, "ZoneSettings")) {
        SMoveMember(*zones, *node, "KeyRange", nullptr, true);
        SMoveMember(*zones, *node, "VelocityRange", nullptr, true);
    }
}

// Takes the numbers as TranslateV93 left them, so an older document passes through both tables: 14
// first becomes 15 and then 18. Run in the other order, the tables would give different
// destinations.
void TranslateV96(LAbstractNode *node, LAbstractNode *) { RemapConnections(*node, kModulationDestinations96); }

void TranslateV97(LAbstractNode *node, LAbstractNode *) {
    SAddRemoteableBool(*node, "StereoSeparationOnDrySignal", true);
}

void TranslateV98(LAbstractNode *node, LAbstractNode *) {
    bool hiQ = false;
    LAbstractNode &tracks = *node->Member("Tracks");
    for (TStepMemberRange range = SMemberRange(&tracks); LAbstractNode *track = range.Node(); range.Next()) {
        // One clip in the old mode settles the flag for the whole document, so the remaining
        // tracks need no search.
        if (hiQ)
            break;
        if (track->ClassId().Name() == "AudioTrack")
            hiQ = UsesHiQ(*track);
    }
    // Written in either case, so a document without such clips gets an explicit false.
    SAddRemoteableBool(*node, "UseWarperLegacyHiQMode", hiQ);
}

// "Player" and "Pitch" are required, while each section to be wrapped is optional and is skipped
// when absent.
void TranslateV99(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &player = *node->Member("Player");
    if (player.HasMember("SubOsc"))
        SMoveIntoHolder(player, "SubOsc", "SubOsc", "VandrelSubOscHolder");
    LAbstractNode &pitch = *node->Member("Pitch");
    if (pitch.HasMember("Envelope"))
        SMoveIntoHolder(pitch, "Envelope", "Envelope", "VandrelPitchEnvelopeHolder");
    if (node->HasMember("Shaper"))
        SMoveIntoHolder(*node, "Shaper", "Shaper", "VandrelShaperHolder");
    // The one section of this step that changes its name: "AuxEnvelope" becomes "AuxEnv".
    if (node->HasMember("AuxEnvelope"))
        SMoveIntoHolder(*node, "AuxEnvelope", "AuxEnv", "VandrelAuxEnvelopeHolder");
    if (node->HasMember("Lfo"))
        SMoveIntoHolder(*node, "Lfo", "Lfo", "VandrelLfoHolder");
    for (const char *name : {"AuxLfos[0]", "AuxLfos[1]"})
        if (node->HasMember(name))
            SMoveIntoHolder(*node, name, name, "VandrelAuxLfoHolder");
}

void TranslateV100(LAbstractNode *node, LAbstractNode *) { node->ConvertClass("SendHolder", "TrackSendHolder"); }

void TranslateV101(LAbstractNode *node, LAbstractNode *) {
    const std::int32_t numerator = SUFITTruncate(SGetValueAt<float>(*node, "Transport/SignatureNumerator/Value"));
    // The transport stores the denominator as a power of two, so SPowerOfTwo has to turn it into
    // the real one first. For 4/4 it holds 4 and 2: 2 to the power 2 is 4, and the index is 4 - 1
    // + 99 x 2 = 201.
    const std::int32_t power = SUFITTruncate(SGetValueAt<float>(*node, "Transport/SignatureDenominator/Value"));
    LAbstractNode &device = *node->NodeAtPath("MasterTrack/MasterChain/MasterDevice");
    SAddEnumEvent(SAddTimeableEvents(device, "TimeableTimeSignature", "TimeSignature"),
                  STimeSignatureIndex(numerator, SPowerOfTwo(power)), kDefaultEventTime);
}

void TranslateV102(LAbstractNode *node, LAbstractNode *) {
    const float numerator = SGetValueAt<float>(*node, "SignatureNumerator/Value");
    const float denominator = SGetValueAt<float>(*node, "SignatureDenominator/Value");
    // The new member is a manager with a list of signatures; the single old signature becomes its
    // only element. Both floats are passed on as stored, without the power step that TranslateV101
    // applies to the transport.
    LAbstractNode &signature = *node->AddNewCompoundMember("SingleTimeSignatureManager", "TimeSignature")
                                    ->AddNewMember("RemoteableList", NNodeKind::kList, "TimeSignatures")
                                    ->AddNewElement("RemoteableTimeSignature", NNodeKind::kCompound, 0);
    AddTimeSignature(signature, numerator, denominator);
}

void TranslateV103(LAbstractNode *node, LAbstractNode *) {
    const float numerator = SGetValueAt<float>(*node, "SignatureNumerator/Value");
    const float denominator = SGetValueAt<float>(*node, "SignatureDenominator/Value");
    // Here the signature is a direct member of the node, without the manager and list of
    // TranslateV102.
    AddTimeSignature(*node->AddNewCompoundMember("RemoteableTimeSignature", "TimeSignature"), numerator, denominator);
}

void TranslateV104(LAbstractNode *node, LAbstractNode *) {
    SConvertToTimeInSamplesOrMs(*node, "LatencyMs", "LatencyValue");
}

void TranslateV105(LAbstractNode *node, LAbstractNode *) {
    // The note changes from a float to an enum under the same name, so it is read, removed and
    // added again in that order. A fraction is cut off: 60.7 becomes 60.
    const std::int32_t note = SUFITTruncate(SGetValueAt<float>(*node, "ReceivingNote/Value"));
    node->RemoveMember("ReceivingNote");
    SAddRemoteableEnum(*node, "ReceivingNote", note);
}

void TranslateV106(LAbstractNode *node, LAbstractNode *) {
    // The track delay is optional and keeps its name, unlike the latency of TranslateV104, which
    // must be present.
    if (node->HasMember("TrackDelay"))
        SConvertToTimeInSamplesOrMs(*node, "TrackDelay", "TrackDelay");
}

void TranslateV107(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *directories = SMemberIfPresent(node, "BaseDirRef");
    // Without a base directory there is no source to describe: no context is created, and the
    // other two members stay on the node.
    if (directories == nullptr || directories->Count() == 0)
        return;
    LAbstractNode &context = *node->AddNewMember("Slot<SourceContext>", NNodeKind::kList, "SourceContext")
                                  ->AddNewElement("SourceContext", NNodeKind::kCompound, 0);
    SMoveMember(*node, context, "SourceQuery", "Query", true);
    SMoveMember(*node, context, "BaseDirRef", nullptr, true);
    SMoveMember(*node, context, "OriginalFileRef", nullptr, true);
}

void TranslateV108(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("Filter")) {
        SMoveIntoHolder(*node, "Filter", "Filter", "VandrelFilterHolder");
        if (node->ClassId().Name() == "OriginalVandrel") {
            // Works only after the wrapping above, since the filter now sits in the holder's list.
            // The envelope is optional, and one that already has a switch keeps it.
            LAbstractNode *envelope = SMemberIfPresent(node->NodeAtPath("Filter/Slot/Value/0"), "Envelope");
            if (envelope != nullptr && !envelope->HasMember("IsOn"))
                SAddTimeableBoolEvent(*envelope, "IsOn", true);
        }
    }
    // Added whether or not the node has a filter.
    SAddRemoteableBool(*node->Member("Player"), "UseConstPowCrossfade", false);
}

void TranslateV109(LAbstractNode *node, LAbstractNode *) {
    // Takes over the old quality setting from the first event of its automation; later events have
    // no influence.
    SAddRemoteableBool(*node, "Interpolation",
                       SGetValueAt<bool>(*node, "UseHiQuality/ArrangerAutomation/Events/0/Value"));
}

} // namespace NDocumentVersions
