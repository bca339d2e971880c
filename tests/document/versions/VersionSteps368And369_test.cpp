/*
 * Checks the two upgrade steps that prepare a song's automation for envelopes. Step 368 searches a
 * document for pointee ids and stores the next free one in NextPointeeId; step 369 takes
 * automation out of the parameters of a track and, where an envelope has to point at a parameter
 * without a usable id, draws one from that counter. Small builders write trees as text, and tables
 * pair a text with the expected tree or error. The later tests leave the tables and call the step
 * directly or run it over a whole song, because the result depends on the order in which nodes are
 * handed over and on the root being present.
 */
#include "document/versions/VersionSteps368And369.h"

#include "document/versions/VersionSteps.h"
#include "step_cases.h"
#include "step_errors.h"
#include "step_runner.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::BoolEvents;
using step_testing::Canonical;
using step_testing::EntriesOf;
using step_testing::ExpectStepCases;
using step_testing::FloatEvent;
using step_testing::FloatEvents;
using step_testing::MissingMember;
using step_testing::NodeError;
using step_testing::RunSteps;
using step_testing::Tree;
using step_testing::TreeText;
using step_testing::TStepCase;

// Writes one id-bearing node, so Target("Pointee", 7) gives "Pointee{Id: Int 7}". The class name
// is free, which lets the tables also build nodes whose ids must be ignored.
std::string Target(const std::string &className, std::int32_t id) {
    return className + "{Id: Int " + std::to_string(id) + "}";
}

// Buries the given text four levels below the root, so an id is found only when the step walks the
// whole tree and not just the root's members. The next text lands directly behind the list's
// closing bracket and therefore has to bring its own leading comma.
std::string Ids(const std::string &className, const std::string &ids, const std::string &next = "") {
    return className + "{Tracks: RemoteableList[MidiTrack{Volume: TimeableFloat{AutomationTarget: " + ids + "}}]" +
           next + "}";
}

// The new counter is the highest id in use plus one, and a stored counter is checked against that
// same highest id. Equality is already an error, since the counter names the next id to hand out:
// with 41 in use, 42 passes and 41 does not.
TEST(VersionSteps368And369, V368AddsOrChecksTheNextPointeeId) {
    // The ids 3, 41 and 7 sit in two plain members and one list item. The highest is in the
    // middle, so a step that kept the first or the last id it met would give 4 or 8 instead of 42.
    const std::string three = "Holder{A: " + Target("FloatAutomationTarget", 3) +
                              ", B: " + Target("EnvelopeTarget", 41) + ", C: RemoteableList[" + Target("Pointee", 7) +
                              "]}";
    // The search for the highest id starts from 0, not from the smallest int. That is why a lone
    // id of -7, or a document with no ids, gives a counter of 1, and why a stored counter of 0 is
    // refused beside an id of 0.
    std::vector<TStepCase> cases = {
        {Ids("Song", three), Ids("Song", three, ", NextPointeeId: Int 42")},
        {Ids("Song", three, ", NextPointeeId: Int 42"), ""},
        {Ids("Song", three, ", NextPointeeId: Int 41"), "", "NextPointeeId is too low: 41 must be bigger than 41"},
        {Ids("OxilDocument", three, ", NextPointeeId: Int -5"), "",
         "NextPointeeId is too low: -5 must be bigger than 41"},
        // Ids of other classes, and targets without an id, count for nothing.
        {Ids("ArrangerSong", "Holder{A: " + Target("PtrBase", 100) + ", B: Target{Id: Int 99}, C: Pointee{}}"),
         Ids("ArrangerSong", "Holder{A: " + Target("PtrBase", 100) + ", B: Target{Id: Int 99}, C: Pointee{}}",
             ", NextPointeeId: Int 1")},
        {Ids("Song", Target("Pointee", -7)), Ids("Song", Target("Pointee", -7), ", NextPointeeId: Int 1")},
        {"Document{}", "Document{NextPointeeId: Int 1}"},
        {Ids("VxDSong", Target("Pointee", 0), ", NextPointeeId: Int 0"), "",
         "NextPointeeId is too low: 0 must be bigger than 0"},
        // The largest int leaves no id to hand out.
        {Ids("Song", Target("Pointee", INT32_MAX)), "", "NextPointeeId is out of range above 2147483647"},
        {Ids("Song", "Pointee{Id: Float 3}"), "",
         "Type mismatch: expected to get a value of type Int, but the document contained a value of type Float"}};
    // Every class of pointee counts.
    for (const char *pointee : {"Pointee", "BoolAutomationTarget", "EnumAutomationTarget", "EnvelopeTarget",
                                "FloatAutomationTarget", "MultiPurposeEnvelopeTarget", "TimeableAutomationTarget",
                                "TimeableModulationTarget", "UserFloatModulationTarget"})
        cases.push_back(
            {Ids("MidiSong", Target(pointee, 9)), Ids("MidiSong", Target(pointee, 9), ", NextPointeeId: Int 10")});
    // These root classes must be treated like Song. The same three ids are used again, so the
    // expected counter is 42 here too.
    for (const char *song : {"SampleSong", "VideoSong"})
        cases.push_back({Ids(song, three), Ids(song, three, ", NextPointeeId: Int 42")});
    ExpectStepCases(&TranslateV368, {368}, cases);
}

