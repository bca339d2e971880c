/*
 * Checks the document upgrade steps between versions 311 and 359 with cases of a before text, an
 * after text and an error, run by ExpectStepCases. Many steps remap enum values: the tables map an
 * old value, used as the index, to its new one, and loops build the cases from them. Other steps
 * look beyond their own node: V322 searches the root for clip envelopes, and V358 leaves a flag
 * there. Their cases name the node with At inside a whole song, and direct calls without a root
 * show when it is needed.
 */
#include "document/versions/VersionSteps311To359.h"

#include "document/versions/VersionSteps.h"
#include "remoteable_texts.h"
#include "step_cases.h"
#include "step_errors.h"
#include "step_runner.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::BoolText;
using step_testing::ClassMismatch;
using step_testing::EnumEvents;
using step_testing::ExpectStepCases;
using step_testing::MissingMember;
using step_testing::NewTimeable;
using step_testing::NodeError;
using step_testing::RemoteableBool;
using step_testing::RemoteableEnum;
using step_testing::RemoteableInt;
using step_testing::TimeableEnums;
using step_testing::Tree;
using step_testing::TreeText;
using step_testing::TStepCase;

// A complete new timeable value, unlike RemoteableEnum, which stands for just the plain value.
std::string NewEnum(std::int32_t value) { return NewTimeable("Enum", "Int", std::to_string(value)); }

// A renamed member moves to the end, in the order of the step's renames and not of the stored
// members. V311 adds LegacyMode before it renames, so when that name is taken, FilterType still
// has its old name after the error. Without the old member a rename is passed over.
TEST(VersionSteps311To359, LegacyModesAndNames) {
    ExpectStepCases(
        &TranslateV311, {311},
        {{"AutoFilter{Resonance: Q{}, FilterType: T{}, A: Int 1}",
          "AutoFilter{A: Int 1, LegacyMode: " + RemoteableBool(true) + ", LegacyFilterType: T{}, LegacyQ: Q{}}"},
         {"AutoFilter{}", "AutoFilter{LegacyMode: " + RemoteableBool(true) + "}"},
         {"AutoFilter{LegacyMode: Int 0, FilterType: T{}}", "", AlreadyHasMember("AutoFilter", "LegacyMode")}});
    ExpectStepCases(&TranslateV312, {312},
                    {{"QuellanGlobals{A: Int 1}", "QuellanGlobals{A: Int 1, LegacyMode: " + RemoteableBool(true) + "}"},
                     {"QuellanGlobals{LegacyMode: Int 0}", "", AlreadyHasMember("QuellanGlobals", "LegacyMode")}});
    // The filter classes name their type differently: this one has Type, so a FilterType in it is
    // left alone, whereas V311 above renames FilterType.
    ExpectStepCases(&TranslateV313, {313},
                    {{"QuellanFilter{Resonance: Q{}, Type: T{}, A: Int 1}",
                      "QuellanFilter{A: Int 1, LegacyType: T{}, LegacyQ: Q{}}"},
                     {"QuellanFilter{FilterType: T{}}", ""}});
    ExpectStepCases(&TranslateV315, {315},
                    {{"VandrelOneShotEnvelope{DecayTime: D{}, AttackTime: A{}, Hold: H{}}",
                      "VandrelOneShotEnvelope{Hold: H{}, FadeInTime: A{}, FadeOutTime: D{}}"},
                     {"VandrelOneShotEnvelope{Hold: H{}}", ""}});
    ExpectStepCases(
        &TranslateV349, {349},
        {{"PluginParameterSettings{Id: Int 3, A: Int 1}", "PluginParameterSettings{A: Int 1, ParameterId: Int 3}"},
         {"PluginParameterSettings{A: Int 1}", ""}});
    // SelectionPaint is renamed first, so its new name comes out in front although
    // SelectionPaintStandby was stored before it.
    ExpectStepCases(&TranslateV353, {353},
                    {{"SkinManager{SelectionPaintStandby: S{}, SelectionPaint: P{}, A: Int 1}",
                      "SkinManager{A: Int 1, SelectionBackground: P{}, StandbySelectionBackground: S{}}"},
                     {"SkinManager{A: Int 1}", ""}});
    ExpectStepCases(&TranslateV354, {354},
                    {{"AutomationLanes{PermanentLanesAreVisible: " + RemoteableBool(true) + ", A: Int 1}",
                      "AutomationLanes{A: Int 1, AreAutomationLanesVisible: " + RemoteableBool(true) + "}"},
                     {"AutomationLanes{A: Int 1}", ""}});
    std::vector<TStepCase> groups;
    for (const char *group : {"MidiGroupDevice", "DrumGroupDevice", "InstrumentGroupDevice", "MidiEffectGroupDevice"}) {
        const std::string name(group);
        groups.push_back({name + "{MidiTargetShowsZonesInsteadOfNoteNames: " + RemoteableBool(true) + ", A: Int 1}",
                          name + "{A: Int 1, ShowsZonesInsteadOfNoteNames: " + RemoteableBool(true) + "}"});
        groups.push_back({name + "{A: Int 1}", ""});
    }
    ExpectStepCases(&TranslateV355, {355}, groups);
}

// Remap tables of the old documents, index = old value.
constexpr std::array<std::int32_t, 32> kModulationTargets{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                          11, 12, 13, 15, 17, 18, 19, 20, 21, 22, 23,
                                                          24, 25, 26, 27, 28, 29, 30, 31, 14, 16};
