/*
 * Checks translation steps from the range 261 to 280 by writing small trees as text and comparing
 * them with the tree after the step. A case holds the input tree, the expected tree and, for a
 * failing step, the error text; an empty expected tree stands for one that stays as it was. Where
 * a case has both an expected tree and an error, the tree shows how far the step got, since steps
 * change nodes in place and do not roll back. Small builder functions put together the longer
 * texts. The last test calls the function that splits version texts directly.
 */
#include "document/versions/VersionSteps261To280.h"

#include "document/versions/VersionSteps.h"
#include "step_cases.h"
#include "step_errors.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::BoolEvents;
using step_testing::ClassMismatch;
using step_testing::EnumEvent;
using step_testing::EnumEvents;
using step_testing::ExpectStepCases;
using step_testing::FloatEvents;
using step_testing::FloatText;
using step_testing::IndexOutOfRange;
using step_testing::MissingMember;
using step_testing::TStepCase;

// The new switch starts as false and goes behind the existing members. A member of that name is an
// error even when it has another class, so the step cannot run twice on one node.
TEST(VersionSteps261To280, V261AddsTheFlatResponseSwitch) {
    ExpectStepCases(
        &TranslateV261, {261},
        {{"FilterEQ3{Gain: Int 1}", "FilterEQ3{Gain: Int 1, FlatResponse: RemoteableBool{Value: Bool false}}"},
         {"FilterEQ3{FlatResponse: Int 1}", "", AlreadyHasMember("FilterEQ3", "FlatResponse")}});
}

// Renamed members move to the end of their node, which is why Envelopes follows Name in the second
// case. An element that is a ClipEnvelope already is skipped whole, so its ModulationTarget keeps
// the old name.
TEST(VersionSteps261To280, V271MakesClipEnvelopes) {
    // In the failing case the outer node is renamed already, but its list is still called
    // Modulations, because the list is renamed after its elements. The last element got its new
    // class before the rename of its target failed.
    ExpectStepCases(
        &TranslateV271, {271},
        {{"AudioClip{Name: String \"c\"}", ""},
         {"MidiClip{ModulationList: ModulationList{}, Name: String \"c\"}",
          "MidiClip{Name: String \"c\", Envelopes: ClipEnvelopes{}}"},
         {"Clip{ModulationList: ModulationList{Modulations: RemoteableList[Modulation{ModulationTarget: T{Id: Int 1}, "
          "A: Int 1}, ClipEnvelope{ModulationTarget: T{Id: Int 2}}, Modulation{B: Int 2}], Other: Int 3}}",
          "Clip{Envelopes: ClipEnvelopes{Other: Int 3, Envelopes: RemoteableList[ClipEnvelope{A: Int 1, "
          "EnvelopeTarget: T{Id: Int 1}}, ClipEnvelope{ModulationTarget: T{Id: Int 2}}, ClipEnvelope{B: Int 2}]}}"},
         {"Clip{ModulationList: Modulations{}}", "", ClassMismatch("Modulations")},
         // The elements are rewritten from the last one: an error keeps the ones in front as they were.
         {"Clip{ModulationList: ModulationList{Modulations: RemoteableList[Modulation{ModulationTarget: A{}}, "
          "Modulation{ModulationTarget: B{}, EnvelopeTarget: C{}}]}}",
          "Clip{Envelopes: ClipEnvelopes{Modulations: RemoteableList[Modulation{ModulationTarget: A{}}, "
          "ClipEnvelope{ModulationTarget: B{}, EnvelopeTarget: C{}}]}}",
          AlreadyHasMember("ClipEnvelope", "EnvelopeTarget")}});
}

// Only the class of ClipTimeable changes; its members and its position stay. A missing member is
// accepted, but one that has the new class already is an error, so the step cannot be repeated on
// the same tree.
TEST(VersionSteps261To280, V272MakesTheMidiClipTimeable) {
    ExpectStepCases(&TranslateV272, {272},
                    {{"MidiSequencer{ClipTimeable: TimeableSample{A: Int 1}, B: Int 2}",
                      "MidiSequencer{ClipTimeable: TimeableMidiClip{A: Int 1}, B: Int 2}"},
                     {"MidiSequencer{B: Int 2}", ""},
                     {"MidiSequencer{ClipTimeable: TimeableMidiClip{}}", "", ClassMismatch("TimeableMidiClip")}});
}

