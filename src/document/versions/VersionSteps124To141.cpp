// Structure steps: values move into new wrapper members, devices gain switches, an old waveform choice
// becomes a set of harmonics, plug-in parameters get explicit ids, clip colours move to a new palette
// order and the computer keyboard's MIDI input gets one name in every language.

#include "document/SThrowDocumentError.h"
#include "document/versions/ATimeableFloatValueConversion.h"
#include "document/versions/EventTypeChanges.h"
#include "document/versions/EventValueRewriters.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SAddDouble.h"
#include "document/versions/SStringInList.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/VersionSteps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace NDocumentVersions {
namespace {

bool IsClass(const LAbstractNode &node, const char *className) { return node.ClassId().Name() == className; }

// The node's member under a new name in the new wrapper (taken, removed and added again: not copied).
void WrapMember(LAbstractNode &node, const char *name, const char *wrapperClass, const char *innerName) {
    // The pointer holds on to the member while it belongs to no node. Removal comes before the add
    // because the wrapper takes the very name that the member had: "Name" ends up as
    // "Name/UserName" when the inner name is "UserName".
    const TPtr<LAbstractNode> old(node.Member(name));
    node.RemoveMember(name);
    node.AddNewCompoundMember(wrapperClass, name)->AddMember(old.Get(), innerName);
}

// Both values shift down by a constant with their scale unchanged, so a stored octave of 3 becomes
// 0 and a stored transposition of 12 becomes 0. Both members must exist, since neither is tested
// for.
void CentreOctaveAndTranspose(LAbstractNode &node) {
    SApplyValueConversion(*node.Member("Octave"), AMultiplierOffsetConversion(1.0f, -3.0f), false);
    SApplyValueConversion(*node.Member("Transpose"), AMultiplierOffsetConversion(1.0f, -12.0f), false);
}

// Entry i is the new palette index of the old colour index i.
constexpr std::int32_t kClipColors[48] = {23, 1,  2,  3,  4,  5,  6,  8,  9,  21, 22, 23, 0,  24, 39, 14,
                                          16, 17, 18, 19, 20, 34, 46, 45, 48, 36, 37, 25, 26, 29, 31, 32,
                                          33, 35, 47, 40, 45, 40, 13, 51, 41, 42, 44, 55, 56, 59, 10, 11};

// Entry i is the new filter type for old type i: old 1 becomes 3, old 4 becomes 8, and old 8 to 13
// fall back to 0.
constexpr std::int32_t kQuellanFilterTypes[] = {0, 3, 4, 7, 8, 11, 12, 13, 0, 0, 0, 0, 0, 0};

// The harmonics (number, amplitude) that stand in for the old special waveforms 1 to 5.
using THarmonic = std::pair<std::int32_t, float>;
// The first number of each pair becomes the index in a member name, so this wave is written as
// Harmonics[0] with 0.99 and Harmonics[31] with 0.005.
constexpr THarmonic kWave1[] = {{0, 0.99f}, {31, 0.005f}};
constexpr THarmonic kWave2[] = {{0, 0.99f}, {2, 0.05f}};
constexpr THarmonic kWave3[] = {{0, 0.99f}, {10, 0.01f}};
constexpr THarmonic kWave4[] = {{0, 0.99f}, {3, 0.03f}, {14, 0.03f}};
constexpr THarmonic kWave5[] = {{0, 0.99f}, {19, 0.04f}};
// Old waveform w is found at index w - 1. Spans let the rows differ in length, as the fourth wave
// has three harmonics and the others two.
constexpr std::array<std::span<const THarmonic>, 5> kSpecialWaves = {kWave1, kWave2, kWave3, kWave4, kWave5};

// The waveform that stood after the special ones in the old list; 22 is the new user-harmonics waveform.
constexpr std::int32_t kSpecialWaveCount = 5;
constexpr std::int32_t kUserHarmonicsWave = 22;

// The computer keyboard's MIDI input as the localised host versions named it.
constexpr std::u16string_view kKeyboardNames[] = {u"Rechnertastatur", u"Teclado de la computadora",
                                                  u"Clavier Ordinateur",
                                                  u"\u30B3\u30F3\u30D4\u30E5\u30FC\u30BF\u306E\u30AD\u30FC"
                                                  u"\u30DC\u30FC\u30C9"};
// This serves both as the test for an external input and as the start of the rewritten target, so
// its closing colon matters in both places.
constexpr std::u16string_view kExternalInput = u"MidiIn/External.Dev:";

} // namespace