// A reordering of the same eight values: 2 goes to 5, 3 to 2, 5 to 6 and 6 to 3, while 0, 1, 4 and
// 7 stay.
constexpr std::array<std::int32_t, 8> kFilterTypes{0, 1, 5, 2, 4, 6, 3, 7};
// The last three old sources, 21 to 23, move down to 12 to 14, and the old 12 to 20 make room by
// moving up three, to 15 to 23.
constexpr std::array<std::int32_t, 24> kConnectionSources{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                          15, 16, 17, 18, 19, 20, 21, 22, 23, 12, 13, 14};
// Several old types fall together here: 1, 2 and 3 all become 0, and 5, 6 and 7 all become 1. The
// old type can be told afterwards just with the circuit choice from the table below.
constexpr std::array<std::int32_t, 8> kCircuitFilterTypes{4, 0, 0, 0, 2, 1, 1, 1};
// For each old type, the CircuitLpHp value and then the CircuitBpNoMo value. Old types 1, 2 and 3
// share the new type 0 but get the first choices 2, 1 and 4; so do 5, 6 and 7 with the new type 1.
constexpr std::array<std::array<std::int32_t, 2>, 8> kCircuits{
    {{0, 0}, {2, 0}, {1, 0}, {4, 0}, {0, 1}, {2, 0}, {1, 0}, {4, 0}}};

std::string Connection(std::int32_t value) { return "M{Connection: " + RemoteableEnum(value) + "}"; }

// A connection without a value is left out, since the steps differ in whether they accept that.
// The member A keeps the separators simple, as something always stands in front.
std::string ModConnections(const std::string &className, std::optional<std::int32_t> first,
                           std::optional<std::int32_t> second) {
    std::string text = className + "{A: Int 1";
    if (first)
        text += ", ModConnections[0]: " + Connection(*first);
    if (second)
        text += ", ModConnections[1]: " + Connection(*second);
    return text + "}";
}

// Both targets are replaced through kModulationTargets, for example 14 by 15 and 30 by 14. Old
// values run from 0 to 31. The first target is written before the second is looked up, so a bad or
// missing second one leaves the first already changed, and nothing is undone.
TEST(VersionSteps311To359, V314RemapsBothModulationTargets) {
    std::vector<TStepCase> cases;
    // Pairing old with 31 - old takes both positions through the whole table, with two different
    // values in each case.
    for (std::int32_t old = 0; old < 32; ++old)
        cases.push_back({ModConnections("VandrelModDst", old, 31 - old),
                         ModConnections("VandrelModDst", kModulationTargets[old], kModulationTargets[31 - old])});
    cases.push_back({ModConnections("VandrelModDstWithFeedback", 30, 32),
                     ModConnections("VandrelModDstWithFeedback", 14, 32), "Enum value out of range"});
    cases.push_back({ModConnections("VandrelModDstWithFeedback", -1, 0), "", "Enum value out of range"});
    cases.push_back({ModConnections("VandrelModDst", 14, std::nullopt),
                     ModConnections("VandrelModDst", 15, std::nullopt),
                     MissingMember("ModConnections[1]", "VandrelModDst")});
    ExpectStepCases(&TranslateV314, {314}, cases);
}

// The rule is that of V309, true for a colour index of 0 or none, but presets store bare Int and
// Bool values instead of remoteable ones.
TEST(VersionSteps311To359, V316MarksTheAutoColouredPresets) {
    std::vector<TStepCase> cases;
    for (const char *preset : {"GroupDeviceBranchPreset", "AudioEffectBranchPreset", "DrumBranchPreset"}) {
        const std::string name(preset);
        cases.push_back({name + "{}", name + "{AutoColored: Bool true}"});
        for (std::int32_t color : {0, 5, -1})
            cases.push_back({name + "{ColorIndex: Int " + std::to_string(color) + "}",
                             name + "{ColorIndex: Int " + std::to_string(color) + ", AutoColored: Bool " +
                                 BoolText(color == 0) + "}"});
    }
    // A wrapped colour index is refused here, the reverse of V309, where a bare Int is refused.
    // The error comes before AutoColored is added.
    cases.push_back({"InstrumentBranchPreset{ColorIndex: " + RemoteableInt(0) + "}", "",
                     "Using class RemoteableInt as if it were a base type"});
    cases.push_back({"MidiEffectBranchPreset{AutoColored: Bool false}", "",
                     AlreadyHasMember("MidiEffectBranchPreset", "AutoColored")});
    ExpectStepCases(&TranslateV316, {316}, cases);
}

// One function, TranslateV317, serves three versions and picks the member by the class of the
// node: FilterType for the auto filter, Type for the other two.
TEST(VersionSteps311To359, V317To319RemapTheFilterTypeEvents) {
    const struct {
        std::int32_t mVersion;
        const char *mClass;
        const char *mMember;
        const char *mOtherMember;
    } filters[] = {{317, "VandrelFilter", "Type", "FilterType"},
                   {318, "QuellanFilter", "Type", "FilterType"},
                   {319, "AutoFilter", "FilterType", "Type"}};
    for (const auto &f : filters) {
        const std::string name(f.mClass);
        const std::string member(f.mMember);
        const std::string other(f.mOtherMember);
        // The first case sends the eight old types through the table in one go. In the third, 2
        // has already become 5 when 8 is refused, so the tree is left half remapped. A timeable
        // without events is accepted and stays as it is.
        std::vector<TStepCase> cases = {
            {name + "{" + member + ": " + TimeableEnums({0, 1, 2, 3, 4, 5, 6, 7}) + "}",
             name + "{" + member + ": " +
                 TimeableEnums({kFilterTypes[0], kFilterTypes[1], kFilterTypes[2], kFilterTypes[3], kFilterTypes[4],
                                kFilterTypes[5], kFilterTypes[6], kFilterTypes[7]}) +
                 "}"},
            {name + "{" + member + ": " + TimeableEnums({2, 3}) + "}",
             name + "{" + member + ": " + TimeableEnums({5, 2}) + "}"},
            {name + "{" + member + ": " + TimeableEnums({2, 8}) + "}",
             name + "{" + member + ": " + TimeableEnums({5, 8}) + "}", "Enum value out of range"},
            {name + "{" + member + ": TimeableEnum{}}", ""},
            // The other filters' member name means nothing here.
            {name + "{" + other + ": " + TimeableEnums({2}) + "}", ""}};
        // The three versions call the same function from the same line, so the trace has to name
        // the one that failed.
        SCOPED_TRACE(f.mVersion);
        ExpectStepCases(&TranslateV317, {f.mVersion}, cases);
    }
}

