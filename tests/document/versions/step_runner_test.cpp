/*
 * Tests the runner with probe steps that rewrite nothing or little and log their calls, then with
 * real colour steps. Each probe goes through Record, which appends a line to gCalls and compares
 * the root it was given with gRoot. Both are globals shared by the tests, so a test that reads the
 * log sets gRoot and clears gCalls before it calls RunSteps. The expected logs therefore check the
 * choice of entries, the order of the nodes and the root passed on, all at once.
 */
#include "step_runner.h"

#include "document/versions/VersionSteps65And365.h"
#include "step_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::Compound;
using step_testing::DifferenceOf;
using step_testing::EntriesOf;
using step_testing::RunSteps;
using step_testing::Value;

// What the probe steps saw: "<step> <class> <Id>", the root marked when it was the tree's root.
std::vector<std::string> gCalls;
// Only compared by address and owns nothing; the test's own TPtr keeps the tree alive during the
// run.
LAbstractNode *gRoot = nullptr;

void Record(const char *step, LAbstractNode *node, LAbstractNode *root) {
    std::string call = std::string(step) + " " + node->ClassId().Name().ToStdString();
    // The Id tells nodes of one class apart: StepA on the inner clip of Song logs "A Clip 2", on
    // the outer one "A Clip 4". A node without an Id is logged by its class alone.
    if (node->HasMember("Id"))
        call += " " + std::to_string(Value(node->Member("Id")).GetValue<std::int32_t>());
    if (root != gRoot)
        call += " (another root)";
    gCalls.push_back(call);
}

void StepA(LAbstractNode *node, LAbstractNode *root) { Record("A", node, root); }
void StepB(LAbstractNode *node, LAbstractNode *root) { Record("B", node, root); }

// Gives a "Holder" a new "Leaf" and takes its "Pruned" away.
void Reshape(LAbstractNode *node, LAbstractNode *root) {
    // Logged before the change, so the call shows up even if a later line of the step fails.
    Record("R", node, root);
    // The guard lets the same step run on a Holder that never had the member, as in the error test
    // below.
    if (node->HasMember("Pruned"))
        node->RemoveMember("Pruned");
    node->AddNewCompoundMember("Leaf", "Added")->AddInt("Id", 9);
}

TPtr<LAbstractNode> Node(const char *className, std::int32_t id) {
    TPtr<LAbstractNode> node = Compound(className);
    node->AddInt("Id", id);
    return node;
}

// OxilDocument 0 {Tracks: [AudioTrack 1 {Clip: Clip 2}, MidiTrack 3], Clip: Clip 4}
TPtr<LAbstractNode> Song() {
    // Clips sit at two depths, under a track and directly under the root, so that the log can show
    // a depth-first walk: Clip 2 must come before MidiTrack 3, and Clip 4 last.
    TPtr<LAbstractNode> song = Node("OxilDocument", 0);
    LAbstractNode *tracks = song->AddNewMember("RemoteableList", NNodeKind::kList, "Tracks");
    LAbstractNode *audio = tracks->AddNewElement("AudioTrack", NNodeKind::kCompound, 0);
    audio->AddInt("Id", 1);
    audio->AddNewCompoundMember("Clip", "Clip")->AddInt("Id", 2);
    tracks->AddNewElement("MidiTrack", NNodeKind::kCompound, 1)->AddInt("Id", 3);
    song->AddNewCompoundMember("Clip", "Clip")->AddInt("Id", 4);
    return song;
}

TEST(StepRunner, RunsTheEntriesAboveTheStampOnEveryNodeOfTheirClasses) {
    // Versions 11 and 14 have no step and must leave no trace in the log. Clip belongs to two
    // entries, so it appears once for each of them, and the class lists are deliberately not in
    // tree order.
    std::vector<TVersionStep> entries;
    entries.emplace_back(10, &StepA, "OxilDocument,Clip");
    entries.emplace_back(11);
    entries.emplace_back(12, &StepB, "MidiTrack,AudioTrack,Clip");
    entries.emplace_back(13, &StepA, "MidiTrack");
    entries.emplace_back(14);
    struct Case {
        std::int32_t stamp;
        std::int32_t last;
        std::vector<std::string> calls;
    };
    // A stamp equal to an entry's version leaves that entry out: stamp 10 drops the first StepA
    // entry, and stamp 13 leaves just the entry without a step. With stamp 0 and last 10 the upper
    // bound lets version 10 itself run.
    const std::vector<Case> cases = {
        {9,
         INT32_MAX,
         {"A OxilDocument 0", "A Clip 2", "A Clip 4", "B AudioTrack 1", "B Clip 2", "B MidiTrack 3", "B Clip 4",
          "A MidiTrack 3"}},
        {10, INT32_MAX, {"B AudioTrack 1", "B Clip 2", "B MidiTrack 3", "B Clip 4", "A MidiTrack 3"}},
        {11, 12, {"B AudioTrack 1", "B Clip 2", "B MidiTrack 3", "B Clip 4"}},
        {0, 10, {"A OxilDocument 0", "A Clip 2", "A Clip 4"}},
        {13, INT32_MAX, {}},
        {14, INT32_MAX, {}},
        {12049, INT32_MAX, {}}};
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> song = Song();
        gRoot = song.Get();
        gCalls.clear();
        RunSteps(entries, *song, c.stamp, c.last);
        EXPECT_EQ(gCalls, c.calls) << "stamp " << c.stamp << ", last " << c.last;
    }
}

