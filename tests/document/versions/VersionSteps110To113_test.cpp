/*
 * Tests the steps for versions 110 to 113 by building a node in its old form, running the step and
 * comparing the result with a separately built new form. The old and new builders work in pairs on
 * the same event values, so a change to one needs the matching change in the other. The tree
 * comparison does not depend on the order of a compound's members, so separate checks of the
 * member names pin that order. Further cases pin the error texts for missing, empty or mismatched
 * members, and the last test runs all four steps over one document.
 */
#include "document/versions/VersionSteps110To113.h"

#include "document/versions/MemberValueHelpers.h"
#include "document/versions/VersionSteps.h"
#include "exact_tree_testing.h"
#include "step_runner.h"
#include "timeable_trees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::BitsOf;
using step_testing::BoolTimeable;
using step_testing::Compound;
using step_testing::DefaultEnumTimeable;
using step_testing::EnumTimeable;
using step_testing::ExactDifferenceOf;
using step_testing::FloatOfBits;
using step_testing::FloatTimeable;
using step_testing::MemberNames;
using step_testing::NodeError;
using step_testing::Value;

using TNames = std::vector<std::string>;

// The amounts and their invert switches of the string instrument, in the order the step folds them.
const char *const kTrisklenPairs[][2] = {{"GeoExcitatorKbdModulation", "GeoExcitatorKbdModInvert"},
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

// The amounts and invert switches of one signal chain. A pair's position decides its test values,
// so moving a row changes what that pair covers. FilterToFilter2 has no switch and is added
// separately.
const char *const kOmbrevoxChainPairs[][2] = {{"OscillatorEnvAmount", "OscillatorEnvAmountInv"},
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

// Pair k: the switch's first event is true for even k (its second event says the opposite, which must
// not count); the amount's first event is 0 for k = 0, a NaN with a payload for k = 2, else k + 0.25.
float FirstAmount(std::size_t k) {
    // Zero shows whether the sign bit is really flipped: the result is -0.0f, which equals 0.0f as
    // a number but differs in its bits.
    if (k == 0)
        return 0.0f;
    // The NaN carries a payload of 5 that has to survive the folding. The other pairs get plain
    // values, such as 3.25 for pair 3.
    return k == 2 ? FloatOfBits(0x7fc00005u) : static_cast<float>(k) + 0.25f;
}

// Even pairs are on, so the zero of pair 0 and the NaN of pair 2 both go through the sign flip.
bool SwitchOn(std::size_t k) { return k % 2 == 0; }

// The first amount after folding: the sign bit flipped when the switch was on.
float FoldedAmount(std::size_t k) {
    // Working on the bits keeps the NaN's payload: 0x7fc00005 becomes 0xffc00005. Pair 4 goes from
    // 4.25 to -4.25, and pair 1 stays at 1.25.
    return SwitchOn(k) ? FloatOfBits(BitsOf(FirstAmount(k)) ^ 0x80000000u) : FirstAmount(k);
}

// Each parameter gets a second event that must have no effect or stay unchanged, so a step that
// folded every event would be noticed.
template <std::size_t N> void AddOldPairs(LAbstractNode &node, const char *const (&pairs)[N][2]) {
    for (std::size_t k = 0; k < N; ++k) {
        FloatTimeable(node, pairs[k][0], {FirstAmount(k), 0.75f});
        BoolTimeable(node, pairs[k][1], {SwitchOn(k), !SwitchOn(k)});
    }
}

// The switches are left out because folding removes them. The second event stays 0.75 even where
// the first was negated.
template <std::size_t N> void AddFoldedAmounts(LAbstractNode &node, const char *const (&pairs)[N][2]) {
    for (std::size_t k = 0; k < N; ++k)
        FloatTimeable(node, pairs[k][0], {FoldedAmount(k), 0.75f});
}

// The keyboard settings of both instruments before and after.
void AddOldKeyboard(LAbstractNode &node) {
    // Each list covers the values whose conversion differs, and the new form below has one event
    // for each of these in the same order.
    EnumTimeable(node, "KeyboardOctave", {-2, 1});
    EnumTimeable(node, "KeyboardSemitone", {7});
    EnumTimeable(node, "PortamentoMode", {0, 1, 2});
    EnumTimeable(node, "KeyboardMonoPoly", {0, 1, 2});
    EnumTimeable(node, "KeyboardUnison", {0, 1, 2, 3});
}

void AddNewKeyboard(LAbstractNode &node) {
    FloatTimeable(node, "Octave", {-2.0f, 1.0f});
    FloatTimeable(node, "Transpose", {7.0f});
    // From PortamentoMode 0, 1, 2: any value other than 0 turns into true.
    BoolTimeable(node, "PortamentoProportional", {false, true, true});
    // KeyboardMonoPoly works the other way round: 0 stands for mono and gives true, while 1 and 2
    // give false.
    BoolTimeable(node, "KeyboardMono", {true, false, false});
    // The old value is split in two. Above 0 it switches the toggle on and is stored one lower, so
    // 3 becomes 2 with the toggle true; 0 stays 0 with the toggle false.
    EnumTimeable(node, "KeyboardUnison", {0, 0, 1, 2});
    BoolTimeable(node, "KeyboardUnisonToggle", {false, true, true, true});
}

// The tag is an extra member that no step knows about. It shows that the whole parameter moved to
// another name, and not just its value.
LAbstractNode &BodyCut(LAbstractNode &node, const char *name, float value, std::int32_t tag) {
    LAbstractNode &cut = FloatTimeable(node, name, {value});
    cut.AddInt("Tag", tag);
    return cut;
}

// Polyphony and BodyType are plain remoteable ints here, while the other enum settings are already
// timeable. That is why the step needs two kinds of conversion.
TPtr<LAbstractNode> OldTrisklen() {
    TPtr<LAbstractNode> node = Compound("Trisklen");
    SAddRemoteableInt(*node, "Polyphony", 3);
    SAddRemoteableInt(*node, "BodyType", 2);
    EnumTimeable(*node, "LFOSync", {1, 4});
    EnumTimeable(*node, "PitchBendRange", {12});
    EnumTimeable(*node, "FilterType", {1, 3});
    EnumTimeable(*node, "FilterOrder", {1, 0});
    AddOldKeyboard(*node);
    AddOldPairs(*node, kTrisklenPairs);
    BodyCut(*node, "BodyLowCut", 0.125f, 1);
    BodyCut(*node, "BodyHighCut", 0.875f, 2);
    return node;
}

TPtr<LAbstractNode> NewTrisklen() {
    TPtr<LAbstractNode> node = Compound("Trisklen");
    DefaultEnumTimeable(*node, "Polyphony", 3);
    DefaultEnumTimeable(*node, "BodyType", 2);
    FloatTimeable(*node, "LFOSync", {1.0f, 4.0f});
    FloatTimeable(*node, "PitchBendRange", {12.0f});
    // The first event becomes twice its old value plus 1, here with a first FilterOrder event of
    // 1, so 1 turns into 3. The second event keeps its old 3, and FilterOrder itself does not
    // change.
    EnumTimeable(*node, "FilterType", {2 * 1 + 1, 3});
    EnumTimeable(*node, "FilterOrder", {1, 0});
    AddNewKeyboard(*node);
    AddFoldedAmounts(*node, kTrisklenPairs);
    // The two cuts trade names: the node with 0.875 and tag 2 was BodyHighCut before, and the one
    // with 0.125 and tag 1 was BodyLowCut.
    BodyCut(*node, "BodyLowCut", 0.875f, 2);
    BodyCut(*node, "BodyHighCut", 0.125f, 1);
    return node;
}

TEST(TranslateV110, RestructuresTheStringInstrument) {
    const TPtr<LAbstractNode> node = OldTrisklen();
    TranslateV110(node.Get(), nullptr);
    // The builder adds Polyphony first, while the step leaves it behind the members that stay, so
    // this passes only because member order is not compared.
    EXPECT_EQ(ExactDifferenceOf(*node, *NewTrisklen()), "");
    // What stays keeps its place; what is rebuilt or renamed goes to the end, in the order of the step.
    TNames order = {"FilterType", "FilterOrder", "KeyboardUnison"};
    for (const auto &pair : kTrisklenPairs)
        order.push_back(pair[0]);
    for (const char *name :
         {"Polyphony", "BodyType", "LFOSync", "PitchBendRange", "Octave", "Transpose", "PortamentoProportional",
          "KeyboardMono", "KeyboardUnisonToggle", "BodyLowCut", "BodyHighCut"})
        order.push_back(name);
    // Of the two cuts, BodyLowCut comes first, although it was the later one under its old name.
    EXPECT_EQ(MemberNames(*node), order);
}

// Puts an empty list in place of the old one under the same name. The member is still found, so
// reading its first event fails with an index error and not with a missing member. The parameter
// must have an ArrangerAutomation member.
void EmptyEvents(LAbstractNode &parameter) {
    LAbstractNode *automation = parameter.Member("ArrangerAutomation");
    automation->RemoveMember("Events");
    automation->AddNewMember("RemoteableList", NNodeKind::kList, "Events");
}

TEST(TranslateV110, NamedMembersAndFirstEventsAreRequired) {
    struct Case {
        const char *removed; // a member taken out of the old instrument
        const char *emptied; // or a parameter whose events are taken away
        std::string error;
    };
    // Each case sets either removed or emptied and leaves the other null; the loop relies on that
    // to pick what to spoil.
    const std::vector<Case> cases = {
        {"Polyphony", nullptr, "Member \"Polyphony\" of Class Trisklen is missing"},
        {"FilterOrder", nullptr, "Member \"FilterOrder\" of Class Trisklen is missing"},
        {"StringDampingModInv", nullptr, "Member \"StringDampingModInv\" of Class Trisklen is missing"},
        {"BodyHighCut", nullptr, "Member \"BodyHighCut\" of Class Trisklen is missing"},
        {nullptr, "FilterType", "List index out of range, class RemoteableList"},
        {nullptr, "GeoDamperKbdModInvert", "List index out of range, class RemoteableList"},
        // the switch of pair 2 is on, so its amount's first event is read
        {nullptr, "GeoDamperKbdModulation", "List index out of range, class RemoteableList"}};
    for (const Case &c : cases) {
        // Each case needs a fresh instrument, because a step can have changed part of the node
        // before it throws.
        const TPtr<LAbstractNode> node = OldTrisklen();
        if (c.removed != nullptr)
            node->RemoveMember(c.removed);
        else
            EmptyEvents(*node->Member(c.emptied));
        EXPECT_EQ(NodeError([&] { TranslateV110(node.Get(), nullptr); }), c.error)
            << (c.removed != nullptr ? c.removed : c.emptied);
    }
    // The switch of pair 1 is off: its amount is not read, so an empty amount passes.
    const TPtr<LAbstractNode> node = OldTrisklen();
    // An amount is read only when its switch is on, which makes this the counterpart of the last
    // case above.
    EmptyEvents(*node->Member("GeoExcitatorVelModulation"));
    EXPECT_EQ(NodeError([&] { TranslateV110(node.Get(), nullptr); }), "no error");
}

TEST(SApplyInvertFlag, NegatesOnlyTheFirstAmountEventWhenTheFirstSwitchEventIsOn) {
    struct Case {
        std::vector<bool> switchEvents;
        std::vector<float> amount;
        std::vector<std::uint32_t> amountBits;
    };
    // The sign bit is already set here, so the flip has to clear it: 0xffc00123 becomes 0x7fc00123
    // with the payload intact.
    const float nan = FloatOfBits(0xffc00123u);
    // The cases cover zero, a negative amount, NaN and infinity with the switch on, then a switch
    // whose second event alone is on. In the last one the switch is off and the amount has no
    // events, which must pass without an error.
    const std::vector<Case> cases = {
        {{true}, {0.0f, 0.5f}, {0x80000000u, BitsOf(0.5f)}},
        {{true, false}, {-0.25f}, {BitsOf(0.25f)}},
        {{true}, {nan}, {0x7fc00123u}},
        {{true}, {std::numeric_limits<float>::infinity()}, {BitsOf(-std::numeric_limits<float>::infinity())}},
        {{false, true}, {0.0f, 0.5f}, {0x00000000u, BitsOf(0.5f)}},
        {{false}, {}, {}}};
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> node = Compound("Chain");
        LAbstractNode &amount = FloatTimeable(*node, "Amount", c.amount);
        BoolTimeable(*node, "AmountInv", c.switchEvents);
        SApplyInvertFlag(*node, "Amount", "AmountInv");
        // The switch goes away whether it was on or off, since its meaning now lies in the sign of
        // the amount.
        EXPECT_EQ(MemberNames(*node), TNames{"Amount"});
        // The values are compared as bits because NaN never equals itself and -0.0f equals 0.0f.
        std::vector<std::uint32_t> bits;
        for (float value : event_testing::EventValues<float>(amount))
            bits.push_back(BitsOf(value));
        EXPECT_EQ(bits, c.amountBits) << c.switchEvents.front();
    }
}

TEST(SIntToTimeableEnumAndSEnumToTimeableBool, RebuildTheMemberUnderItsName) {
    const TPtr<LAbstractNode> node = Compound("Device");
    SAddRemoteableInt(*node, "Voices", -4);
    // The negative and the large value show that the test is for 0 exactly: with the last argument
    // true, 0 gives true and 1, -1 and 7 give false.
    EnumTimeable(*node, "Mode", {0, 1, -1, 7});
    node->AddInt("After", 1);
    SIntToTimeableEnum(*node, "Voices");
    // Source and target are the same node and name, so the new member has to replace the old one
    // rather than stand beside it.
    SEnumToTimeableBool(*node, "Mode", *node, "Mode", true);
    const TPtr<LAbstractNode> expected = Compound("Device");
    expected->AddInt("After", 1);
    DefaultEnumTimeable(*expected, "Voices", -4);
    BoolTimeable(*expected, "Mode", {true, false, false, false});
    EXPECT_EQ(ExactDifferenceOf(*node, *expected), "");
    // After stayed in place while the two rebuilt members moved behind it, in the order of the
    // calls.
    EXPECT_EQ(MemberNames(*node), (TNames{"After", "Voices", "Mode"}));

    const TPtr<LAbstractNode> missing = Compound("Device");
    EXPECT_EQ(NodeError([&] { SEnumToTimeableBool(*missing, "Mode", *missing, "Flag", false); }),
              "Member \"Mode\" of Class Device is missing");
    // The failed call must not leave a half-made Flag behind.
    EXPECT_EQ(MemberNames(*missing), TNames{});
    // The member has the expected name but holds a Float, so the failure comes from reading its
    // value as an Int.
    const TPtr<LAbstractNode> floating = Compound("Device");
    floating->AddNewCompoundMember("RemoteableFloat", "Voices")->AddFloat("Value", 2.0f);
    EXPECT_EQ(NodeError([&] { SIntToTimeableEnum(*floating, "Voices"); }),
              "Type mismatch: expected to get a value of type Int, but the document contained a value of type Float");
}

// One signal chain of the old analogue instrument; the second also has the filter link of its filter.
LAbstractNode &OldChain(LAbstractNode &node, const char *name, std::int32_t octave) {
    LAbstractNode &chain = *node.AddNewCompoundMember("OmbrevoxSignalChain", name);
    // The events 0, 2, 1 become false, true, true in the new form, so any value other than 0 means
    // an exponential slope.
    for (const char *envelope : {"Envelope[0]", "Envelope[1]"})
        EnumTimeable(*chain.AddNewCompoundMember("OmbrevoxEnvelope", envelope), "LinExp", {0, 2, 1});
    EnumTimeable(chain, "LFOSync", {3});
    EnumTimeable(chain, "OscillatorOctave", {octave});
    EnumTimeable(chain, "OscillatorSemitone", {-5, 4});
    EnumTimeable(chain, "FilterType", {2, 1});
    EnumTimeable(chain, "FilterOrder", {1});
    AddOldPairs(chain, kOmbrevoxChainPairs);
    // The three values cover no link, a link and NaN. Both chains get this member although only
    // the second one converts it.
    FloatTimeable(chain, "FilterToFilter2", {0.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()});
    return chain;
}

// The class name is a parameter because the two chains end up with different classes. The filter
// link is left to the caller, since its new form also differs between them.
LAbstractNode &NewChain(LAbstractNode &node, const char *name, const char *className, std::int32_t octave) {
    LAbstractNode &chain = *node.AddNewCompoundMember(className, name);
    for (const char *envelope : {"Envelope[0]", "Envelope[1]"})
        BoolTimeable(*chain.AddNewCompoundMember("OmbrevoxEnvelope", envelope), "ExponentialSlope",
                     {false, true, true});
    FloatTimeable(chain, "LFOSync", {3.0f});
    FloatTimeable(chain, "OscillatorOct", {static_cast<float>(octave)});
    FloatTimeable(chain, "OscillatorSemi", {-5.0f, 4.0f});
    // The same rule as in the string instrument: 2 becomes 2 * 2 + 1 = 5, and the second event
    // stays 1.
    EnumTimeable(chain, "FilterType", {2 * 2 + 1, 1});
    EnumTimeable(chain, "FilterOrder", {1});
    AddFoldedAmounts(chain, kOmbrevoxChainPairs);
    return chain;
}

TPtr<LAbstractNode> OldOmbrevox() {
    TPtr<LAbstractNode> node = Compound("Ombrevox");
    SAddRemoteableInt(*node, "Polyphony", 8);
    OldChain(*node, "SignalChain[0]", 1);
    OldChain(*node, "SignalChain[1]", -1);
    AddOldKeyboard(*node);
    return node;
}

TPtr<LAbstractNode> NewOmbrevox() {
    TPtr<LAbstractNode> node = Compound("Ombrevox");
    DefaultEnumTimeable(*node, "Polyphony", 8);
    // The new names count from 1 and drop the brackets, so SignalChain[0] becomes SignalChain1.
    // This chain keeps its filter link as floats.
    LAbstractNode &first = NewChain(*node, "SignalChain1", "OmbrevoxSignalChain1", 1);
    FloatTimeable(first, "FilterToFilter2", {0.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()});
    LAbstractNode &second = NewChain(*node, "SignalChain2", "OmbrevoxSignalChain2", -1);
    // The link amounts 0, 0.5 and NaN become false, true and false, so NaN counts as no link.
    BoolTimeable(second, "FilterControllee", {false, true, false});
    AddNewKeyboard(*node);
    return node;
}

TEST(TranslateV111, RestructuresTheAnalogueInstrumentAndItsTwoChains) {
    const TPtr<LAbstractNode> node = OldOmbrevox();
    TranslateV111(node.Get(), nullptr);
    EXPECT_EQ(ExactDifferenceOf(*node, *NewOmbrevox()), "");
    // KeyboardUnison comes first because it is changed in place, while everything else is rebuilt
    // or renamed and goes to the end.
    EXPECT_EQ(MemberNames(*node),
              (TNames{"KeyboardUnison", "Polyphony", "SignalChain1", "SignalChain2", "Octave", "Transpose",
                      "PortamentoProportional", "KeyboardMono", "KeyboardUnisonToggle"}));
    EXPECT_EQ(MemberNames(*node->Member("SignalChain2")).back(), "FilterControllee");
}

TEST(TranslateV111, ChainsMustHaveTheOldClassAndTheirMembers) {
    struct Case {
        const char *chain;
        const char *removed; // a member taken out of the chain, or none
        const char *otherClass;
        std::string error;
    };
    // The chains already have their new classes when a member is found missing, so those texts
    // name OmbrevoxSignalChain1 or OmbrevoxSignalChain2. In the first case the chain has its new
    // class too early, and the error names the class that was found.
    const std::vector<Case> cases = {
        {"SignalChain[1]", nullptr, "OmbrevoxSignalChain2", "Class mismatch at OmbrevoxSignalChain2"},
        {"SignalChain[0]", "Envelope[1]", nullptr, "Member \"Envelope[1]\" of Class OmbrevoxSignalChain1 is missing"},
        {"SignalChain[1]", "FilterToFilter2", nullptr,
         "Member \"FilterToFilter2\" of Class OmbrevoxSignalChain2 is missing"},
        {"SignalChain[0]", "AmplifierEnvPanModInv", nullptr,
         "Member \"AmplifierEnvPanModInv\" of Class OmbrevoxSignalChain1 is missing"}};
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> node = OldOmbrevox();
        LAbstractNode *chain = node->Member(c.chain);
        if (c.removed != nullptr)
            chain->RemoveMember(c.removed);
        if (c.otherClass != nullptr)
            chain->ConvertClass("OmbrevoxSignalChain", c.otherClass);
        EXPECT_EQ(NodeError([&] { TranslateV111(node.Get(), nullptr); }), c.error) << c.chain;
    }
    // Both chains are renamed before either is upgraded.
    const TPtr<LAbstractNode> mismatched = OldOmbrevox();
    mismatched->Member("SignalChain[1]")->ConvertClass("OmbrevoxSignalChain", "OmbrevoxSignalChain2");
    EXPECT_EQ(NodeError([&] { TranslateV111(mismatched.Get(), nullptr); }), "Class mismatch at OmbrevoxSignalChain2");
    // The first chain is reached under its new name but still has LinExp, so the failure came
    // after its renaming and before its upgrade.
    EXPECT_TRUE(mismatched->NodeAtPath("SignalChain1/Envelope[0]")->HasMember("LinExp"));
    // The first chain does not need the filter link.
    const TPtr<LAbstractNode> node = OldOmbrevox();
    node->Member("SignalChain[0]")->RemoveMember("FilterToFilter2");
    EXPECT_EQ(NodeError([&] { TranslateV111(node.Get(), nullptr); }), "no error");
}

