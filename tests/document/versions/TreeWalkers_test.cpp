/*
 * Checks the helpers with which steps search and change a document tree. SForEachNode is the basic
 * walk, parent before children; the others look for classes below a start node to collect ids,
 * clear a flag, replace a member or reach envelope events. Most tests run on the small Song tree,
 * whose samplers sit at two depths so that a search that stops early would be noticed. The
 * envelope tests build their own clip.
 */
#include "document/versions/TreeWalkers.h"

#include "document/SParseClassIdList.h"
#include "step_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AddFloatList;
using step_testing::Compound;
using step_testing::NodeError;
using step_testing::Value;

std::string ClassName(const LAbstractNode &node) { return node.ClassId().Name().ToStdString(); }

// Track { Name: Bool, Devices [Rack { Chain [Sampler { Id }] , Id }, Sampler { Id }], Id }
struct Song {
    TPtr<LAbstractNode> track = Compound("Track");
    LAbstractNode *devices = nullptr;
    LAbstractNode *rack = nullptr;
    LAbstractNode *inner = nullptr;
    LAbstractNode *outer = nullptr;

    // The ids are chosen so that the result tells which nodes were counted: the samplers have 7
    // and 4, the rack 30 and the track 99. The larger of the sampler ids is the nested one.
    Song() {
        track->AddBool("Frozen", false);
        devices = track->AddNewMember("RemoteableList", NNodeKind::kList, "Devices");
        rack = devices->AddNewElement("Rack", NNodeKind::kCompound, 0);
        LAbstractNode *chain = rack->AddNewMember("RemoteableList", NNodeKind::kList, "Chain");
        inner = chain->AddNewElement("Sampler", NNodeKind::kCompound, 0);
        inner->AddInt("Id", 7);
        rack->AddInt("Id", 30);
        outer = devices->AddNewElement("Sampler", NNodeKind::kCompound, 1);
        outer->AddInt("Id", 4);
        track->AddInt("Id", 99);
    }
};

TEST(SForEachNode, VisitsEveryNodeOnceInPreOrder) {
    Song song;
    std::vector<std::string> order;
    SForEachNode(song.track.Get(), [&](LAbstractNode &node) { order.push_back(ClassName(node)); });
    // The Rack's whole subtree comes before its sibling: Chain, inner Sampler and its Int, then
    // the Rack's own Int, and only then the outer Sampler. The final Int is the track's Id.
    EXPECT_EQ(order, (std::vector<std::string>{"Track", "Bool", "RemoteableList", "Rack", "RemoteableList", "Sampler",
                                               "Int", "Int", "Sampler", "Int", "Int"}));
}

TEST(SForEachNode, WalksWhatTheActionAddsAndNotWhatItRemoves) {
    Song song;
    std::vector<std::string> order;
    // The action runs before the children of the node are read, which allows it to change them. At
    // the Rack it drops Chain, so the inner Sampler never appears, and it appends Mixer, which is
    // visited after the Rack's Int.
    SForEachNode(song.track.Get(), [&](LAbstractNode &node) {
        order.push_back(ClassName(node));
        if (SIsNodeOfClass(node, "Rack")) {
            node.RemoveMember("Chain");
            node.AddNewCompoundMember("Mixer", "Mixer");
        }
    });
    EXPECT_EQ(order, (std::vector<std::string>{"Track", "Bool", "RemoteableList", "Rack", "Int", "Mixer", "Sampler",
                                               "Int", "Int"}));
}

TEST(SIsNodeOfClass, AsksACompoundClassOfTheSameName) {
    Song song;
    EXPECT_TRUE(SIsNodeOfClass(*song.rack, "Rack"));
    EXPECT_FALSE(SIsNodeOfClass(*song.rack, "rack"));
    EXPECT_FALSE(SIsNodeOfClass(*song.rack, "Rac"));
    // The class name matches here; it is the kind of the node that makes the answer false.
    EXPECT_FALSE(SIsNodeOfClass(*song.track->Member("Id"), "Int")) << "a base type is no compound class";
}

TEST(SMaxIdOfClasses, RaisesTheMaximumToTheIdsOfTheClassesOnly) {
    Song song;
    const std::vector<TClassId> samplers = SParseClassIdList("Sampler,Reverb");
    std::int32_t maximum = 0;
    // The larger ids 30 and 99 belong to classes that are not listed, so the result is 7 from the
    // nested sampler. Reverb occurs nowhere in the tree and has no effect.
    SMaxIdOfClasses(song.track.Get(), samplers, maximum);
    EXPECT_EQ(maximum, 7);
    // The variable is both input and output, so several trees can be searched one after another
    // for a common maximum. A start value above all the ids found stays as it is.
    maximum = 50;
    SMaxIdOfClasses(song.track.Get(), samplers, maximum);
    EXPECT_EQ(maximum, 50);
    maximum = -1;
    SMaxIdOfClasses(song.track.Get(), SParseClassIdList("Track"), maximum);
    EXPECT_EQ(maximum, 99) << "the start node counts";
    maximum = 5;
    SMaxIdOfClasses(song.track.Get(), SParseClassIdList("Delay"), maximum);
    EXPECT_EQ(maximum, 5);
}

