/*
 * Runs the upgrade steps for document versions 414 to 421 on small node trees written as text.
 * Each test hands ExpectStepCases a step function, its version number and a list of cases; a case
 * holds the tree before the step, the tree wanted after it and, where the step must fail, the
 * error. The string helpers build both texts from the same pieces, so the difference between two
 * calls is the change under test. Member order is part of these texts, which is how they show that
 * a renamed member moves to the end of its node.
 */
#include "document/versions/VersionSteps.h"
#include "remoteable_texts.h"
#include "step_cases.h"
#include "step_errors.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::ExpectStepCases;
using step_testing::MissingMember;
using step_testing::RemoteableBool;
using step_testing::RemoteableEnum;
using step_testing::RemoteableInt;

// The list is taken out and added again under its new name, so Scenes ends up behind Tempo
// although SceneNames stood in front of it. A member already called Scenes makes the rename fail
// whatever its type: here it is a plain Int.
TEST(VersionSteps414To421, V414RenamesTheSceneList) {
    ExpectStepCases(
        &TranslateV414, {414},
        {{"Song{SceneNames: RemoteableList[Scene{}], Tempo: Int 1}",
          "Song{Tempo: Int 1, Scenes: RemoteableList[Scene{}]}"},
         {"VxDSong{Tempo: Int 1}", ""},
         {"MidiSong{SceneNames: RemoteableList[], Scenes: Int 1}", "", AlreadyHasMember("MidiSong", "Scenes")}});
}

// The member name TimeSelection stays and only the class of the node under it changes, with
// AnchorTime carried along. Step 415 does this for SongTimeSelection and step 416 for
// ClipTimeSelection, and each list also holds a node with the class that the other step handles.
TEST(VersionSteps414To421, V415And416UnifyTheTimeSelections) {
    ExpectStepCases(&TranslateV415, {415},
                    {{"Song{TimeSelection: SongTimeSelection{AnchorTime: Double 2}}",
                      "Song{TimeSelection: TimeSelection{AnchorTime: Double 2}}"},
                     {"ArrangerSong{TimeSelection: TimeSelection{}}", ""},
                     {"Song{TimeSelection: ClipTimeSelection{}}", ""},
                     {"Song{Tempo: Int 1}", ""}});
    ExpectStepCases(&TranslateV416, {416},
                    {{"AudioClip{TimeSelection: ClipTimeSelection{AnchorTime: Double 2}}",
                      "AudioClip{TimeSelection: TimeSelection{AnchorTime: Double 2}}"},
                     {"MidiClip{TimeSelection: SongTimeSelection{}}", ""},
                     {"Clip{}", ""}});
}

std::string Chance(const std::string &name, float value) {
    return name + ": UserFloat{Value: Float " + step_testing::FloatText(value) + "}";
}

// Actions A and B with their chances.
std::string FollowAction(std::int32_t a, float chanceA, std::int32_t b, float chanceB, const std::string &more = "") {
    // The text in more lands directly before the closing brace, so it has to bring its own leading
    // comma, as enabled() does in the test below.
    return "FollowAction{FollowActionA: " + RemoteableEnum(a) + ", FollowActionB: " + RemoteableEnum(b) + ", " +
           Chance("FollowChanceA", chanceA) + ", " + Chance("FollowChanceB", chanceB) + more + "}";
}

// An action counts when its number is not 0 and its own chance is above 0, and one such action is
// enough. With A = 0 at chance 1 and B = 2 at chance 0, neither qualifies: A has the chance but no
// action, B the action but no chance. A UserFloat without a value counts as chance 0, and
// FollowActionB may be absent altogether.
TEST(VersionSteps414To421, V417EnablesFollowActionsThatCanHappen) {
    const auto enabled = [](bool on) { return ", FollowActionEnabled: " + RemoteableBool(on); };
    ExpectStepCases(&TranslateV417, {417},
                    {{FollowAction(0, 1.0f, 2, 0.5f), FollowAction(0, 1.0f, 2, 0.5f, enabled(true))},
                     {FollowAction(0, 1.0f, 2, 0.0f), FollowAction(0, 1.0f, 2, 0.0f, enabled(false))},
                     {FollowAction(3, 0.25f, 0, 1.0f), FollowAction(3, 0.25f, 0, 1.0f, enabled(true))},
                     {FollowAction(3, 0.0f, 0, 1.0f), FollowAction(3, 0.0f, 0, 1.0f, enabled(false))},
                     {"FollowAction{FollowActionA: " + RemoteableEnum(3) + ", FollowChanceA: UserFloat{}}",
                      "FollowAction{FollowActionA: " + RemoteableEnum(3) +
                          ", FollowChanceA: UserFloat{}, FollowActionEnabled: " + RemoteableBool(false) + "}"},
                     {FollowAction(0, 0.0f, 0, 0.0f, enabled(true)), ""}});
}

