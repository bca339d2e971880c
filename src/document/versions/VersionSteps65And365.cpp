/*
 * Renumbers stored colours in two steps. TranslateV65 moves a colour index to the nearest palette
 * entry. TranslateV365 goes through the known colour members of a node and sends each stored
 * number through the colour index map, either directly as an index or by way of its colour id. The
 * class of the node decides which of the two applies and where the number is stored.
 */
#include "document/versions/VersionSteps65And365.h"

#include "document/SParseClassIdList.h"
#include "document/TVersionStep.h"
#include "document/versions/PaletteColors.h"
#include "document/versions/StepNodeAccess.h"
#include "shared/base/ColorIndexMap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace NDocumentVersions {
namespace {

// These names are tried on nodes of all classes the step handles; a node normally has a few of
// them.
constexpr std::array<const char *, 10> kColorMembers{
    "ColorIndex",         "MacroColorIndex[0]", "MacroColorIndex[1]", "MacroColorIndex[2]", "MacroColorIndex[3]",
    "MacroColorIndex[4]", "MacroColorIndex[5]", "MacroColorIndex[6]", "MacroColorIndex[7]", "DefaultTrackColor"};

bool IsOfClasses(const LAbstractNode &node, const char *classes) {
    return SContainsClassId(SParseClassIdList(classes), node.ClassId());
}

// An old colour index: mapped when it has a new position in the start-up colour index map (old
// positions 0 to 59; several share a new one), -1 (no colour) kept, anything else 0.
std::int32_t RenumberColorIndex(std::int32_t index) {
    const auto found = kColorIndexMapV365.find(index);
    if (found != kColorIndexMapV365.end())
        return found->second;
    return index == -1 ? -1 : 0;
}

// A colour id: the id of its position's new position, 0 for ids without a position below 60.
std::int32_t RenumberColorId(std::int32_t id) {
    const auto found = kColorIndexMapV365.find(SColorIdIndex(id));
    if (found == kColorIndexMapV365.end())
        return 0;
    // The map yields a position, while these members store ids, so the position is turned back
    // into an id.
    return kColorIds[static_cast<std::size_t>(found->second)];
}

} // namespace

// A class added here is treated in TranslateV365 as holding colour ids under Value, unless it is
// also named in one of the two lists there.
const char *const kColorStep365Classes =
    "Clip,AudioClip,MidiClip,SampleData,Scene,Track,AbstractGroupTrack,AbstractSendTrack,AudioBrowserTrack,"
    "AudioTrack,BrowserTrack,GroupTrack,MasterTrack,MetronomeTrack,MidiBrowserTrack,MidiTrack,PlayerTrack,"
    "PreHearTrack,SendTrack,GroupDeviceBranch,AudioBranch,AudioEffectBranch,DrumBranch,InstrumentBranch,"
    "MidiEffectBranch,MidiToAudioBranch,ReturnBranch,GroupDevice,AudioEffectGroupDevice,InstrumentGroupDevice,"
    "MidiEffectGroupDevice,MidiGroupDevice,DrumGroupDevice,SongPrefData,DrumBranchPreset,InstrumentBranchPreset";

void TranslateV65(LAbstractNode *node, LAbstractNode *) {
    // Relies on ColorIndex and its Value being present, unlike the step of version 365.
    LAbstractBaseType &value = SBaseValue(*node->NodeAtPath("ColorIndex/Value"));
    value.SetValue(SNearestPaletteColor(value.GetValue<std::int32_t>()));
}

void TranslateV365(LAbstractNode *node, LAbstractNode *) {
    // The two preset classes store the number in the member itself, the others in its Value child.
    const bool valueIsMember = !IsOfClasses(*node, "DrumBranchPreset,InstrumentBranchPreset");
    // Indices and ids are different numbers for the same colour, so a class on the wrong side
    // would get wrong colours.
    const bool holdsColorIndex = IsOfClasses(*node, "Clip,AudioClip,MidiClip,SongPrefData,SampleData");
    for (const char *name : kColorMembers) {
        LAbstractNode *member = SMemberIfPresent(node, name);
        LAbstractNode *stored = valueIsMember ? SMemberIfPresent(member, "Value") : member;
        // Covers both an absent member and a member without a Value.
        if (stored == nullptr)
            continue;
        LAbstractBaseType &value = SBaseValue(*stored);
        const std::int32_t old = value.GetValue<std::int32_t>();
        // As an index, 75 is outside the map and becomes 0, while -1 stays -1.
        value.SetValue(holdsColorIndex ? RenumberColorIndex(old) : RenumberColorId(old));
    }
}

} // namespace NDocumentVersions
