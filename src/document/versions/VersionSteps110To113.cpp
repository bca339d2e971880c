/*
 * Rewrites instrument nodes in place for versions 110 to 113, turning old settings into timeable
 * members and folding separate switches into the values they qualify. Each step is a fixed series
 * of helper calls, and a converting helper reads the old member, builds its replacement and drops
 * the old one, so it must run once per member. Steps 110 and 111 share the keyboard and
 * invert-switch conversions; 111 applies the switches to two signal chains instead of the node
 * itself. Members are fetched without a presence test, so the steps rely on nodes that have them.
 */
#include "document/versions/VersionSteps110To113.h"

#include "document/versions/EventTypeChanges.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/VersionSteps.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace NDocumentVersions {
namespace {

// The new timeable is built under this name first, so that it cannot collide with the member it
// replaces when owner and target are one node.
constexpr const char *kTemporaryName = "TemporaryName";

// Plain settings and automation events both keep their payload in a child named Value, so this
// serves either kind of holder.
LAbstractBaseType &ValueOf(LAbstractNode &holder) { return SBaseValue(*holder.Member("Value")); }

// The "Value" of the first automation event of the parameter member; an empty list is the index error.
LAbstractBaseType &FirstEventValue(LAbstractNode &node, const char *parameter) {
    // The result refers into the tree, so callers can write through it; it must not be used once
    // the parameter has been removed.
    return ValueOf(*SEventsOf(*node.Member(parameter)).ElementAt(0));
}

// The first FilterType event takes the old type and order together: 2 * type + order. Values that an
// int cannot hold wrap around as they did in the 32-bit arithmetic that wrote them.
void CombineFilterType(LAbstractNode &node) {
    // Type 1 with order 1 gives 3, and type 1 with order 0 gives 2. FilterOrder is only read here
    // and stays on the node.
    LAbstractBaseType &type = FirstEventValue(node, "FilterType");
    const std::int32_t order = FirstEventValue(node, "FilterOrder").GetValue<std::int32_t>();
    // The sum is formed in 64 bits because doubling a large int would be signed overflow. A type
    // of 1073741824 with order 0 gives 2147483648, which the cast stores as -2147483648.
    type.SetValue(static_cast<std::int32_t>(2 * std::int64_t{type.GetValue<std::int32_t>()} + order));
}

// N is deduced from the table, so a pair can be added without touching a count. A switch may be
// listed once only, since its first use removes it.
template <std::size_t N> void ApplyInvertFlags(LAbstractNode &node, const char *const (&pairs)[N][2]) {
    for (const auto &[amount, invertSwitch] : pairs)
        SApplyInvertFlag(node, amount, invertSwitch);
}

// The keyboard settings that Trisklen and Ombrevox share.
void UpgradeKeyboard(LAbstractNode &node) {
    // TranslateV119 looks up Octave, Transpose and PortamentoProportional by the names given here,
    // so the two steps have to agree on them.
    SConvertEventsToTimeableFloat(node, "KeyboardOctave", node, "Octave");
    SConvertEventsToTimeableFloat(node, "KeyboardSemitone", node, "Transpose");
    // The two flags read zero in opposite ways: a PortamentoMode of 0 becomes false, while a
    // KeyboardMonoPoly of 0 becomes true.
    SEnumToTimeableBool(node, "PortamentoMode", node, "PortamentoProportional", false);
    SEnumToTimeableBool(node, "KeyboardMonoPoly", node, "KeyboardMono", true);
    SEnumEventsToBool(node, "KeyboardUnison", "KeyboardUnisonToggle");
}

// Amount first, switch second, as ApplyInvertFlags unpacks them. The switch names follow no single
// suffix rule: some end in Invert, some in Inv, and StringDampingKbdMod goes with
// StringDampingModInv.
constexpr const char *kTrisklenInvertFlags[][2] = {{"GeoExcitatorKbdModulation", "GeoExcitatorKbdModInvert"},
                                                   {"GeoExcitatorVelModulation", "GeoExcitatorVelModInvert"},
                                                   {"GeoDamperKbdModulation", "GeoDamperKbdModInvert"},
                                                   {"GeoDamperVelModulation", "GeoDamperVelModInvert"},
                                                   {"ExcitatorParameterXKbdMod", "ExcitatorParameterXKbdModInv"},
                                                   {"ExcitatorParameterXVelMod", "ExcitatorParameterXVelModInv"},
                                                   {"ExcitatorStiffnessKbdMod", "ExcitatorStiffnessKbdModInv"},
                                                   {"ExcitatorStiffnessVelMod", "ExcitatorStiffnessVelModInv"},
                                                   {"ExcitatorVelocityKbdMod", "ExcitatorVelocityKbdModInv"},
                                                   {"ExcitatorVelocityVelMod", "ExcitatorVelocityVelModInv"},
                                                   {"DamperMassKbdMod", "DamperMassKbdModInv"},
                                                   {"DamperStiffnessKbdMod", "DamperStiffnessKbdModInv"},
                                                   {"DamperVelocityKbdMod", "DamperVelocityKbdModInv"},
                                                   {"StringDampingKbdMod", "StringDampingModInv"},
                                                   {"StringDecayKbdMod", "StringDecayModInv"},
                                                   {"TerminationFingerForceKbdMod", "TerminationFingerForceKbdModInv"},
                                                   {"TerminationFingerForceVelMod", "TerminationFingerForceVelModInv"},
                                                   {"FilterCutoffFrequencyKbdMod", "FilterCutoffFrequencyKbdModInv"},
                                                   {"FilterCutoffFrequencyLFOMod", "FilterCutoffFrequencyLFOModInv"},
                                                   {"FilterCutoffFrequencyEnvMod", "FilterCutoffFrequencyEnvModInv"},
                                                   {"FilterQFactorKbdMod", "FilterQFactorKbdModInv"},
                                                   {"FilterQFactorLFOMod", "FilterQFactorLFOModInv"},
                                                   {"FilterQFactorEnvMod", "FilterQFactorEnvModInv"}};

// These names are looked up on a signal chain, not on the instrument that holds it.
constexpr const char *kOmbrevoxChainInvertFlags[][2] = {{"OscillatorEnvAmount", "OscillatorEnvAmountInv"},
                                                        {"OscillatorLFOModPitch", "OscillatorLFOModPitchInv"},
                                                        {"OscillatorLFOModPW", "OscillatorLFOModPWInv"},
                                                        {"FilterKbdCutoffMod", "FilterKbdCutoffModInv"},
                                                        {"FilterKbdQMod", "FilterKbdQModInv"},
                                                        {"FilterLFOCutoffMod", "FilterLFOCutoffModInv"},
                                                        {"FilterEnvCutoffMod", "FilterEnvCutoffModInv"},
                                                        {"FilterLFOQMod", "FilterLFOQModInv"},
                                                        {"FilterEnvQMod", "FilterEnvQModInv"},
                                                        {"AmplifierKbdAmpMod", "AmplifierKbdAmpModInv"},
                                                        {"AmplifierKbdPanMod", "AmplifierKbdPanModInv"},
                                                        {"AmplifierLFOAmpMod", "AmplifierLFOAmpModInv"},
                                                        {"AmplifierLFOPanMod", "AmplifierLFOPanModInv"},
                                                        {"AmplifierEnvPanMod", "AmplifierEnvPanModInv"}};

// The old signal chain under its new member name and class.
LAbstractNode &RenameSignalChain(LAbstractNode &node, const char *oldName, const char *newName, const char *newClass) {
    // The rename comes first, so the chain has to be fetched by its new name. Both chains arrive
    // with one common class and leave with a class each.
    node.RenameMember(oldName, newName);
    LAbstractNode &chain = *node.Member(newName);
    chain.ConvertClass("OmbrevoxSignalChain", newClass);
    return chain;
}

// A signal chain's settings become automatable like the instrument's own.
void UpgradeSignalChain(LAbstractNode &chain) {
    // The brackets are part of the member names and not an index into a list.
    for (const char *envelopeName : {"Envelope[0]", "Envelope[1]"}) {
        LAbstractNode &envelope = *chain.Member(envelopeName);
        SEnumToTimeableBool(envelope, "LinExp", envelope, "ExponentialSlope", false);
    }
    SConvertEventsToTimeableFloat(chain, "LFOSync", chain, "LFOSync");
    // TranslateV119 shifts OscillatorOct and OscillatorSemi under these new names.
    SConvertEventsToTimeableFloat(chain, "OscillatorOctave", chain, "OscillatorOct");
    SConvertEventsToTimeableFloat(chain, "OscillatorSemitone", chain, "OscillatorSemi");
    CombineFilterType(chain);
    ApplyInvertFlags(chain, kOmbrevoxChainInvertFlags);
}

} // namespace

