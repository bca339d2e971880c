/*
 * Rewrites the colour numbers stored in document nodes for two version steps. TranslateV65
 * replaces one number by its nearest palette colour, while TranslateV365 moves up to ten members
 * per node to a new colour order. The later step meets two encodings, a plain position or a colour
 * id, and both go through the same position table. That table merges some colours and is not its
 * own inverse, so the step must run once per node: position 1 becomes 57, and a second run would
 * make it 27.
 */
#include "document/versions/ColorSteps.h"

#include "document/SParseClassIdList.h"
#include "document/TVersionStep.h"
#include "document/versions/PaletteColors.h"
#include "document/versions/StepNodeAccess.h"

#include <array>
#include <cstdint>
#include <vector>

namespace NDocumentVersions {
namespace {

// Old position (key 0 to 59) to new position in the colour order of version 365; several old
// positions share a new one.
constexpr std::array<std::int32_t, 60> kIndexMap365{14, 57, 2,  60, 61, 62, 23, 64, 65, 66, 55, 69, 14, 45, 46,
                                                    47, 19, 20, 22, 9,  24, 67, 68, 57, 15, 4,  18, 5,  6,  7,
                                                    21, 8,  10, 39, 25, 26, 1,  17, 3,  59, 30, 34, 48, 49, 50,
                                                    42, 68, 0,  29, 3,  32, 33, 41, 35, 36, 37, 38, 27, 40, 13};

// One list serves all the classes; names a node does not have are skipped.
constexpr std::array<const char *, 10> kColorMembers{
    "ColorIndex",         "MacroColorIndex[0]", "MacroColorIndex[1]", "MacroColorIndex[2]", "MacroColorIndex[3]",
    "MacroColorIndex[4]", "MacroColorIndex[5]", "MacroColorIndex[6]", "MacroColorIndex[7]", "DefaultTrackColor"};

bool IsOfClasses(const LAbstractNode &node, const char *classes) {
    return SContainsClassId(SParseClassIdList(classes), node.ClassId());
}

// An old colour index: mapped when it has a new position, -1 (no colour) kept, anything else 0.
std::int32_t RenumberColorIndex(std::int32_t index) {
    // Position 5 becomes 62, while 60 and -2 both fall through to 0.
    if (index >= 0 && static_cast<std::size_t>(index) < kIndexMap365.size())
        return kIndexMap365[static_cast<std::size_t>(index)];
    return index == -1 ? -1 : 0;
}

// A colour id: the id of its position's new position, 0 for ids without a position below 60.
std::int32_t RenumberColorId(std::int32_t id) {
    const std::int32_t position = SColorIdIndex(id);
    if (position < 0 || static_cast<std::size_t>(position) >= kIndexMap365.size())
        return 0;
    // The table's largest entry is 69, so kColorIds must have at least 70 entries.
    return kColorIds[static_cast<std::size_t>(kIndexMap365[static_cast<std::size_t>(position)])];
}

} // namespace

// TranslateV365 takes a class outside its own two lists to hold colour ids under a "Value" member.
// A class added here that stores positions, or stores the number directly in the member, must be
// added to the matching list there too.
const char *const kColorStep365Classes =
    "Clip,AudioClip,MidiClip,SampleData,Scene,Track,AbstractGroupTrack,AbstractSendTrack,AudioBrowserTrack,"
    "AudioTrack,BrowserTrack,GroupTrack,MasterTrack,MetronomeTrack,MidiBrowserTrack,MidiTrack,PlayerTrack,"
    "PreHearTrack,SendTrack,GroupDeviceBranch,AudioBranch,AudioEffectBranch,DrumBranch,InstrumentBranch,"
    "MidiEffectBranch,MidiToAudioBranch,ReturnBranch,GroupDevice,AudioEffectGroupDevice,InstrumentGroupDevice,"
    "MidiEffectGroupDevice,MidiGroupDevice,DrumGroupDevice,SongPrefData,DrumBranchPreset,InstrumentBranchPreset";

void TranslateV65(LAbstractNode *node, LAbstractNode *) {
    // The path is dereferenced unchecked, so this step may only be given nodes that have
    // "ColorIndex/Value".
    LAbstractBaseType &value = SBaseValue(*node->NodeAtPath("ColorIndex/Value"));
    value.SetValue(SNearestPaletteColor(value.GetValue<std::int32_t>()));
}

void TranslateV365(LAbstractNode *node, LAbstractNode *) {
    const bool valueIsMember = !IsOfClasses(*node, "DrumBranchPreset,InstrumentBranchPreset");
    const bool holdsColorIndex = IsOfClasses(*node, "Clip,AudioClip,MidiClip,SongPrefData,SampleData");
    for (const char *name : kColorMembers) {
        LAbstractNode *member = SMemberIfPresent(node, name);
        // The two preset classes keep the number in the member itself, the others one level down
        // in "Value". The member can be null at this point, so the lookup has to accept a null
        // node.
        LAbstractNode *stored = valueIsMember ? SMemberIfPresent(member, "Value") : member;
        if (stored == nullptr)
            continue;
        LAbstractBaseType &value = SBaseValue(*stored);
        const std::int32_t old = value.GetValue<std::int32_t>();
        // The same integer means different things by class: 5 in a clip is position 5, but in a
        // track it is an id whose position must be looked up first.
        value.SetValue(holdsColorIndex ? RenumberColorIndex(old) : RenumberColorId(old));
    }
}

} // namespace NDocumentVersions
