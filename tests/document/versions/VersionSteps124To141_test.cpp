/*
 * Checks the version steps 124 to 141 one at a time: a test builds a small node tree by hand in
 * the shape before the step, calls the step on it with a null root, and compares the tree with one
 * written out in the new shape. An empty text from ExactDifferenceOf means that both trees agree.
 * Member order and the identity of moved nodes are checked apart from that, through MemberNames
 * and through node pointers taken before the step ran. Bad input is run inside NodeError, which
 * hands back the error text. The last test runs three of the steps through the step table over a
 * small document instead of calling them directly.
 */
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/VersionSteps.h"
#include "exact_tree_testing.h"
#include "step_runner.h"
#include "timeable_trees.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AddString;
using step_testing::AddValue;
using step_testing::BoolTimeable;
using step_testing::Compound;
using step_testing::EnumTimeable;
using step_testing::ExactDifferenceOf;
using step_testing::FloatTimeable;
using step_testing::IntAt;
using step_testing::MemberNames;
using step_testing::NodeError;
using step_testing::Value;

using TNames = std::vector<std::string>;

// A path goes through members by name and through list elements by position, parted by slashes, so
// "Tracks/0/Name/UserName/Value" starts at the first element of the list Tracks.
TString StringAt(LAbstractNode &node, const char *path) { return Value(node.NodeAtPath(path)).GetValue<TString>(); }

// Builds the shape before step 124, in which the name lies deep below the track at
// DeviceChain/TrackDevice/TrackName/Value. The class of the track is left to the caller.
TPtr<LAbstractNode> Track124(const char *className, const char16_t *name) {
    TPtr<LAbstractNode> track = Compound(className);
    // The class comes first and the member name second. Each call returns the new node, so a chain
    // of calls goes one level down at a time.
    LAbstractNode *device =
        track->AddNewCompoundMember("DeviceChain", "DeviceChain")->AddNewCompoundMember("TrackDevice", "TrackDevice");
    AddString(*device->AddNewCompoundMember("RemoteableString", "TrackName"), "Value", name);
    return track;
}

TEST(TranslateV124, TheTrackNameMovesIntoTheTracksNameAndDefaultNamesBecomeEmpty) {
    // Just the four exact texts Audio, MIDI, Return and Master count as default names. The near
    // misses pin a comparison of the whole text that heeds case: "Audio 1", "audio", "Audi" and "
    // Master" are all kept as they are.
    const std::vector<std::pair<const char16_t *, const char16_t *>> cases = {
        {u"Audio", u""},      {u"MIDI", u""},     {u"Return", u""},         {u"Master", u""}, {u"Audio 1", u"Audio 1"},
        {u"audio", u"audio"}, {u"Audi", u"Audi"}, {u" Master", u" Master"}, {u"", u""},       {u"Bass", u"Bass"}};
    for (const auto &[old, kept] : cases) {
        const TPtr<LAbstractNode> track = Track124("MidiTrack", old);
        // Taken before the step, so that the pointer can show afterwards that the node itself was
        // used and not a copy.
        LAbstractNode *name = track->NodeAtPath("DeviceChain/TrackDevice/TrackName");
        TranslateV124(track.Get(), nullptr);
        // Nothing but Name is added at the track, and it goes behind the members already there.
        EXPECT_EQ(MemberNames(*track), (TNames{"DeviceChain", "Name"}));
        EXPECT_EQ(track->Member("Name")->ClassId().Name(), TString("DeviceChainContainerName"));
        // One node under both paths.
        EXPECT_EQ(track->NodeAtPath("Name/UserName"), name);
        EXPECT_EQ(track->NodeAtPath("DeviceChain/TrackDevice/TrackName"), name);
        // Because the node is shared, the cleaned text is what the old TrackName path gives too.
        EXPECT_EQ(StringAt(*track, "Name/UserName/Value"), TString(kept)) << TString(old).ToStdString();
    }
    // A track without a DeviceChain is passed over without an error, and no empty Name is made for
    // it.
    const TPtr<LAbstractNode> chainless = Compound("SendTrack");
    chainless->AddInt("Id", 3);
    TranslateV124(chainless.Get(), nullptr);
    EXPECT_EQ(MemberNames(*chainless), TNames{"Id"});
    // Once the chain and its TrackDevice are there, the name is required. This is the other side
    // of the case above: a missing chain is accepted, a missing TrackName is not.
    const TPtr<LAbstractNode> nameless = Compound("AudioTrack");
    nameless->AddNewCompoundMember("DeviceChain", "DeviceChain")->AddNewCompoundMember("TrackDevice", "TrackDevice");
    EXPECT_EQ(NodeError([&] { TranslateV124(nameless.Get(), nullptr); }),
              "Member \"TrackName\" of Class TrackDevice is missing");
}