// Unlike V314, this step accepts a node with either connection or both missing and remaps what is
// there: 12 alone becomes 15, 21 alone becomes 12. An old value of 24 is past the table and fails,
// with the first connection already rewritten.
TEST(VersionSteps311To359, V320RemapsTheConnectionSourcesThatArePresent) {
    std::vector<TStepCase> cases;
    for (std::int32_t old = 0; old < 24; ++old)
        cases.push_back(
            {ModConnections("QuellanDualModConnection", old, 23 - old),
             ModConnections("QuellanDualModConnection", kConnectionSources[old], kConnectionSources[23 - old])});
    cases.push_back({ModConnections("QuellanFeedbackModConnection", std::nullopt, 12),
                     ModConnections("QuellanFeedbackModConnection", std::nullopt, 15)});
    cases.push_back({ModConnections("QuellanFeedbackModConnection", 21, std::nullopt),
                     ModConnections("QuellanFeedbackModConnection", 12, std::nullopt)});
    cases.push_back({ModConnections("QuellanDualModConnection", std::nullopt, std::nullopt), ""});
    cases.push_back({ModConnections("QuellanDualModConnection", 12, 24),
                     ModConnections("QuellanDualModConnection", 15, 24), "Enum value out of range"});
    ExpectStepCases(&TranslateV320, {320}, cases);
}

std::string TimeableConnection(const std::string &connection) {
    return "QuellanTimeableModConnection{Connection: TimeableEnum{" + connection + "}}";
}

std::string Automation(const std::string &events) {
    return "ArrangerAutomation: ListAutomation{Events: RemoteableList[" + events + "]}";
}

// Events and the manual value go through kConnectionSources, in that order, and either may be
// missing: 12, 0, 23 become 15, 0, 14, and a manual 21 becomes 12. When event 24 is refused, the
// 12 before it is already 15 and the manual 21 is still the old one.
TEST(VersionSteps311To359, V321RemapsTheConnectionsEventsAndManualValue) {
    ExpectStepCases(
        &TranslateV321, {321},
        {{TimeableConnection(Automation(EnumEvents({12, 0, 23})) + ", Manual: " + RemoteableEnum(21)),
          TimeableConnection(Automation(EnumEvents({15, 0, 14})) + ", Manual: " + RemoteableEnum(12))},
         {TimeableConnection(Automation(EnumEvents({13}))), TimeableConnection(Automation(EnumEvents({16})))},
         {TimeableConnection("Manual: " + RemoteableEnum(22)), TimeableConnection("Manual: " + RemoteableEnum(13))},
         {"QuellanTimeableModConnection{A: Int 1}", ""},
         {TimeableConnection(Automation(EnumEvents({12, 24})) + ", Manual: " + RemoteableEnum(21)),
          TimeableConnection(Automation(EnumEvents({15, 24})) + ", Manual: " + RemoteableEnum(21)),
          "Enum value out of range"}});
}

std::string ClipEnvelope(const std::string &target, const std::string &events) {
    return "ClipEnvelope{EnvelopeTarget: PtrBase{" + target + "}, Automation: ListAutomation{Events: RemoteableList[" +
           events + "]}}";
}

std::string Id(std::int32_t id) { return "PointeeId: Int " + std::to_string(id); }

// A song with the connection and clip envelopes in a clip slot and at the top.
std::string EnvelopeSong(const std::string &target, const std::string &slotEnvelopes, const std::string &envelopes) {
    // The slot envelopes lie deep below Tracks, outside the connection's own branch, so a step
    // that reaches them must have searched from the root.
    return "Song{Connection: QuellanTimeableModConnection{Connection: TimeableEnum{" + target +
           "}}, Tracks: RemoteableList[MidiTrack{ClipSlots: RemoteableList[MidiClip{Envelopes: "
           "ClipEnvelopes{Envelopes: "
           "RemoteableList[" +
           slotEnvelopes + "]}}]}], Envelopes: RemoteableList[" + envelopes + "]}";
}

// The step runs on the connection, takes the Id of its automation target and remaps the events of
// those clip envelopes in the song whose PointeeId is the same. Here that is 7, so the envelopes
// in the slot and at the top change and the one aimed at 8 stays. Once there is an id to look for,
// a clip envelope without PointeeId is an error, and so is a matching one without Automation.
TEST(VersionSteps311To359, V322RemapsTheClipEnvelopesOfTheConnection) {
    const std::string target = "AutomationTarget: FloatAutomationTarget{Id: Int 7}";
    const std::vector<TStepCase> cases = {
        TStepCase(
            EnvelopeSong(target,
                         ClipEnvelope(Id(7), EnumEvents({12, 0, 23})) + ", " + ClipEnvelope(Id(8), EnumEvents({12})),
                         ClipEnvelope(Id(7), EnumEvents({21}))),
            EnvelopeSong(target,
                         ClipEnvelope(Id(7), EnumEvents({15, 0, 14})) + ", " + ClipEnvelope(Id(8), EnumEvents({12})),
                         ClipEnvelope(Id(7), EnumEvents({12}))))
            .At("Connection"),
        // Only clip envelopes count; an envelope of another class is left alone.
        TStepCase(EnvelopeSong(target,
                               "AutomationEnvelope{EnvelopeTarget: PtrBase{" + Id(7) +
                                   "}, Automation: ListAutomation{Events: RemoteableList[" + EnumEvents({12}) + "]}}",
                               ""))
            .At("Connection"),
        // Without an automation target no envelope is aimed at the connection: nothing is remapped.
        TStepCase(EnvelopeSong("", ClipEnvelope(Id(0), EnumEvents({12})), ClipEnvelope("", ""))).At("Connection"),
        TStepCase("Song{Connection: QuellanTimeableModConnection{}, Envelopes: RemoteableList[" +
                  ClipEnvelope(Id(0), EnumEvents({12})) + "]}")
            .At("Connection"),
        TStepCase(EnvelopeSong(target, ClipEnvelope(Id(7), EnumEvents({12, -1})), ""),
                  EnvelopeSong(target, ClipEnvelope(Id(7), EnumEvents({15, -1})), ""), "Enum value out of range")
            .At("Connection"),
        TStepCase(EnvelopeSong(target, ClipEnvelope("", EnumEvents({12})), ""), "",
                  MissingMember("PointeeId", "PtrBase"))
            .At("Connection"),
        TStepCase(EnvelopeSong(target, "ClipEnvelope{EnvelopeTarget: PtrBase{" + Id(7) + "}}", ""), "",
                  MissingMember("Automation", "ClipEnvelope"))
            .At("Connection"),
        TStepCase(EnvelopeSong("AutomationTarget: FloatAutomationTarget{}", "", ""), "",
                  MissingMember("Id", "FloatAutomationTarget"))
            .At("Connection")};
    ExpectStepCases(&TranslateV322, {322}, cases);
}

