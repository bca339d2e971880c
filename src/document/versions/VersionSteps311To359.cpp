/*
 * Upgrades stored document nodes in place by renaming members, changing classes and renumbering
 * enum values through constant tables whose position is the old value. The steps build on one
 * another and need ascending order: 317 settles the filter types that 324 splits into circuit
 * choices, and 351, 354 and 357 shape the automation lanes that 358 reads. Steps 320, 321 and 322
 * carry one table of connection sources to three places where a source is stored. Only 322 and 358
 * use the document root, and they ask for it once they know that they need it.
 */
#include "document/versions/VersionSteps311To359.h"

#include "document/versions/EventTypeChanges.h"
#include "document/versions/EventValueRewriters.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SRenameMemberIfPresent.h"
#include "document/versions/SRequireRoot.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/TimeableBuilders.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"
#include "shared/base/TException.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace NDocumentVersions {
namespace {

// The modulation targets after two targets moved to the end.
constexpr std::array<std::int32_t, 32> kModulationTargets{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                          11, 12, 13, 15, 17, 18, 19, 20, 21, 22, 23,
                                                          24, 25, 26, 27, 28, 29, 30, 31, 14, 16};
// Each number from 0 to 7 appears once, so no two old types merge: 2 becomes 5, 5 becomes 6, 6
// becomes 3 and 3 becomes 2, while 0, 1, 4 and 7 stay.
constexpr std::array<std::int32_t, 8> kFilterTypes{0, 1, 5, 2, 4, 6, 3, 7};
// The connection sources after three sources moved to the end.
constexpr std::array<std::int32_t, 24> kConnectionSources{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                          15, 16, 17, 18, 19, 20, 21, 22, 23, 12, 13, 14};
// The old filter types as circuit filter types and the two circuit choices of each.
constexpr std::array<std::int32_t, 8> kCircuitFilterTypes{4, 0, 0, 0, 2, 1, 1, 1};
// The position is the old filter type, as in the table above. The first number of a pair goes to
// "CircuitLpHp", the second to "CircuitBpNoMo", which is other than 0 for the old type 4 alone.
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 8> kCircuits{
    {{0, 0}, {2, 0}, {1, 0}, {4, 0}, {0, 1}, {2, 0}, {1, 0}, {4, 0}}};
// Sources 0 and 1 change places; 2 and 3 stay.
constexpr std::array<std::int32_t, 4> kStereoSources{1, 0, 2, 3};

// The auto filter keeps its filter type under another name than the other filters.
const char *FilterTypeName(const LAbstractNode &node) {
    return SIsNodeOfClass(node, "AutoFilter") ? "FilterType" : "Type";
}

// Has the form of a TEventFunction, so that TranslateV322 can hand it to the envelope walk; the
// second and third arguments play no part.
void RemapConnectionSource(LAbstractNode &event, void *, std::int32_t) { SRemapEnumValue(event, kConnectionSources); }

bool IsLaneTrack(const LAbstractNode &node) {
    for (const char *track : {"AudioTrack", "MidiTrack", "GroupTrack", "SendTrack", "MasterTrack"})
        if (SIsNodeOfClass(node, track))
            return true;
    return false;
}

// A lane height less the track's smallest one, held in the int range for a damaged document.
std::int32_t LaneHeightAboveMinimum(std::int32_t height, std::int32_t minimum) {
    // One operand is widened before the subtraction, so that a very low height less 17 cannot
    // overflow before the clamp sees it. A height of 68 with a minimum of 17 gives 51.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{height} - minimum, INT32_MIN, INT32_MAX));
}

} // namespace

std::int32_t SMinTrackHeight(LAbstractNode &track) {
    if (SIsNodeOfClass(track, "MidiTrack") || SIsNodeOfClass(track, "AudioTrack"))
        return 17;
    if (SIsNodeOfClass(track, "GroupTrack"))
        return track.HasMember("MinTrackHeight") ? SGetValueAt<std::int32_t>(track, "MinTrackHeight/Value") : 17;
    // Send and master tracks, which TranslateV358 also lets through, end here, so nothing is taken
    // off their lane heights.
    return 0;
}

void TranslateV311(LAbstractNode *node, LAbstractNode *) {
    SAddRemoteableBool(*node, "LegacyMode", true);
    SRenameMembersIfPresent(*node, {{"FilterType", "LegacyFilterType"}, {"Resonance", "LegacyQ"}});
}