// Unlike step 124, this one takes the name away from its old place. The old member and the new
// container are both called Name, so the old one has to be out of the branch before the container
// can take that name.
TEST(TranslateV125, ABranchNameMovesIntoItsContainerName) {
    const TPtr<LAbstractNode> branch = Compound("DrumBranch");
    LAbstractNode *name = AddString(*branch, "Name", u"Kick");
    branch->AddInt("After", 1);
    TranslateV125(branch.Get(), nullptr);
    // After was added behind the old Name but now stands before the new one, which shows that the
    // old member was removed and the container appended at the end.
    EXPECT_EQ(MemberNames(*branch), (TNames{"After", "Name"}));
    EXPECT_EQ(branch->Member("Name")->ClassId().Name(), TString("DeviceChainContainerName"));
    EXPECT_EQ(branch->NodeAtPath("Name/UserName"), name);
    EXPECT_EQ(MemberNames(*branch->Member("Name")), TNames{"UserName"});

    // A branch without a name gets no empty container.
    const TPtr<LAbstractNode> unnamed = Compound("AudioBranch");
    TranslateV125(unnamed.Get(), nullptr);
    EXPECT_EQ(MemberNames(*unnamed), TNames{});
}

// Both steps do the same to different classes, so they share one body, with the step function and
// the class name as the varying parts.
TEST(TranslateV126AndV128, ChorusAndFlangerGainAHighQualitySwitchThatIsOff) {
    for (const auto &[step, className] : std::vector<std::pair<TStepFunction *, const char *>>{
             {&TranslateV126, "Chorus"}, {&TranslateV128, "Flanger"}}) {
        const TPtr<LAbstractNode> node = Compound(className);
        step(node.Get(), nullptr);
        const TPtr<LAbstractNode> expected = Compound(className);
        SAddRemoteableBool(*expected, "HiQuality", false);
        EXPECT_EQ(ExactDifferenceOf(*node, *expected), "") << className;
        // The steps do not look whether the switch is there. A second run on the same node fails
        // on the duplicate member, so a step must run once per node.
        EXPECT_EQ(NodeError([&] { step(node.Get(), nullptr); }),
                  std::string("Class ") + className + " already has member HiQuality");
    }
}

// The lists are the values of the automation events. They are picked so that the lowest body type
// and the centre of both pitch ranges are among them: 3 for Octave and 12 for Transpose.
TPtr<LAbstractNode> Trisklen127() {
    TPtr<LAbstractNode> node = Compound("Trisklen");
    EnumTimeable(*node, "BodyType", {0, 1, 3});
    FloatTimeable(*node, "Octave", {3.0f, 7.0f});
    FloatTimeable(*node, "Transpose", {12.0f, 0.0f});
    return node;
}

// One old enum is split in two: body type 0 becomes "off" in the new toggle, and the types from 1
// on become "on" with their number lowered by one. The events of the toggle follow those of
// BodyType one for one.
TEST(TranslateV127, TheBodyTypeGainsItsToggleAndOctavesAreCentred) {
    const TPtr<LAbstractNode> node = Trisklen127();
    TranslateV127(node.Get(), nullptr);
    const TPtr<LAbstractNode> expected = Compound("Trisklen");
    // Old 0, 1, 3 become 0, 0, 2. Types 0 and 1 now share the number 0, and just the toggle, with
    // false for the first and true for the second, tells them apart.
    EnumTimeable(*expected, "BodyType", {0, 0, 2});
    // Octave is lowered by 3, so 3 becomes 0 and 7 becomes 4.
    FloatTimeable(*expected, "Octave", {0.0f, 4.0f});
    // Transpose is lowered by 12, so 12 becomes 0 and 0 becomes -12.
    FloatTimeable(*expected, "Transpose", {0.0f, -12.0f});
    BoolTimeable(*expected, "BodyToggle", {false, true, true});
    EXPECT_EQ(ExactDifferenceOf(*node, *expected), "");
    // Each of the three members is required. Every round starts from a fresh tree so that one
    // member alone is missing and the error names that one.
    for (const char *removed : {"BodyType", "Octave", "Transpose"}) {
        const TPtr<LAbstractNode> partial = Trisklen127();
        partial->RemoveMember(removed);
        EXPECT_EQ(NodeError([&] { TranslateV127(partial.Get(), nullptr); }),
                  std::string("Member \"") + removed + "\" of Class Trisklen is missing");
    }
}

// Builds the flat shape before step 129. The ids run on over both groups, 0 and 1 for the
// connections and 2 and 3 for the amounts, so that each part can be recognised after it has moved.
TPtr<LAbstractNode> ModDestination(const char *className) {
    TPtr<LAbstractNode> node = Compound(className);
    std::int32_t id = 0;
    for (const char *name : {"Connections[0]", "Connections[1]", "Amounts[0]", "Amounts[1]"})
        node->AddNewCompoundMember("ModConnectionPart", name)->AddInt("Id", id++);
    // A member the step has no business with. It comes last here and first after the step, because
    // the four parts are taken out and the pairs are appended.
    node->AddInt("Feedback", 5);
    return node;
}

