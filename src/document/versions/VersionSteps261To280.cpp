/*
 * Brings nodes up to date in place, step by step, by renaming members and classes around clip
 * envelopes and automation choosers, clearing saved open states and adding new members. Many of
 * the steps test for a member before touching it, so a node without it passes through unchanged.
 * Step 280 depends on SSplitVersionAndTag, which cuts a stored version text into the version and
 * what follows it. No document state is kept between calls; the statics are lists of class names
 * parsed once.
 */
#include "document/versions/VersionSteps261To280.h"

#include "appenv/TVersion.h"
#include "document/SParseClassIdList.h"
#include "document/TVersionStep.h"
#include "document/versions/FileRefPaths.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SRenameMemberIfPresent.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TreeWalkers.h"
#include "document/versions/VersionSteps.h"
#include "shared/base/TNarrowString.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace NDocumentVersions {
namespace {

// 'wkrn', the first character in the high byte.
constexpr std::int32_t kWorkingBrowserType = 2003530350;

bool IsManualFloat(const LAbstractNode &node) {
    static const std::vector<TClassId> classes = SParseClassIdList("TimeableFloat,TimeablePluginFloat");
    return SContainsClassId(classes, node.ClassId());
}

bool IsManualEnum(const LAbstractNode &node) {
    static const std::vector<TClassId> classes =
        SParseClassIdList("TimeableEnum,TimeablePluginEnum,TimeableTimeSignature");
    return SContainsClassId(classes, node.ClassId());
}

void ConvertElementsFromLast(LAbstractNode &list, const char *oldClass, const char *newClass) {
    for (std::int32_t i = list.Count() - 1; i >= 0; --i)
        list.ElementAt(i)->ConvertClass(oldClass, newClass);
}

// All elements go, the first one as many times as the list held elements at the start.
void RemoveAllElements(LAbstractNode &list) {
    for (std::int32_t count = list.Count(); count > 0; --count)
        list.RemoveElement(0);
}

} // namespace

bool SSplitVersionAndTag(const TString &text, TString &versionPart, TString &trailingText) {
    const TVersion version(text.ToAnsi().Data());
    if (!version.IsValid())
        return false;
    trailingText = TString::FromUtf8(version.GetTrailingText());
    // The trailing text is taken to be the end of the input, so its length alone gives the cut.
    // With "1.2 Build: x" and a trailing " Build: x", 12 - 9 leaves 3 and the version part is
    // "1.2". The clamp keeps the length from going negative if the trailing text comes out longer
    // than the input.
    const std::int32_t length = std::clamp(text.Length() - trailingText.Length(), 0, text.Length());
    versionPart = text.Mid(0, length);
    return true;
}

void TranslateV261(LAbstractNode *node, LAbstractNode *) { SAddRemoteableBool(*node, "FlatResponse", false); }

void TranslateV271(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("ModulationList"))
        return;
    // Held in a TPtr, the envelopes stay reachable while the member is renamed under the node; the
    // later changes go through this pointer, not the name.
    const TPtr<LAbstractNode> envelopes(node->Member("ModulationList"));
    envelopes->ConvertClass("ModulationList", "ClipEnvelopes");
    node->RenameMember("ModulationList", "Envelopes");
    if (!envelopes->HasMember("Modulations"))
        return;
    LAbstractNode &list = *envelopes->Member("Modulations");
    for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
        LAbstractNode &element = *list.ElementAt(i);
        if (!SIsNodeOfClass(element, "Modulation"))
            continue;
        element.ConvertClass("Modulation", "ClipEnvelope");
        SRenameMemberIfPresent(element, "ModulationTarget", "EnvelopeTarget");
    }
    // This runs even when elements of another class were skipped above. The result is nested under
    // one name, an "Envelopes" list inside the node's "Envelopes" member.
    envelopes->RenameMember("Modulations", "Envelopes");
}

void TranslateV272(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("ClipTimeable"))
        node->Member("ClipTimeable")->ConvertClass("TimeableSample", "TimeableMidiClip");
}

void TranslateV273(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("ModulationChooerParent")) {
        node->Member("ModulationChooerParent")->ConvertClass("ModulationEnvelopeParent", "ClipEnvelopeChooserParent");
        node->RenameMember("ModulationChooerParent", "ClipEnvelopeChooserParent");
    }
    LAbstractNode *parent = SMemberIfPresent(node, "AutomationEnvelopeParent");
    if (parent != nullptr && parent->HasMember("EnvelopeParents"))
        ConvertElementsFromLast(*parent->Member("EnvelopeParents"), "TimeableEnvelopeParent",
                                "TrackAutomationChooserParent");
}

void TranslateV274(LAbstractNode *node, LAbstractNode *) {
    SRenameMemberIfPresent(*node, "LastSelectedModulationIndex", "LastSelectedClipEnvelopeIndex");
}

// TimeableSongTempo is no kind here: its parameters came after this version.
void TranslateV276(LAbstractNode *node, LAbstractNode *) {
    // A node gets at most one of the three helpers, and a class that none of the tests accepts is
    // unchanged. A tempo is still a TimeableFloat at this point, as step 278 is what gives it the
    // class TimeableSongTempo.
    if (IsManualFloat(*node))
        SMakeManualFloat(*node);
    else if (SIsNodeOfClass(*node, "TimeableBool"))
        SMakeManualBool(*node);
    else if (IsManualEnum(*node))
        SMakeManualEnum(*node);
}

void TranslateV277(LAbstractNode *node, LAbstractNode *) {
    // Open states are cleared just for a browser of this one type; step 279 clears them whatever
    // the type.
    LAbstractNode *type = SMemberIfPresent(node, "BrowserType");
    if (type != nullptr && SBaseValue(*type).GetValue<std::int32_t>() == kWorkingBrowserType &&
        node->HasMember("OpenStates"))
        RemoveAllElements(*node->Member("OpenStates"));
}

void TranslateV278(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("Tempo"))
        node->Member("Tempo")->ConvertClass("TimeableFloat", "TimeableSongTempo");
}

void TranslateV279(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("OpenStates"))
        RemoveAllElements(*node->Member("OpenStates"));
}

void TranslateV280(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *stored = SMemberIfPresent(node, "LastPackInstallationAtVersion");
    if (stored == nullptr)
        return;
    const TString text = SBaseValue(*stored).GetValue<TString>();
    TString versionPart;
    TString trailing;
    // Without trailing text there is nothing to split off, so the stored text and the node both
    // stay as they were.
    if (text.IsEmpty() || !SSplitVersionAndTag(text, versionPart, trailing) || trailing.IsEmpty())
        return;
    SBaseValue(*stored).SetValue(versionPart);
    // The prefix " Build: " is 8 characters long with its two blanks, so " Build: abc" becomes
    // "abc"; trailing text in another form is stored whole.
    const TString buildTag = trailing.StartsWith(" Build: ") ? trailing.Mid(8) : trailing;
    SAddString(*node, "LastPackInstallationAtBuildTag", buildTag);
}

} // namespace NDocumentVersions
