/*
 * Rewrites stored document nodes in place: members are renamed or change class, enum numbers are
 * looked up in tables by their old value, and flat members are gathered into new compounds for
 * envelopes, low-frequency oscillators and equaliser bands. The functions ahead of the steps do
 * the work that needs more than a line, such as routing texts, equaliser bands and copies without
 * modulation. None of the steps reads its second argument. They need ascending order, since the
 * beat rates that step 53 leaves are the input of step 55. Where a step both moves and edits a
 * member, the move comes first and the edit uses the new place.
 */
#include "document/versions/VersionSteps34To64.h"

#include "document/versions/EventTypeChanges.h"
#include "document/versions/EventValueRewriters.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/ParameterConversion.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"

#include <array>
#include <cstdint>

namespace NDocumentVersions {
namespace {

// Here 4 becomes 5 and 5 becomes 6, which leaves 4 free; the lower values stay.
constexpr std::array<std::int32_t, 6> kAutoQuantisation{0, 1, 2, 3, 5, 6};
constexpr std::array<std::int32_t, 5> kVandrelLfoType{0, 1, 2, 3, 5};
// The three old types end up at the two ends of a longer list: 0 stays, 1 becomes 5 and 2 becomes
// 6.
constexpr std::array<std::int32_t, 3> kAutoFilterLfoType{0, 5, 6};
// Twenty consecutive numbers are spread out, with 6, 7, 14, 15, 22 and 23 left unused: 6 becomes
// 8, 12 becomes 16 and 19 becomes 25.
constexpr std::array<std::int32_t, 20> kQuellanWaveForm{0,  1,  2,  3,  4,  5,  8,  9,  10, 11,
                                                        12, 13, 16, 17, 18, 19, 20, 21, 24, 25};
// Spreads fifteen rates over the numbers 0 to 19, of which the next table then moves 9, 10 and 11
// around. A stored 7 becomes 9 in step 53 and 10 in step 55; a stored 8 becomes 10 and then 11.
constexpr std::array<std::int32_t, 15> kBeatRate53{0, 1, 2, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 17, 19};
constexpr std::array<std::int32_t, 20> kBeatRate55{0,  1, 2,  3,  4,  5,  6,  7,  8,  10,
                                                   11, 9, 12, 13, 14, 15, 16, 17, 18, 19};
// Not in rising order: 4 becomes 6 while 5 becomes 4, and 8 becomes 10.
constexpr std::array<std::int32_t, 9> kQuellanAlgorithm{0, 1, 2, 3, 6, 4, 7, 8, 10};
// The first and the last old band number their three modes in opposite directions on the new
// scale: mode 0 is 2 for both, but mode 2 is 0 in the first band and 4 in the last.
constexpr std::array<std::int32_t, 3> kEqBand0Mode{2, 1, 0};
constexpr std::array<std::int32_t, 3> kEqBand3Mode{2, 3, 4};
// Types 0 and 5 change places; the others stay.
constexpr std::array<std::int32_t, 7> kSaturatorType{5, 1, 2, 3, 4, 0, 6};

// The smallest gain that still counts as an open send: its last stored value above silence.
constexpr float kSmallestOpenSend = 2.4586917e-8f;

void MoveAll(LAbstractNode &from, LAbstractNode &to,
             std::initializer_list<std::pair<const char *, const char *>> names) {
    for (const auto &[name, newName] : names)
        SMoveMember(from, to, name, newName, true);
}

// Decimal texts of the routing numbers; the arithmetic is wide, so that no stored index overflows it.
TString Decimal(std::int64_t value) { return TString::FromInt64(value); }

} // namespace

// Builds one new band out of the flat members of an old one. The settings go into the "ParameterA"
// compound inside the band, and the index serves only to choose the mode table.
void SConvertEq4Band(LAbstractNode &node, const char *band, const char *isOn, const char *mode, const char *freq,
                     const char *gain, const char *q, std::int32_t index) {
    LAbstractNode &parameters =
        *node.AddNewCompoundMember("Eq8Band", band)->AddNewCompoundMember("Eq8BandParameter", "ParameterA");
    SMoveMember(node, parameters, isOn, "IsOn", false);
    // The moved node is kept because the remap below works on it in its new place. The middle
    // bands pass no mode name and get null here, so they skip the remap.
    LAbstractNode *movedMode = mode != nullptr ? SMoveMember(node, parameters, mode, "Mode", false) : nullptr;
    SMoveMember(node, parameters, freq, "Freq", false);
    SMoveMember(node, parameters, gain, "Gain", false);
    SMoveMember(node, parameters, q, "Q", false);
    if (movedMode != nullptr && index == 0)
        SRemapEnumEvents(*movedMode, kEqBand0Mode);
    else if (movedMode != nullptr && index == 3)
        SRemapEnumEvents(*movedMode, kEqBand3Mode);
}

void SAddEq8Band(LAbstractNode &node, const char *band) {
    LAbstractNode &parameters =
        *node.AddNewCompoundMember("Eq8Band", band)->AddNewCompoundMember("Eq8BandParameter", "ParameterA");
    // An added band gets only its switch, and that is off, so the converted bands stay the only
    // ones that can be on.
    SAddTimeableBoolEvent(parameters, "IsOn", false);
}

void SAddRetriggerMode(LAbstractNode &node) {
    // A value that is already stored is kept, so the default of false reaches only nodes without
    // one.
    if (!node.HasMember("RetriggerMode"))
        SAddRemoteableBool(node, "RetriggerMode", false);
}

void SSetRoutingTarget(LAbstractNode &routable, std::int32_t index, const TString &base, const TString &upper) {
    const std::int64_t i = index;
    // The sign tells the kind of input. A negative index is a stereo pair: -1 gives "/S0" shown as
    // "1/2 (n/a)", and -2 gives "/S1" shown as "3/4 (n/a)". From 0 up it is a single channel: 0
    // gives "/M0" shown as "1 (n/a)".
    if (i < 0) {
        SAddRemoteableString(routable, "Target", base + "/S" + Decimal(-i - 1));
        SAddRemoteableString(routable, "LowerDisplayString", Decimal(-2 * i - 1) + "/" + Decimal(-2 * i) + " (n/a)");
    } else {
        SAddRemoteableString(routable, "Target", base + "/M" + Decimal(i));
        SAddRemoteableString(routable, "LowerDisplayString", Decimal(i + 1) + " (n/a)");
    }
    SAddRemoteableString(routable, "UpperDisplayString", upper);
}

TPtr<LAbstractNode> SCloneWithoutModulation(const LAbstractNode &node) {
    TPtr<LAbstractNode> clone = node.Clone();
    // The copy gives up the modulation target and the key mapping, which belong to the original;
    // kept, they would stand in the document twice.
    clone->RemoveMember("ModulationTarget");
    clone->RemoveMember("KeyMidi");
    return clone;
}

// A channel of -1 stands for a mapping without a MIDI assignment.
bool SHasMidiChannel(LAbstractNode &keyMidi) { return SGetValueAt<std::int32_t>(keyMidi, "Midi/Channel/Value") != -1; }

// Only a text of exactly one character counts as an assigned key; an empty text does not.
bool SIsSingleKey(LAbstractNode &keyMidi) { return SGetValueAt<TString>(keyMidi, "Key/KeyString/Value").Length() == 1; }

void SConvertAuPluginDevice(LAbstractNode &device) {
    // The first plug-in description decides, and its path must exist. TranslateV54 therefore calls
    // this only for a device that is still a "PluginDevice".
    if (SIsNodeOfClass(*device.NodeAtPath("PluginDesc/0"), "AuPluginInfo"))
        device.ConvertClass("PluginDevice", "AuPluginDevice");
}

void TranslateV34(LAbstractNode *node, LAbstractNode *) {
    node->Member("ArrangerAutomation")->ConvertClass("Automation", "ListAutomation");
}

void TranslateV35(LAbstractNode *node, LAbstractNode *) {
    node->Member("Automation")->ConvertClass("Automation", "ListAutomation");
}

void TranslateV36(LAbstractNode *node, LAbstractNode *) {
    // The rename comes first, as the next line fetches the node by its new name; the class and the
    // inner names follow on that node.
    node->RenameMember("Sample", "SampleRef");
    LAbstractNode &reference = *node->Member("SampleRef");
    reference.ConvertClass("SegmentedSample", "SampleRef");
    reference.RenameMember("DurationInSamples", "DefaultDuration");
    reference.RenameMember("ModDate", "LastModDate");
}

void TranslateV37(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &parameters = *node->Member("ParameterList");
    for (TStepMemberRange range = SMemberRange(&parameters); LAbstractNode *parameter = range.Node(); range.Next())
        parameter->ConvertClass("PluginParameter", "PluginFloatParameter");
}

void TranslateV38(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *session = SMemberIfPresent(node, "SessionRecordKeyMidi");
    LAbstractNode *arranger = SMemberIfPresent(node, "ArrangerRecordKeyMidi");
    // Merging takes both mappings. With one of them missing the node stays as it is.
    if (session == nullptr || arranger == nullptr)
        return;
    LAbstractNode &arm = *node->AddNewCompoundMember("RemoteableKeyMidi", "ArmKeyMidi");
    // Key and MIDI assignment are chosen separately, the session's first and the arranger's as the
    // fallback. A session mapping with the key "r" but channel -1 gives its key, while the MIDI
    // part comes from the arranger.
    SMoveMember(SIsSingleKey(*session) ? *session : *arranger, arm, "Key", nullptr, true);
    SMoveMember(SHasMidiChannel(*session) ? *session : *arranger, arm, "Midi", nullptr, true);
    // Both old mappings go last, since the parts were moved out of them above.
    node->RemoveMember("SessionRecordKeyMidi");
    node->RemoveMember("ArrangerRecordKeyMidi");
}

void TranslateV39(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *io = SMemberIfPresent(node->Member("TrackDevice"), "IORemoteables");
    // Without the old routing values neither routable is created.
    if (io == nullptr)
        return;
    const TString device = SGetValueAt<TString>(*io, "InRoutingDevice/Value");
    const std::int32_t index = SGetValueAt<std::int32_t>(*io, "InRoutingIndex/Value");
    LAbstractNode &input = *node->AddNewCompoundMember("Routable", "AudioInputRoutable");
    // The first two devices are fixed targets: the index plays no part and no display strings are
    // added. For the others SSetRoutingTarget turns the index into a channel, and a device unknown
    // here counts as a ReWire source under its own name.
    if (device == "None")
        SAddRemoteableString(input, "Target", TString("AudioIn/None"));
    else if (device == "Master Out")
        SAddRemoteableString(input, "Target", TString("AudioIn/Master"));
    else if (device == "Oxil In")
        SSetRoutingTarget(input, index, TString("AudioIn/External"), TString("Ext. In"));
    else
        SSetRoutingTarget(input, index, TString("AudioIn/ReWire.") + device, device);

    // The output index has another scheme than the input: from 0 up it is a stereo pair, so 0
    // gives "S0" shown as "1/2 (n/a)" and 2 gives "S2" shown as "5/6 (n/a)". Then -1 is the master
    // and -3 no output. Other negative values leave the routable without a target.
    const std::int64_t out = SGetValueAt<std::int32_t>(*io, "OutRoutingIndex/Value");
    LAbstractNode &output = *node->AddNewCompoundMember("Routable", "AudioOutputRoutable");
    if (out >= 0) {
        SAddRemoteableString(output, "Target", TString("AudioOut/External/S") + Decimal(out));
        SAddRemoteableString(output, "UpperDisplayString", TString("Ext. Out"));
        SAddRemoteableString(output, "LowerDisplayString",
                             Decimal(2 * out + 1) + "/" + Decimal(2 * out + 2) + " (n/a)");
    } else if (out == -1) {
        SAddRemoteableString(output, "Target", TString("AudioOut/Master"));
    } else if (out == -3) {
        SAddRemoteableString(output, "Target", TString("AudioOut/None"));
    }
}

void TranslateV40(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *monitoring = SMemberIfPresent(node->Member("TrackDevice"), "Monitoring");
    // The switch turns into a choice with on as 0 and off as 1, and it moves from the track device
    // to the first player device.
    if (monitoring != nullptr)
        SAddRemoteableEnum(*node->NodeAtPath("PlayerDevice/0"), "MonitoringEnum",
                           SGetValueAt<bool>(*monitoring, "Value") ? 0 : 1);
}

void TranslateV41(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *quantisation = SMemberIfPresent(node, "AutoQuantisation"))
        SRemapEnumValue(*quantisation, kAutoQuantisation);
}