// Parts with the same index are joined: Connections[i] and Amounts[i] become Connection and Amount
// of ModConnections[i]. The nodes keep their class and content and change just their name and
// parent.
TEST(TranslateV129, ConnectionsAndAmountsPairUpInModConnections) {
    for (const char *className : {"VandrelModDst", "VandrelModDstWithFeedback"}) {
        const TPtr<LAbstractNode> node = ModDestination(className);
        LAbstractNode *secondAmount = node->Member("Amounts[1]");
        TranslateV129(node.Get(), nullptr);
        const TPtr<LAbstractNode> expected = Compound(className);
        expected->AddInt("Feedback", 5);
        for (std::int32_t i = 0; i < 2; ++i) {
            LAbstractNode *connection =
                expected->AddNewCompoundMember("ModConnection", i == 0 ? "ModConnections[0]" : "ModConnections[1]");
            connection->AddNewCompoundMember("ModConnectionPart", "Connection")->AddInt("Id", i);
            // The amounts were numbered after the two connections, so pair 1 holds the connection
            // with id 1 and the amount with id 3.
            connection->AddNewCompoundMember("ModConnectionPart", "Amount")->AddInt("Id", i + 2);
        }
        EXPECT_EQ(ExactDifferenceOf(*node, *expected), "") << className;
        EXPECT_EQ(MemberNames(*node), (TNames{"Feedback", "ModConnections[0]", "ModConnections[1]"}));
        EXPECT_EQ(MemberNames(*node->Member("ModConnections[1]")), (TNames{"Connection", "Amount"}));
        // The pointer taken before the step shows that the amount was moved, not rebuilt.
        EXPECT_EQ(node->NodeAtPath("ModConnections[1]/Amount"), secondAmount);
    }
    // A connection without its amount is an error, not a pair with one half.
    const TPtr<LAbstractNode> partial = ModDestination("VandrelModDst");
    partial->RemoveMember("Amounts[1]");
    EXPECT_EQ(NodeError([&] { TranslateV129(partial.Get(), nullptr); }),
              "Member \"Amounts[1]\" of Class VandrelModDst is missing");
}

// Old waveforms 1 to 5 become number 22 and are described by harmonics instead. Those from 6 on
// close the gap by moving down by 5, so 6 becomes 1, 8 becomes 3 and 12 becomes 7. The values 0
// and -1 stay. UserHarmonics is added just when one of the five occurs.
TEST(TranslateV130, SpecialWaveformsBecomeUserHarmonics) {
    using THarmonics = std::vector<std::pair<const char *, float>>;
    struct Case {
        std::vector<std::int32_t> waves;
        // The WaveForm values after the step, event for event.
        std::vector<std::int32_t> rewritten;
        THarmonics harmonics; // in member order; none: no harmonics are added
    };
    // There is one set of harmonics per node, so the first event with a waveform from 1 to 5
    // decides. In the first case that is 3, which gives harmonic 10 an amplitude of 0.01; the
    // later 1 becomes 22 as well but adds nothing. The fourth and fifth cases show sets with two
    // extra harmonics and with 5 winning over a later 1.
    const std::vector<Case> cases = {
        {{0, 3, 8, 1}, {0, 22, 3, 22}, {{"Harmonics[0]", 0.99f}, {"Harmonics[10]", 0.01f}}},
        {{1}, {22}, {{"Harmonics[0]", 0.99f}, {"Harmonics[31]", 0.005f}}},
        {{6, 2, 5}, {1, 22, 22}, {{"Harmonics[0]", 0.99f}, {"Harmonics[2]", 0.05f}}},
        {{4, 4}, {22, 22}, {{"Harmonics[0]", 0.99f}, {"Harmonics[3]", 0.03f}, {"Harmonics[14]", 0.03f}}},
        {{5, 1}, {22, 22}, {{"Harmonics[0]", 0.99f}, {"Harmonics[19]", 0.04f}}},
        {{0, 6, 12, -1}, {0, 1, 7, -1}, {}},
        {{}, {}, {}}};
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> node = Compound("QuellanQuellan");
        EnumTimeable(*node, "WaveForm", c.waves);
        TranslateV130(node.Get(), nullptr);
        const TPtr<LAbstractNode> expected = Compound("QuellanQuellan");
        EnumTimeable(*expected, "WaveForm", c.rewritten);
        // Collected while the expected tree is built, so that the order of the harmonics is
        // checked in its own right below.
        TNames order;
        if (!c.harmonics.empty()) {
            LAbstractNode *harmonics = expected->AddNewCompoundMember("QuellanUserHarmonics", "UserHarmonics");
            for (const auto &[name, amplitude] : c.harmonics) {
                harmonics->AddNewCompoundMember("UserFloat", name)->AddFloat("Value", amplitude);
                order.push_back(name);
            }
        }
        EXPECT_EQ(ExactDifferenceOf(*node, *expected), "") << c.waves.size();
        if (!order.empty()) {
            EXPECT_EQ(MemberNames(*node->Member("UserHarmonics")), order);
        }
    }
    // The waveform itself is required; an empty event list, as in the last case above, is
    // accepted.
    const TPtr<LAbstractNode> bare = Compound("QuellanQuellan");
    EXPECT_EQ(NodeError([&] { TranslateV130(bare.Get(), nullptr); }),
              "Member \"WaveForm\" of Class QuellanQuellan is missing");
}