// Gives a member and not a whole node, so it has to be placed inside the braces of a parameter.
// With no events it still writes a ListAutomation holding an empty list, which differs from a
// ListAutomation without any Events member; the table covers both.
std::string Automation(const std::string &events) {
    return "ArrangerAutomation: ListAutomation{Events: RemoteableList[" + events + "]}";
}

// The expected form of moved automation: the same events, now tied to their parameter by number.
// PointeeId must equal the Id in the parameter's AutomationTarget, so Envelope(two, 10) belongs to
// the parameter whose target has Id 10.
std::string Envelope(const std::string &events, std::int32_t id) {
    return "AutomationEnvelope{Automation: ListAutomation{Events: RemoteableList[" + events +
           "]}, EnvelopeTarget: PtrBase{PointeeId: Int " + std::to_string(id) + "}}";
}

// A song whose first track holds the parameters in its device chain and ends with the envelopes.
std::string TrackSong(const std::string &parameters, const std::string &envelopes, std::int32_t next,
                      const std::string &track = "MidiTrack") {
    // NextPointeeId lives on the song while the parameters sit deep inside the track, so the step
    // needs both the track it is given and the root to complete a move.
    std::string text = "Song{NextPointeeId: Int " + std::to_string(next) + ", Tracks: RemoteableList[" + track +
                       "{DeviceChain: TrackDeviceChain{Mixer: Mixer{" + parameters + "}}";
    // A dash leaves the AutomationEnvelopes member out altogether, whereas an empty text writes
    // the member with an empty list. The tests need both forms, because the step creates the
    // member when it is absent.
    if (envelopes != "-")
        text += ", AutomationEnvelopes: AutomationEnvelopes{Envelopes: RemoteableList[" + envelopes + "]}";
    return text + "}]}";
}

