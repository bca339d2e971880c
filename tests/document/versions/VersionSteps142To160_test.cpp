/*
 * Checks the version steps 142 to 160 on small node trees, each compared with a tree written out
 * in the new shape or searched for single values. The larger part of the code serves step 142,
 * which turns the groove numbers of clips into a pool of grooves: TSongGrooves describes a song,
 * Song142 builds it, and Expected142 builds the result from the same description, with AddGroove
 * for the pool. Steps 145 and 153 read the document root as well as their own node, so they are
 * given a song as second argument. The last test runs these root-reading steps through the table,
 * where the pool made for the song must be in place before its clips are looked at.
 */
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/VersionSteps.h"
#include "exact_tree_testing.h"
#include "step_runner.h"
#include "timeable_trees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AddString;
using step_testing::AddValue;
using step_testing::Compound;
using step_testing::EnumTimeable;
using step_testing::ExactDifferenceOf;
using step_testing::FloatTimeable;
using step_testing::IntAt;
using step_testing::MemberNames;
using step_testing::NodeError;
using step_testing::Value;

using TNames = std::vector<std::string>;

// The time on the host's grid of 3843840 steps per beat, halves away from zero: half a step is added
// (fused), then whole steps are kept.
double OnGrid(double time) {
    // The sign is set aside and multiplied back at the end, so that the floor works on a positive
    // number and negative times round as the mirror image of positive ones.
    const double s = time >= 0.0 ? 1.0 : -1.0;
    // For 2/3 x 0.25 the product is about 640640.5 after the half step was added. The floor makes
    // it 640640, and 640640 / 3843840 is a sixth.
    return std::floor(std::abs(std::fma(s, 1.3007825507825508e-07, time)) * 3843840.0) / 3843840.0 * s;
}

// Describes a song for step 142 in one short line of a case table. The defaults stand for a song
// in which nothing but the clips speaks for grooves: the global amount is 0, no key or channel is
// mapped, and there is no arpeggiator.
struct TSongGrooves {
    TSongGrooves(std::vector<std::int32_t> clips, std::vector<float> amountEvents = {0.0f, 0.0f},
                 std::optional<std::u16string> key = std::nullopt, std::optional<std::int32_t> channel = std::nullopt,
                 std::vector<std::int32_t> arpeggiator = {})
        : clipGrooves(std::move(clips)), amounts(std::move(amountEvents)), keyString(std::move(key)),
          keyChannel(channel), arpeggiatorGroove(std::move(arpeggiator)) {}

    std::vector<std::int32_t> clipGrooves; // one MIDI clip per number, each on a track of its own
    // The values of the events of GlobalGrooveAmount. One event other than 0 is enough for the
    // amount to count as in use.
    std::vector<float> amounts;
    // Without a value the member PersistentKeyString is not made. That is a different case from
    // the text "No Key", which is stored but also means that no key is mapped.
    std::optional<std::u16string> keyString;
    // The channel of the same key mapping; -1 stands for no channel. The mapping node is made when
    // either this or the key text is given.
    std::optional<std::int32_t> keyChannel;
    std::vector<std::int32_t> arpeggiatorGroove; // events; empty: no arpeggiator
};

// Builds the song before step 142. The same function also builds the base of the expected song, so
// a change of shape here goes into both sides of the comparison. With converted set, the song gets
// an empty pool, which is all it takes to make the step leave it alone.
TPtr<LAbstractNode> Song142(const TSongGrooves &s, bool converted = false) {
    TPtr<LAbstractNode> song = Compound("Song");
    LAbstractNode *master = song->AddNewCompoundMember("MasterTrack", "MasterTrack")
                                ->AddNewCompoundMember("MasterChain", "MasterChain")
                                ->AddNewCompoundMember("MasterDevice", "MasterDevice");
    // The reference is kept because the key mapping hangs below the amount itself and not below
    // the master device.
    LAbstractNode &amount = FloatTimeable(*master, "GlobalGrooveAmount", s.amounts);
    if (s.keyString || s.keyChannel) {
        LAbstractNode *keys = amount.AddNewCompoundMember("RemoteableKeyMidi", "KeyMidi");
        if (s.keyString)
            AddString(*keys, "PersistentKeyString", s.keyString->c_str());
        if (s.keyChannel)
            keys->AddInt("Channel", *s.keyChannel);
    }
    LAbstractNode *tracks = song->AddNewMember("RemoteableList", NNodeKind::kList, "Tracks");
    // One track per clip makes the position of a track equal to the position of its clip's number
    // in clipGrooves. Expected142 relies on that when it sets the ids.
    for (std::int32_t groove : s.clipGrooves) {
        LAbstractNode *clip = tracks->AddNewElement("MidiTrack", NNodeKind::kCompound, tracks->Count())
                                  ->AddNewCompoundMember("MidiClip", "Clip");
        SAddRemoteableInt(*clip->AddNewCompoundMember("ClipGrooveSettings", "GrooveSettings"), "GrooveId", groove);
    }
    // The arpeggiator's track comes after those of the clips, so it does not shift their
    // positions.
    if (!s.arpeggiatorGroove.empty()) {
        LAbstractNode *arpeggiator = tracks->AddNewElement("MidiTrack", NNodeKind::kCompound, tracks->Count())
                                         ->AddNewCompoundMember("MidiArpeggiator", "Arpeggiator");
        EnumTimeable(*arpeggiator, "Groove", s.arpeggiatorGroove);
    }
    if (converted)
        song->AddNewCompoundMember("GroovePool", "GroovePool");
    return song;
}

void AddDouble(LAbstractNode &node, const char *name, double value) { AddValue(node, "Double", name, value); }