// All fourteen old types are given in one go, so the result can be read as the table itself: 1
// becomes 3, 2 becomes 4, 3 becomes 7, and the types 8 to 13 all fall back to 0.
TEST(TranslateV131, FilterTypesMoveToTheirNewPlaces) {
    const TPtr<LAbstractNode> node = Compound("QuellanFilter");
    EnumTimeable(*node, "Type", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    TranslateV131(node.Get(), nullptr);
    EXPECT_EQ(event_testing::EventValues<std::int32_t>(*node->Member("Type")),
              (std::vector<std::int32_t>{0, 3, 4, 7, 8, 11, 12, 13, 0, 0, 0, 0, 0, 0}));
    // The nearest values outside the table on both sides. They are refused and not clamped, unlike
    // the colours of step 136.
    for (std::int32_t odd : {14, -1}) {
        const TPtr<LAbstractNode> filter = Compound("QuellanFilter");
        EnumTimeable(*filter, "Type", {1, odd});
        EXPECT_EQ(NodeError([&] { TranslateV131(filter.Get(), nullptr); }), "Enum value out of range") << odd;
        // The valid event in front was already changed from 1 to 3 when the error came. The step
        // does not undo its work, so a node that failed must not be put through it again.
        EXPECT_EQ(event_testing::EventValues<std::int32_t>(*filter->Member("Type")).front(), 3);
    }
}

// The old Selection stays, and its two ends are copied into a second member: Start becomes
// AnchorTime and End becomes OtherTime. The end lies before the start here, which pins that the
// two are taken over as they are and not sorted.
TEST(TranslateV132, TheSelectionIsAlsoKeptAsATimeSelection) {
    for (const char *className : {"Clip", "AudioClip", "MidiClip", "Song", "ArrangerSong", "OxilDocument"}) {
        const TPtr<LAbstractNode> node = Compound(className);
        LAbstractNode *selection = node->AddNewCompoundMember("Selection", "Selection");
        AddValue(*selection, "Double", "Start", 1.5);
        AddValue(*selection, "Double", "End", -4.25);
        TranslateV132(node.Get(), nullptr);
        const TPtr<LAbstractNode> expected = Compound(className);
        LAbstractNode *kept = expected->AddNewCompoundMember("Selection", "Selection");
        AddValue(*kept, "Double", "Start", 1.5);
        AddValue(*kept, "Double", "End", -4.25);
        LAbstractNode *time = expected->AddNewCompoundMember("TimeSelection", "TimeSelection");
        AddValue(*time, "Double", "AnchorTime", 1.5);
        AddValue(*time, "Double", "OtherTime", -4.25);
        EXPECT_EQ(ExactDifferenceOf(*node, *expected), "") << className;
    }
    // Without a selection there is nothing to copy, and no empty TimeSelection is made.
    const TPtr<LAbstractNode> unselected = Compound("Clip");
    TranslateV132(unselected.Get(), nullptr);
    EXPECT_EQ(MemberNames(*unselected), TNames{});
    const TPtr<LAbstractNode> open = Compound("Clip");
    AddValue(*open->AddNewCompoundMember("Selection", "Selection"), "Double", "Start", 1.0);
    EXPECT_EQ(NodeError([&] { TranslateV132(open.Get(), nullptr); }), "Member \"End\" of Class Selection is missing");
    // The missing end is noticed before the new member is attached, so the failed clip holds no
    // half-filled TimeSelection.
    EXPECT_EQ(MemberNames(*open), TNames{"Selection"});
}

// A plug-in parameter of the class, with a stored id when id is not negative.
void AddPluginParameter(LAbstractNode &list, const char *className, std::int32_t id, const char *valueClass) {
    // The current count as the position appends the element, so parameters stand in the order of
    // the calls.
    LAbstractNode *parameter = list.AddNewElement(className, NNodeKind::kCompound, list.Count());
    if (id >= 0)
        parameter->AddInt("ParameterId", id);
    parameter->AddNewCompoundMember(valueClass, "ParameterValue");
}

// The expected counterpart of AddPluginParameter. The id is now a wrapped value and not a plain
// Int, it stands behind the parameter value, and it is present on every parameter.
void AddNewPluginParameter(LAbstractNode &list, const char *className, std::int32_t id, const char *valueClass) {
    LAbstractNode *parameter = list.AddNewElement(className, NNodeKind::kCompound, list.Count());
    parameter->AddNewCompoundMember(valueClass, "ParameterValue");
    SAddRemoteableInt(*parameter, "ParameterId", id);
    // The element is already in the list at this point, so the count less one is its own position.
    SAddRemoteableInt(*parameter, "VisualIndex", list.Count() - 1);
}

// The value class is chosen from the old value class alone, and the id is kept if there is one. A
// float parameter without an id gets its position in the list as id. VisualIndex is the position
// in every case.
TEST(TranslateV134, PluginParametersGetIdsPositionsAndPluginValueClasses) {
    for (const char *className : {"PluginDevice", "AuPluginDevice"}) {
        // The last parameter is tried without an id, where it gets its position 3, and with the id
        // 17, which differs from the position and must be kept.
        for (std::int32_t lastId : {-1, 17}) {
            const TPtr<LAbstractNode> device = Compound(className);
            LAbstractNode *list = device->AddNewMember("RemoteableList", NNodeKind::kList, "ParameterList");
            AddPluginParameter(*list, "PluginFloatParameter", 5, "TimeableFloat");
            AddPluginParameter(*list, "PluginEnumParameter", 9, "TimeableEnum");
            AddPluginParameter(*list, "PluginFloatParameter", -1, "TimeableEnum");
            AddPluginParameter(*list, "PluginFloatParameter", lastId, "TimeableFloat");
            TranslateV134(device.Get(), nullptr);
            const TPtr<LAbstractNode> expected = Compound(className);
            LAbstractNode *newList = expected->AddNewMember("RemoteableList", NNodeKind::kList, "ParameterList");
            AddNewPluginParameter(*newList, "PluginFloatParameter", 5, "TimeablePluginFloat");
            AddNewPluginParameter(*newList, "PluginEnumParameter", 9, "TimeablePluginEnum");
            // A float parameter that holds an enum value: it may lack an id because of its own
            // class, so it gets position 2, while its value becomes TimeablePluginEnum because of
            // the value's class.
            AddNewPluginParameter(*newList, "PluginFloatParameter", 2, "TimeablePluginEnum");
            AddNewPluginParameter(*newList, "PluginFloatParameter", lastId < 0 ? 3 : lastId, "TimeablePluginFloat");
            EXPECT_EQ(ExactDifferenceOf(*device, *expected), "") << className << " " << lastId;
            // The old plain ParameterId stood in front of the value. It was removed and the
            // wrapped one appended, so the value comes first now.
            EXPECT_EQ(MemberNames(*list->ElementAt(0)), (TNames{"ParameterValue", "ParameterId", "VisualIndex"}));
        }
    }
    struct Case {
        const char *className;
        std::int32_t id;
        const char *valueClass;
        std::string error;
    };
    // The class test heeds case, so "pluginFloatParameter" does not count as a float parameter. A
    // value class that is already the new one is refused like any other unknown class, so an
    // element cannot be converted twice.
    const std::vector<Case> failures = {
        {"PluginEnumParameter", -1, "TimeableEnum", "Only plugin float parameters can exist without parameter id."},
        {"pluginFloatParameter", -1, "TimeableFloat", "Only plugin float parameters can exist without parameter id."},
        {"PluginFloatParameter", 4, "TimeableBool", "Unknown plugin parameter type."},
        {"PluginFloatParameter", -1, "TimeablePluginFloat", "Unknown plugin parameter type."}};
    for (const Case &c : failures) {
        const TPtr<LAbstractNode> device = Compound("PluginDevice");
        LAbstractNode *list = device->AddNewMember("RemoteableList", NNodeKind::kList, "ParameterList");
        // A good element in front of the bad one shows how far the step got before it stopped.
        AddPluginParameter(*list, "PluginFloatParameter", -1, "TimeableFloat");
        AddPluginParameter(*list, c.className, c.id, c.valueClass);
        EXPECT_EQ(NodeError([&] { TranslateV134(device.Get(), nullptr); }), c.error) << c.className;
        // The elements before the failing one stay converted.
        EXPECT_EQ(list->ElementAt(0)->Member("ParameterValue")->ClassId().Name(), TString("TimeablePluginFloat"));
    }
    // The list is required even for a device that has no parameters.
    const TPtr<LAbstractNode> listless = Compound("PluginDevice");
    EXPECT_EQ(NodeError([&] { TranslateV134(listless.Get(), nullptr); }),
              "Member \"ParameterList\" of Class PluginDevice is missing");
}

// The flag is added as a plain Bool straight on the preset, without a wrapper node around it.
TEST(TranslateV135, PresetsSayTheyDidNotStoreAllParameters) {
    for (const char *className : {"PluginPreset", "AuPreset", "VstPreset"}) {
        const TPtr<LAbstractNode> preset = Compound(className);
        TranslateV135(preset.Get(), nullptr);
        const TPtr<LAbstractNode> expected = Compound(className);
        expected->AddBool("StoredAllParameters", false);
        EXPECT_EQ(ExactDifferenceOf(*preset, *expected), "") << className;
    }
}

TEST(TranslateV136, ClipColoursMoveToTheNewPaletteOrder) {
    // The old table, column by column; indexes outside it count as its ends.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {12, 0},  {0, 23},  {-5, 23}, {60, 11}, {47, 11},        {11, 23},       {7, 8},   {9, 21},
        {14, 39}, {21, 34}, {24, 48}, {27, 25}, {34, 47},        {36, 45},       {37, 40}, {38, 13},
        {39, 51}, {43, 55}, {45, 59}, {46, 10}, {INT32_MIN, 23}, {INT32_MAX, 11}};
    // The lowest and highest values show the clamping: -5 and INT32_MIN give 23 just as 0 does,
    // and 60 and INT32_MAX give 11 just as 47 does, so no stored number leads to an error.
    for (const auto &[old, renumbered] : cases) {
        for (const char *className : {"Clip", "AudioClip", "MidiClip"}) {
            const TPtr<LAbstractNode> clip = Compound(className);
            SAddRemoteableInt(*clip, "ColorIndex", old);
            TranslateV136(clip.Get(), nullptr);
            EXPECT_EQ(IntAt(*clip, "ColorIndex/Value"), renumbered) << old;
        }
    }
    // The colour is required on a clip; there is no default for a missing one.
    const TPtr<LAbstractNode> clip = Compound("Clip");
    EXPECT_EQ(NodeError([&] { TranslateV136(clip.Get(), nullptr); }), "Member \"ColorIndex\" of Class Clip is missing");
}