// The number of events decides what becomes of a parameter's automation: none is dropped, one
// turns into the Manual value, and two or more become an envelope appended to the track's list.
// Only the last case needs an id, so the counter stays at 10 in the first row and moves from 10 to
// 12 in the second.
TEST(VersionSteps368And369, V369MovesTheAutomationOfATrack) {
    // Two events are the smallest number that makes an envelope, which puts this text right at the
    // border to the single-event case.
    const std::string two = FloatEvents({0.25f, 0.75f});
    const std::string bools = BoolEvents({true, false, true});
    // Rows with an error also state the tree left behind, which shows the order of work: the
    // envelope list is created first, then the automation leaves its parameter, then the target is
    // added, and the id is drawn last. So at the largest int the parameter keeps a target without
    // an Id, and its events are in no envelope. TimeableValue fails only with two events, because
    // a single one needs no target class.
    const std::vector<TStepCase> cases = {
        // One event becomes the manual value; the track gains an empty envelope list all the same.
        TStepCase(TrackSong("Volume: TimeableFloat{" + Automation(FloatEvent(-63072000.0, 0.5f)) +
                                ", Manual: RemoteableFloat{Value: Float 1}}",
                            "-", 10),
                  TrackSong("Volume: TimeableFloat{Manual: RemoteableFloat{Value: Float 0.5}}", "", 10))
            .At("Tracks/0"),
        // Two parameters without ids take 10 and 11 in walk order.
        TStepCase(
            TrackSong("Volume: TimeableFloat{" + Automation(two) + "}, Mute: TimeableBool{" + Automation(bools) + "}",
                      "-", 10),
            "Song{NextPointeeId: Int 12, Tracks: RemoteableList[MidiTrack{DeviceChain: TrackDeviceChain{Mixer: "
            "Mixer{Volume: TimeableFloat{AutomationTarget: FloatAutomationTarget{Id: Int 10}}, Mute: "
            "TimeableBool{AutomationTarget: BoolAutomationTarget{Id: Int 11}}}}, AutomationEnvelopes: "
            "AutomationEnvelopes{Envelopes: RemoteableList[" +
                Envelope(two, 10) + ", " + Envelope(bools, 11) + "]}}]}")
            .At("Tracks/0"),
        // A stored id is kept and the counter stays; an id below 1 is replaced by a new one.
        TStepCase(TrackSong("Pan: TimeablePluginEnum{AutomationTarget: EnumAutomationTarget{Id: Int 7}, " +
                                Automation(step_testing::EnumEvents({1, 2})) +
                                "}, Tempo: TimeableSongTempo{AutomationTarget: FloatAutomationTarget{Id: Int 0}, " +
                                Automation(two) + "}",
                            Envelope("", 3), 20),
                  "Song{NextPointeeId: Int 21, Tracks: RemoteableList[MidiTrack{DeviceChain: TrackDeviceChain{Mixer: "
                  "Mixer{Pan: TimeablePluginEnum{AutomationTarget: EnumAutomationTarget{Id: Int 7}}, Tempo: "
                  "TimeableSongTempo{AutomationTarget: FloatAutomationTarget{Id: Int 20}}}}, AutomationEnvelopes: "
                  "AutomationEnvelopes{Envelopes: RemoteableList[" +
                      Envelope("", 3) + ", " + Envelope(step_testing::EnumEvents({1, 2}), 7) + ", " +
                      Envelope(two, 20) + "]}}]}")
            .At("Tracks/0"),
        // Automation without events, or a single event without a value, is dropped.
        TStepCase(
            TrackSong("A: TimeableFloat{ArrangerAutomation: ListAutomation{}}, B: TimeableEnum{" +
                          Automation("EnumEvent{Time: Double 0}") +
                          ", Manual: RemoteableEnum{Value: Int 4}}, C: "
                          "TimeableBool{" +
                          Automation("") + "}",
                      "-", 1),
            TrackSong("A: TimeableFloat{}, B: TimeableEnum{Manual: RemoteableEnum{Value: Int 4}}, C: TimeableBool{}",
                      "", 1))
            .At("Tracks/0"),
        // The manual value takes the event's value node as it is, and its class by the parameter's kind.
        TStepCase(
            TrackSong("A: TimeableBool{" + Automation(BoolEvents({true})) + "}, B: TimeableTimeSignature{" +
                          Automation("EnumEvent{Time: Double 0, Value: Int 201}") + "}, C: TimeableValue{" +
                          Automation("Event{Value: Int64 5}") + "}",
                      "-", 1),
            TrackSong("A: TimeableBool{Manual: RemoteableBool{Value: Bool true}}, B: TimeableTimeSignature{Manual: "
                      "RemoteableEnum{Value: Int 201}}, C: TimeableValue{Manual: RemoteableFloat{Value: Int64 5}}",
                      "", 1))
            .At("Tracks/0"),
        // Other classes keep their automation.
        TStepCase(TrackSong("A: TimeableSample{" + Automation(two) + "}", "-", 1),
                  TrackSong("A: TimeableSample{" + Automation(two) + "}", "", 1))
            .At("Tracks/0"),
        TStepCase(TrackSong("A: TimeableValue{" + Automation(two) + "}", "-", 1),
                  TrackSong("A: TimeableValue{}", "", 1), "Unknown parameter type TimeableValue")
            .At("Tracks/0"),
        TStepCase(TrackSong("A: TimeableFloat{" + Automation(two) + "}", "-", INT32_MAX),
                  TrackSong("A: TimeableFloat{AutomationTarget: FloatAutomationTarget{}}", "", INT32_MAX),
                  "NextPointeeId is out of range above 2147483647")
            .At("Tracks/0"),
        TStepCase("Song{Tracks: RemoteableList[GroupTrack{A: TimeableFloat{" + Automation(two) + "}}]}",
                  "Song{Tracks: RemoteableList[GroupTrack{A: TimeableFloat{AutomationTarget: FloatAutomationTarget{}}, "
                  "AutomationEnvelopes: AutomationEnvelopes{Envelopes: RemoteableList[]}}]}",
                  MissingMember("NextPointeeId", "Song"))
            .At("Tracks/0"),
        // A lone parameter is a preset's: one event is its manual value, more are refused.
        {"TimeableEnum{" + Automation(step_testing::EnumEvents({3})) + "}",
         "TimeableEnum{Manual: RemoteableEnum{Value: Int 3}}"},
        {"TimeableFloat{" + Automation("") + "}", "TimeableFloat{}"},
        {"TimeableFloat{" + Automation(two) + "}", "TimeableFloat{}", "Preset contains automation"}};
    ExpectStepCases(&TranslateV369, {369}, cases);
}