// A swing groove as a song's pool holds it, written out member by member.
void AddGroove(LAbstractNode &grooves, const char16_t *name, std::int32_t grid, double loopEnd) {
    // The count as position appends the groove, so the pool has the order of the calls.
    LAbstractNode *groove = grooves.AddNewElement("Groove", NNodeKind::kCompound, grooves.Count());
    AddString(*groove->AddNewCompoundMember("RemoteableString", "Name"), "Value", name);
    groove->AddNewCompoundMember("RemoteableEnum", "Grid")->AddInt("Value", grid);
    for (const auto &[member, value] : std::vector<std::pair<const char *, float>>{
             {"QuantizationAmount", 0.0f}, {"TimingAmount", 100.0f}, {"RandomAmount", 0.0f}, {"VelocityAmount", 0.0f}})
        groove->AddNewCompoundMember("UserFloat", member)->AddFloat("Value", value);
    // The clip sits in a slot: the slot node holds a list called Value, and the clip is the first
    // element of that list. That is why paths to its content run through Clip/Value/0.
    LAbstractNode *clip = groove->AddNewCompoundMember("RemoteableSlot", "Clip")
                              ->AddNewMember("Slot<Compound>", NNodeKind::kList, "Value")
                              ->AddNewElement("MidiClip", NNodeKind::kCompound, 0);
    // The clip bears the same name as its groove.
    AddString(*clip->AddNewCompoundMember("RemoteableString", "Name"), "Value", name);
    LAbstractNode *loop = clip->AddNewCompoundMember("Loop", "Loop");
    AddDouble(*loop->AddNewCompoundMember("RemoteableDouble", "LoopStart"), "Value", 0.0);
    AddDouble(*loop->AddNewCompoundMember("RemoteableDouble", "LoopEnd"), "Value", loopEnd);
    loop->AddNewCompoundMember("RemoteableBool", "LoopOn")->AddBool("Value", true);
    LAbstractNode *keyTrack = clip->AddNewCompoundMember("MidiNotes", "Notes")
                                  ->AddNewMember("RemoteableList", NNodeKind::kList, "KeyTracks")
                                  ->AddNewElement("KeyTrack", NNodeKind::kCompound, 0);
    keyTrack->AddInt("MidiKey", 36);
    LAbstractNode *notes = keyTrack->AddNewMember("RemoteableArray", NNodeKind::kArray, "Notes");
    // Each groove is two notes, one at the start of the loop and one at two thirds of it, which is
    // where the swing comes from. For Swing 8 with a loop of 1.0 the second note lies at 2/3. The
    // time has to be put on the grid first, because the trees are compared exactly.
    for (double time : {0.0, OnGrid(loopEnd * 2 / 3)}) {
        LAbstractNode *note = notes->AddNewElement("MidiNoteEvent", NNodeKind::kCompound, notes->Count());
        AddDouble(*note, "Time", time);
        AddDouble(*note, "Duration", 0.0625);
        note->AddFloat("Velocity", 127.0f);
        note->AddFloat("OffVelocity", 64.0f);
        note->AddBool("IsEnabled", true);
    }
}

// The three things in which the expected grooves differ; all the rest is the same for each and is
// written by AddGroove.
struct TGroove {
    const char16_t *name;
    std::int32_t grid;
    double loopEnd;
};
// These three stand for the old numbers 0, 1 and 2 in this order. From one to the next the loop is
// halved, and the grid value goes up by 2.
const TGroove kSwing8 = {u"Swing 8", 1, 1.0};
const TGroove kSwing16 = {u"Swing 16", 3, 0.5};
const TGroove kSwing32 = {u"Swing 32", 5, 0.25};

// The song after the step: the global amount set to 1 when the grooves do not stay, the grooves of the
// pool, the clips' new ids by the pool's list ids (position in the pool, or -1 for none).
TPtr<LAbstractNode> Expected142(TSongGrooves s, bool kept, const std::vector<TGroove> &pool,
                                const std::vector<std::int32_t> &clipPositions) {
    // If the grooves are dropped, each event of the global amount becomes 1, the NaN one included.
    // The description was passed by value, so the caller's copy keeps its old amounts for building
    // the input.
    if (!kept)
        for (float &amount : s.amounts)
            amount = 1.0f;
    TPtr<LAbstractNode> song = Song142(s);
    // A song can keep its amount and still have no pool, when none of its numbers belongs to a
    // known groove. Then the GroovePool member is absent, not empty.
    if (!pool.empty()) {
        LAbstractNode *grooves = song->AddNewCompoundMember("GroovePool", "GroovePool")
                                     ->AddNewMember("RemoteableList", NNodeKind::kList, "Grooves");
        for (const TGroove &groove : pool)
            AddGroove(*grooves, groove.name, groove.grid, groove.loopEnd);
    }
    // There must be no more positions than clips, since position i is used for the track with that
    // index. Tracks beyond the list, such as the arpeggiator's, are not touched.
    for (std::size_t i = 0; i < clipPositions.size(); ++i) {
        const std::int32_t position = clipPositions[i];
        // The list gives out the ids, and they need not equal the positions, so the id is asked
        // for from the list once the groove is in it.
        const std::int32_t id = position < 0 ? -1
                                             : song->NodeAtPath("GroovePool/Grooves")
                                                   ->IdOf(song->NodeAtPath("GroovePool/Grooves")->ElementAt(position));
        Value(song->Member("Tracks")
                  ->ElementAt(static_cast<std::int32_t>(i))
                  ->NodeAtPath("Clip/GrooveSettings/GrooveId/Value"))
            .SetValue(id);
    }
    return song;
}