void TranslateV312(LAbstractNode *node, LAbstractNode *) { SAddRemoteableBool(*node, "LegacyMode", true); }

void TranslateV313(LAbstractNode *node, LAbstractNode *) {
    SRenameMembersIfPresent(*node, {{"Type", "LegacyType"}, {"Resonance", "LegacyQ"}});
}

void TranslateV314(LAbstractNode *node, LAbstractNode *) {
    SRemapEnumValue(*node->NodeAtPath("ModConnections[0]/Connection"), kModulationTargets);
    SRemapEnumValue(*node->NodeAtPath("ModConnections[1]/Connection"), kModulationTargets);
}

void TranslateV315(LAbstractNode *node, LAbstractNode *) {
    SRenameMembersIfPresent(*node, {{"AttackTime", "FadeInTime"}, {"DecayTime", "FadeOutTime"}});
}

void TranslateV316(LAbstractNode *node, LAbstractNode *) {
    // The rule is that of step 309, a missing index counting as 0, but the number is read from the
    // member itself and the result added as a plain bool.
    const std::int32_t color =
        node->HasMember("ColorIndex") ? SBaseValue(*node->Member("ColorIndex")).GetValue<std::int32_t>() : 0;
    node->AddBool("AutoColored", color == 0);
}

void TranslateV317(LAbstractNode *node, LAbstractNode *) {
    // Step 324 looks these results up in its own tables. A stored 2 becomes 5 here, and there
    // circuit type 1 with a "CircuitLpHp" of 2.
    if (LAbstractNode *type = SMemberIfPresent(node, FilterTypeName(*node)))
        SRemapEnumEvents(*type, kFilterTypes);
}

void TranslateV320(LAbstractNode *node, LAbstractNode *) {
    // Either connection may be absent: SNodeAtPath answers with null, which is tested, whereas the
    // NodeAtPath that step 314 uses throws for a missing path, as the handler in TranslateV323
    // shows.
    for (const char *path : {"ModConnections[0]/Connection", "ModConnections[1]/Connection"})
        if (LAbstractNode *connection = SNodeAtPath(node, path))
            SRemapEnumValue(*connection, kConnectionSources);
}

void TranslateV321(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *connection = SMemberIfPresent(node, "Connection");
    if (connection == nullptr)
        return;
    // A value may pass through this table only once, since 12 gives 15 and 15 would go on to 18.
    // The events and the manual value are separate places, so each gets one pass.
    SRemapEnumEvents(*connection, kConnectionSources);
    if (LAbstractNode *manual = SMemberIfPresent(connection, "Manual"))
        SRemapEnumValue(*manual, kConnectionSources);
}

// A connection without an automation target has no clip envelope aimed at it: nothing is remapped
// then, instead of the envelopes of an id that was never read.
void TranslateV322(LAbstractNode *node, LAbstractNode *root) {
    LAbstractNode *target = SMemberIfPresent(SMemberIfPresent(node, "Connection"), "AutomationTarget");
    if (target == nullptr)
        return;
    const std::int32_t id = SBaseValue(*target->Member("Id")).GetValue<std::int32_t>();
    // Clip envelopes are found from the document root by the id of the target they are aimed at.
    // Left out, they would keep the old source numbers while step 321 has already moved the
    // connection to the new ones.
    SForEachClipEnvelopeEvent(&SRequireRoot(root, 322), id, TEventFunction{&RemapConnectionSource});
}

void TranslateV323(LAbstractNode *node, LAbstractNode *) {
    const bool original = SIsNodeOfClass(*node, "OriginalVandrel");
    LAbstractNode *modulated = nullptr;
    // Only the lookup stands inside the try block. The value is read after it, so that an
    // exception from reading is not mistaken for missing loop modulators.
    try {
        modulated = node->NodeAtPath("Player/LoopModulators/IsModulated/Value");
    } catch (const TException &) {
        // An instrument without loop modulators counts as modulated.
    }
    const bool isModulated = modulated == nullptr || SBaseValue(*modulated).GetValue<bool>();
    // The call is made in either case: with true for an "OriginalVandrel" that is modulated or has
    // no loop modulators, and with false for every other class.
    SMarkNeedsAnalysisData(node, original && isModulated);
}