// A null root is acceptable as long as no id has to be drawn from the counter, since the counter
// is the only thing the step wants from the root here.
TEST(VersionSteps368And369, V369NeedsTheRootOnlyForANewId) {
    // Neither parameter needs a new id: A has two events but already stores 4, and B has a single
    // event, which becomes its manual value.
    const TPtr<LAbstractNode> track =
        Tree("AudioTrack{A: TimeableFloat{AutomationTarget: FloatAutomationTarget{Id: Int 4}, " +
             Automation(FloatEvents({1, 2})) + "}, B: TimeableFloat{" + Automation(FloatEvents({1})) + "}}");
    EXPECT_EQ(NodeError([&] { TranslateV369(track.Get(), nullptr); }), "no error");
    // The envelope reuses the stored 4, and B gets no AutomationTarget, as nothing points at it.
    EXPECT_EQ(TreeText(*track), Canonical("AudioTrack{A: TimeableFloat{AutomationTarget: FloatAutomationTarget{Id: "
                                          "Int 4}}, B: TimeableFloat{Manual: RemoteableFloat{Value: Float 1}}, "
                                          "AutomationEnvelopes: AutomationEnvelopes{Envelopes: RemoteableList[" +
                                          Envelope(FloatEvents({1, 2}), 4) + "]}}"));
    // The same two events without a stored id force the step to ask for the counter, and so for
    // the root.
    const TPtr<LAbstractNode> unnamed = Tree("AudioTrack{A: TimeableFloat{" + Automation(FloatEvents({1, 2})) + "}}");
    EXPECT_EQ(NodeError([&] { TranslateV369(unnamed.Get(), nullptr); }), "Version step 369 needs the document root");
}