// Pins when the grooves stay. That is so when the clips hold at least two different numbers, or
// when the global amount has an event other than 0, is mapped to a key or channel, or an
// arpeggiator uses a groove. Otherwise the amount is set to 1 and the clips lose their groove.
TEST(TranslateV142, TheSwingGroovesInUseBecomeTheSongsGroovePool) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *what;
        TSongGrooves song;
        // Whether the grooves stay. It is apart from pool, because the pool can be empty in both
        // cases.
        bool kept;
        std::vector<TGroove> pool;
        std::vector<std::int32_t> clipPositions;
    };
    // The pool has one groove for each known number that a clip uses, in ascending order: {2, 2,
    // 0} gives Swing 8 and Swing 32, and the clips point to positions 1, 1, 0. The -1 of a clip
    // without groove counts as a number of its own, so {-1, 0} are two. An arpeggiator's number 2
    // makes the grooves stay but puts no groove into the pool.
    const std::vector<Case> cases = {{"one groove, amount off", {{1, 1, 1}}, false, {}, {-1, -1, -1}},
                                     {"a NaN amount counts as 0", {{1}, {0.0f, nan}}, false, {}, {-1}},
                                     {"no clips", {{}}, false, {}, {}},
                                     {"two grooves", {{0, 2}}, true, {kSwing8, kSwing32}, {0, 1}},
                                     {"ascending numbers", {{2, 2, 0}}, true, {kSwing8, kSwing32}, {1, 1, 0}},
                                     {"no groove counts as a number", {{-1, 0}}, true, {kSwing8}, {-1, 0}},
                                     {"an amount in use", {{1}, {0.0f, 0.5f}}, true, {kSwing16}, {0}},
                                     {"an amount in use without clips", {{}, {-0.25f}}, true, {}, {}},
                                     {"a mapped key", {{1}, {0.0f}, u"F1"}, true, {kSwing16}, {0}},
                                     {"no key", {{1}, {0.0f}, u"No Key", -1}, false, {}, {-1}},
                                     {"a mapped channel", {{1}, {0.0f}, u"No Key", 3}, true, {kSwing16}, {0}},
                                     {"an arpeggiator groove", {{0}, {0.0f}, {}, {}, {0, 2}}, true, {kSwing8}, {0}},
                                     {"an arpeggiator without groove", {{0}, {0.0f}, {}, {}, {0, 0}}, false, {}, {-1}},
                                     // numbers that no swing groove had refer to no groove
                                     {"an unknown number", {{0, 5}}, true, {kSwing8}, {0, -1}},
                                     {"only unknown numbers", {{3, -7}}, true, {}, {-1, -1}}};
    // The same description builds the input and the expected song, so apart from what the step
    // should change both are equal from the start.
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> song = Song142(c.song);
        TranslateV142(song.Get(), nullptr);
        EXPECT_EQ(ExactDifferenceOf(*song, *Expected142(c.song, c.kept, c.pool, c.clipPositions)), "") << c.what;
    }
    // The second note of the shortest groove: 0.25 x 2/3 on the grid.
    const TPtr<LAbstractNode> song = Song142({{2, 0}});
    TranslateV142(song.Get(), nullptr);
    // The clip with number 2 comes first in the song, but the pool is sorted by number, so Swing
    // 32 is at position 1. The full path also pins where in a groove the notes are found.
    const double second =
        Value(song->NodeAtPath("GroovePool/Grooves/1/Clip/Value/0/Notes/KeyTracks/0/Notes/1/Time")).GetValue<double>();
    // Compared for exact equality, since the grid position can be given as the nearest double to a
    // sixth.
    EXPECT_EQ(second, 0.16666666666666666);
}

// Two kinds of song are passed over without an error: one that has a pool already, and one whose
// master device has no global amount. A missing master track or a missing groove on an arpeggiator
// is an error instead.
TEST(TranslateV142, SongsWithAPoolOrWithoutAGlobalAmountAreLeftAlone) {
    const TSongGrooves grooves = {{0, 2}};
    // The numbers 0 and 2 would be turned into a pool of two grooves if the song had none, so an
    // unchanged tree shows that the pool stopped the step.
    const TPtr<LAbstractNode> pooled = Song142(grooves, true);
    TranslateV142(pooled.Get(), nullptr);
    EXPECT_EQ(ExactDifferenceOf(*pooled, *Song142(grooves, true)), "");

    const TPtr<LAbstractNode> amountless = Song142(grooves);
    amountless->NodeAtPath("MasterTrack/MasterChain/MasterDevice")->RemoveMember("GlobalGrooveAmount");
    // The expected tree is the same song with the same member taken away, so the clips must keep
    // their old numbers 0 and 2.
    const TPtr<LAbstractNode> expected = Song142(grooves);
    expected->NodeAtPath("MasterTrack/MasterChain/MasterDevice")->RemoveMember("GlobalGrooveAmount");
    TranslateV142(amountless.Get(), nullptr);
    EXPECT_EQ(ExactDifferenceOf(*amountless, *expected), "");

    const TPtr<LAbstractNode> masterless = Compound("OxilDocument");
    EXPECT_EQ(NodeError([&] { TranslateV142(masterless.Get(), nullptr); }),
              "Member \"MasterTrack\" of Class OxilDocument is missing");
    // One groove number and an amount of 0 do not make the grooves stay by themselves, so it
    // depends on the arpeggiator, and that one has no Groove to read.
    const TPtr<LAbstractNode> arpeggiator = Song142({{1}, {0.0f}});
    arpeggiator->Member("Tracks")
        ->AddNewElement("MidiTrack", NNodeKind::kCompound, 1)
        ->AddNewCompoundMember("MidiArpeggiator", "Arpeggiator");
    EXPECT_EQ(NodeError([&] { TranslateV142(arpeggiator.Get(), nullptr); }),
              "Member \"Groove\" of Class MidiArpeggiator is missing");
}

// A gain with three members, so that a copy can be told from the original by what was left out of
// it.
TPtr<LAbstractNode> GainBand() {
    TPtr<LAbstractNode> gain = Compound("TimeableFloat");
    FloatTimeable(*gain, "Automation", {0.5f});
    gain->AddNewCompoundMember("ModulationTarget", "ModulationTarget")->AddInt("Id", 4);
    gain->AddNewCompoundMember("RemoteableKeyMidi", "KeyMidi")->AddInt("Channel", 2);
    return gain;
}