void TranslateV42(LAbstractNode *node, LAbstractNode *) {
    LAbstractBaseType &voices = SValueAt(*node, "VolumeNumVoices/Value");
    // A voice choice above 13 is held at 13; lower ones stay.
    if (voices.GetValue<std::int32_t>() > 13)
        voices.SetValue(std::int32_t{13});
    LAbstractNode &envelope = *node->AddNewCompoundMember("InstrumentVandrelVolumeEnvelope", "Envelope");
    LAbstractNode &filterEnvelope = *node->AddNewCompoundMember("InstrumentVandrelFilterEnvelope", "FilterEnvelope");
    // The volume envelope takes the original members along with their modulation and key mappings.
    // It has to be filled first, because the filter envelope is cloned from it by the new names.
    MoveAll(*node, envelope,
            {{"EnvelopeAttack", "Attack"},
             {"EnvelopeDecay", "Decay"},
             {"EnvelopeSustain", "Sustain"},
             {"EnvelopeRelease", "Release"}});
    for (const char *name : {"Attack", "Decay", "Sustain", "Release"})
        filterEnvelope.AddMember(SCloneWithoutModulation(*envelope.Member(name)).Get(), name);
    // The filter envelope keeps its sustain as a gain.
    const TPtr<TUFITConverterLevel> level = SLevelConverter(0);
    // Only the filter envelope's copy is converted, event by event; the volume envelope's sustain
    // keeps its stored values.
    SForEachEvent(SEventsOf(*filterEnvelope.Member("Sustain")), [&level](LAbstractNode &event) {
        LAbstractBaseType &value = SValueAt(event, "Value");
        value.SetValue(level->Convert(value.GetValue<float>()));
    });
    LAbstractNode &lfo = *node->AddNewCompoundMember("InstrumentVandrelLfo", "Lfo");
    MoveAll(*node, lfo,
            {{"LfoRate", "Frequency"}, {"LfoWave", "Type"}, {"LfoOn", "IsOn"}, {"LfoDetune", "FrequencyKeyScale"}});
    // The wave is renumbered after its move, under the new name "Type": 4 becomes 5 and the others
    // stay.
    SRemapEnumEvents(*lfo.Member("Type"), kVandrelLfoType);
}