void TranslateV324(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *type = SMemberIfPresent(node, FilterTypeName(*node));
    if (type == nullptr)
        return;
    LAbstractNode *first = SNodeAtPath(type, "ArrangerAutomation/Events/0/Value");
    if (first == nullptr)
        return;
    // The first event's type is read before the remap overwrites it, because it is also the
    // position in kCircuits. An old 4 becomes circuit type 2 with the choices 0 and 1, an old 3
    // circuit type 0 with the choices 4 and 0.
    const std::int32_t old = SBaseValue(*first).GetValue<std::int32_t>();
    SRemapEnumEvents(*type, kCircuitFilterTypes);
    const auto &[lowHighPass, bandNotchMorph] = kCircuits[static_cast<std::size_t>(old)];
    SAddTimeableEnum(*node, "CircuitLpHp", lowHighPass);
    SAddTimeableEnum(*node, "CircuitBpNoMo", bandNotchMorph);
}

void TranslateV349(LAbstractNode *node, LAbstractNode *) { SRenameMemberIfPresent(*node, "Id", "ParameterId"); }

void TranslateV351(LAbstractNode *node, LAbstractNode *) {
    // The rename reports whether the member was there. Only then does the class change, on the
    // node fetched by its new name.
    if (SRenameMemberIfPresent(*node, "ClipEnvelopeChooserParent", "ClipEnvelopeChooserViewState"))
        node->Member("ClipEnvelopeChooserViewState")
            ->ConvertClass("ClipEnvelopeChooserParent", "ClipEnvelopeChooserViewState");
    if (!SRenameMemberIfPresent(*node, "AutomationEnvelopeParent", "AutomationLanes"))
        return;
    LAbstractNode &lanes = *node->Member("AutomationLanes");
    lanes.ConvertClass("TrackAutomationEnvelopeParent", "AutomationLanes");
    // The inner list takes the same name as the compound around it, which is why steps 357 and 358
    // look for "AutomationLanes" inside "AutomationLanes".
    if (!SRenameMemberIfPresent(lanes, "EnvelopeParents", "AutomationLanes"))
        return;
    for (TStepMemberRange range = SMemberRange(lanes.Member("AutomationLanes")); LAbstractNode *lane = range.Node();
         range.Next())
        lane->ConvertClass("TrackAutomationChooserParent", "AutomationLane");
}

void TranslateV353(LAbstractNode *node, LAbstractNode *) {
    SRenameMembersIfPresent(
        *node, {{"SelectionPaint", "SelectionBackground"}, {"SelectionPaintStandby", "StandbySelectionBackground"}});
}

void TranslateV354(LAbstractNode *node, LAbstractNode *) {
    // Step 358 reads the flag by this new name.
    SRenameMemberIfPresent(*node, "PermanentLanesAreVisible", "AreAutomationLanesVisible");
}

void TranslateV355(LAbstractNode *node, LAbstractNode *) {
    SRenameMemberIfPresent(*node, "MidiTargetShowsZonesInsteadOfNoteNames", "ShowsZonesInsteadOfNoteNames");
}

void TranslateV357(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *chainLanes = SMemberIfPresent(SMemberIfPresent(node, "DeviceChain"), "AutomationLanes");
    LAbstractNode *lanes = SMemberIfPresent(chainLanes, "AutomationLanes");
    if (lanes == nullptr || lanes->Count() == 0)
        return;
    LAbstractNode &first = *lanes->ElementAt(0);
    // The fade view flag moves from the first lane up to the node of this step. Where it is true,
    // the first lane's device and envelope selections go back to 0, ahead of the loop that lowers
    // the device selections.
    if (LAbstractNode *fadeView = SMoveMember(first, *node, "FadeViewVisible", nullptr, false);
        fadeView != nullptr && SGetValueAt<bool>(*fadeView, "Value")) {
        if (first.HasMember("SelectedDevice"))
            SSetValueAt(first, "SelectedDevice/Value", std::int32_t{0});
        if (first.HasMember("SelectedEnvelope"))
            SSetValueAt(first, "SelectedEnvelope/Value", std::int32_t{0});
    }
    for (TStepMemberRange range = SMemberRange(lanes); LAbstractNode *lane = range.Node(); range.Next()) {
        if (!lane->HasMember("SelectedDevice"))
            continue;
        LAbstractBaseType &selected = SValueAt(*lane, "SelectedDevice/Value");
        // Selections above 0 drop by one: 3 becomes 2, and 1 joins 0 at 0. The first lane takes
        // part too, and a selection just reset to 0 stays there.
        if (const std::int32_t device = selected.GetValue<std::int32_t>(); device > 0)
            selected.SetValue(device - 1);
    }
}