// One gain for all bands becomes one per band. The original node is renamed to InputGainHigh and
// keeps everything, while the low and middle bands get copies without the modulation target and
// key mapping, so that these two stay with one gain alone.
TEST(TranslateV143, TheGlobalPreGainBecomesThreeBandGains) {
    const TPtr<LAbstractNode> node = Compound("MultibandDynamics");
    node->AddMember(GainBand().Get(), "GlobalPreGain");
    // Fetched from the node after adding, so it is the node that the step will find there.
    LAbstractNode *original = node->Member("GlobalPreGain");
    TranslateV143(node.Get(), nullptr);
    // The copies come first and the original last, although the original was the first to be
    // there.
    EXPECT_EQ(MemberNames(*node), (TNames{"InputGainLow", "InputGainMid", "InputGainHigh"}));
    EXPECT_EQ(node->Member("InputGainHigh"), original);
    EXPECT_EQ(MemberNames(*original), (TNames{"Automation", "ModulationTarget", "KeyMidi"}));
    for (const char *band : {"InputGainLow", "InputGainMid"}) {
        const TPtr<LAbstractNode> expected = GainBand();
        expected->RemoveMember("ModulationTarget");
        expected->RemoveMember("KeyMidi");
        EXPECT_EQ(ExactDifferenceOf(*node->Member(band), *expected), "") << band;
    }
    // The two copies must not share their automation, or a change to one band would change the
    // other.
    EXPECT_NE(node->NodeAtPath("InputGainLow/Automation"), node->NodeAtPath("InputGainMid/Automation"));

    // The key mapping is taken out of the copies by name, so a gain without one is an error and is
    // not passed over.
    const TPtr<LAbstractNode> keyless = Compound("MultibandDynamics");
    keyless->AddMember(GainBand().Get(), "GlobalPreGain");
    keyless->Member("GlobalPreGain")->RemoveMember("KeyMidi");
    EXPECT_EQ(NodeError([&] { TranslateV143(keyless.Get(), nullptr); }),
              "Member \"KeyMidi\" of Class TimeableFloat is missing");
}

// Just the exact text "No Key" is cleared. Another case or a space at the end makes it a different
// text, which is kept.
TEST(TranslateV144, TheNoKeyTextBecomesEmpty) {
    for (const auto &[old, cleaned] : std::vector<std::pair<const char16_t *, const char16_t *>>{
             {u"No Key", u""}, {u"No key", u"No key"}, {u"No Key ", u"No Key "}, {u"F1", u"F1"}, {u"", u""}}) {
        const TPtr<LAbstractNode> node = Compound("RemoteableKeyMidi");
        AddString(*node, "PersistentKeyString", old);
        TranslateV144(node.Get(), nullptr);
        EXPECT_EQ(Value(node->Member("PersistentKeyString")).GetValue<TString>(), TString(cleaned))
            << TString(old).ToStdString();
    }
    // An empty key text is accepted, a missing one is not.
    const TPtr<LAbstractNode> node = Compound("RemoteableKeyMidi");
    EXPECT_EQ(NodeError([&] { TranslateV144(node.Get(), nullptr); }),
              "Member \"PersistentKeyString\" of Class RemoteableKeyMidi is missing");
}

// The scene names are the one measure of how many scenes a song has, so their count is all that
// matters here and the texts may be equal.
TPtr<LAbstractNode> SongWithScenes(std::int32_t scenes) {
    TPtr<LAbstractNode> song = Compound("Song");
    LAbstractNode *names = song->AddNewMember("RemoteableList", NNodeKind::kList, "SceneNames");
    for (std::int32_t i = 0; i < scenes; ++i)
        AddString(*names->AddNewElement("RemoteableString", NNodeKind::kCompound, i), "Value", u"Scene");
    return song;
}

// The track itself does not know the number of scenes; the step reads it from the root. A song
// without scenes still gives the track a Slots list, with nothing in it.
TEST(TranslateV145, AGroupTrackGetsOneSlotPerScene) {
    for (std::int32_t scenes : {5, 1, 0}) {
        const TPtr<LAbstractNode> song = SongWithScenes(scenes);
        const TPtr<LAbstractNode> track = Compound("GroupTrack");
        TranslateV145(track.Get(), song.Get());
        const TPtr<LAbstractNode> expected = Compound("GroupTrack");
        LAbstractNode *slots = expected->AddNewMember("RemoteableList", NNodeKind::kList, "Slots");
        for (std::int32_t i = 0; i < scenes; ++i)
            slots->AddNewElement("GroupTrackSlot", NNodeKind::kCompound, i);
        EXPECT_EQ(ExactDifferenceOf(*track, *expected), "") << scenes;
    }
    // A track that has slots is left as it is, even if their number differs: it keeps its single
    // slot although the song has five scenes.
    const TPtr<LAbstractNode> song = SongWithScenes(5);
    const TPtr<LAbstractNode> slotted = Compound("GroupTrack");
    slotted->AddNewMember("RemoteableList", NNodeKind::kList, "Slots")
        ->AddNewElement("GroupTrackSlot", NNodeKind::kCompound, 0);
    TranslateV145(slotted.Get(), song.Get());
    EXPECT_EQ(slotted->Member("Slots")->Count(), 1);

    // This step cannot do without the root and says so with its own number. The same track is used
    // for both failures, which works because neither changes it.
    const TPtr<LAbstractNode> track = Compound("GroupTrack");
    EXPECT_EQ(NodeError([&] { TranslateV145(track.Get(), nullptr); }), "Version step 145 needs the document root");
    const TPtr<LAbstractNode> sceneless = Compound("Song");
    EXPECT_EQ(NodeError([&] { TranslateV145(track.Get(), sceneless.Get()); }),
              "Member \"SceneNames\" of Class Song is missing");
    // The scenes are read before the list is made, so a failed step leaves no empty Slots behind
    // that would make a later run skip the track.
    EXPECT_EQ(MemberNames(*track), TNames{});
}