void TranslateV43(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &lfo = *node->AddNewCompoundMember("AutoFilterLfo", "Lfo");
    MoveAll(*node, lfo, {{"LfoWaveForm", "Type"}, {"LfoRate", "Frequency"}});
    SMoveMember(*node, lfo, "LfoModeNew", "StereoMode", false);
    MoveAll(
        *node, lfo,
        {{"LfoPhase", "Phase"}, {"LfoSpin", "Spin"}, {"QuantizeOn", "Quantize"}, {"BeatQuantized", "BeatQuantize"}});
    SRemapEnumEvents(*lfo.Member("Type"), kAutoFilterLfoType);
}

void TranslateV44(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *list = SMemberIfPresent(node, "BrowserList");
    if (list == nullptr)
        return;
    // The count is read once and the front element removed that many times, so no index has to
    // follow the shrinking list. The empty list stays in the node.
    for (std::int32_t count = list->Count(); count > 0; --count)
        list->RemoveElement(0);
}

void TranslateV45(LAbstractNode *node, LAbstractNode *) { SAddRemoteableEnum(*node, "LatencyCompensation", 0); }

// The sequencer is found before the slots leave the track, so that a track without one keeps them.
void TranslateV46(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &sequencer = *node->NodeAtPath("DeviceChain/PlayerDevice/0");
    SMoveMember(*node, sequencer, "ClipSlotList", nullptr, true);
}