TEST(TranslateV112, ThePolyphonyBecomesATimeableEnum) {
    const TPtr<LAbstractNode> node = Compound("Quorvane");
    SAddRemoteableInt(*node, "Polyphony", 3);
    // An unrelated member that has to come through the step unchanged.
    node->AddInt("Other", 5);
    TranslateV112(node.Get(), nullptr);
    const TPtr<LAbstractNode> expected = Compound("Quorvane");
    expected->AddInt("Other", 5);
    DefaultEnumTimeable(*expected, "Polyphony", 3);
    EXPECT_EQ(ExactDifferenceOf(*node, *expected), "");
    const TPtr<LAbstractNode> bare = Compound("Quorvane");
    EXPECT_EQ(NodeError([&] { TranslateV112(bare.Get(), nullptr); }),
              "Member \"Polyphony\" of Class Quorvane is missing");
}

TEST(TranslateV113, TheReceivingNoteIsMirrored) {
    // The new note is 128 minus the old one, so 60 becomes 68. Nothing is clamped: 200 gives -72
    // and -1 gives 129.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {60, 68},
        {0, 128},
        {128, 0},
        {127, 1},
        {200, -72},
        {-1, 129},
        // 128 - INT32_MIN does not fit: it wraps around to 2^31 + 128 - 2^32
        {INT32_MIN, INT32_MIN + 128}};
    for (const auto &[old, mirrored] : cases) {
        const TPtr<LAbstractNode> zone = Compound("DrumZoneSettings");
        SAddRemoteableInt(*zone, "ReceivingNote", old);
        TranslateV113(zone.Get(), nullptr);
        EXPECT_EQ(Value(zone->NodeAtPath("ReceivingNote/Value")).GetValue<std::int32_t>(), mirrored) << old;
    }
    // The parameter exists but has no Value inside, so the error names RemoteableInt and not the
    // zone.
    const TPtr<LAbstractNode> zone = Compound("DrumZoneSettings");
    zone->AddNewCompoundMember("RemoteableInt", "ReceivingNote");
    EXPECT_EQ(NodeError([&] { TranslateV113(zone.Get(), nullptr); }),
              "Member \"Value\" of Class RemoteableInt is missing");
}