// The selection gets its new class in place and its content survives. Which class it gets is fixed
// by the step, 146 for songs and 147 for clips, so one body serves both.
TEST(TranslateV146AndV147, TimeSelectionsGetTheClassOfTheirOwner) {
    struct Case {
        // A pointer to the step, so that the table can pair each step with the classes it is meant
        // for.
        TStepFunction *step;
        const char *className;
        const char *newClass;
    };
    for (const Case &c : std::vector<Case>{{&TranslateV146, "Song", "SongTimeSelection"},
                                           {&TranslateV146, "VxDSong", "SongTimeSelection"},
                                           {&TranslateV147, "AudioClip", "ClipTimeSelection"},
                                           {&TranslateV147, "Clip", "ClipTimeSelection"}}) {
        const TPtr<LAbstractNode> node = Compound(c.className);
        AddValue(*node->AddNewCompoundMember("TimeSelection", "TimeSelection"), "Double", "AnchorTime", 2.0);
        c.step(node.Get(), nullptr);
        EXPECT_EQ(node->Member("TimeSelection")->ClassId().Name(), TString(c.newClass)) << c.className;
        EXPECT_EQ(Value(node->NodeAtPath("TimeSelection/AnchorTime")).GetValue<double>(), 2.0);
        // A second pass finds the new class.
        EXPECT_EQ(NodeError([&] { c.step(node.Get(), nullptr); }), std::string("Class mismatch at ") + c.newClass);
        // An owner without a time selection is accepted and gets none.
        const TPtr<LAbstractNode> unselected = Compound(c.className);
        c.step(unselected.Get(), nullptr);
        EXPECT_EQ(MemberNames(*unselected), TNames{});
    }
}

// The old Fade switch stays and decides what the new Fades node holds. When it is on, both ends
// are marked as default fades. When it is off, the two marks are missing altogether and not stored
// as false, while the initialised flag is set in both cases.
TEST(TranslateV148, AudioClipsGetTheirFades) {
    for (bool fade : {true, false}) {
        const TPtr<LAbstractNode> clip = Compound("AudioClip");
        SAddRemoteableBool(*clip, "Fade", fade);
        TranslateV148(clip.Get(), nullptr);
        const TPtr<LAbstractNode> expected = Compound("AudioClip");
        SAddRemoteableBool(*expected, "Fade", fade);
        LAbstractNode *fades = expected->AddNewCompoundMember("ClipFades", "Fades");
        fades->AddBool("ClipFadesAreInitialized", true);
        if (fade) {
            fades->AddNewCompoundMember("RemoteableBool", "IsDefaultFadeIn")->AddBool("Value", true);
            fades->AddNewCompoundMember("RemoteableBool", "IsDefaultFadeOut")->AddBool("Value", true);
        }
        EXPECT_EQ(ExactDifferenceOf(*clip, *expected), "") << fade;
    }
    const TPtr<LAbstractNode> clip = Compound("AudioClip");
    EXPECT_EQ(NodeError([&] { TranslateV148(clip.Get(), nullptr); }), "Member \"Fade\" of Class AudioClip is missing");
    // The switch is read before anything is added, so the failed clip has no Fades node.
    EXPECT_EQ(MemberNames(*clip), TNames{});
}

// Numbers greater than 0 go up by one, so 1 becomes 2, while 0 and negative numbers stay. The
// largest number has no successor and wraps to the smallest, which the last case pins.
TEST(TranslateV149, TheSelectedDeviceOfTheTracksEnvelopesMovesOnByOne) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {0, 0}, {1, 2}, {5, 6}, {-1, -1}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}}; // the last wraps
    for (const auto &[old, moved] : cases) {
        const TPtr<LAbstractNode> track = Compound("AudioTrack");
        LAbstractNode *parents = track->AddNewCompoundMember("DeviceChain", "DeviceChain")
                                     ->AddNewCompoundMember("TrackAutomationEnvelopeParent", "AutomationEnvelopeParent")
                                     ->AddNewMember("RemoteableList", NNodeKind::kList, "EnvelopeParents");
        // Two parents with the same number, so that the test can tell the one that is changed from
        // the one that is not.
        for (std::int32_t i = 0; i < 2; ++i)
            SAddRemoteableInt(*parents->AddNewElement("EnvelopeChooserParent", NNodeKind::kCompound, i),
                              "SelectedDevice", old);
        TranslateV149(track.Get(), nullptr);
        EXPECT_EQ(IntAt(*parents, "0/SelectedDevice/Value"), moved) << old;
        // Just the first envelope parent is moved on; the second one keeps the old number.
        EXPECT_EQ(IntAt(*parents, "1/SelectedDevice/Value"), old);
    }
    // A chain without an envelope parent is passed over, and nothing is added to it.
    const TPtr<LAbstractNode> plain = Compound("AudioTrack");
    plain->AddNewCompoundMember("DeviceChain", "DeviceChain");
    TranslateV149(plain.Get(), nullptr);
    EXPECT_EQ(MemberNames(*plain->Member("DeviceChain")), TNames{});
    // Once the envelope parent is there, its list must have a first element. An empty list is an
    // error from the list access itself.
    const TPtr<LAbstractNode> empty = Compound("AudioTrack");
    empty->AddNewCompoundMember("DeviceChain", "DeviceChain")
        ->AddNewCompoundMember("TrackAutomationEnvelopeParent", "AutomationEnvelopeParent")
        ->AddNewMember("RemoteableList", NNodeKind::kList, "EnvelopeParents");
    EXPECT_EQ(NodeError([&] { TranslateV149(empty.Get(), nullptr); }), "List index out of range, class RemoteableList");
    // The device chain is required on a track, even though the envelope parent within it is not.
    const TPtr<LAbstractNode> chainless = Compound("AudioTrack");
    EXPECT_EQ(NodeError([&] { TranslateV149(chainless.Get(), nullptr); }),
              "Member \"DeviceChain\" of Class AudioTrack is missing");
}