void SIntToTimeableEnum(LAbstractNode &node, const char *name) {
    // The number is copied out before the removal, and the removal precedes the add because the
    // new member takes the same name.
    const std::int32_t value = ValueOf(*node.Member(name)).GetValue<std::int32_t>();
    node.RemoveMember(name);
    SAddEnumEvent(SAddTimeableEvents(node, "TimeableEnum", name), value, kDefaultEventTime);
}

void SEnumToTimeableBool(LAbstractNode &owner, const char *name, LAbstractNode &target, const char *newName,
                         bool invert) {
    // Events of 0 at time 0 and 2 at time 4 become false at 0 and true at 4, or true and false
    // when inverted. An empty source gives a flag without events.
    LAbstractNode &source = SEventsOf(*owner.Member(name));
    LAbstractNode &flags = SAddTimeableEvents(target, "TimeableBool", kTemporaryName);
    SForEachEvent(source, [&flags, invert](LAbstractNode &event) {
        const bool isZero = ValueOf(event).GetValue<std::int32_t>() == 0;
        SAddBoolEvent(flags, invert ? isZero : !isZero, SBaseValue(*event.Member("Time")).GetValue<double>());
    });
    // The source is dropped only after the loop has read it, and before the rename, so that
    // newName is free even if it equals the old name on the same node.
    owner.RemoveMember(name);
    target.RenameMember(kTemporaryName, newName);
}