// Gives a track a name wrapper whose UserName is the track device's own name node. A default name
// is blanked in that node before it is attached, so the wrapper shows the blanked text. Nodes
// without a device chain are left as they are.
void TranslateV124(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("DeviceChain"))
        return;
    LAbstractNode &name = *node->NodeAtPath("DeviceChain/TrackDevice/TrackName");
    LAbstractBaseType &text = SValueAt(name, "Value");
    // The default names of the track kinds become empty, so that the new default naming applies.
    static const char *const kDefaultNames[] = {"Audio", "MIDI", "Return", "Master", nullptr};
    if (SStringInList(kDefaultNames, text.GetValue<TString>()))
        text.SetValue(TString());
    node->AddNewCompoundMember("DeviceChainContainerName", "Name")->AddMember(&name, "UserName");
}

// Brings a plain Name into the same Name/UserName layout that step 124 builds for tracks.
void TranslateV125(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("Name"))
        WrapMember(*node, "Name", "DeviceChainContainerName", "UserName");
}

void TranslateV126(LAbstractNode *node, LAbstractNode *) { SAddRemoteableBool(*node, "HiQuality", false); }

void TranslateV127(LAbstractNode *node, LAbstractNode *) {
    SEnumEventsToBool(*node, "BodyType", "BodyToggle");
    CentreOctaveAndTranspose(*node);
}

void TranslateV128(LAbstractNode *node, LAbstractNode *) { SAddRemoteableBool(*node, "HiQuality", false); }

// Turns two parallel pairs into one record per connection: Connections[0] and Amounts[0] end up
// together in ModConnections[0] as Connection and Amount, and those with index 1 likewise in
// ModConnections[1]. The bracketed index is part of the member name, not a position in a list.
void TranslateV129(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *first = node->AddNewCompoundMember("ModConnection", "ModConnections[0]");
    LAbstractNode *second = node->AddNewCompoundMember("ModConnection", "ModConnections[1]");
    SMoveMember(*node, *first, "Connections[0]", "Connection", true);
    SMoveMember(*node, *second, "Connections[1]", "Connection", true);
    SMoveMember(*node, *first, "Amounts[0]", "Amount", true);
    SMoveMember(*node, *second, "Amounts[1]", "Amount", true);
}

// Renumbers the waveform in every event and, if a special wave occurred, adds the harmonics that
// replace it. Old 0 stays 0, old 3 becomes 22, and old 7 becomes 2 because the five special
// entries ahead of it are gone.
void TranslateV130(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &events = *node->NodeAtPath("WaveForm/ArrangerAutomation/Events");
    // Zero means that no special wave has been met; it can serve as the mark because special waves
    // start at 1.
    std::int32_t special = 0;
    SForEachEvent(events, [&special](LAbstractNode &event) {
        LAbstractBaseType &value = SBaseValue(*event.Member("Value"));
        const std::int32_t wave = value.GetValue<std::int32_t>();
        if (wave >= 1 && wave <= kSpecialWaveCount) {
            // The node gets a single set of harmonics, so the first special wave in event order
            // decides it. Later special waves also become 22 and share that set.
            if (special == 0)
                special = wave;
            value.SetValue(kUserHarmonicsWave);
        } else if (wave > kSpecialWaveCount) {
            value.SetValue(wave - kSpecialWaveCount);
        }
    });
    if (special == 0)
        return;
    LAbstractNode &harmonics = *node->AddNewCompoundMember("QuellanUserHarmonics", "UserHarmonics");
    // The loop above stores only 1 to 5 in special, so the index stays within 0 to 4. Harmonics
    // that the chosen row does not list get no member here.
    for (const auto &[number, amplitude] : kSpecialWaves[static_cast<std::size_t>(special - 1)]) {
        const std::string name = "Harmonics[" + std::to_string(number) + "]";
        harmonics.AddNewCompoundMember("UserFloat", name.c_str())->AddFloat("Value", amplitude);
    }
}