TEST(VersionSteps110To113, RunInTheTableOverADocument) {
    const TPtr<LAbstractNode> root = Compound("OxilDocument");
    LAbstractNode *devices = root->AddNewMember("RemoteableList", NNodeKind::kList, "Devices");
    // The temporary pointer ends with this statement, so the list has to keep the element alive by
    // itself.
    devices->InsertElement(OldTrisklen().Get(), 0, LAbstractNode::kNewId);
    devices->InsertElement(OldOmbrevox().Get(), 1, LAbstractNode::kNewId);
    LAbstractNode *zone = devices->AddNewElement("DrumZoneSettings", NNodeKind::kCompound, 2);
    SAddRemoteableInt(*zone, "ReceivingNote", 60);

    const TPtr<LAbstractNode> expected = Compound("OxilDocument");
    LAbstractNode *newDevices = expected->AddNewMember("RemoteableList", NNodeKind::kList, "Devices");
    newDevices->InsertElement(NewTrisklen().Get(), 0, LAbstractNode::kNewId);
    newDevices->InsertElement(NewOmbrevox().Get(), 1, LAbstractNode::kNewId);
    // 128 - 60 = 68, the same mirroring as in the test of the single step.
    SAddRemoteableInt(*newDevices->AddNewElement("DrumZoneSettings", NNodeKind::kCompound, 2), "ReceivingNote", 68);

    // The run starts from version 109, just below the first of the four steps. The steps have to
    // find their nodes inside the list, whereas the tests above hand each node over directly.
    step_testing::RunSteps(step_testing::EntriesOf({110, 111, 112, 113}), *root, 109);
    EXPECT_EQ(ExactDifferenceOf(*root, *expected), "");
}

} // namespace
} // namespace NDocumentVersions