// Three steps do the same for one delay class each, so they run together through the table over a
// root that holds all the classes. The version 149 lies before the first of them, so all three are
// due.
TEST(TranslateV150, DelaysGetTheirTransitionMode) {
    const TPtr<LAbstractNode> root = Compound("OxilDocument");
    for (const char *className : {"PingPongDelay", "CrossDelay", "FilterDelay", "SimpleDelay"})
        root->AddNewCompoundMember(className, className);
    step_testing::RunSteps(step_testing::EntriesOf({150, 151, 158}), *root, 149);
    for (const char *className : {"PingPongDelay", "CrossDelay", "FilterDelay"}) {
        const TPtr<LAbstractNode> expected = Compound(className);
        expected->AddNewCompoundMember("RemoteableEnum", "DelayTransitionMode")->AddInt("Value", 2);
        EXPECT_EQ(ExactDifferenceOf(*root->Member(className), *expected), "") << className;
    }
    // No entry is meant for this class, so it shows that the table picks nodes by their class and
    // does not touch others.
    EXPECT_EQ(MemberNames(*root->Member("SimpleDelay")), TNames{});
}

// The mode gets the value 1 if it is missing. The step looks first, so it can run again on the
// same clip without an error.
TEST(TranslateV152, AudioClipsWithoutATransientLoopModeGetOne) {
    const TPtr<LAbstractNode> clip = Compound("AudioClip");
    TranslateV152(clip.Get(), nullptr);
    const TPtr<LAbstractNode> expected = Compound("AudioClip");
    expected->AddNewCompoundMember("RemoteableEnum", "TransientLoopMode")->AddInt("Value", 1);
    EXPECT_EQ(ExactDifferenceOf(*clip, *expected), "");
    // A value other than the default is set before the second run, because otherwise an
    // overwritten mode would look the same as one left alone.
    Value(clip->NodeAtPath("TransientLoopMode/Value")).SetValue(std::int32_t{3});
    TranslateV152(clip.Get(), nullptr);
    EXPECT_EQ(IntAt(*clip, "TransientLoopMode/Value"), 3);
}

// A song whose pool holds grooves with the list ids 4 and 9.
TPtr<LAbstractNode> PooledSong() {
    // The list ids 4 and 9 are given by hand and differ from the positions 0 and 1, so a lookup by
    // position in place of id would be noticed.
    TPtr<LAbstractNode> song = Compound("Song");
    LAbstractNode *grooves = song->AddNewCompoundMember("GroovePool", "GroovePool")
                                 ->AddNewMember("RemoteableList", NNodeKind::kList, "Grooves");
    grooves->InsertElement(Compound("Groove").Get(), 0, 4);
    grooves->InsertElement(Compound("Groove").Get(), 1, 9);
    return song;
}

// A clip reduced to the one value step 153 reads, with the id stored at
// GrooveSettings/GrooveId/Value.
TPtr<LAbstractNode> GroovedClip(const char *className, std::int32_t id) {
    TPtr<LAbstractNode> clip = Compound(className);
    SAddRemoteableInt(*clip->AddNewCompoundMember("ClipGrooveSettings", "GrooveSettings"), "GrooveId", id);
    return clip;
}

// The id is looked for among the list ids of the root's pool and becomes -1 if it is not found.
// The step changes nothing else in the clip, and a song without a pool leaves the id as it is.
TEST(TranslateV153, AGrooveIdThatNamesNoGrooveOfThePoolBecomesNone) {
    // Ids 9 and 4 are in the pool and stay. The 0 is a position in the pool but not an id, so it
    // becomes -1. Negative numbers other than -1 end as -1 too.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {{9, 9},   {4, 4},   {3, -1},        {0, -1},
                                                                      {-1, -1}, {-5, -1}, {INT32_MIN, -1}};
    for (const char *className : {"Clip", "AudioClip", "MidiClip"}) {
        for (const auto &[id, kept] : cases) {
            const TPtr<LAbstractNode> song = PooledSong();
            const TPtr<LAbstractNode> clip = GroovedClip(className, id);
            TranslateV153(clip.Get(), song.Get());
            EXPECT_EQ(IntAt(*clip, "GrooveSettings/GrooveId/Value"), kept) << className << " " << id;
        }
    }
    // Without a pool, or without settings, nothing is looked at.
    const TPtr<LAbstractNode> poolless = Compound("Song");
    const TPtr<LAbstractNode> clip = GroovedClip("Clip", 3);
    // The 3 would become -1 if there were a pool without it. The clip still holds it below, where
    // the same clip is used again.
    TranslateV153(clip.Get(), poolless.Get());
    EXPECT_EQ(IntAt(*clip, "GrooveSettings/GrooveId/Value"), 3);
    const TPtr<LAbstractNode> plain = Compound("MidiClip");
    TranslateV153(plain.Get(), PooledSong().Get());
    EXPECT_EQ(MemberNames(*plain), TNames{});
    // No groove is not looked up: a pool without its list does not matter then.
    const TPtr<LAbstractNode> listless = Compound("Song");
    listless->AddNewCompoundMember("GroovePool", "GroovePool");
    const TPtr<LAbstractNode> none = GroovedClip("Clip", -1);
    // NodeError gives back "no error" when nothing was thrown.
    EXPECT_EQ(NodeError([&] { TranslateV153(none.Get(), listless.Get()); }), "no error");
    // This clip still has the id 3, so the step has to search the pool and finds that the list is
    // missing.
    EXPECT_EQ(NodeError([&] { TranslateV153(clip.Get(), listless.Get()); }),
              "Member \"Grooves\" of Class GroovePool is missing");
    // A null root is an error, whereas a root without a pool is not.
    EXPECT_EQ(NodeError([&] { TranslateV153(clip.Get(), nullptr); }), "Version step 153 needs the document root");
}

// Step 154 leaves the node as it found it. The member is there so that a removal would be noticed
// as well as an addition.
TEST(TranslateV154, ChangesNothing) {
    const TPtr<LAbstractNode> sample = Compound("SampleData");
    sample->AddInt("Length", 10);
    TranslateV154(sample.Get(), nullptr);
    const TPtr<LAbstractNode> expected = Compound("SampleData");
    expected->AddInt("Length", 10);
    EXPECT_EQ(ExactDifferenceOf(*sample, *expected), "");
}

