#include "document/versions/VersionSteps368And369.h"

#include "document/SParseClassIdList.h"
#include "document/SThrowDocumentError.h"
#include "document/TVersionStep.h"
#include "document/versions/SRequireRoot.h"
#include "document/versions/STrackClasses.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableBuilders.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"
#include "shared/base/SFormat.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace NDocumentVersions {
namespace {

const std::vector<TClassId> &PointeeClasses() {
    static const std::vector<TClassId> classes =
        SParseClassIdList("Pointee,BoolAutomationTarget,EnumAutomationTarget,EnvelopeTarget,FloatAutomationTarget,"
                          "MultiPurposeEnvelopeTarget,TimeableAutomationTarget,TimeableModulationTarget,"
                          "UserFloatModulationTarget");
    return classes;
}

bool IsTimeable(const LAbstractNode &node) {
    static const std::vector<TClassId> classes =
        SParseClassIdList("TimeableValue,TimeableBool,TimeableEnum,TimeableFloat,TimeablePluginEnum,"
                          "TimeablePluginFloat,TimeableSongTempo,TimeableTimeSignature");
    return SContainsClassId(classes, node.ClassId());
}

// The pointee ids are ints: the counter cannot be raised above the largest one.
[[noreturn]] void ThrowNoIdAbove(std::int32_t id) {
    SThrowDocumentError(SFormat(TFormatter("NextPointeeId is out of range above $1").Arg(id)));
}

LAbstractNode &MemberOrNew(LAbstractNode &node, const char *name, const char *className, int kind) {
    return node.HasMember(name) ? *node.Member(name) : *node.AddNewMember(className, kind, name);
}

} // namespace

void SAddAutomationEnvelope(LAbstractNode &envelopes, LAbstractNode &parameter, LAbstractNode &automation,
                            LAbstractNode *root) {
    const TPtr<LAbstractNode> envelope =
        LAbstractNode::CreateNamed(TString("AutomationEnvelope"), NNodeKind::kCompound);
    envelope->AddMember(&automation, "Automation");
    LAbstractNode &pointer = *envelope->AddNewCompoundMember("PtrBase", "EnvelopeTarget");
    const bool isBool = SIsTimeableBool(parameter);
    const bool isEnum = SIsTimeableEnum(parameter);
    if (!isBool && !isEnum && !SIsTimeableFloat(parameter))
        SThrowDocumentError(TString("Unknown parameter type ") + parameter.ClassId().Name());
    LAbstractNode &target = MemberOrNew(parameter, "AutomationTarget",
                                        isBool   ? "BoolAutomationTarget"
                                        : isEnum ? "EnumAutomationTarget"
                                                 : "FloatAutomationTarget",
                                        NNodeKind::kCompound);
    LAbstractNode *storedId = SMemberIfPresent(&target, "Id");
    std::int32_t id = storedId != nullptr ? SBaseValue(*storedId).GetValue<std::int32_t>() : 0;
    if (id < 1) {
        LAbstractBaseType &next = SBaseValue(*SRequireRoot(root, 369).Member("NextPointeeId"));
        id = next.GetValue<std::int32_t>();
        if (id == INT32_MAX)
            ThrowNoIdAbove(id);
        next.SetValue(id + 1);
        if (storedId != nullptr)
            SBaseValue(*storedId).SetValue(id);
        else
            target.AddInt("Id", id);
    }
    pointer.AddInt("PointeeId", id);
    envelopes.InsertElement(envelope.Get(), envelopes.Count(), LAbstractNode::kNewId);
}

void SMoveArrangerAutomation::operator()(LAbstractNode &node) const {
    if (!IsTimeable(node) || !node.HasMember("ArrangerAutomation"))
        return;
    const TPtr<LAbstractNode> automation(node.Member("ArrangerAutomation"));
    node.RemoveMember("ArrangerAutomation");
    LAbstractNode *events = SMemberIfPresent(automation.Get(), "Events");
    if (events == nullptr)
        return;
    const std::int32_t count = events->Count();
    if (count == 0)
        return;
    if (count == 1) {
        LAbstractNode *value = SMemberIfPresent(events->ElementAt(0), "Value");
        if (value == nullptr)
            return;
        LAbstractNode &manual = MemberOrNew(node, "Manual",
                                            SIsTimeableBool(node)   ? "RemoteableBool"
                                            : SIsTimeableEnum(node) ? "RemoteableEnum"
                                                                    : "RemoteableFloat",
                                            NNodeKind::kCompound);
        SRemoveMemberIfPresent(&manual, "Value");
        manual.AddMember(value->Clone().Get(), "Value");
        return;
    }
    if (mEnvelopes == nullptr)
        SThrowDocumentErrorText("Preset contains automation");
    SAddAutomationEnvelope(*mEnvelopes, node, *automation, mRoot);
}

void TranslateV368(LAbstractNode *node, LAbstractNode *) {
    std::int32_t maxId = 0;
    SMaxIdOfClasses(node, PointeeClasses(), maxId);
    if (LAbstractNode *stored = SMemberIfPresent(node, "NextPointeeId")) {
        const std::int32_t next = SBaseValue(*stored).GetValue<std::int32_t>();
        if (maxId >= next)
            SThrowDocumentError(
                SFormat(TFormatter("NextPointeeId is too low: $1 must be bigger than $2").Arg(next).Arg(maxId)));
        return;
    }
    if (maxId == INT32_MAX)
        ThrowNoIdAbove(maxId);
    node->AddInt("NextPointeeId", maxId + 1);
}

void TranslateV369(LAbstractNode *node, LAbstractNode *root) {
    LAbstractNode *envelopes = nullptr;
    if (SIsTrackNode(*node)) {
        LAbstractNode &holder = MemberOrNew(*node, "AutomationEnvelopes", "AutomationEnvelopes", NNodeKind::kCompound);
        envelopes = &MemberOrNew(holder, "Envelopes", "RemoteableList", NNodeKind::kList);
    }
    SForEachNode(node, SMoveArrangerAutomation(envelopes, root));
}

} // namespace NDocumentVersions