// The root is needed to search for envelopes, and that happens just when the automation target
// gives an id. Without a target the step ends early, so a null root does no harm there; with one
// it must be reported, not followed.
TEST(VersionSteps311To359, V322NeedsTheRootOnlyForAnId) {
    const TPtr<LAbstractNode> connection = Tree(
        "QuellanTimeableModConnection{Connection: TimeableEnum{AutomationTarget: FloatAutomationTarget{Id: Int 7}}}");
    EXPECT_EQ(NodeError([&] { TranslateV322(connection.Get(), nullptr); }), "Version step 322 needs the document root");
    const TPtr<LAbstractNode> alone = Tree("QuellanTimeableModConnection{Connection: TimeableEnum{}}");
    EXPECT_EQ(NodeError([&] { TranslateV322(alone.Get(), nullptr); }), "no error");
}

// The second part sits in a map inside the list, so the expected texts show that the step also
// goes down into nested maps.
std::string Parts() {
    return "Parts: RemoteableList[MultiSamplePart{StoreAnalysisData: Bool true, A: Int 1}, "
           "MultiSampleMap{Parts: RemoteableList[MultiSamplePart{}]}]";
}

std::string MarkedParts(bool needed) {
    return "Parts: RemoteableList[MultiSamplePart{A: Int 1, NeedsAnalysisData: Bool " + BoolText(needed) +
           "}, MultiSampleMap{Parts: RemoteableList[MultiSamplePart{NeedsAnalysisData: Bool " + BoolText(needed) +
           "}]}]";
}

// Ends with a separator, because the parts are written straight behind it.
std::string Modulated(bool value) {
    return "Player: Player{LoopModulators: LoopModulators{IsModulated: " + RemoteableBool(value) + "}}, ";
}

// StoreAnalysisData goes and NeedsAnalysisData is added to the parts, nested ones included. It is
// true just for an original instrument whose loop modulators are on or cannot be found; an
// instrument of another class gives false even when IsModulated is true. An IsModulated of the
// wrong type is no failed lookup, so its error comes through and the parts stay unmarked.
TEST(VersionSteps311To359, V323MarksTheMultiSamplePartsThatNeedAnalysisData) {
    ExpectStepCases(
        &TranslateV323, {323},
        {// Without loop modulators the original instrument counts as modulated.
         {"OriginalVandrel{" + Parts() + "}", "OriginalVandrel{" + MarkedParts(true) + "}"},
         {"OriginalVandrel{Player: Player{}, " + Parts() + "}",
          "OriginalVandrel{Player: Player{}, " + MarkedParts(true) + "}"},
         {"OriginalVandrel{" + Modulated(true) + Parts() + "}",
          "OriginalVandrel{" + Modulated(true) + MarkedParts(true) + "}"},
         {"OriginalVandrel{" + Modulated(false) + Parts() + "}",
          "OriginalVandrel{" + Modulated(false) + MarkedParts(false) + "}"},
         {"InstrumentVandrel{" + Modulated(true) + Parts() + "}",
          "InstrumentVandrel{" + Modulated(true) + MarkedParts(false) + "}"},
         {"MultiSampler{" + Parts() + "}", "MultiSampler{" + MarkedParts(false) + "}"},
         // Only the lookup's own error is caught.
         {"OriginalVandrel{Player: Player{LoopModulators: LoopModulators{IsModulated: " + RemoteableInt(1) + "}}, " +
              Parts() + "}",
          "", "Type mismatch: expected to get a value of type Bool, but the document contained a value of type Int"}});
}

// Freq stands between the type and the added text, so the cases show that the circuit members go
// to the end.
std::string Filter(const std::string &className, const std::string &member, const std::string &type,
                   const std::string &added = "") {
    return className + "{" + member + ": " + type + ", Freq: Int 1" + added + "}";
}

// Takes the old type, not the new one: the new type no longer tells which circuit belonged to it.
std::string Circuits(std::int32_t old) {
    return ", CircuitLpHp: " + NewEnum(kCircuits[old][0]) + ", CircuitBpNoMo: " + NewEnum(kCircuits[old][1]);
}