void SApplyInvertFlag(LAbstractNode &node, const char *amountName, const char *switchName) {
    // A false switch leaves the amount untouched, and the amount is not even looked up.
    if (FirstEventValue(node, switchName).GetValue<bool>()) {
        LAbstractBaseType &amount = FirstEventValue(node, amountName);
        // An amount of 0.5 becomes -0.5 and one of -0.25 becomes 0.25. Working on the bits changes
        // nothing but the sign.
        amount.SetValue(std::bit_cast<float>(std::bit_cast<std::uint32_t>(amount.GetValue<float>()) ^ 0x80000000u));
    }
    node.RemoveMember(switchName);
}

void TranslateV110(LAbstractNode *node, LAbstractNode *) {
    SIntToTimeableEnum(*node, "Polyphony");
    SIntToTimeableEnum(*node, "BodyType");
    SConvertEventsToTimeableFloat(*node, "LFOSync", *node, "LFOSync");
    SConvertEventsToTimeableFloat(*node, "PitchBendRange", *node, "PitchBendRange");
    CombineFilterType(*node);
    UpgradeKeyboard(*node);
    ApplyInvertFlags(*node, kTrisklenInvertFlags);
    // The two body cuts trade names while their contents stay as they are. The detour through a
    // third name keeps both from bearing the same name at any moment.
    node->RenameMember("BodyLowCut", "OldBodyLowCut");
    node->RenameMember("BodyHighCut", "BodyLowCut");
    node->RenameMember("OldBodyLowCut", "BodyHighCut");
}

void TranslateV111(LAbstractNode *node, LAbstractNode *) {
    SIntToTimeableEnum(*node, "Polyphony");
    // Both chains are renamed before either is upgraded; the references stay in use for the calls
    // that follow.
    LAbstractNode &first = RenameSignalChain(*node, "SignalChain[0]", "SignalChain1", "OmbrevoxSignalChain1");
    LAbstractNode &second = RenameSignalChain(*node, "SignalChain[1]", "SignalChain2", "OmbrevoxSignalChain2");
    UpgradeSignalChain(first);
    UpgradeSignalChain(second);
    // Only the second chain gets this conversion. It follows UpgradeSignalChain, so the FilterType
    // events already hold type and order combined.
    SConvertFilterToFilter2(second, second);
    UpgradeKeyboard(*node);
}

// The same Polyphony conversion opens steps 110 and 111; here it is the whole step.
void TranslateV112(LAbstractNode *node, LAbstractNode *) { SIntToTimeableEnum(*node, "Polyphony"); }

// The receiving note is mirrored; a value whose mirror an int cannot hold wraps around.
void TranslateV113(LAbstractNode *node, LAbstractNode *) {
    LAbstractBaseType &note = SValueAt(*node, "ReceivingNote/Value");
    // Note 60 becomes 68, and 128 and 0 trade places, so running the step twice would restore the
    // old note. The subtraction is done in 64 bits because 128 minus a very low int exceeds the
    // int range.
    note.SetValue(static_cast<std::int32_t>(128 - std::int64_t{note.GetValue<std::int32_t>()}));
}

} // namespace NDocumentVersions