void TranslateV47(LAbstractNode *node, LAbstractNode *) {
    // The sum of the three highest event values is the furthest the cutoff could be driven. With
    // 100, 20 and 10 it is 130, so the limit of 127 is added; exactly 127 adds none, and a stored
    // limit is kept.
    const float sum = SMaxFloatEvent(*node->Member("Cutoff")) + SMaxFloatEvent(*node->Member("ModHub")) +
                      SMaxFloatEvent(*node->Member("LfoAmount"));
    if (sum > 127.0f && !node->HasMember("CutoffLimit"))
        SAddUserFloat(*node, "CutoffLimit", 127.0f);
}

void TranslateV48(LAbstractNode *node, LAbstractNode *) {
    SForEachEvent(SEventsOf(*node->Member("FixedFrequencyMulti")), [](LAbstractNode &event) {
        LAbstractBaseType &value = SValueAt(event, "Value");
        value.SetValue(value.GetValue<float>() + 2.0f);
    });
}

void TranslateV49(LAbstractNode *node, LAbstractNode *) {
    SRemapEnumEvents(*node->Member("WaveForm"), kQuellanWaveForm);
}

void TranslateV50(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("ClipDefaultPlayMode"))
        node->RenameMember("ClipDefaultPlayMode", "ShortClipDefaultPlayMode");
}