void TranslateV358(LAbstractNode *node, LAbstractNode *root) {
    if (!IsLaneTrack(*node))
        return;
    LAbstractNode *chainLanes = SNodeAtPath(node, "DeviceChain/AutomationLanes");
    if (chainLanes == nullptr)
        return;
    LAbstractNode *lanes = SNodeAtPath(chainLanes, "AutomationLanes");
    // The kind is tested before the count, so that a member of this name that is no list ends the
    // step before an element is taken from it.
    if (lanes == nullptr || lanes->Kind() != NNodeKind::kList || lanes->Count() == 0)
        return;
    LAbstractNode &first = *lanes->ElementAt(0);
    if (LAbstractNode *height = SNodeAtPath(&first, "LaneHeight/Value")) {
        // The track gets the full height and the lane keeps what exceeds the minimum: 68 on an
        // audio track gives 68 and 51, on a send track 68 and 68. An older
        // "UnfoldedContentLaneHeight" is removed first, so that the new one takes its place.
        const std::int32_t stored = SBaseValue(*height).GetValue<std::int32_t>();
        SRemoveMemberIfPresent(node, "UnfoldedContentLaneHeight");
        SAddRemoteableInt(*node, "UnfoldedContentLaneHeight", stored);
        SBaseValue(*height).SetValue(LaneHeightAboveMinimum(stored, SMinTrackHeight(*node)));
    }
    LAbstractNode *selected = SNodeAtPath(&first, "SelectedDevice/Value");
    LAbstractNode *unfolded = SNodeAtPath(node, "TrackUnfolded/Value");
    LAbstractNode *lanesVisible = SNodeAtPath(chainLanes, "AreAutomationLanesVisible/Value");
    // The flag changes its meaning under the same name, so the old value is read before the old
    // member goes. Inverted, it lives on as the folded state of the additional lanes.
    const bool visible = lanesVisible != nullptr && SBaseValue(*lanesVisible).GetValue<bool>();
    if (SRemoveMemberIfPresent(chainLanes, "AreAutomationLanesVisible"))
        SAddRemoteableBool(*chainLanes, "AreAdditionalAutomationLanesFolded", !visible);
    if (selected == nullptr || unfolded == nullptr)
        return;
    // A folded track shows no lanes. An unfolded one shows them when the old flag was on and there
    // is more than one lane, or when the first lane's selected device is not 0 in the numbering
    // that step 357 leaves. One lane with device 0 gives false whatever the old flag was.
    const bool show = SBaseValue(*unfolded).GetValue<bool>() &&
                      ((lanes->Count() > 1 && visible) || SBaseValue(*selected).GetValue<std::int32_t>() != 0);
    SAddRemoteableBool(*chainLanes, "AreAutomationLanesVisible", show);
    LAbstractNode &document = SRequireRoot(root, 358);
    // The step handles one track at a time, but the mark belongs to the document: the first track
    // to get here adds it, and later ones find it.
    if (!document.HasMember("CloseUnautomatedAutomationLanesAfterDocumentTranslation"))
        document.AddBool("CloseUnautomatedAutomationLanesAfterDocumentTranslation", true);
}

void TranslateV359(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *source = SMemberIfPresent(node, "Source")) {
        // The events are renumbered and then the member gets its new name; without a "Source" both
        // are left out and the other renames still run.
        SRemapEnumEvents(*source, kStereoSources);
        node->RenameMember("Source", "ChannelMode");
    }
    SRenameMembersIfPresent(*node, {{"Panorama", "Balance"},
                                    {"Gain", "LegacyGain"},
                                    {"StereoSeparation", "LegacyStereoSeparation"},
                                    {"BlockDc", "DcFilter"}});
    SAddRemoteableBool(*node, "LegacyMode", true);
}

} // namespace NDocumentVersions