// The step is given a track before the parameters inside it, as the table's runner gives it: their
// automation becomes the track's envelopes. Given a parameter first, the step takes it for a preset's.
TEST(VersionSteps368And369, V369NeedsTheTrackBeforeItsParameters) {
    const std::string two = FloatEvents({0.25f, 0.75f});
    // The parameter has no id, so a successful run must draw 5 and leave the counter at 6.
    const std::string before = TrackSong("Volume: TimeableFloat{" + Automation(two) + "}", "-", 5);
    const std::string after =
        "Song{NextPointeeId: Int 6, Tracks: RemoteableList[MidiTrack{DeviceChain: "
        "TrackDeviceChain{Mixer: Mixer{Volume: TimeableFloat{AutomationTarget: "
        "FloatAutomationTarget{Id: Int 5}}}}, AutomationEnvelopes: AutomationEnvelopes{Envelopes: "
        "RemoteableList[" +
        Envelope(two, 5) + "]}}]}";
    // The steps change a tree in place, so each attempt below parses its own copy of the text.
    const TPtr<LAbstractNode> run = Tree(before);
    // The last argument is the version the song has before the run, one below the step that is to
    // be applied.
    EXPECT_EQ(NodeError([&] { RunSteps(EntriesOf({369}), *run, 368); }), "no error");
    EXPECT_EQ(TreeText(*run), Canonical(after));

    const TPtr<LAbstractNode> parameterFirst = Tree(before);
    // Volume is inside a track, but handed over first it still carries its two events. The step
    // does not look upwards for the track, so it refuses them; once the track has been handled,
    // the parameter has no automation left to refuse.
    EXPECT_EQ(NodeError([&] {
                  TranslateV369(parameterFirst->NodeAtPath("Tracks/0/DeviceChain/Mixer/Volume"), parameterFirst.Get());
              }),
              "Preset contains automation");

    // A parameter outside every track is refused by the runner too.
    const TPtr<LAbstractNode> outside =
        Tree("Song{NextPointeeId: Int 5, Transport: Transport{Tempo: TimeableSongTempo{" + Automation(two) + "}}}");
    // Transport is not a track, so no earlier call has emptied this Tempo when the runner reaches
    // it, and its two events meet the rule for a lone parameter. The counter of 5 in the song does
    // not help.
    EXPECT_EQ(NodeError([&] { RunSteps(EntriesOf({369}), *outside, 368); }), "Preset contains automation");
}

// Step 368 sets the counter above the ids in use before step 369 hands out new ones.
TEST(VersionSteps368And369, V368AndV369HandOutIdsAboveTheStoredOnes) {
    const std::string two = FloatEvents({0.25f, 0.75f});
    // Only A has an id, and the song has no counter. Step 369 alone would fail at B for want of
    // NextPointeeId.
    const TPtr<LAbstractNode> song =
        Tree("Song{Tracks: RemoteableList[AudioTrack{A: TimeableFloat{AutomationTarget: FloatAutomationTarget{Id: Int "
             "41}, " +
             Automation(two) + "}, B: TimeableFloat{" + Automation(two) + "}}]}");
    // Step 368 finds 41 and writes 42. Step 369 then keeps 41 for A, gives 42 to B and leaves 43,
    // so no two targets share an id.
    RunSteps(EntriesOf({368, 369}), *song, 367);
    // NextPointeeId is expected behind Tracks, because step 368 adds it to the end of the song.
    EXPECT_EQ(
        TreeText(*song),
        Canonical("Song{Tracks: RemoteableList[AudioTrack{A: TimeableFloat{AutomationTarget: FloatAutomationTarget{Id: "
                  "Int 41}}, B: TimeableFloat{AutomationTarget: FloatAutomationTarget{Id: Int 42}}, "
                  "AutomationEnvelopes: AutomationEnvelopes{Envelopes: RemoteableList[" +
                  Envelope(two, 41) + ", " + Envelope(two, 42) + "]}}], NextPointeeId: Int 43}"));
}

} // namespace
} // namespace NDocumentVersions
