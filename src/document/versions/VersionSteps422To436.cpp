/*
 * Carries a document tree through the version steps 423 to 436, where nodes are changed in place
 * and the root serves TranslateV435 alone. The steps reset or convert single settings, turn colour
 * channels into one text, fill in missing meter colours from a constant table and replace elements
 * of lists. Where a member changes its type but keeps its name, or an element is replaced, the old
 * value is read before the old node goes. Members that are absent mostly end a step early.
 */
#include "document/versions/VersionSteps422To436.h"

#include "document/SParseClassIdList.h"
#include "document/versions/DeviceParameterRemaps.h"
#include "document/versions/FileRefPaths.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SRemoveFirstElementWhere.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/VersionSteps.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace NDocumentVersions {
namespace {

bool IsClass(const LAbstractNode &node, const char *className) {
    return node.ClassId() == TClassId(TString(className));
}

// A path that leads nowhere gives the substitute, which lets TranslateV435 treat a missing switch
// as off.
template <CBaseValueType T> T ValueOr(LAbstractNode &node, const char *path, T missing) {
    LAbstractNode *value = SNodeAtPath(&node, path);
    return value != nullptr ? SBaseValue(*value).GetValue<T>() : missing;
}

struct TMeterColors {
    const char *mMeter;
    bool mOnlyMinimumToMaximum;
    // Maximum, AboveZeroDecibel, ZeroDecibel, Minimum.
    std::array<const char *, 4> mColors;
};

// Position i here names the colour at position i of mColors. TranslateV432 pairs them by index, so
// both orders have to change together.
constexpr std::array<const char *, 4> kMeterColorNames{"Maximum", "AboveZeroDecibel", "ZeroDecibel", "Minimum"};

constexpr std::array<TMeterColors, 7> kMeterColors{{
    {"StandardVuMeter", false, {"#ff0a0a", "#ffd00a", "#c6f864", "#0af864"}},
    {"OverloadVuMeter", true, {"#ff0a0a", "#ffffff", "#ffffff", "#af0a0a"}},
    {"DisabledVuMeter", false, {"#ff0a0a", "#ffd00a", "#828282", "#6e6e6e"}},
    {"HeadphonesVuMeter", false, {"#a5a5f1", "#90aaec", "#90aaec", "#0affff"}},
    {"SendsOnlyVuMeter", false, {"#c8c800", "#c8c800", "#6464ff", "#6464ff"}},
    {"BipolarGainReductionVuMeter", false, {"#5577c6", "#5577c6", "#ffa519", "#ffa519"}},
    {"OrangeVuMeter", true, {"#ffa519", "#ffa519", "#ffa519", "#ffa519"}},
}};

TPtr<LAbstractNode> NewMetadatum(const char *className) {
    return LAbstractNode::CreateNamed(TString(className), NNodeKind::kCompound);
}

// Removing first and inserting at the same index leaves the length and the later positions as they
// were, which lets TranslateV436 go on counting. The old element must not be used after this call.
void ReplaceElement(LAbstractNode &list, std::int32_t index, LAbstractNode &replacement) {
    list.RemoveElement(index);
    list.InsertElement(&replacement, index, LAbstractNode::kNewId);
}

} // namespace

TString SColorChannelHex(float channel) {
    // The limits come before the cast, because converting a float outside the range of the integer
    // type is undefined. 300 becomes 255 and then "FF"; -3 becomes 0.
    const float clamped = std::isnan(channel) ? 0.0f : std::fmin(std::fmax(channel, 0.0f), 255.0f);
    const TString digits = TString::FromFormat("%X", static_cast<std::int32_t>(clamped));
    // Numbers below 16 print as one digit and get a leading zero, so 0 gives "00".
    return digits.Length() < 2 ? TString("0") + digits : digits;
}

void TranslateV423(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &scenes = *node->Member("Scenes");
    // The whole list is judged first. If the test fails, no name is changed, so a list is either
    // cleared completely or kept.
    if (!SAllNamedByNumber(0, scenes.Count(), scenes))
        return;
    for (std::int32_t i = 0; i < scenes.Count(); ++i)
        SSetValueAt(*scenes.ElementAt(i), "Name/Value", TString());
}