// The rename does not look at the type of the member: a RemoteableBool and a plain Bool both
// arrive unchanged under the new name.
TEST(VersionSteps414To421, V418RenamesTheContentSelection) {
    ExpectStepCases(&TranslateV418, {418},
                    {{"AudioTrack{IsContentSelected: " + RemoteableBool(true) + ", Name: Int 1}",
                      "AudioTrack{Name: Int 1, IsContentSelectedInDocument: " + RemoteableBool(true) + "}"},
                     {"TakeLane{IsContentSelected: Bool false}", "TakeLane{IsContentSelectedInDocument: Bool false}"},
                     {"AutomationLane{Name: Int 1}", ""},
                     // A failing rename leaves the old member where it was.
                     {"MidiTrack{IsContentSelected: Int 1, IsContentSelectedInDocument: Int 2}", "",
                      AlreadyHasMember("MidiTrack", "IsContentSelectedInDocument")}});
}

// True becomes 1 and false becomes 0, and the new member is appended, so it follows Name. A track
// without the old member, or with a RemoteableBool that has no value, still gets the new member,
// with 0.
TEST(VersionSteps414To421, V419MakesTheEnvelopeModeAViewMode) {
    const auto mode = [](std::int32_t value) { return "PreferredContentViewMode: " + RemoteableInt(value); };
    ExpectStepCases(&TranslateV419, {419},
                    {{"AudioTrack{EnvelopeModePreferred: " + RemoteableBool(true) + ", Name: Int 1}",
                      "AudioTrack{Name: Int 1, " + mode(1) + "}"},
                     {"MidiTrack{EnvelopeModePreferred: " + RemoteableBool(false) + "}", "MidiTrack{" + mode(0) + "}"},
                     {"GroupTrack{}", "GroupTrack{" + mode(0) + "}"},
                     {"MasterTrack{EnvelopeModePreferred: RemoteableBool{}}", "MasterTrack{" + mode(0) + "}"},
                     {"SendTrack{EnvelopeModePreferred: " + RemoteableBool(true) + ", " + mode(0) + "}", "",
                      AlreadyHasMember("SendTrack", "PreferredContentViewMode")}});
}

// The time tells the events of a case apart, so the expected text shows which list each one went
// to. The value is the same throughout and has to survive the step.
std::string Event(double time, std::int32_t controller) {
    return "PerNoteEvent{TimeOffset: Double " + step_testing::DoubleText(time) + ", Value: Float 0.5, CCNumber: Int " +
           std::to_string(controller) + "}";
}

// The event as the step leaves it: without its controller number.
std::string Regrouped(double time) {
    return "PerNoteEvent{TimeOffset: Double " + step_testing::DoubleText(time) + ", Value: Float 0.5}";
}

std::string NoteList(std::int64_t noteId, const std::string &events) {
    return "PerNoteEventList{NoteId: Int64 " + std::to_string(noteId) + ", Events: RemoteableArray(" + events + ")}";
}

std::string ControllerList(std::int64_t noteId, std::int32_t controller, const std::string &events) {
    return "PerNoteEventList{NoteId: Int64 " + std::to_string(noteId) + ", CC: Int " + std::to_string(controller) +
           ", Events: RemoteableArray(" + events + ")}";
}

// Here more goes in front of EventLists and must end with a comma and a blank, the reverse of
// FollowAction above.
std::string Store(const std::string &lists, const std::string &more = "") {
    return "PerNoteEventStore{" + more + "EventLists: RemoteableList[" + lists + "]}";
}

