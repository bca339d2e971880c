#include "document/versions/VersionSteps366To367And370To377.h"

#include "document/versions/EventValueRewriters.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SRenameMemberIfPresent.h"
#include "document/versions/SRoundTimeToGrid.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableBuilders.h"
#include "document/versions/VersionSteps.h"
#include "shared/base/SFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace NDocumentVersions {
namespace {

constexpr std::array<std::int32_t, 4> kStereoChannels{1, 0, 2, 3};

// Whether the first event of the LFO's sync switch is on.
bool IsSynced(LAbstractNode &node, const char *path) {
    LAbstractNode *value = SNodeAtPath(&node, path);
    return value != nullptr && SBaseValue(*value).GetValue<std::int32_t>() == 1;
}

std::optional<double> OptionalDouble(LAbstractNode &node, const char *path) {
    LAbstractNode *value = SNodeAtPath(&node, path);
    if (value == nullptr)
        return std::nullopt;
    return SBaseValue(*value).GetValue<double>();
}

// A fade length fitted into the room, snapped to the time grid and never outside 0 .. room.
double FittedLength(double length, double room) { return std::clamp(SRoundTimeToGrid(length), 0.0, room); }

} // namespace

void SZeroModulationAmounts(LAbstractNode &node) {
    for (std::int32_t i = 0; i < 10; ++i) {
        const TString path = SFormat(TFormatter("ModulationAmounts[$1]/Value").Arg(i));
        if (LAbstractNode *amount = SNodeAtPath(&node, path.ToStdString().c_str()))
            SBaseValue(*amount).SetValue(0.0f);
    }
}

void SMoveDelayTransitionMode(LAbstractNode &node) {
    if (!node.HasMember("DelayTransitionMode"))
        return;
    const std::int32_t mode = SGetValueAt<std::int32_t>(node, "DelayTransitionMode/Value");
    node.RemoveMember("DelayTransitionMode");
    SAddTimeableEnum(node, "DelayLine_SmoothingMode", mode);
}

void TranslateV366(LAbstractNode *node, LAbstractNode *) {
    SRenameMemberIfPresent(*node, "LegacyStereoSeparation", "MidSideBalance");
    if (node->HasMember("LegacyMode") && !SGetValueAt<bool>(*node, "LegacyMode/Value") &&
        !node->HasMember("MidSideBalanceOn"))
        SAddRemoteableBool(*node, "MidSideBalanceOn", false);
    if (LAbstractNode *channelMode = SMemberIfPresent(node, "ChannelMode"))
        SRemapEnumEvents(*channelMode, kStereoChannels);
}

void TranslateV367(LAbstractNode *node, LAbstractNode *) {
    const bool lfo1Synced = IsSynced(*node, "Voice_Modulators_Lfo1_Time_Sync/ArrangerAutomation/Events/0/Value");
    const bool lfo2Synced = IsSynced(*node, "Voice_Modulators_Lfo2_Time_Sync/ArrangerAutomation/Events/0/Value");
    LAbstractNode *connections = SMemberIfPresent(node, "ModulationConnections");
    if (connections == nullptr)
        return;
    for (std::int32_t i = 0; i < connections->Count(); ++i) {
        LAbstractNode &connection = *connections->ElementAt(i);
        LAbstractNode *target = SNodeAtPath(&connection, "TargetId");
        if (target == nullptr)
            continue;
        LAbstractBaseType &id = SBaseValue(*target);
        const TString text = id.GetValue<TString>();
        if (text == "Voice_Modulators_Lfo1_Time_Rate") {
            id.SetValue(TString("Voice_Modulators_Lfo1_Time_UnifiedRateModulation"));
            if (lfo1Synced)
                SZeroModulationAmounts(connection);
        } else if (text == "Voice_Modulators_Lfo2_Time_Rate") {
            id.SetValue(TString("Voice_Modulators_Lfo2_Time_UnifiedRateModulation"));
            if (lfo2Synced)
                SZeroModulationAmounts(connection);
        }
    }
}