// One function serves the three filters. It remaps the type events and adds two circuit choices
// that follow from the old value of the first event, so that value has to be read before it is
// overwritten. The order is seen in the errors: events first, circuit members after them.
TEST(VersionSteps311To359, V324To326AddTheCircuitChoices) {
    const struct {
        std::int32_t mVersion;
        const char *mClass;
        const char *mMember;
    } filters[] = {{324, "VandrelFilter", "Type"}, {325, "AutoFilter", "FilterType"}, {326, "QuellanFilter", "Type"}};
    for (const auto &f : filters) {
        std::vector<TStepCase> cases;
        // For old 1 the events are 1 and 6. They become 0 and 1, and the circuits come from the
        // first alone: CircuitLpHp 2 and CircuitBpNoMo 0.
        for (std::int32_t old = 0; old < 8; ++old)
            cases.push_back(
                {Filter(f.mClass, f.mMember, TimeableEnums({old, 7 - old})),
                 Filter(f.mClass, f.mMember, TimeableEnums({kCircuitFilterTypes[old], kCircuitFilterTypes[7 - old]}),
                        Circuits(old))});
        // A bad first event leaves the tree alone. With a bad second one, the first has already
        // gone from 0 to 4, but no circuit member has been added.
        cases.push_back({Filter(f.mClass, f.mMember, TimeableEnums({8, 0})), "", "Enum value out of range"});
        cases.push_back({Filter(f.mClass, f.mMember, TimeableEnums({0, 8})),
                         Filter(f.mClass, f.mMember, TimeableEnums({4, 8})), "Enum value out of range"});
        // Without a first event there is no type to take the circuits from, so no members are
        // added, not even default ones.
        cases.push_back({Filter(f.mClass, f.mMember, TimeableEnums({})), ""});
        cases.push_back({Filter(f.mClass, f.mMember, "TimeableEnum{}"), ""});
        cases.push_back({std::string(f.mClass) + "{Freq: Int 1}", ""});
        // The clash is noticed after the remap: the event has gone from 1 to 0 by then, while the
        // circuit that was there keeps its Int 0.
        cases.push_back({Filter(f.mClass, f.mMember, TimeableEnums({1}), ", CircuitLpHp: Int 0"),
                         Filter(f.mClass, f.mMember, TimeableEnums({0}), ", CircuitLpHp: Int 0"),
                         AlreadyHasMember(f.mClass, "CircuitLpHp")});
        SCOPED_TRACE(f.mVersion);
        ExpectStepCases(&TranslateV324, {f.mVersion}, cases);
    }
    // The cases by hand: an auto filter's first type 1 and 4.
    ExpectStepCases(&TranslateV324, {325},
                    {{Filter("AutoFilter", "FilterType", TimeableEnums({1})),
                      Filter("AutoFilter", "FilterType", TimeableEnums({0}),
                             ", CircuitLpHp: " + NewEnum(2) + ", CircuitBpNoMo: " + NewEnum(0))},
                     {Filter("AutoFilter", "FilterType", TimeableEnums({4})),
                      Filter("AutoFilter", "FilterType", TimeableEnums({2}),
                             ", CircuitLpHp: " + NewEnum(0) + ", CircuitBpNoMo: " + NewEnum(1))}});
}

// Members and classes are renamed together: the envelope parent becomes AutomationLanes, its
// EnvelopeParents list takes the same name, and the entries become AutomationLane nodes. The clip
// chooser parent becomes a ClipEnvelopeChooserViewState and comes out first. Other members are
// carried over, and a chain with neither parent is left alone.
TEST(VersionSteps311To359, V351MakesTheAutomationLanes) {
    std::vector<TStepCase> cases;
    for (const char *chain :
         {"AbstractTrackDeviceChain", "AudioTrackDeviceChain", "MasterTrackDeviceChain", "TrackDeviceChain"}) {
        const std::string name(chain);
        cases.push_back(
            {name + "{AutomationEnvelopeParent: TrackAutomationEnvelopeParent{EnvelopeParents: "
                    "RemoteableList[TrackAutomationChooserParent{A: Int 1}, TrackAutomationChooserParent{}], B: Int "
                    "2}, ClipEnvelopeChooserParent: ClipEnvelopeChooserParent{C: Int 3}, D: Int 4}",
             name + "{D: Int 4, ClipEnvelopeChooserViewState: ClipEnvelopeChooserViewState{C: Int 3}, AutomationLanes: "
                    "AutomationLanes{B: Int 2, AutomationLanes: RemoteableList[AutomationLane{A: Int 1}, "
                    "AutomationLane{}]}}"});
        cases.push_back({name + "{D: Int 4}", ""});
    }
    cases.push_back({"TrackDeviceChain{AutomationEnvelopeParent: TrackAutomationEnvelopeParent{B: Int 2}}",
                     "TrackDeviceChain{AutomationLanes: AutomationLanes{B: Int 2}}"});
    // The renames stay when a conversion fails; the lanes are converted from the first one.
    cases.push_back({"TrackDeviceChain{ClipEnvelopeChooserParent: Other{}, D: Int 4}",
                     "TrackDeviceChain{D: Int 4, ClipEnvelopeChooserViewState: Other{}}", ClassMismatch("Other")});
    // The member has its new name when its class is found wrong, but the list inside still has the
    // old one, since the class is converted before the list is renamed.
    cases.push_back({"TrackDeviceChain{AutomationEnvelopeParent: Other{EnvelopeParents: RemoteableList[]}}",
                     "TrackDeviceChain{AutomationLanes: Other{EnvelopeParents: RemoteableList[]}}",
                     ClassMismatch("Other")});
    // The lanes go one by one: the one before the wrong class is converted, the one behind it
    // keeps its old class.
    cases.push_back({"TrackDeviceChain{AutomationEnvelopeParent: TrackAutomationEnvelopeParent{EnvelopeParents: "
                     "RemoteableList[TrackAutomationChooserParent{}, Other{}, TrackAutomationChooserParent{}]}}",
                     "TrackDeviceChain{AutomationLanes: AutomationLanes{AutomationLanes: "
                     "RemoteableList[AutomationLane{}, Other{}, TrackAutomationChooserParent{}]}}",
                     ClassMismatch("Other")});
    ExpectStepCases(&TranslateV351, {351}, cases);
}

std::string Lane(const std::string &members) { return "AutomationLane{" + members + "}"; }
std::string Selected(std::int32_t device) { return "SelectedDevice: " + RemoteableInt(device); }