TEST(StepRunner, VisitsWhatAStepAddsAndNotWhatItRemoves) {
    std::vector<TVersionStep> entries;
    entries.emplace_back(2, &Reshape, "Holder");
    entries.emplace_back(3, &StepA, "Leaf");
    const TPtr<LAbstractNode> root = Node("Holder", 0);
    root->AddNewCompoundMember("Leaf", "Pruned")->AddInt("Id", 1);
    root->AddNewCompoundMember("Leaf", "Kept")->AddInt("Id", 2);
    gRoot = root.Get();
    gCalls.clear();
    // Reshape runs at the root before its members are collected. Leaf 1 is gone by then, while
    // Leaf 9 has been added behind Leaf 2, so version 3 finds 2 and then 9.
    RunSteps(entries, *root, 1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"R Holder 0", "A Leaf 2", "A Leaf 9"}));
}

TEST(StepRunner, AStepErrorEndsTheRunAndKeepsWhatWasRewritten) {
    std::vector<TVersionStep> entries;
    entries.emplace_back(2, &Reshape, "Holder");
    // The Leaf that Reshape adds has an Id but no "ColorIndex", so this step throws on it. The
    // entry for version 4 would log "A Holder 0" if the run went on.
    entries.emplace_back(3, &TranslateV65, "Leaf");
    entries.emplace_back(4, &StepA, "Holder");
    const TPtr<LAbstractNode> root = Node("Holder", 0);
    gRoot = root.Get();
    gCalls.clear();
    EXPECT_EQ(step_testing::NodeError([&] { RunSteps(entries, *root, 1); }),
              "Member \"ColorIndex\" of Class Leaf is missing");
    EXPECT_EQ(gCalls, std::vector<std::string>{"R Holder 0"});
    EXPECT_TRUE(root->HasMember("Added"));
}

// A node of the class whose colour member holds the value in a "Value" member.
LAbstractNode *AddColored(LAbstractNode &owner, const char *className, const char *name, std::int32_t value) {
    LAbstractNode *node = owner.AddNewCompoundMember(className, name);
    node->AddNewCompoundMember("RemoteableInt", "ColorIndex")->AddInt("Value", value);
    return node;
}

TEST(StepRunner, TheColourStepsThroughTheRunnerAsCalledOneByOne) {
    const TPtr<LAbstractNode> song = Compound("Song");
    AddColored(*song, "AudioClip", "Clip", 9);
    AddColored(*song, "SampleData", "Sample", 9);
    AddColored(*song, "AudioTrack", "Track", 140);
    LAbstractNode *scenes = song->AddNewMember("RemoteableList", NNodeKind::kList, "Scenes");
    scenes->AddNewElement("Scene", NNodeKind::kCompound, 0)
        ->AddNewCompoundMember("RemoteableInt", "ColorIndex")
        ->AddInt("Value", 199);
    // An untouched copy for the last check: without it the test would also pass if neither way of
    // running the steps changed anything.
    const TPtr<LAbstractNode> original = song->Clone();

    const TPtr<LAbstractNode> byHand = song->Clone();
    LAbstractNode *clip = byHand->Member("Clip");
    LAbstractNode *sample = byHand->Member("Sample");
    // The hand-made sequence has to match the table's: the steps of 65 and 66 on their one class
    // each, then the step of 365 on all four coloured nodes, including the scene inside the list.
    TranslateV65(clip, byHand.Get());   // 65
    TranslateV65(sample, byHand.Get()); // 66
    for (LAbstractNode *node : {clip, sample, byHand->Member("Track"), byHand->NodeAtPath("Scenes/0")})
        TranslateV365(node, byHand.Get());

    // Stamp 64 lies just below the first of the three versions, so all of them run.
    RunSteps(EntriesOf({65, 66, 365}), *song, 64);
    EXPECT_EQ(DifferenceOf(*song, *byHand), "");
    EXPECT_NE(DifferenceOf(*song, *original), "");
}

} // namespace
} // namespace NDocumentVersions