// Returns the text of a member, not of a whole node, so the caller has to put it between the
// braces of a chain.
std::string Parents(const std::string &elements) {
    return "AutomationEnvelopeParent: TrackAutomationEnvelopeParent{EnvelopeParents: RemoteableList[" + elements + "]}";
}

// The step handles two members. ModulationChooerParent, looked up by exactly this spelling, is
// converted and renamed and so moves to the end, while the elements of EnvelopeParents change
// their class and keep their order. A chain with neither member, or without the EnvelopeParents
// list, stays as it was.
TEST(VersionSteps261To280, V273MakesTheChooserParents) {
    ExpectStepCases(
        &TranslateV273, {273},
        {{"MidiTrackDeviceChain{ModulationChooerParent: ModulationEnvelopeParent{A: Int 1}, B: Int 2}",
          "MidiTrackDeviceChain{B: Int 2, ClipEnvelopeChooserParent: ClipEnvelopeChooserParent{A: Int 1}}"},
         {"SendTrackDeviceChain{" + Parents("TimeableEnvelopeParent{A: Int 1}, TimeableEnvelopeParent{}") + "}",
          "SendTrackDeviceChain{" + Parents("TrackAutomationChooserParent{A: Int 1}, TrackAutomationChooserParent{}") +
              "}"},
         {"TrackDeviceChain{AutomationEnvelopeParent: TrackAutomationEnvelopeParent{}, B: Int 2}", ""},
         {"MasterTrackDeviceChain{}", ""},
         // The member is renamed only after its class is converted.
         {"AudioTrackDeviceChain{ModulationChooerParent: ClipEnvelopeChooserParent{}}", "",
          ClassMismatch("ClipEnvelopeChooserParent")},
         // From the last element down: an element of another class stops the conversion of those in front.
         {"GroupTrackDeviceChain{" + Parents("Other{}, TimeableEnvelopeParent{}") + "}",
          "GroupTrackDeviceChain{" + Parents("Other{}, TrackAutomationChooserParent{}") + "}", ClassMismatch("Other")},
         {"GroupTrackDeviceChain{" + Parents("TimeableEnvelopeParent{}, Other{}") + "}", "", ClassMismatch("Other")}});
}

TEST(VersionSteps261To280, V274RenamesTheSelectedEnvelopeIndex) {
    std::vector<TStepCase> cases;
    // Each class gets a pair of cases, one with the index and one without. The index ends up
    // behind A because renaming moves a member to the end.
    for (const char *device : {"Device", "Eq8", "MidiSequencer", "Vocoder"}) {
        const std::string name(device);
        cases.push_back({name + "{LastSelectedModulationIndex: Int 3, A: Int 1}",
                         name + "{A: Int 1, LastSelectedClipEnvelopeIndex: Int 3}"});
        cases.push_back({name + "{A: Int 1}", ""});
    }
    ExpectStepCases(&TranslateV274, {274}, cases);
}

// A ManualValue equal to this counts as not set, and step 276 then takes the first automation
// event instead.
constexpr float kNoManualValue = std::numeric_limits<float>::max();

// Builds the tree before and after the step from the same arguments. Only manual differs, and it
// goes last because the step adds the new member at the end.
std::string Manual(const std::string &className, const std::string &manualValue, const std::string &events,
                   const std::string &manual = "") {
    std::string text = className + "{";
    // An empty text leaves the member out, which is a different case from a member whose value
    // counts as not set.
    if (!manualValue.empty())
        text += "ManualValue: Float " + manualValue + ", ";
    // The automation is written even without events, as an empty list. That matters for the
    // errors: an empty list gives an index out of range, a missing ArrangerAutomation gives a
    // missing member.
    text += "ArrangerAutomation: ListAutomation{Events: RemoteableList[" + events + "]}";
    if (!manual.empty())
        text += ", Manual: " + manual;
    return text + "}";
}