// The fades of a clip are fitted into the room that its loop leaves. A loop value that an old
// document lacks, or a room that is no positive length, leaves the fades as they are instead of
// fitting them into a length that does not exist; a fade longer than the room cannot push the other
// one below 0.
void TranslateV370(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *loop = SMemberIfPresent(node, "Loop");
    if (loop == nullptr)
        return;
    LAbstractNode *fades = SNodeAtPath(node, "Fades");
    if (fades == nullptr)
        return;
    LAbstractNode *constraints = SNodeAtPath(fades, "ApplyConstraintsState");
    LAbstractNode *currentEnd = SNodeAtPath(node, "CurrentEnd");
    if (constraints == nullptr || currentEnd == nullptr)
        return;
    const std::int32_t mode = SGetValueAt<std::int32_t>(*constraints, "Value");
    if (mode != 0) {
        const bool loopOn = SGetValueAt<bool>(*loop, "LoopOn/Value");
        const std::optional<double> start =
            loopOn ? SGetValueAt<double>(*loop, "LoopStart/Value") : OptionalDouble(*loop, "LoopStart/Value");
        const std::optional<double> end =
            loopOn ? SGetValueAt<double>(*loop, "LoopEnd/Value") : OptionalDouble(*loop, "LoopEnd/Value");
        const double relative = SGetValueAt<double>(*loop, "StartRelative/Value");
        const double time = SGetValueAt<double>(*node, "Time");
        const double clipLength = SGetValueAt<double>(*currentEnd, "Value") - time;
        const double fadeIn = SGetValueAt<double>(*fades, "FadeInLength/Value");
        const double fadeOut = SGetValueAt<double>(*fades, "FadeOutLength/Value");
        if (start && end) {
            const double loopLength = *end - (relative + *start);
            const bool skip = loopOn && !(loopLength >= clipLength);
            const double room = loopOn ? clipLength : loopLength;
            if (!skip && std::isfinite(room) && room > 0.0 && fadeIn > 0.0 && fadeOut > 0.0 &&
                fadeIn + fadeOut > room) {
                const double newIn = mode == 1 ? FittedLength(fadeIn, room) : FittedLength(room - fadeOut, room);
                const double newOut = mode == 1 ? FittedLength(room - fadeIn, room) : FittedLength(fadeOut, room);
                SSetValueAt(*fades, "FadeInLength/Value", newIn);
                SSetValueAt(*fades, "FadeOutLength/Value", newOut);
            }
        }
    }
    fades->RemoveMember("ApplyConstraintsState");
}

void TranslateV374(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("Name") && SGetValueAt<TString>(*node, "Name/Value").IsEmpty())
        SSetValueAt(*node, "Name/Value", TString("Major"));
}

void TranslateV375(LAbstractNode *node, LAbstractNode *) {
    node->ConvertClass("PingPongDelay", "Delay");
    SAddRemoteableEnum(*node, "DelayLine_CompatibilityMode", 2);
    SAddTimeableBool(*node, "DelayLine_Link", true);
    SAddTimeableBool(*node, "DelayLine_PingPong", true);
    SAddTimeableBool(*node, "Filter_On", true);
    SAddTimeableFloat(*node, "Modulation_AmountFilter", 0.0f);
    SAddTimeableFloat(*node, "Modulation_AmountTime", 0.0f);
    SRenameMembersIfPresent(*node, {{"MidFreq", "Filter_Frequency"},
                                    {"BandWidth", "Filter_Bandwidth"},
                                    {"MsDelayTime", "DelayLine_PingPongDelayTimeL"},
                                    {"DelayModeSwitch", "DelayLine_SyncL"},
                                    {"BeatDelayTime", "DelayLine_SyncedSixteenthL"},
                                    {"BeatDelayOffset", "DelayLine_OffsetL"}});
    SMoveDelayTransitionMode(*node);
}

void TranslateV376(LAbstractNode *node, LAbstractNode *) {
    node->ConvertClass("CrossDelay", "Delay");
    SAddRemoteableEnum(*node, "DelayLine_CompatibilityMode", 1);
    SAddTimeableBool(*node, "DelayLine_PingPong", false);
    SAddTimeableBool(*node, "Filter_On", false);
    SRenameMembersIfPresent(*node, {{"Linked", "DelayLine_Link"},
                                    {"SyncModeLeft", "DelayLine_SyncL"},
                                    {"BeatDelayEnumL", "DelayLine_SyncedSixteenthL"},
                                    {"NoteOffsetLeft", "DelayLine_OffsetL"},
                                    {"MsDelayLeft", "DelayLine_SimpleDelayTimeL"},
                                    {"SyncModeRight", "DelayLine_SyncR"},
                                    {"BeatDelayEnumR", "DelayLine_SyncedSixteenthR"},
                                    {"NoteOffsetRight", "DelayLine_OffsetR"},
                                    {"MsDelayRight", "DelayLine_SimpleDelayTimeR"}});
    SMoveDelayTransitionMode(*node);
}

void TranslateV377(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *stored = SMemberIfPresent(node, "NextId");
    if (stored == nullptr)
        return;
    const long long next = SBaseValue(*stored).GetValue<long long>();
    node->RemoveMember("NextId");
    LAbstractNode *value =
        node->AddNewCompoundMember("RemoteableInt64", "NextId")->AddNewMember("Int64", NNodeKind::kBaseType, "Value");
    SBaseValue(*value).SetValue(next);
}

} // namespace NDocumentVersions