void TranslateV131(LAbstractNode *node, LAbstractNode *) {
    SRemapEnumEvents(*node->Member("Type"), kQuellanFilterTypes);
}

// Also the step of version 133, for the song classes.
void TranslateV132(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("Selection"))
        return;
    // Start becomes the anchor and End the other edge of the new selection; the old Selection is
    // only read.
    const double start = SGetValueAt<double>(*node, "Selection/Start");
    const double end = SGetValueAt<double>(*node, "Selection/End");
    LAbstractNode *selection = node->AddNewCompoundMember("TimeSelection", "TimeSelection");
    SAddDouble(*selection, "AnchorTime", start);
    SAddDouble(*selection, "OtherTime", end);
}

// Gives each parameter a wrapped id and its list position as VisualIndex, then moves its value to
// the plug-in variant of its class. An unexpected class throws in the middle of the loop, when
// earlier parameters have already been changed.
void TranslateV134(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &parameters = *node->Member("ParameterList");
    for (std::int32_t i = 0; i < parameters.Count(); ++i) {
        LAbstractNode &parameter = *parameters.ElementAt(i);
        // The list position stands in as the id for a float parameter that was stored without one.
        std::int32_t id = i;
        if (parameter.HasMember("ParameterId")) {
            id = SBaseValue(*parameter.Member("ParameterId")).GetValue<std::int32_t>();
            // The plain id has to go first, because the wrapped one is added under the same name.
            parameter.RemoveMember("ParameterId");
        } else if (!IsClass(parameter, "PluginFloatParameter")) {
            SThrowDocumentErrorText("Only plugin float parameters can exist without parameter id.");
        }
        SAddRemoteableInt(parameter, "ParameterId", id);
        SAddRemoteableInt(parameter, "VisualIndex", i);
        LAbstractNode &value = *parameter.Member("ParameterValue");
        if (IsClass(value, "TimeableFloat"))
            value.ConvertClass("TimeableFloat", "TimeablePluginFloat");
        else if (IsClass(value, "TimeableEnum"))
            value.ConvertClass("TimeableEnum", "TimeablePluginEnum");
        else
            SThrowDocumentErrorText("Unknown plugin parameter type.");
    }
}

void TranslateV135(LAbstractNode *node, LAbstractNode *) { node->AddBool("StoredAllParameters", false); }

void TranslateV136(LAbstractNode *node, LAbstractNode *) {
    LAbstractBaseType &color = SValueAt(*node, "ColorIndex/Value");
    constexpr std::int32_t kLast = static_cast<std::int32_t>(std::size(kClipColors)) - 1;
    // Clamping keeps the lookup inside the table: a negative index is treated as 0 and becomes 23,
    // and 48 or more is treated as 47 and becomes 11. The table maps several old colours to one
    // new index (0 and 11 both give 23), so the old colour cannot be recovered afterwards.
    const std::int32_t old = std::clamp(color.GetValue<std::int32_t>(), 0, kLast);
    color.SetValue(kClipColors[old]);
}