std::string Float(float value) { return FloatText(value); }

// Manual takes ManualValue if that is set and otherwise the first event: with the events 0.25 and
// 0.75, the largest float and NaN both give 0.25. The class decides the conversion. Enums are cut
// toward zero, so -1.7 gives -1 and 2.9 gives 2; for a bool, 0.25 is true, and 0 and -0 are false.
TEST(VersionSteps261To280, V276AddsTheManualValue) {
    // The one event has the value 5, so a 5 in an expected tree comes from the automation and not
    // from ManualValue.
    const std::string enumEvent = EnumEvent(-63072000.0, 5);
    const std::string floats = FloatEvents({0.25f, 0.75f});
    const std::string nan = Float(std::numeric_limits<float>::quiet_NaN());
    // ArrangerAutomation is needed only when ManualValue gives nothing: without it, ManualValue 1
    // still converts, but NaN fails. TimeableValue is not converted, so even its empty event list
    // causes no error.
    ExpectStepCases(
        &TranslateV276, {276},
        {{Manual("TimeableEnum", "-1.7", enumEvent),
          Manual("TimeableEnum", "-1.7", enumEvent, "RemoteableEnum{Value: Int -1}")},
         {Manual("TimeableEnum", "", enumEvent), Manual("TimeableEnum", "", enumEvent, "RemoteableEnum{Value: Int 5}")},
         {Manual("TimeablePluginEnum", "2.9", enumEvent),
          Manual("TimeablePluginEnum", "2.9", enumEvent, "RemoteableEnum{Value: Int 2}")},
         {Manual("TimeableTimeSignature", Float(kNoManualValue), enumEvent),
          Manual("TimeableTimeSignature", Float(kNoManualValue), enumEvent, "RemoteableEnum{Value: Int 5}")},
         // Outside the int range the truncation gives the lowest int, as the stored documents expect.
         {Manual("TimeableEnum", "3e9", enumEvent),
          Manual("TimeableEnum", "3e9", enumEvent, "RemoteableEnum{Value: Int -2147483648}")},
         {Manual("TimeableEnum", "-3e9", enumEvent),
          Manual("TimeableEnum", "-3e9", enumEvent, "RemoteableEnum{Value: Int -2147483648}")},
         {Manual("TimeableFloat", Float(kNoManualValue), floats),
          Manual("TimeableFloat", Float(kNoManualValue), floats, "RemoteableFloat{Value: Float 0.25}")},
         {Manual("TimeableFloat", nan, floats),
          Manual("TimeableFloat", nan, floats, "RemoteableFloat{Value: Float 0.25}")},
         {Manual("TimeableFloat", "0.5", floats),
          Manual("TimeableFloat", "0.5", floats, "RemoteableFloat{Value: Float 0.5}")},
         // The largest float but one is a value.
         {Manual("TimeablePluginFloat", Float(std::nextafter(kNoManualValue, 0.0f)), floats),
          Manual("TimeablePluginFloat", Float(std::nextafter(kNoManualValue, 0.0f)), floats,
                 "RemoteableFloat{Value: Float " + Float(std::nextafter(kNoManualValue, 0.0f)) + "}")},
         {Manual("TimeableBool", "0", BoolEvents({true})),
          Manual("TimeableBool", "0", BoolEvents({true}), "RemoteableBool{Value: Bool false}")},
         {Manual("TimeableBool", "-0", BoolEvents({true})),
          Manual("TimeableBool", "-0", BoolEvents({true}), "RemoteableBool{Value: Bool false}")},
         {Manual("TimeableBool", "0.25", BoolEvents({false})),
          Manual("TimeableBool", "0.25", BoolEvents({false}), "RemoteableBool{Value: Bool true}")},
         {Manual("TimeableBool", "", BoolEvents({true, false})),
          Manual("TimeableBool", "", BoolEvents({true, false}), "RemoteableBool{Value: Bool true}")},
         {Manual("TimeableValue", "0.5", floats), ""},
         {Manual("TimeableValue", "", ""), ""},
         // A manual value needs no automation.
         {"TimeableFloat{ManualValue: Float 1}",
          "TimeableFloat{ManualValue: Float 1, Manual: RemoteableFloat{Value: Float 1}}"},
         {"TimeableFloat{ManualValue: Float " + nan + "}", "", MissingMember("ArrangerAutomation", "TimeableFloat")},
         {Manual("TimeableEnum", "", ""), "", IndexOutOfRange("RemoteableList")},
         {Manual("TimeableFloat", "0.5", floats, "RemoteableFloat{Value: Float 0}"), "",
          AlreadyHasMember("TimeableFloat", "Manual")}});
}