// The old list is not rebuilt. It is taken out of the branch, gets the general slot class, and
// becomes the Value of a new slot node that has the old member's name.
TEST(TranslateV155, TheSourceContextMovesIntoARemoteableSlot) {
    const TPtr<LAbstractNode> branch = Compound("InstrumentBranch");
    LAbstractNode *context = branch->AddNewMember("Slot<SourceContext>", NNodeKind::kList, "SourceContext");
    context->AddNewElement("SourceContext", NNodeKind::kCompound, 0);
    branch->AddInt("After", 1);
    TranslateV155(branch.Get(), nullptr);
    // After now comes first, since the old member was removed and the new slot appended.
    EXPECT_EQ(MemberNames(*branch), (TNames{"After", "SourceContext"}));
    EXPECT_EQ(branch->Member("SourceContext")->ClassId().Name(), TString("RemoteableSlot"));
    EXPECT_EQ(branch->NodeAtPath("SourceContext/Value"), context);
    EXPECT_EQ(context->ClassId().Name(), TString("Slot<Compound>"));
    // The element within the list came along untouched.
    EXPECT_EQ(context->Count(), 1);

    // A branch without a source context gets no empty slot.
    const TPtr<LAbstractNode> plain = Compound("DrumBranch");
    TranslateV155(plain.Get(), nullptr);
    EXPECT_EQ(MemberNames(*plain), TNames{});
    // A context of another class is refused and stays where it was.
    const TPtr<LAbstractNode> odd = Compound("ReturnBranch");
    odd->AddNewMember("Slot<Compound>", NNodeKind::kList, "SourceContext");
    EXPECT_EQ(NodeError([&] { TranslateV155(odd.Get(), nullptr); }), "Class mismatch at Slot<Compound>");
    // The class is checked before the list is taken out, so a refused branch keeps its member
    // under the same name and with the same class.
    EXPECT_EQ(MemberNames(*odd), TNames{"SourceContext"});
    EXPECT_EQ(odd->Member("SourceContext")->ClassId().Name(), TString("Slot<Compound>"));
}

// The old member with its misspelled name is removed and the number 3 goes into a wrapped Int
// under the right name, which is appended at the end.
TEST(TranslateV156, TheMisspelledConstraintsStateIsMendedIntoAWrapper) {
    const TPtr<LAbstractNode> fades = Compound("ClipFades");
    fades->AddInt("ApplyContraintsState", 3);
    fades->AddInt("After", 1);
    TranslateV156(fades.Get(), nullptr);
    const TPtr<LAbstractNode> expected = Compound("ClipFades");
    expected->AddInt("After", 1);
    expected->AddNewCompoundMember("RemoteableInt", "ApplyConstraintsState")->AddInt("Value", 3);
    EXPECT_EQ(ExactDifferenceOf(*fades, *expected), "");
    EXPECT_EQ(MemberNames(*fades), (TNames{"After", "ApplyConstraintsState"}));
    // On the second run the old name is gone, so the step finds nothing to do. It neither fails
    // nor wraps the value again.
    TranslateV156(fades.Get(), nullptr);
    EXPECT_EQ(ExactDifferenceOf(*fades, *expected), "");
}

// The class of PedalKeyMidi alone decides whether the step does anything. If it is
// RemoteableKeyMidi, all five mappings are given the new class, and each of the other four must
// then exist.
TEST(TranslateV157, TheLooperPedalMappingsGetTheirOwnClass) {
    const char *const keys[] = {"PedalKeyMidi", "OverdubKeyMidi", "PlayKeyMidi", "RecordKeyMidi", "StopKeyMidi"};
    const TPtr<LAbstractNode> looper = Compound("Looper");
    for (const char *key : keys)
        looper->AddNewCompoundMember("RemoteableKeyMidi", key);
    TranslateV157(looper.Get(), nullptr);
    for (const char *key : keys)
        EXPECT_EQ(looper->Member(key)->ClassId().Name(), TString("LooperPedalRemoteableKeyMidi")) << key;
    // Once converted, or of another class, the pedal leaves the other four alone.
    const TPtr<LAbstractNode> other = Compound("Looper");
    // The pedal has another class here while the other four still have the old one, so the four
    // show whether the step stopped at the pedal.
    other->AddNewCompoundMember("KeyMidi", "PedalKeyMidi");
    for (const char *key : keys)
        if (std::string(key) != "PedalKeyMidi")
            other->AddNewCompoundMember("RemoteableKeyMidi", key);
    TranslateV157(other.Get(), nullptr);
    EXPECT_EQ(other->Member("StopKeyMidi")->ClassId().Name(), TString("RemoteableKeyMidi"));
    // The pedal asks for the conversion, and the first mapping looked for after it is missing.
    const TPtr<LAbstractNode> partial = Compound("Looper");
    partial->AddNewCompoundMember("RemoteableKeyMidi", "PedalKeyMidi");
    EXPECT_EQ(NodeError([&] { TranslateV157(partial.Get(), nullptr); }),
              "Member \"OverdubKeyMidi\" of Class Looper is missing");
    // The pedal mapping is required even to decide that nothing is to be done.
    const TPtr<LAbstractNode> pedalless = Compound("Looper");
    EXPECT_EQ(NodeError([&] { TranslateV157(pedalless.Get(), nullptr); }),
              "Member \"PedalKeyMidi\" of Class Looper is missing");
}