void TranslateV51(LAbstractNode *node, LAbstractNode *) {
    // The loop itself stays as it is. Its bounds are copied to the hidden loop, and its end also
    // becomes the out marker.
    const double start = SGetValueAt<double>(*node, "LoopStart/Value");
    const double end = SGetValueAt<double>(*node, "LoopEnd/Value");
    SAddRemoteableDouble(*node, "HiddenLoopStart", start);
    SAddRemoteableDouble(*node, "HiddenLoopEnd", end);
    SAddRemoteableDouble(*node, "OutMarker", end);
}

void TranslateV53(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *rate = SMemberIfPresent(node, "BeatRate"))
        SRemapFloatEnumEvents(*rate, kBeatRate53);
}

void TranslateV54(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &devices = *node->Member("Devices");
    for (TStepMemberRange range = SMemberRange(&devices); LAbstractNode *device = range.Node(); range.Next())
        if (SIsNodeOfClass(*device, "PluginDevice"))
            SConvertAuPluginDevice(*device);
}

void TranslateV55(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *rate = SMemberIfPresent(node, "BeatRate"))
        SRemapFloatEnumEvents(*rate, kBeatRate55);
}

void TranslateV56(LAbstractNode *node, LAbstractNode *) {
    // All six members must be present, as none is tested before use.
    for (const char *name : {"Interval", "Grid", "Gate", "Offset", "GridChance", "BasePitch"})
        STruncateFloatEvents(*node->Member(name));
}

void TranslateV57(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &cutoff = *node->Member("Cutoff");
    // Only a cutoff with a controller range of its own gets the new upper end; without one there
    // is nothing to adjust.
    if (cutoff.HasMember("MidiControllerRange"))
        SSetValueAt(cutoff, "MidiControllerRange/Max/Value", 135.0f);
}

void TranslateV58(LAbstractNode *node, LAbstractNode *) { SAddRetriggerMode(*node); }

void TranslateV59(LAbstractNode *node, LAbstractNode *) { SAddRetriggerMode(*node); }

void TranslateV60(LAbstractNode *node, LAbstractNode *) {
    SRemapEnumEvents(*node->Member("Algorithm"), kQuellanAlgorithm);
}

void TranslateV61(LAbstractNode *node, LAbstractNode *) {
    // The four old bands become the first four of eight, and the rest are added switched off. The
    // brackets are part of the names the new members are created with. Only the first and the last
    // old band pass a mode.
    node->ConvertClass("Eq4", "Eq8");
    SConvertEq4Band(*node, "Bands[0]", "IsOn1", "Mode1", "Freq1", "Gain1", "Q1", 0);
    SConvertEq4Band(*node, "Bands[1]", "IsOn2", nullptr, "Freq2", "Gain2", "Q2", 1);
    SConvertEq4Band(*node, "Bands[2]", "IsOn3", nullptr, "Freq3", "Gain3", "Q3", 2);
    SConvertEq4Band(*node, "Bands[3]", "IsOn4", "Mode4", "Freq4", "Gain4", "Q4", 3);
    for (const char *band : {"Bands[4]", "Bands[5]", "Bands[6]", "Bands[7]"})
        SAddEq8Band(*node, band);
}

void TranslateV62(LAbstractNode *node, LAbstractNode *) { SRemapEnumEvents(*node->Member("Type"), kSaturatorType); }

void TranslateV63(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &sends = *node->NodeAtPath("DeviceChain/TrackDevice/Sends");
    for (TStepMemberRange range = SMemberRange(&sends); LAbstractNode *send = range.Node(); range.Next()) {
        LAbstractNode &events = *send->NodeAtPath("Send/ArrangerAutomation/Events");
        // Several events mean that the send is automated, so it gets no mark even if it starts
        // silent. A single value below the threshold marks the send inactive; the negated
        // comparison counts a NaN as closed too.
        if (events.Count() == 1 && !(SGetValueAt<float>(*events.ElementAt(0), "Value") >= kSmallestOpenSend))
            SAddRemoteableBool(*send, "Active", false);
    }
}

void TranslateV64(LAbstractNode *node, LAbstractNode *) {
    LAbstractBaseType &velocity = SBaseValue(*node->Member("OffVelocity"));
    // Velocities below 0.5 become 64, so 0 turns into 64 while 1 stays. Through the negated
    // comparison a NaN becomes 64 as well.
    if (!(velocity.GetValue<float>() >= 0.5f))
        velocity.SetValue(64.0f);
}

} // namespace NDocumentVersions