// 'wkrn', the first character in the high byte.
constexpr std::int32_t kWkrn = ('w' << 24) | ('k' << 16) | ('r' << 8) | 'n';

// The type is written as a decimal number, so the four characters of kWkrn appear in the text as
// one int.
std::string Browser(std::int32_t type, const std::string &states) {
    return "BrowserState{BrowserType: Int " + std::to_string(type) + ", OpenStates: RemoteableList[" + states + "]}";
}

// Step 277 empties the list for the type kWkrn alone, and a state without a type keeps its
// elements. Step 279 empties it for type 0 as well. The list stays in the node without elements,
// and a state that has no list is not an error.
TEST(VersionSteps261To280, V277And279EmptyTheOpenStates) {
    // Three elements are enough to catch a loop that counts up while it removes from the front: it
    // would stop with one element left.
    const std::string states = "OpenState{A: Int 1}, OpenState{A: Int 2}, OpenState{}";
    // The type kWkrn + 1 differs in the last character only, so the comparison has to cover the
    // whole number.
    ExpectStepCases(&TranslateV277, {277},
                    {{Browser(kWkrn, states), Browser(kWkrn, "")},
                     {Browser(0, states), ""},
                     {Browser(kWkrn + 1, states), ""},
                     {"BrowserState{OpenStates: RemoteableList[" + states + "]}", ""},
                     {"BrowserState{BrowserType: Int " + std::to_string(kWkrn) + "}", ""}});
    ExpectStepCases(&TranslateV279, {279},
                    {{Browser(kWkrn, states), Browser(kWkrn, "")},
                     {Browser(0, states), Browser(0, "")},
                     {"BrowserState{OpenStates: RemoteableList[]}", ""},
                     {"BrowserState{BrowserType: Int 0}", ""}});
}

// As in step 272, the class alone changes, and a Tempo that has the new class already is an error.
TEST(VersionSteps261To280, V278MakesTheSongTempo) {
    ExpectStepCases(&TranslateV278, {278},
                    {{"MasterTrackDevice{Tempo: TimeableFloat{A: Int 1}, B: Int 2}",
                      "MasterTrackDevice{Tempo: TimeableSongTempo{A: Int 1}, B: Int 2}"},
                     {"MasterTrackDevice{B: Int 2}", ""},
                     {"MasterTrackDevice{Tempo: TimeableSongTempo{}}", "", ClassMismatch("TimeableSongTempo")}});
}

// The tag follows the version because the step adds it at the end. An empty tag leaves the member
// out, which is the state before the step.
std::string ProjectInfo(const std::string &version, const std::string &tag = "", const std::string &more = "") {
    std::string text = "ProjectInfo{" + more + "LastPackInstallationAtVersion: String \"" + version + "\"";
    if (!tag.empty())
        text += ", LastPackInstallationAtBuildTag: String \"" + tag + "\"";
    return text + "}";
}