// The step splits the list of each note into one list per controller and keeps the order of events
// within each. Note 5 has events at times 0, 1 and 2 for controllers 1, 7 and 1, which gives a
// list for controller 1 with times 0 and 2 and one for controller 7 with time 1. The #9 before the
// second event is not carried over.
TEST(VersionSteps414To421, V420RegroupsPerNoteEventsByController) {
    // Note 8 has no events, so no list remains for it. NoteId is required all the same, even when
    // the event array is empty.
    ExpectStepCases(
        &TranslateV420, {420},
        {{Store(NoteList(5, Event(0, 1) + ", #9 " + Event(1, 7) + ", " + Event(2, 1)), "Other: Int 1, "),
          "PerNoteEventStore{Other: Int 1, EventLists: RemoteableList[" +
              ControllerList(5, 1, Regrouped(0) + ", " + Regrouped(2)) + ", " + ControllerList(5, 7, Regrouped(1)) +
              "]}"},
         // The controllers in the order of their first event, not by number.
         {Store(NoteList(5, Event(0, 74)) + ", " + NoteList(6, Event(0, 3) + ", " + Event(1, 74) + ", " + Event(2, 3)) +
                ", " + NoteList(8, "")),
          Store(ControllerList(5, 74, Regrouped(0)) + ", " + ControllerList(6, 3, Regrouped(0) + ", " + Regrouped(2)) +
                ", " + ControllerList(6, 74, Regrouped(1)))},
         {Store(""), ""},
         {"PerNoteEvent{CCNumber: Int 1}", ""},
         {"PerNoteEventStore{Other: Int 1}", "", MissingMember("EventLists", "PerNoteEventStore")},
         {Store(NoteList(5, Event(0, 1) + ", PerNoteEvent{TimeOffset: Double 1}")), "",
          MissingMember("CCNumber", "PerNoteEvent")},
         {Store("PerNoteEventList{Events: RemoteableArray()}"), "", MissingMember("NoteId", "PerNoteEventList")},
         {Store("PerNoteEventList{NoteId: Int64 1}"), "", MissingMember("Events", "PerNoteEventList")}});
}

// The enabled switch, the actions A and B and the follow time.
std::string Linking(bool enabled, std::int32_t a, std::int32_t b, double time, const std::string &more = "") {
    return "FollowAction{FollowActionEnabled: " + RemoteableBool(enabled) + ", FollowActionA: " + RemoteableEnum(a) +
           ", FollowActionB: " + RemoteableEnum(b) + ", FollowTime: RemoteableDouble{Value: Double " +
           step_testing::DoubleText(time) + "}" + more + "}";
}

// IsLinked becomes true only if the action is disabled, A and B are both 0 and the time is 4; A is
// then set to 4 as well. The next four cases break one condition each and get false with A
// untouched. In the last case A is already 4 when adding IsLinked fails, so A is written first and
// not rolled back.
TEST(VersionSteps414To421, V421LinksTheUnusedFollowActions) {
    const auto linked = [](bool on) { return ", IsLinked: " + RemoteableBool(on); };
    ExpectStepCases(&TranslateV421, {421},
                    {{Linking(false, 0, 0, 4.0), Linking(false, 4, 0, 4.0, linked(true))},
                     {Linking(true, 0, 0, 4.0), Linking(true, 0, 0, 4.0, linked(false))},
                     {Linking(false, 1, 0, 4.0), Linking(false, 1, 0, 4.0, linked(false))},
                     {Linking(false, 0, 2, 4.0), Linking(false, 0, 2, 4.0, linked(false))},
                     {Linking(false, 0, 0, 8.0), Linking(false, 0, 0, 8.0, linked(false))},
                     // The reads stop at the first that holds.
                     {"FollowAction{FollowActionEnabled: " + RemoteableBool(true) + "}",
                      "FollowAction{FollowActionEnabled: " + RemoteableBool(true) + linked(false) + "}"},
                     {"FollowAction{FollowActionEnabled: " + RemoteableBool(false) + "}", "",
                      MissingMember("FollowActionA", "FollowAction")},
                     {Linking(false, 0, 0, 4.0, linked(false)), Linking(false, 4, 0, 4.0, linked(false)),
                      AlreadyHasMember("FollowAction", "IsLinked")}});
}

} // namespace
} // namespace NDocumentVersions