// Picks which of the optional parts an old MIDI mapping has, so that one builder can make the
// different shapes step 137 has to accept.
struct TKeyMidi {
    bool noteMember; // the note flag as a plain Bool "Note", else as "IsNote" {Value}
    bool range;
    bool relative;
    bool mapMode;
};

// Builds the shape before step 137: the key text lies in Key/KeyString and the MIDI values lie in
// Midi, each of them wrapped in a node with a Value, except for the note flag in its plain form.
TPtr<LAbstractNode> OldKeyMidi(const TKeyMidi &k) {
    TPtr<LAbstractNode> node = Compound("RemoteableKeyMidi");
    AddString(*node->AddNewCompoundMember("KeyMapping", "Key")->AddNewCompoundMember("RemoteableString", "KeyString"),
              "Value", u"F1");
    LAbstractNode *midi = node->AddNewCompoundMember("MidiMapping", "Midi");
    if (k.noteMember)
        midi->AddBool("Note", true);
    else
        SAddRemoteableBool(*midi, "IsNote", true);
    SAddRemoteableInt(*midi, "Channel", 3);
    SAddRemoteableInt(*midi, "NoteOrController", 64);
    // The two ends of the range are added together; the step expects the upper one wherever the
    // lower one is.
    if (k.range) {
        SAddRemoteableInt(*midi, "LowerRangeNote", 12);
        SAddRemoteableInt(*midi, "UpperRangeNote", 96);
    }
    if (k.relative)
        SAddRemoteableBool(*midi, "ControllerIsRelative", true);
    if (k.mapMode)
        SAddRemoteableInt(*midi, "ControllerMapMode", 2);
    return node;
}