// The boolean turns into an enum under the same name: true becomes 2, false becomes 0. The value
// is therefore read and the old member removed before the new one is added.
void TranslateV424(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *updates = SMemberIfPresent(node, "AutomaticSoftwareUpdates");
    if (updates == nullptr)
        return;
    const bool automatic = SGetValueAt<bool>(*updates, "Value");
    node->RemoveMember("AutomaticSoftwareUpdates");
    SAddRemoteableEnum(*node, "AutomaticSoftwareUpdates", automatic ? 2 : 0);
}

// Resets the stored scroll range to 0.0 for a node that is known not to be warped. If IsWarped or
// its value is missing, the range stays as it is.
void TranslateV425(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *warped = SMemberIfPresent(node, "IsWarped");
    LAbstractNode *scroller = SMemberIfPresent(node, "ScrollerTimePreserver");
    if (warped == nullptr || scroller == nullptr)
        return;
    LAbstractNode *isWarped = SMemberIfPresent(warped, "Value");
    if (isWarped == nullptr || SBaseValue(*isWarped).GetValue<bool>())
        return;
    // The two times are looked up separately, so one may be absent.
    for (const char *time : {"LeftTime", "RightTime"})
        if (LAbstractNode *member = SMemberIfPresent(scroller, time))
            SBaseValue(*member).SetValue(0.0);
}

void TranslateV426(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TClassId> preferences =
        SParseClassIdList("Preferences,OxilPreferences,OxilPreferencesBase,SongPref");
    // A SkinManager node changes its own class, while a preferences node merely renames the member
    // that refers to the current one. The test for CurrentSkin keeps the rename from being tried
    // on preferences without it.
    if (IsClass(*node, "SkinManager"))
        node->ConvertClass("SkinManager", "Theme");
    else if (SContainsClassId(preferences, node->ClassId()) && node->HasMember("CurrentSkin"))
        node->RenameMember("CurrentSkin", "CurrentTheme");
}

// The inner chain is looked up here, and the helper gets both it and the node; without that chain
// the node is left alone.
void TranslateV427(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *chain = SNodeAtPath(node, "DeviceChain/DeviceChain"))
        SUpgradeZephraneAlgorithm(chain, *node);
}

// Takes out the first snapshot marked as default. Snapshots without the mark, or with it set to
// false, stay in the list.
void TranslateV428(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *snapshots = SMemberIfPresent(node, "MacroSnapshots");
    if (snapshots == nullptr)
        return;
    SRemoveFirstElementWhere(*snapshots, [](LAbstractNode &snapshot) {
        LAbstractNode *isDefault = SNodeAtPath(&snapshot, "IsDefault/Value");
        return isDefault != nullptr && SBaseValue(*isDefault).GetValue<bool>();
    });
}

void TranslateV429(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *resolution = SNodeAtPath(node, "Resolution/Value");
    if (resolution == nullptr)
        return;
    // The stored number goes up by one, 3 to 4. The addition is done unsigned, since signed
    // overflow is undefined: 2147483647 becomes -2147483648.
    LAbstractBaseType &value = SBaseValue(*resolution);
    // Wraps at the top of the range instead of overflowing.
    value.SetValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.GetValue<std::int32_t>()) + 1u));
}

void TranslateV430(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *chain = SNodeAtPath(node, "DeviceChain/DeviceChain"))
        SUpgradeCaldroneSpread(chain, *node);
}

// All four channels are read before the node changes.
void TranslateV431(LAbstractNode *node, LAbstractNode *) {
    // The order of the names fixes the order of the digits. Channels of 255, 128, 0 and 255 give
    // "#FF8000FF".
    TString text("#");
    for (const char *channel : {"R", "G", "B", "Alpha"})
        text += SColorChannelHex(SGetValueAt<float>(*node->Member(channel), "Value"));
    // The text gets a name of its own among the channels, so it can be added while they are still
    // there.
    SAddString(*node, "Value", text);
    for (const char *channel : {"R", "G", "B", "Alpha"})
        node->RemoveMember(channel);
}

// Adds the meters that the node lacks. A meter that is present is passed over as a whole, and its
// colours are neither compared nor completed.
void TranslateV432(LAbstractNode *node, LAbstractNode *) {
    for (const TMeterColors &row : kMeterColors) {
        if (node->HasMember(row.mMeter))
            continue;
        LAbstractNode &meter = *node->AddNewCompoundMember("VuMeterColors", row.mMeter);
        meter.AddBool("OnlyMinimumToMaximum", row.mOnlyMinimumToMaximum);
        // Name and colour come from the same index: for OverloadVuMeter, i = 3 adds Minimum with
        // "#af0a0a".
        for (std::size_t i = 0; i < kMeterColorNames.size(); ++i)
            SAddString(*meter.AddNewCompoundMember("RemoteableColor", kMeterColorNames[i]), "Value",
                       TString(row.mColors[i]));
    }
}