TEST(SClearFlagIfClassFound, ClearsTheFlagOnlyWhenAClassIsBelow) {
    Song song;
    LAbstractNode *tuned = song.track->AddBool("IsTuned", true);
    // Neither class is in the tree, so the flag keeps its value. In the second call one match out
    // of two, Sampler, is enough to clear it.
    SClearFlagIfClassFound(song.track.Get(), SParseClassIdList("DrumGroupDevice,InstrumentBrantok"), *tuned);
    EXPECT_TRUE(Value(tuned).GetValue<bool>());
    SClearFlagIfClassFound(song.track.Get(), SParseClassIdList("DrumGroupDevice,Sampler"), *tuned);
    EXPECT_FALSE(Value(tuned).GetValue<bool>());
}

TEST(SMarkNeedsAnalysisData, ReplacesTheStoreFlagOfEveryPartIncludingTheStart) {
    const TPtr<LAbstractNode> part = Compound("MultiSamplePart");
    part->AddBool("StoreAnalysisData", true);
    // The nested part has no StoreAnalysisData, which shows that the new member is added whether
    // or not there was an old one to remove.
    LAbstractNode *nested = part->AddNewMember("RemoteableList", NNodeKind::kList, "Parts")
                                ->AddNewElement("MultiSamplePart", NNodeKind::kCompound, 0);
    nested->AddInt("Key", 60);
    SMarkNeedsAnalysisData(part.Get(), true);
    EXPECT_FALSE(part->HasMember("StoreAnalysisData"));
    EXPECT_TRUE(Value(part->Member("NeedsAnalysisData")).GetValue<bool>());
    EXPECT_TRUE(Value(nested->Member("NeedsAnalysisData")).GetValue<bool>());
    // The first call already reached the nested part, so a second one meets the member it added.
    // The function can run only once over the same part.
    EXPECT_EQ(NodeError([&] { SMarkNeedsAnalysisData(nested, false); }),
              "Class MultiSamplePart already has member NeedsAnalysisData");
}

// An envelope aimed at the id with events of the values.
LAbstractNode *AddEnvelope(LAbstractNode &clip, const char *className, std::int32_t pointee,
                           std::initializer_list<float> values) {
    LAbstractNode *envelopes = clip.HasMember("Envelopes")
                                   ? clip.Member("Envelopes")
                                   : clip.AddNewMember("RemoteableList", NNodeKind::kList, "Envelopes");
    // Count() numbers the envelopes 0, 1 and 2 as they are added, so no two in the list share a
    // number.
    LAbstractNode *envelope = envelopes->AddNewElement(className, NNodeKind::kCompound, envelopes->Count());
    envelope->AddNewCompoundMember("EnvelopeTarget", "EnvelopeTarget")->AddInt("PointeeId", pointee);
    AddFloatList(*envelope->AddNewCompoundMember("ListAutomation", "Automation"), "Events", "FloatEvent", values);
    return envelope;
}

// Multiplies the event's value by the argument, so it doubles only when that is 2. The data
// pointer has to refer to an int, which counts the calls, and Value has to hold a float.
void Double(LAbstractNode &event, void *data, std::int32_t argument) {
    LAbstractBaseType &value = Value(event.Member("Value"));
    value.SetValue(value.GetValue<float>() * static_cast<float>(argument));
    ++*static_cast<int *>(data);
}

TEST(SForEachClipEnvelopeEvent, CallsTheFunctionOnEveryEventOfTheAimedClipEnvelopes) {
    const TPtr<LAbstractNode> clip = Compound("MidiClip");
    // The second and third envelopes each miss one condition: one has the right class but points
    // to id 13, the other points to 12 but is an AutomationEnvelope. Only the first may change,
    // from 1 and 2 to 2 and 4.
    LAbstractNode *aimed = AddEnvelope(*clip, "ClipEnvelope", 12, {1.0f, 2.0f});
    LAbstractNode *other = AddEnvelope(*clip, "ClipEnvelope", 13, {1.0f});
    LAbstractNode *track = AddEnvelope(*clip, "AutomationEnvelope", 12, {1.0f});
    int calls = 0;
    SForEachClipEnvelopeEvent(clip.Get(), 12, TEventFunction{Double, 2, &calls});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(step_testing::FloatAt(*aimed, "Automation/Events/0/Value"), 2.0f);
    EXPECT_EQ(step_testing::FloatAt(*aimed, "Automation/Events/1/Value"), 4.0f);
    EXPECT_EQ(step_testing::FloatAt(*other, "Automation/Events/0/Value"), 1.0f);
    EXPECT_EQ(step_testing::FloatAt(*track, "Automation/Events/0/Value"), 1.0f);

    // Given an envelope directly, the function does not ask for the class ClipEnvelope, so the
    // track envelope passed over above now gets 1 * 3 = 3 and the count goes from 2 to 3.
    SForEachEnvelopeEvent(*track, 12, TEventFunction{Double, 3, &calls});
    EXPECT_EQ(step_testing::FloatAt(*track, "Automation/Events/0/Value"), 3.0f);
    EXPECT_EQ(calls, 3);
}

// An envelope without a target is not skipped as one that points elsewhere would be; looking up
// its target ends the walk with an error.
TEST(SForEachClipEnvelopeEvent, AClipEnvelopeWithoutTargetIsTheMissingMemberError) {
    const TPtr<LAbstractNode> clip = Compound("MidiClip");
    clip->AddNewMember("RemoteableList", NNodeKind::kList, "Envelopes")
        ->AddNewElement("ClipEnvelope", NNodeKind::kCompound, 0);
    int calls = 0;
    EXPECT_EQ(NodeError([&] {
                  SForEachClipEnvelopeEvent(clip.Get(), 1, TEventFunction{Double, 2, &calls});
              }),
              "Member \"EnvelopeTarget\" of Class ClipEnvelope is missing");
}

} // namespace
} // namespace NDocumentVersions