// The two nested mappings are dissolved: their values become plain members of the node itself, the
// wrappers go, and so do Key and Midi. Optional parts that were missing stay missing and get no
// default.
TEST(TranslateV137, KeyAndMidiMappingBecomePlainMembersOfTheNode) {
    for (const TKeyMidi &k : std::vector<TKeyMidi>{{true, true, true, true},
                                                   {false, false, false, false},
                                                   {false, true, false, true},
                                                   {true, false, true, false}}) {
        const TPtr<LAbstractNode> node = OldKeyMidi(k);
        TranslateV137(node.Get(), nullptr);
        const TPtr<LAbstractNode> expected = Compound("RemoteableKeyMidi");
        AddString(*expected, "PersistentKeyString", u"F1");
        // Both old forms of the note flag end as the same plain Bool.
        expected->AddBool("IsNote", true);
        expected->AddInt("Channel", 3);
        expected->AddInt("NoteOrController", 64);
        // The order is fixed by the step and does not depend on which form the note flag had.
        // Optional members are appended in the same sequence as in the old mapping.
        TNames order = {"PersistentKeyString", "IsNote", "Channel", "NoteOrController"};
        if (k.range) {
            expected->AddInt("LowerRangeNote", 12);
            expected->AddInt("UpperRangeNote", 96);
            order.insert(order.end(), {"LowerRangeNote", "UpperRangeNote"});
        }
        if (k.relative) {
            expected->AddBool("ControllerIsRelative", true);
            order.push_back("ControllerIsRelative");
        }
        if (k.mapMode) {
            expected->AddInt("ControllerMapMode", 2);
            order.push_back("ControllerMapMode");
        }
        EXPECT_EQ(ExactDifferenceOf(*node, *expected), "") << k.noteMember << k.range << k.relative << k.mapMode;
        EXPECT_EQ(MemberNames(*node), order);
    }
    struct Case {
        const char *removed; // below "Midi", or the node's "Key"
        std::string error;
    };
    for (const Case &c :
         std::vector<Case>{{"Key", "Member \"Key\" of Class RemoteableKeyMidi is missing"},
                           {"Channel", "Member \"Channel\" of Class MidiMapping is missing"},
                           {"UpperRangeNote", "Member \"UpperRangeNote\" of Class MidiMapping is missing"},
                           {"IsNote", "Member \"IsNote\" of Class MidiMapping is missing"}}) {
        // The range is on so that its upper end can be taken away alone. The flag is in its IsNote
        // form, because the error names IsNote when neither form is found.
        const TPtr<LAbstractNode> node = OldKeyMidi({false, true, false, false});
        if (std::string(c.removed) == "Key")
            node->RemoveMember("Key");
        else
            node->Member("Midi")->RemoveMember(c.removed);
        EXPECT_EQ(NodeError([&] { TranslateV137(node.Get(), nullptr); }), c.error) << c.removed;
    }
}