std::string LanesTrack(const std::string &lanes, const std::string &trackMembers = "") {
    return "AudioTrack{DeviceChain: AudioTrackDeviceChain{AutomationLanes: AutomationLanes{AutomationLanes: "
           "RemoteableList[" +
           lanes + "]}}" + trackMembers + "}";
}

// The old device numbers counted one more entry, so a positive SelectedDevice goes down by one: 3
// becomes 2, while 0 and -2 stay. The first lane's FadeViewVisible moves to the track. If it was
// true, that lane's SelectedDevice and SelectedEnvelope become 0, so 4 turns into 0 and not 3. If
// the track already has the flag, the step fails after taking it from the lane.
TEST(VersionSteps311To359, V357MovesTheFadeViewFlagToTheTrack) {
    const std::string fadeOn = "FadeViewVisible: " + RemoteableBool(true);
    const std::string fadeOff = "FadeViewVisible: " + RemoteableBool(false);
    ExpectStepCases(
        &TranslateV357, {357},
        {{LanesTrack(Lane(Selected(0)) + ", " + Lane(Selected(3)) + ", " + Lane(Selected(-2)) + ", " + Lane("")),
          LanesTrack(Lane(Selected(0)) + ", " + Lane(Selected(2)) + ", " + Lane(Selected(-2)) + ", " + Lane(""))},
         {LanesTrack(Lane(fadeOn + ", " + Selected(4) + ", SelectedEnvelope: " + RemoteableInt(2)) + ", " +
                     Lane(Selected(1))),
          LanesTrack(Lane(Selected(0) + ", SelectedEnvelope: " + RemoteableInt(0)) + ", " + Lane(Selected(0)),
                     ", " + fadeOn)},
         {LanesTrack(Lane(fadeOff + ", " + Selected(4)) + ", " + Lane(Selected(1))),
          LanesTrack(Lane(Selected(3)) + ", " + Lane(Selected(0)), ", " + fadeOff)},
         {LanesTrack(Lane(fadeOn)), LanesTrack(Lane(""), ", " + fadeOn)},
         // Only the first lane's flag moves.
         {LanesTrack(Lane(Selected(1)) + ", " + Lane(fadeOn)), LanesTrack(Lane(Selected(0)) + ", " + Lane(fadeOn))},
         {LanesTrack(""), ""},
         {"AudioTrack{DeviceChain: AudioTrackDeviceChain{AutomationLanes: AutomationLanes{}}}", ""},
         {"AudioTrack{DeviceChain: AudioTrackDeviceChain{}}", ""},
         {"AudioTrack{}", ""},
         {LanesTrack(Lane(fadeOn), ", " + fadeOff), LanesTrack(Lane(""), ", " + fadeOff),
          AlreadyHasMember("AudioTrack", "FadeViewVisible")}});
}

// Describes a track for the V358 cases. The optional switches are left out of the text when they
// have no value, because a missing switch and a false one lead to different results. The track
// members go in front of the chain and must bring their own trailing separator.
struct TLanes {
    TLanes(std::string className, std::string lanes, std::optional<bool> unfolded, std::optional<bool> visible,
           std::string trackMembers = "")
        : mClass(std::move(className)), mLanes(std::move(lanes)), mUnfolded(unfolded), mVisible(visible),
          mTrackMembers(std::move(trackMembers)) {}

    std::string mClass;
    std::string mLanes;
    std::optional<bool> mUnfolded;
    std::optional<bool> mVisible;
    std::string mTrackMembers;
};

// Writes the trees of both sides. What a step adds to the chain goes behind the stored visibility,
// and what it adds to the track goes behind TrackUnfolded, in line with new members being appended
// at the end.
std::string LaneTrack(const TLanes &t, const std::string &chainAdded = "", const std::string &trackAdded = "") {
    std::string text = t.mClass + "{" + t.mTrackMembers +
                       "DeviceChain: TrackDeviceChain{AutomationLanes: "
                       "AutomationLanes{AutomationLanes: RemoteableList[" +
                       t.mLanes + "]";
    if (t.mVisible)
        text += ", AreAutomationLanesVisible: " + RemoteableBool(*t.mVisible);
    text += chainAdded + "}}";
    if (t.mUnfolded)
        text += ", TrackUnfolded: " + RemoteableBool(*t.mUnfolded);
    return text + trackAdded + "}";
}

std::string HeightLane(std::int32_t height, std::optional<std::int32_t> selected) {
    return Lane("LaneHeight: " + RemoteableInt(height) + (selected ? ", " + Selected(*selected) : ""));
}

// The flag as the step adds it to the root. A song that already has it, even as false, keeps its
// own.
const std::string kFlag = "CloseUnautomatedAutomationLanesAfterDocumentTranslation: Bool true";

std::string OneTrackSong(const std::string &track, const std::string &rootAdded = "") {
    return "Song{Tracks: RemoteableList[" + track + "]" + rootAdded + "}";
}