// Lowers the input send by 3.0 when the modulation mode is 1 or 2, for example from -6 to -9.
// Other modes, or a node lacking one of the two values, are left as they are.
void TranslateV433(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *mode = SNodeAtPath(node, "Modulation_ModMode/Value");
    LAbstractNode *send = SNodeAtPath(node, "Global_InputSend/Manual/Value");
    if (mode == nullptr || send == nullptr)
        return;
    const std::int32_t modMode = SBaseValue(*mode).GetValue<std::int32_t>();
    if (modMode != 1 && modMode != 2)
        return;
    LAbstractBaseType &value = SBaseValue(*send);
    value.SetValue(value.GetValue<float>() - 3.0f);
}

// A switch that is already stored keeps its value; a new one starts as false.
void TranslateV434(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("ResetNonautomatedMidiControllersOnClipStarts"))
        node->AddNewCompoundMember("RemoteableBool", "ResetNonautomatedMidiControllersOnClipStarts")
            ->AddBool("Value", false);
}

// The VST2 manager leaves the type managers also when the document has no preferences to take its
// folder settings.
void TranslateV435(LAbstractNode *node, LAbstractNode *root) {
    LAbstractNode *managers = SMemberIfPresent(node, "TypeManagers");
    if (managers == nullptr)
        return;
    // The loop ends at the first VstManager, right after its removal, so the shifted positions
    // behind it are not visited.
    for (std::int32_t i = 0; i < managers->Count(); ++i) {
        LAbstractNode &manager = *managers->ElementAt(i);
        if (!IsClass(manager, "VstManager"))
            continue;
        // Without this list in the root there is no place for the settings, and they go away with
        // the manager.
        if (root != nullptr && root->HasMember("PreferenceMembers")) {
            // The settings are copied out while the manager is still in its list. A missing folder
            // becomes an empty text and a missing switch counts as off.
            const TString dir = SGetStringMember(&manager, "CustomDir", TString());
            const bool custom = ValueOr<bool>(manager, "CustomPathActivated/Value", false);
            const bool system = ValueOr<bool>(manager, "SystemPathActivated/Value", false);
            const TPtr<LAbstractNode> preferences =
                LAbstractNode::CreateNamed(TString("Vst2Preferences"), NNodeKind::kCompound);
            SAddString(*preferences, "CustomPath", dir);
            SAddRemoteableBool(*preferences, "AreSystemPathsEnabled", system);
            SAddRemoteableBool(*preferences, "IsCustomPathEnabled", custom);
            LAbstractNode &members = *root->Member("PreferenceMembers");
            // Inserted when it is complete, at the end, so the existing preferences keep their
            // positions.
            members.InsertElement(preferences.Get(), members.Count(), LAbstractNode::kNewId);
        }
        managers->RemoveElement(i);
        return;
    }
}

// A replaced element keeps its position and takes a new id.
void TranslateV436(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *values = SMemberIfPresent(node, "Values");
    if (values == nullptr)
        return;
    // Replacing keeps Count() unchanged, so counting up visits each position once. Elements of
    // other classes stay as they are.
    for (std::int32_t i = 0; i < values->Count(); ++i) {
        LAbstractNode &element = *values->ElementAt(i);
        if (IsClass(element, "ImmutableMetadatum")) {
            // The replacement is filled before the swap, because its text comes from the element
            // that the swap removes. A missing text becomes an empty one.
            const TPtr<LAbstractNode> replacement = NewMetadatum("StringMetadatum");
            SAddString(*replacement, "Value", SGetStringMember(&element, "Value", TString()));
            ReplaceElement(*values, i, *replacement);
        } else if (IsClass(element, "FileIdMetadatum")) {
            LAbstractNode *value = SMemberIfPresent(&element, "Value");
            // A file id carries over as a plain integer, with 0 when the element has no value.
            const std::int32_t id = value != nullptr ? SBaseValue(*value).GetValue<std::int32_t>() : 0;
            const TPtr<LAbstractNode> replacement = NewMetadatum("IntMetadatum");
            replacement->AddInt("Value", id);
            ReplaceElement(*values, i, *replacement);
        }
    }
}

} // namespace NDocumentVersions