// Both members are written only when there is text behind the version. "12.0.1 " ends in a blank
// with nothing after it, so it keeps the blank and gets no empty tag. A text that does not start
// with a version stays too, and a plain 12 is not taken for one.
TEST(VersionSteps261To280, V280SplitsOffTheBuildTag) {
    // In the last case the version is shortened before adding the tag fails, so the tree holds the
    // new version next to the old tag. In the cases outside ASCII, each accented letter is one
    // UTF-16 unit but two bytes, and the last sign is two units but four bytes, so a count in
    // bytes would cut at the wrong place.
    ExpectStepCases(
        &TranslateV280, {280},
        {// One blank: it stays with the version part, and the whole trailing text is the tag.
         {ProjectInfo("12.0.1 Build: 7"), ProjectInfo("12.0.1 ", "Build: 7")},
         // A second blank makes " Build: " the front of the trailing text, which is cut off.
         {ProjectInfo("12.0.1  Build: 7"), ProjectInfo("12.0.1 ", "7")},
         {ProjectInfo("11.3b5 beta"), ProjectInfo("11.3b5 ", "beta")},
         {ProjectInfo("12.0 x y"), ProjectInfo("12.0 ", "x y")},
         {ProjectInfo("12.0.1"), ""},
         {ProjectInfo("12.0.1 "), ""},
         {ProjectInfo("Build: 7"), ""},
         {ProjectInfo("12 Build: 7"), ""},
         {ProjectInfo(""), ""},
         {"ProjectInfo{A: Int 1}", ""},
         // Trailing text outside ASCII is counted in UTF-16 units, not in the bytes of its 8-bit form.
         {ProjectInfo("12.0.1 \xC3\xA9\xC3\xA9\xC3\xA9"), ProjectInfo("12.0.1 ", "\xC3\xA9\xC3\xA9\xC3\xA9")},
         {ProjectInfo("12.0.1 \xF0\x9F\x8E\xB9"), ProjectInfo("12.0.1 ", "\xF0\x9F\x8E\xB9")},
         {"ProjectInfo{LastPackInstallationAtBuildTag: String \"old\", LastPackInstallationAtVersion: String \"12.0 "
          "b\"}",
          "ProjectInfo{LastPackInstallationAtBuildTag: String \"old\", LastPackInstallationAtVersion: String \"12.0 "
          "\"}",
          AlreadyHasMember("ProjectInfo", "LastPackInstallationAtBuildTag")}});
}

// Trailing text must be set apart by a blank: an accented letter directly behind 12.0.1 makes the
// whole text invalid, while the same letter after a blank is accepted. A blank with nothing behind
// it is valid here and gives an empty trailing text.
TEST(VersionSteps261To280, SplitVersionAndTagLeavesTheOutputsOfANonVersion) {
    struct TCase {
        const char16_t *mText;
        bool mValid;
        const char16_t *mVersion;
        const char16_t *mTrailing;
    };
    const TCase cases[] = {{u"12.0.1 Build: 7", true, u"12.0.1 ", u"Build: 7"},
                           {u"12.0.1", true, u"12.0.1", u""},
                           {u"12.0.1 ", true, u"12.0.1 ", u""},
                           {u"10.1d3 \u00e9", true, u"10.1d3 ", u"\u00e9"},
                           {u"v12", false, u"before", u"before"},
                           {u"12.0.1\u00e9", false, u"before", u"before"},
                           {u"", false, u"before", u"before"}};
    for (const TCase &c : cases) {
        // Both outputs start with a text that no valid case yields, so an output left alone can be
        // told from one set to empty: 12.0.1 must replace trailing with an empty text, and v12
        // must not touch it. They are made anew for each case, so no result carries over.
        TString version(u"before");
        TString trailing(u"before");
        // The call has to come before the two checks below, which read what it wrote. The input
        // text is printed with a failure because all cases share these lines.
        EXPECT_EQ(SSplitVersionAndTag(TString(c.mText), version, trailing), c.mValid) << TString(c.mText).ToStdString();
        EXPECT_EQ(version, TString(c.mVersion)) << TString(c.mText).ToStdString();
        EXPECT_EQ(trailing, TString(c.mTrailing)) << TString(c.mText).ToStdString();
    }
}

} // namespace
} // namespace NDocumentVersions