// A lane's height loses the track's minimum height, so 80 becomes 63 on a MIDI track, and the old
// 80 is stored as UnfoldedContentLaneHeight. The old visibility is replaced by its opposite,
// AreAdditionalAutomationLanesFolded. The new visibility is true for an unfolded track that has a
// device selected, or that showed its lanes and has more than one. Setting it also sets the root
// flag.
TEST(VersionSteps311To359, V358SetsTheLaneHeightsAndTheLaneVisibility) {
    const auto folded = [](bool value) { return ", AreAdditionalAutomationLanesFolded: " + RemoteableBool(value); };
    const auto shown = [](bool value) { return ", AreAutomationLanesVisible: " + RemoteableBool(value); };
    const auto unfoldedHeight = [](std::int32_t value) {
        return ", UnfoldedContentLaneHeight: " + RemoteableInt(value);
    };
    // Places the track in a song and runs the step on it there; flag tells whether the root is
    // expected to gain the flag.
    const auto song = [](const std::string &before, const std::string &after, bool flag) {
        return TStepCase(OneTrackSong(before), OneTrackSong(after, flag ? ", " + kFlag : "")).At("Tracks/0");
    };
    const TLanes midi{"MidiTrack", HeightLane(80, 0), true, false};
    // The group's own MinTrackHeight of 20 is taken off, giving 60. The group below has none and
    // falls back to 17, giving 63.
    const TLanes group{"GroupTrack", HeightLane(80, 0), true, std::nullopt,
                       "MinTrackHeight: " + RemoteableInt(20) + ", "};
    const TLanes groupWithout{"GroupTrack", HeightLane(80, 0), true, std::nullopt};
    // This track and oneLane differ just in the second, empty lane. Both showed their lanes and
    // have no device selected, so the second lane alone decides that the new visibility is true
    // here and false there.
    const TLanes audio{"AudioTrack", HeightLane(40, 0) + ", " + Lane(""), true, true};
    const TLanes oneLane{"AudioTrack", HeightLane(40, 0), true, true};
    // Send and master tracks have a minimum height of 0, so their lanes keep 80 while the unfolded
    // height is still stored.
    const TLanes selected{"SendTrack", HeightLane(80, 2), true, std::nullopt};
    const TLanes folded3{"MasterTrack", HeightLane(80, 2), false, true};
    const TLanes noUnfolded{"MidiTrack", HeightLane(80, 2), std::nullopt, true};
    const TLanes noSelected{"MidiTrack", HeightLane(80, std::nullopt), true, false};
    const TLanes noHeight{"MidiTrack", Lane(Selected(1)), true, std::nullopt};
    const TLanes stored{"AudioTrack", HeightLane(30, 0), true, std::nullopt, "UnfoldedContentLaneHeight: Int 5, "};
    // Taking 17 from INT32_MIN would overflow, so the height is expected to stay at the bottom of
    // the range.
    const TLanes lowest{"MidiTrack", HeightLane(INT32_MIN, 0), true, std::nullopt};
    const std::vector<TStepCase> cases = {
        song(LaneTrack(midi),
             LaneTrack({"MidiTrack", HeightLane(63, 0), true, std::nullopt}, folded(true) + shown(false),
                       unfoldedHeight(80)),
             true),
        song(LaneTrack(group),
             LaneTrack({"GroupTrack", HeightLane(60, 0), true, std::nullopt, group.mTrackMembers}, shown(false),
                       unfoldedHeight(80)),
             true),
        song(LaneTrack(groupWithout),
             LaneTrack({"GroupTrack", HeightLane(63, 0), true, std::nullopt}, shown(false), unfoldedHeight(80)), true),
        // Lanes beyond the first show when the lanes were visible; an unfolded track with a selected
        // device shows them too.
        song(LaneTrack(audio),
             LaneTrack({"AudioTrack", HeightLane(23, 0) + ", " + Lane(""), true, std::nullopt},
                       folded(false) + shown(true), unfoldedHeight(40)),
             true),
        song(LaneTrack(oneLane),
             LaneTrack({"AudioTrack", HeightLane(23, 0), true, std::nullopt}, folded(false) + shown(false),
                       unfoldedHeight(40)),
             true),
        song(LaneTrack(selected),
             LaneTrack({"SendTrack", HeightLane(80, 2), true, std::nullopt}, shown(true), unfoldedHeight(80)), true),
        song(LaneTrack(folded3),
             LaneTrack({"MasterTrack", HeightLane(80, 2), false, std::nullopt}, folded(false) + shown(false),
                       unfoldedHeight(80)),
             true),
        // Without the track's unfolded state or the lane's selected device the visibility is not set.
        song(LaneTrack(noUnfolded),
             LaneTrack({"MidiTrack", HeightLane(63, 2), std::nullopt, std::nullopt}, folded(false), unfoldedHeight(80)),
             false),
        song(LaneTrack(noSelected),
             LaneTrack({"MidiTrack", HeightLane(63, std::nullopt), true, std::nullopt}, folded(true),
                       unfoldedHeight(80)),
             false),
        song(LaneTrack(noHeight), LaneTrack({"MidiTrack", Lane(Selected(1)), true, std::nullopt}, shown(true)), true),
        // A stored unfolded height is replaced, at the end.
        song(LaneTrack(stored),
             LaneTrack({"AudioTrack", HeightLane(13, 0), true, std::nullopt}, shown(false), unfoldedHeight(30)), true),
        // The lowest height of a damaged document stays in the int range.
        song(LaneTrack(lowest),
             LaneTrack({"MidiTrack", HeightLane(INT32_MIN, 0), true, std::nullopt}, shown(false),
                       unfoldedHeight(INT32_MIN)),
             true),
        // A root that has the flag keeps it as it is.
        TStepCase(
            OneTrackSong(LaneTrack(selected), ", CloseUnautomatedAutomationLanesAfterDocumentTranslation: Bool false"),
            OneTrackSong(
                LaneTrack({"SendTrack", HeightLane(80, 2), true, std::nullopt}, shown(true), unfoldedHeight(80)),
                ", CloseUnautomatedAutomationLanesAfterDocumentTranslation: Bool false"))
            .At("Tracks/0"),
        TStepCase(OneTrackSong(LaneTrack({"Track", HeightLane(80, 2), true, true}))).At("Tracks/0"),
        TStepCase(OneTrackSong(LaneTrack({"MidiTrack", "", true, true}))).At("Tracks/0"),
        TStepCase(OneTrackSong("MidiTrack{DeviceChain: TrackDeviceChain{}}")).At("Tracks/0"),
        TStepCase(OneTrackSong("MidiTrack{DeviceChain: TrackDeviceChain{AutomationLanes: "
                               "AutomationLanes{AutomationLanes: Lanes{A: Lane{}}}}}"))
            .At("Tracks/0"),
        TStepCase(OneTrackSong("MidiTrack{}")).At("Tracks/0"),
        TStepCase(OneTrackSong(LaneTrack({"MidiTrack", HeightLane(80, 0), true, true}, folded(true))),
                  OneTrackSong(LaneTrack({"MidiTrack", HeightLane(63, 0), true, std::nullopt}, folded(true),
                                         unfoldedHeight(80))),
                  AlreadyHasMember("AutomationLanes", "AreAdditionalAutomationLanesFolded"))
            .At("Tracks/0")};
    // The unchanged cases cover a class without this step's treatment, an empty lane list, a
    // missing chain or lanes member, and lanes that are no list. In the last case the heights are
    // already done and the old visibility is gone when the taken name is noticed.
    ExpectStepCases(&TranslateV358, {358}, cases);
}

