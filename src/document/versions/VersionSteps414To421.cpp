/*
 * Carries a document tree through the version steps 414 to 421, again by changing the given node
 * in place. Some steps just rename a member or convert its class, others derive a new setting from
 * older ones. The largest, TranslateV420, regroups the controller events of notes with the help of
 * GroupByController. ValueOr and the helpers for optional members let a step pass over what a
 * document lacks, while TranslateV420 and TranslateV421 rely on their members being there.
 */
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SRenameMemberIfPresent.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/VersionSteps.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace NDocumentVersions {
namespace {

bool IsClass(const LAbstractNode &node, const char *className) {
    return node.ClassId() == TClassId(TString(className));
}

// Both the member and its class are checked, so a selection of some other class keeps its class.
// The steps 415 and 416 share this and differ in the old class they accept.
void ConvertIfOfClass(LAbstractNode *node, const char *member, const char *oldClass, const char *newClass) {
    LAbstractNode *selection = SMemberIfPresent(node, member);
    if (selection != nullptr && IsClass(*selection, oldClass))
        selection->ConvertClass(oldClass, newClass);
}

// The type asked for has to be the one the member stores; the substitute covers a path that leads
// to no node.
template <CBaseValueType T> T ValueOr(LAbstractNode &node, const char *path, T missing) {
    LAbstractNode *value = SNodeAtPath(&node, path);
    return value != nullptr ? SBaseValue(*value).GetValue<T>() : missing;
}

// The events of one note with one controller number, without their number.
struct TControllerGroup {
    std::int32_t mController;
    TPtr<LAbstractNode> mEvents;
};

// The groups in the order in which their controller numbers first occur among the note's events, so
// that a document comes out the same on every run.
std::vector<TControllerGroup> GroupByController(LAbstractNode &events) {
    std::vector<TControllerGroup> groups;
    for (TStepMemberRange range = SMemberRange(&events); LAbstractNode *event = range.Node(); range.Next()) {
        const std::int32_t controller = SBaseValue(*event->Member("CCNumber")).GetValue<std::int32_t>();
        // A linear search over a vector keeps the order of first occurrence. Events with the
        // numbers 74, 1, 74 give a group for 74 with two events, then one for 1.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [controller](const TControllerGroup &g) { return g.mController == controller; });
        if (group == groups.end()) {
            TClassId arrayClass;
            arrayClass.SetName(TString("RemoteableArray"));
            groups.push_back({controller, LAbstractNode::Create(arrayClass, NNodeKind::kArray)});
            // push_back may move the vector's storage, so the iterator is set anew.
            group = groups.end() - 1;
        }
        // The copy loses its number, not the original, which leaves the old list whole until
        // TranslateV420 replaces it.
        const TPtr<LAbstractNode> copy = event->Clone();
        copy->RemoveMember("CCNumber");
        // Inserting at Count() appends, so events of one controller keep their relative order.
        group->mEvents->InsertElement(copy.Get(), group->mEvents->Count(), LAbstractNode::kNewId);
    }
    return groups;
}

} // namespace

void TranslateV414(LAbstractNode *node, LAbstractNode *) { SRenameMemberIfPresent(*node, "SceneNames", "Scenes"); }

void TranslateV415(LAbstractNode *node, LAbstractNode *) {
    ConvertIfOfClass(node, "TimeSelection", "SongTimeSelection", "TimeSelection");
}

void TranslateV416(LAbstractNode *node, LAbstractNode *) {
    ConvertIfOfClass(node, "TimeSelection", "ClipTimeSelection", "TimeSelection");
}

// Derives the switch from the older values. An action counts when both its number and its chance
// are nonzero: action 4 with chance 0 beside action 0 with chance 1 gives false, action 4 with
// chance 1 gives true. An existing switch is kept.
void TranslateV417(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("FollowActionEnabled"))
        return;
    const std::int32_t actionA = ValueOr<std::int32_t>(*node, "FollowActionA/Value", 0);
    const std::int32_t actionB = ValueOr<std::int32_t>(*node, "FollowActionB/Value", 0);
    const float chanceA = ValueOr<float>(*node, "FollowChanceA/Value", 0.0f);
    const float chanceB = ValueOr<float>(*node, "FollowChanceB/Value", 0.0f);
    SAddRemoteableBool(*node, "FollowActionEnabled",
                       (actionA != 0 && chanceA != 0.0f) || (actionB != 0 && chanceB != 0.0f));
}

void TranslateV418(LAbstractNode *node, LAbstractNode *) {
    SRenameMemberIfPresent(*node, "IsContentSelected", "IsContentSelectedInDocument");
}

// The boolean becomes a number, 1 for true and 0 for false; a missing member counts as false.
void TranslateV419(LAbstractNode *node, LAbstractNode *) {
    const bool envelopes = ValueOr<bool>(*node, "EnvelopeModePreferred/Value", false);
    SAddIntValued(*node, "RemoteableInt", "PreferredContentViewMode", envelopes ? 1 : 0);
    SRemoveMemberIfPresent(node, "EnvelopeModePreferred");
}

// Each event list of a note becomes one list per controller number that its events use. The new lists
// replace the old ones only when all are made, so a failing document keeps its old lists.
void TranslateV420(LAbstractNode *node, LAbstractNode *) {
    if (node->ClassId().Name() == TString("PerNoteEvent"))
        return;
    LAbstractNode &oldLists = *node->Member("EventLists");
    const TPtr<LAbstractNode> newLists = LAbstractNode::CreateNamed(TString("RemoteableList"), NNodeKind::kList);
    for (TStepMemberRange range = SMemberRange(&oldLists); LAbstractNode *list = range.Node(); range.Next()) {
        const long long noteId = SBaseValue(*list->Member("NoteId")).GetValue<long long>();
        // A note whose events use two controllers yields two lists with the same NoteId. A note
        // without events yields no group and therefore no list.
        for (const TControllerGroup &group : GroupByController(*list->Member("Events"))) {
            LAbstractNode &perNote =
                *newLists->AddNewElement("PerNoteEventList", NNodeKind::kCompound, newLists->Count());
            SBaseValue(*perNote.AddNewMember("Int64", NNodeKind::kBaseType, "NoteId")).SetValue(noteId);
            perNote.AddInt("CC", group.mController);
            perNote.AddMember(group.mEvents.Get(), "Events");
        }
    }
    // Old and new lists share one name, so the old member has to leave before the new one is
    // added.
    node->RemoveMember("EventLists");
    node->AddMember(newLists.Get(), "EventLists");
}

void TranslateV421(LAbstractNode *node, LAbstractNode *) {
    // Linked means that the four values are untouched: switch off, both actions 0 and a time of
    // exactly 4.0. A time of 8.0 alone is enough to make it false.
    const bool linked = !(SGetValueAt<bool>(*node, "FollowActionEnabled/Value") ||
                          SGetValueAt<std::int32_t>(*node, "FollowActionA/Value") != 0 ||
                          SGetValueAt<std::int32_t>(*node, "FollowActionB/Value") != 0 ||
                          SGetValueAt<double>(*node, "FollowTime/Value") != 4.0);
    // Done after the test above, which needs the old action; an unlinked node keeps its own
    // action.
    if (linked)
        SSetValueAt(*node, "FollowActionA/Value", std::int32_t{4});
    SAddRemoteableBool(*node, "IsLinked", linked);
}

} // namespace NDocumentVersions