// The key mapping's settings leave their wrappers and become plain members of the node.
void TranslateV137(LAbstractNode *node, LAbstractNode *) {
    // The key text is read out before its wrapper is removed.
    const TString key = SGetValueAt<TString>(*node, "Key/KeyString/Value");
    SBaseValue(*node->AddNewMember("String", NNodeKind::kBaseType, "PersistentKeyString")).SetValue(key);
    node->RemoveMember("Key");

    LAbstractNode &midi = *node->Member("Midi");
    // The note flag is stored in one of two ways: directly as Note, or wrapped as IsNote/Value.
    const bool isNote = midi.HasMember("Note") ? SBaseValue(*midi.Member("Note")).GetValue<bool>()
                                               : SGetValueAt<bool>(midi, "IsNote/Value");
    const std::int32_t channel = SGetValueAt<std::int32_t>(midi, "Channel/Value");
    const std::int32_t noteOrController = SGetValueAt<std::int32_t>(midi, "NoteOrController/Value");
    node->AddBool("IsNote", isNote);
    node->AddInt("Channel", channel);
    node->AddInt("NoteOrController", noteOrController);
    // The lower bound's presence stands for both bounds; the upper one is then read without a test
    // of its own.
    if (midi.HasMember("LowerRangeNote")) {
        const std::int32_t lower = SGetValueAt<std::int32_t>(midi, "LowerRangeNote/Value");
        const std::int32_t upper = SGetValueAt<std::int32_t>(midi, "UpperRangeNote/Value");
        node->AddInt("LowerRangeNote", lower);
        node->AddInt("UpperRangeNote", upper);
    }
    if (midi.HasMember("ControllerIsRelative"))
        node->AddBool("ControllerIsRelative", SGetValueAt<bool>(midi, "ControllerIsRelative/Value"));
    if (midi.HasMember("ControllerMapMode"))
        node->AddInt("ControllerMapMode", SGetValueAt<std::int32_t>(midi, "ControllerMapMode/Value"));
    // Midi goes last because the optional settings are read from it up to this point.
    node->RemoveMember("Midi");
}

// Groove numbers from 1 on become ids of the song's grooves (0 was no groove).
void TranslateV138(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("Groove"))
        return;
    const std::int32_t groove = SGetValueAt<std::int32_t>(*node, "Groove/Value");
    // Groove 1 becomes id 0 and groove 5 becomes id 4. For 0 or less no settings are added, so
    // their absence means no groove.
    if (groove > 0)
        SAddRemoteableInt(*node->AddNewCompoundMember("ClipGrooveSettings", "GrooveSettings"), "GrooveId", groove - 1);
}

void TranslateV139(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &globals = *node->Member("Globals");
    // The target Quellan[3] is looked up only when there is a Feedback to move, so a node without
    // one need not have that member.
    if (globals.HasMember("Feedback"))
        SMoveMember(globals, *node->Member("Quellan[3]"), "Feedback", nullptr, true);
}

// Replaces a localised keyboard name in an input target and keeps the rest:
// "MidiIn/External.Dev:Rechnertastatur/0" becomes "MidiIn/External.Dev:Computer Keyboard/0".
// Targets with another prefix or device name stay unchanged.
void TranslateV141(LAbstractNode *node, LAbstractNode *) {
    LAbstractBaseType &target = SValueAt(*node, "Target/Value");
    const TString text = target.GetValue<TString>();
    // The view points into the local text, which therefore has to outlive the views cut from it
    // below.
    const std::u16string_view view = text.View();
    if (!view.starts_with(kExternalInput))
        return;
    // The prefix itself contains a slash, so one is always found here. If nothing after the prefix
    // has a slash, the prefix's own is taken, no colon precedes it, and the device comes out as
    // "MidiIn", which matches no keyboard name.
    const std::size_t slash = view.rfind(u'/');
    const std::size_t colon = view.substr(0, slash).rfind(u':');
    const std::size_t nameStart = colon == std::u16string_view::npos ? 0 : colon + 1;
    const std::u16string_view device = view.substr(nameStart, slash - nameStart);
    if (std::find(std::begin(kKeyboardNames), std::end(kKeyboardNames), device) == std::end(kKeyboardNames))
        return;
    TString renamed(kExternalInput);
    renamed += u"Computer Keyboard/";
    // Whatever follows the last slash is carried over as it was.
    renamed += view.substr(slash + 1);
    target.SetValue(renamed);
}

} // namespace NDocumentVersions