// The second track finds the flag that the first one set, and must neither fail on it nor add
// another. The heights show both minimum rules at work: 80 - 17 = 63 and 20 - 17 = 3.
TEST(VersionSteps311To359, V358AddsTheRootFlagOnceForAllTracks) {
    const std::string before = "Song{Tracks: RemoteableList[" +
                               LaneTrack({"MidiTrack", HeightLane(80, 1), true, std::nullopt}) + ", " +
                               LaneTrack({"AudioTrack", HeightLane(20, 0), false, std::nullopt}) + "]}";
    const std::string after = "Song{Tracks: RemoteableList[" +
                              LaneTrack({"MidiTrack", HeightLane(63, 1), true, std::nullopt},
                                        ", AreAutomationLanesVisible: " + RemoteableBool(true),
                                        ", UnfoldedContentLaneHeight: " + RemoteableInt(80)) +
                              ", " +
                              LaneTrack({"AudioTrack", HeightLane(3, 0), false, std::nullopt},
                                        ", AreAutomationLanesVisible: " + RemoteableBool(false),
                                        ", UnfoldedContentLaneHeight: " + RemoteableInt(20)) +
                              "], " + kFlag + "}";
    // First the step is called by hand on each track of one song, with the song as the root.
    const TPtr<LAbstractNode> direct = Tree(before);
    TranslateV358(direct->NodeAtPath("Tracks/0"), direct.Get());
    TranslateV358(direct->NodeAtPath("Tracks/1"), direct.Get());
    EXPECT_EQ(TreeText(*direct), step_testing::Canonical(after));
    // Then the same song goes through the step runner from version 357. It is given just the song,
    // so it has to find the tracks by itself, and the result must be the same.
    const TPtr<LAbstractNode> run = Tree(before);
    step_testing::RunSteps(step_testing::EntriesOf({358}), *run, 357);
    EXPECT_EQ(TreeText(*run), step_testing::Canonical(after));
}

// The root is touched just to set the flag, which goes with the visibility. Without TrackUnfolded
// the visibility is not set, so the height is changed without any root.
TEST(VersionSteps311To359, V358NeedsTheRootOnlyForTheVisibility) {
    const TPtr<LAbstractNode> visibility = Tree(LaneTrack({"MidiTrack", HeightLane(80, 1), true, std::nullopt}));
    EXPECT_EQ(NodeError([&] { TranslateV358(visibility.Get(), nullptr); }), "Version step 358 needs the document root");
    const TPtr<LAbstractNode> heightOnly =
        Tree(LaneTrack({"MidiTrack", HeightLane(80, 1), std::nullopt, std::nullopt}));
    EXPECT_EQ(NodeError([&] { TranslateV358(heightOnly.Get(), nullptr); }), "no error");
}

// MIDI and audio tracks have a fixed 17, even if a MinTrackHeight of 40 is stored. A group track
// uses its stored value and falls back to 17. Other classes give 0, and the name is compared with
// its case, so midiTrack counts as another class.
TEST(VersionSteps311To359, MinTrackHeightByTrackClass) {
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"MidiTrack{MinTrackHeight: " + RemoteableInt(40) + "}", 17},
        {"AudioTrack{}", 17},
        {"GroupTrack{MinTrackHeight: " + RemoteableInt(40) + "}", 40},
        {"GroupTrack{}", 17},
        {"SendTrack{}", 0},
        {"MasterTrack{}", 0},
        {"midiTrack{}", 0}};
    for (const auto &[track, height] : cases)
        EXPECT_EQ(SMinTrackHeight(*Tree(track)), height) << track;
}

// Source swaps 0 and 1, keeps 2 and 3, and is renamed to ChannelMode after the remap; that is why
// a refused 4 leaves a Source with its first event already 0. The other renames follow in a fixed
// order, whatever the stored one, and are passed over when the member is missing. LegacyMode comes
// last, so a clash there leaves Gain already renamed.
TEST(VersionSteps311To359, V359MakesTheChannelModeAndLegacyMembers) {
    ExpectStepCases(&TranslateV359, {359},
                    {{"StereoGain{Source: " + TimeableEnums({0, 1, 2, 3}) +
                          ", BlockDc: D{}, StereoSeparation: S{}, Gain: G{}, Panorama: P{}, A: Int 1}",
                      "StereoGain{A: Int 1, ChannelMode: " + TimeableEnums({1, 0, 2, 3}) +
                          ", Balance: P{}, LegacyGain: G{}, LegacyStereoSeparation: S{}, DcFilter: D{}, LegacyMode: " +
                          RemoteableBool(true) + "}"},
                     {"StereoGain{A: Int 1}", "StereoGain{A: Int 1, LegacyMode: " + RemoteableBool(true) + "}"},
                     {"StereoGain{Source: " + TimeableEnums({1, 4}) + "}",
                      "StereoGain{Source: " + TimeableEnums({0, 4}) + "}", "Enum value out of range"},
                     {"StereoGain{LegacyMode: " + RemoteableBool(false) + ", Gain: G{}}",
                      "StereoGain{LegacyMode: " + RemoteableBool(false) + ", LegacyGain: G{}}",
                      AlreadyHasMember("StereoGain", "LegacyMode")}});
}

} // namespace
} // namespace NDocumentVersions