// The old numbers count from one and the ids from zero: 2 becomes 1 and 1 becomes 0. Zero and
// negative numbers mean no groove and add nothing. The old Groove value stays in the clip either
// way.
TEST(TranslateV138, GrooveNumbersFromOneOnBecomeGrooveIds) {
    for (const auto &[groove, id] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{0, -2}, {2, 1}, {1, 0}, {-3, -2}, {40, 39}}) {
        const TPtr<LAbstractNode> clip = Compound("MidiClip");
        SAddRemoteableInt(*clip, "Groove", groove);
        TranslateV138(clip.Get(), nullptr);
        const TPtr<LAbstractNode> expected = Compound("MidiClip");
        SAddRemoteableInt(*expected, "Groove", groove);
        // The marker belongs to this test alone. It cannot clash with a real result, because the
        // ids made from numbers of one or more are zero or greater.
        if (id != -2) // -2: no groove settings
            SAddRemoteableInt(*expected->AddNewCompoundMember("ClipGrooveSettings", "GrooveSettings"), "GrooveId", id);
        EXPECT_EQ(ExactDifferenceOf(*clip, *expected), "") << groove;
    }
    // A clip without the old member is left alone, so the step can run on clip classes that have
    // no groove.
    const TPtr<LAbstractNode> plain = Compound("Clip");
    TranslateV138(plain.Get(), nullptr);
    EXPECT_EQ(MemberNames(*plain), TNames{});
}

// The units are counted from zero, so the fourth one is Quellan[3]. The node moves there as it is
// and goes behind the unit's own members.
TEST(TranslateV139, TheGlobalFeedbackMovesToTheFourthUnit) {
    const TPtr<LAbstractNode> node = Compound("Quellan");
    LAbstractNode *globals = node->AddNewCompoundMember("QuellanGlobals", "Globals");
    LAbstractNode *feedback = globals->AddNewCompoundMember("UserFloat", "Feedback");
    globals->AddInt("Other", 2);
    node->AddNewCompoundMember("QuellanUnit", "Quellan[3]")->AddInt("Unit", 3);
    TranslateV139(node.Get(), nullptr);
    EXPECT_EQ(MemberNames(*node->Member("Globals")), TNames{"Other"});
    EXPECT_EQ(MemberNames(*node->Member("Quellan[3]")), (TNames{"Unit", "Feedback"}));
    EXPECT_EQ(node->NodeAtPath("Quellan[3]/Feedback"), feedback);

    // Without the feedback the fourth unit is not needed.
    const TPtr<LAbstractNode> plain = Compound("Quellan");
    plain->AddNewCompoundMember("QuellanGlobals", "Globals");
    TranslateV139(plain.Get(), nullptr);
    EXPECT_EQ(MemberNames(*plain), TNames{"Globals"});
    // The unit is looked up just when there is a feedback to move, and then it has to exist.
    const TPtr<LAbstractNode> unitless = Compound("Quellan");
    unitless->AddNewCompoundMember("QuellanGlobals", "Globals")->AddNewCompoundMember("UserFloat", "Feedback");
    EXPECT_EQ(NodeError([&] { TranslateV139(unitless.Get(), nullptr); }),
              "Member \"Quellan[3]\" of Class Quellan is missing");
    // Globals is required in any case, because the step must look into it to know whether there is
    // a feedback.
    const TPtr<LAbstractNode> bare = Compound("Quellan");
    EXPECT_EQ(NodeError([&] { TranslateV139(bare.Get(), nullptr); }), "Member \"Globals\" of Class Quellan is missing");
}