// Whatever the device had before, it ends with a BlobSlot whose list holds one VxDBlob. The blob
// moves into that element just when the step made the element itself; an element that was there
// already is kept as it is and the blob stays on the device.
TEST(TranslateV159, TheBlobMovesIntoTheFirstElementOfTheBlobSlot) {
    struct Case {
        bool slot;    // the device has a BlobSlot already, with an empty list
        bool blob;    // the device has a Blob
        bool element; // the slot's list holds an element already
    };
    // The cases go through a device without a slot and one with an empty slot, each with and
    // without a blob, and last a slot that is already filled.
    for (const Case &c : std::vector<Case>{{false, true, false},
                                           {false, false, false},
                                           {true, true, false},
                                           {true, false, false},
                                           {true, true, true}}) {
        const TPtr<LAbstractNode> device = Compound("VxDeviceInstrument");
        if (c.slot) {
            LAbstractNode *list = device->AddNewCompoundMember("RemoteableSlot", "BlobSlot")
                                      ->AddNewMember("Slot<Compound>", NNodeKind::kList, "Value");
            if (c.element)
                list->AddNewElement("VxDBlob", NNodeKind::kCompound, 0)->AddInt("Id", 1);
        }
        // Kept to check further down that the blob was moved as a node and not copied. It is null
        // when the device has none.
        LAbstractNode *blob = c.blob ? device->AddNewCompoundMember("ByteBagBlob", "Blob") : nullptr;
        TranslateV159(device.Get(), nullptr);
        const TPtr<LAbstractNode> expected = Compound("VxDeviceInstrument");
        // The slot and its list are in the expected tree for every case, which pins that they are
        // also made for a device without a blob.
        LAbstractNode *list = expected->AddNewCompoundMember("RemoteableSlot", "BlobSlot")
                                  ->AddNewMember("Slot<Compound>", NNodeKind::kList, "Value");
        LAbstractNode *first = list->AddNewElement("VxDBlob", NNodeKind::kCompound, 0);
        // With an element of its own the list wins: the element keeps its Id and gets no blob, and
        // the device keeps its Blob member beside the slot.
        if (c.element) {
            first->AddInt("Id", 1);
            expected->AddNewCompoundMember("ByteBagBlob", "Blob");
        } else if (c.blob) {
            first->AddNewCompoundMember("ByteBagBlob", "Blob");
            EXPECT_EQ(device->NodeAtPath("BlobSlot/Value/0/Blob"), blob);
        }
        EXPECT_EQ(ExactDifferenceOf(*device, *expected), "") << c.slot << c.blob << c.element;
    }
}

// The child keeps its member name and gets a class without the leading L. The step demands the old
// class, so a second run fails, unlike step 156, which can be repeated.
TEST(TranslateV160, TheSongAgentsAudioInOutGetsItsClass) {
    const TPtr<LAbstractNode> agent = Compound("SongAgent");
    agent->AddNewCompoundMember("LAudioInOut", "AudioInOut");
    TranslateV160(agent.Get(), nullptr);
    EXPECT_EQ(agent->Member("AudioInOut")->ClassId().Name(), TString("AudioInOut"));
    EXPECT_EQ(NodeError([&] { TranslateV160(agent.Get(), nullptr); }), "Class mismatch at AudioInOut");
    const TPtr<LAbstractNode> bare = Compound("SongAgent");
    EXPECT_EQ(NodeError([&] { TranslateV160(bare.Get(), nullptr); }),
              "Member \"AudioInOut\" of Class SongAgent is missing");
}

// The three steps that read the root, as the document reader runs them: the song first, then the nodes
// below it.
TEST(VersionSteps142To160, GroovePoolSlotsAndGrooveIdsInTheTable) {
    // The numbers 0 and 2 differ, so step 142 makes a pool with Swing 8 at position 0 and Swing 32
    // at position 1.
    const TSongGrooves grooves = {{0, 2}};
    const TPtr<LAbstractNode> song = Song142(grooves);
    // The scene names are taken from a second song that lasts until the end of this statement,
    // which is long enough for adding them here.
    song->AddMember(SongWithScenes(3)->Member("SceneNames"), "SceneNames");
    // The two clips have the tracks 0 and 1, so the group track is number 2.
    song->Member("Tracks")->AddNewElement("GroupTrack", NNodeKind::kCompound, 2);
    // Step 142 replaces the numbers in the clips by ids of its new pool. Step 153 then sees these
    // ids and finds them in the pool, so it has no reason to reset them to -1.
    step_testing::RunSteps(step_testing::EntriesOf({142, 145, 153}), *song, 141);
    LAbstractNode *pool = song->NodeAtPath("GroovePool/Grooves");
    // An assertion that ends the test, because the elements 0 and 1 are read right after it.
    ASSERT_EQ(pool->Count(), 2);
    EXPECT_EQ(IntAt(*song, "Tracks/0/Clip/GrooveSettings/GrooveId/Value"), pool->IdOf(pool->ElementAt(0)));
    EXPECT_EQ(IntAt(*song, "Tracks/1/Clip/GrooveSettings/GrooveId/Value"), pool->IdOf(pool->ElementAt(1)));
    // One slot for each of the three scenes, which shows that the root reached step 145 through
    // the table.
    EXPECT_EQ(song->NodeAtPath("Tracks/2/Slots")->Count(), 3);

    // A song that had its pool: 142 leaves it, and 153 drops the ids the pool does not hold.
    const TPtr<LAbstractNode> pooled = PooledSong();
    // The clips lie in a plain list directly below the song. The table finds them by class, so
    // they need no tracks around them.
    LAbstractNode *clips = pooled->AddNewMember("RemoteableList", NNodeKind::kList, "Clips");
    clips->InsertElement(GroovedClip("MidiClip", 9).Get(), 0, LAbstractNode::kNewId);
    clips->InsertElement(GroovedClip("AudioClip", 2).Get(), 1, LAbstractNode::kNewId);
    step_testing::RunSteps(step_testing::EntriesOf({153}), *pooled, 141);
    EXPECT_EQ(IntAt(*pooled, "Clips/0/GrooveSettings/GrooveId/Value"), 9);
    // The pool holds the ids 4 and 9, so 9 was kept above and 2 becomes none.
    EXPECT_EQ(IntAt(*pooled, "Clips/1/GrooveSettings/GrooveId/Value"), -1);
}

} // namespace
} // namespace NDocumentVersions