// A target is changed when it starts with the external device prefix, has a further slash behind
// the device name, and that name is one of the known translations. The part from the last slash on
// is kept, so "/All Channels" and a bare "/" survive.
TEST(TranslateV141, TheComputerKeyboardInputHasOneNameInEveryLanguage) {
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"MidiIn/External.Dev:Clavier Ordinateur/1", u"MidiIn/External.Dev:Computer Keyboard/1"},
        {u"MidiIn/External.Dev:Rechnertastatur/All Channels", u"MidiIn/External.Dev:Computer Keyboard/All Channels"},
        {u"MidiIn/External.Dev:Teclado de la computadora/", u"MidiIn/External.Dev:Computer Keyboard/"},
        {u"MidiIn/External.Dev:\u30B3\u30F3\u30D4\u30E5\u30FC\u30BF\u306E\u30AD\u30FC\u30DC\u30FC\u30C9/16",
         u"MidiIn/External.Dev:Computer Keyboard/16"},
        // the name after the last colon before the slash
        {u"MidiIn/External.Dev:Port 2:Rechnertastatur/3", u"MidiIn/External.Dev:Computer Keyboard/3"},
        // no slash after the name: the last slash is the prefix's
        {u"MidiIn/External.Dev:Rechnertastatur", u"MidiIn/External.Dev:Rechnertastatur"},
        {u"MidiIn/External.Dev:rechnertastatur/1", u"MidiIn/External.Dev:rechnertastatur/1"},
        {u"MidiIn/External.Dev:Clavier Ordinateur/a/b", u"MidiIn/External.Dev:Clavier Ordinateur/a/b"},
        {u"MidiIn/External.Dev:Computer Keyboard/1", u"MidiIn/External.Dev:Computer Keyboard/1"},
        {u"MidiIn/External.Dev:Kadrillo/1", u"MidiIn/External.Dev:Kadrillo/1"},
        {u"MidiIn/External.Dev", u"MidiIn/External.Dev"},
        {u"MidiIn/Track.3/Clavier Ordinateur/1", u"MidiIn/Track.3/Clavier Ordinateur/1"},
        {u"", u""}};
    // Whatever does not match is passed through unchanged and without an error: other spellings,
    // other devices, other prefixes and the empty text. With two slashes after the name, the last
    // one counts, so the name read is "Clavier Ordinateur/a", which is not known.
    for (const auto &[old, renamed] : cases) {
        const TPtr<LAbstractNode> node = Compound("Routable");
        AddString(*node->AddNewCompoundMember("RemoteableString", "Target"), "Value", old.c_str());
        TranslateV141(node.Get(), nullptr);
        EXPECT_EQ(StringAt(*node, "Target/Value"), TString(renamed)) << TString(old).ToStdString();
    }
    // An empty target is accepted, but a node without one is not.
    const TPtr<LAbstractNode> node = Compound("Routable");
    EXPECT_EQ(NodeError([&] { TranslateV141(node.Get(), nullptr); }), "Member \"Target\" of Class Routable is missing");
}

// Shows that the table brings each step to the nodes of its classes wherever they lie in the tree:
// step 124 to the track, steps 136 and 138 to the clip inside it.
TEST(VersionSteps124To141, RunInTheTableOverADocument) {
    const TPtr<LAbstractNode> root = Compound("OxilDocument");
    LAbstractNode *tracks = root->AddNewMember("RemoteableList", NNodeKind::kList, "Tracks");
    // The pointer returned by Track124 goes out of scope with this statement, so from here on the
    // track is reached through the list.
    tracks->InsertElement(Track124("AudioTrack", u"Audio").Get(), 0, LAbstractNode::kNewId);
    LAbstractNode *clip = tracks->ElementAt(0)->AddNewCompoundMember("MidiClip", "Clip");
    SAddRemoteableInt(*clip, "ColorIndex", 12);
    SAddRemoteableInt(*clip, "Groove", 2);
    // The document is given as version 123, which lies before all three steps, so all three are
    // due.
    step_testing::RunSteps(step_testing::EntriesOf({124, 136, 138}), *root, 123);
    // The results are those of the single tests: the default name Audio becomes empty, colour 12
    // becomes 0, and groove number 2 becomes id 1.
    EXPECT_EQ(StringAt(*root, "Tracks/0/Name/UserName/Value"), TString());
    EXPECT_EQ(IntAt(*root, "Tracks/0/Clip/ColorIndex/Value"), 0);
    EXPECT_EQ(IntAt(*root, "Tracks/0/Clip/GrooveSettings/GrooveId/Value"), 1);
}

} // namespace
} // namespace NDocumentVersions
