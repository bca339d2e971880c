/*
 * Checks the two steps that renumber colours, 65 and 365, on nodes built in code instead of parsed
 * from text. A test makes a node with Compound or Colored, passes it to the step as both
 * arguments, since it is its own root, and reads the colour back from the same node, which the
 * step changes in place. Failures are compared by their message through NodeError. The last test
 * covers the list of class names that belongs to step 365.
 */
#include "document/versions/VersionSteps65And365.h"

#include "document/SParseClassIdList.h"
#include "step_testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::Compound;
using step_testing::NodeError;
using step_testing::Value;

// A node of the class whose colour member holds the value in a "Value" member.
TPtr<LAbstractNode> Colored(const char *className, std::int32_t value, const char *member = "ColorIndex") {
    TPtr<LAbstractNode> node = Compound(className);
    node->AddNewCompoundMember("RemoteableInt", member)->AddInt("Value", value);
    return node;
}

// Reads one level down, through the "Value" member, so it does not fit nodes that hold the number
// directly, such as the branch presets below.
std::int32_t ColorOf(LAbstractNode &node, const char *member = "ColorIndex") {
    return Value(node.Member(member)->Member("Value")).GetValue<std::int32_t>();
}

TEST(TranslateV65, TheOldIndexBecomesTheNearestPaletteIndex) {
    for (const char *className : {"Clip", "AudioClip", "MidiClip", "SampleData"}) {
        const TPtr<LAbstractNode> clip = Colored(className, 9);
        TranslateV65(clip.Get(), clip.Get());
        EXPECT_EQ(ColorOf(*clip), 22) << className;
    }
    // Index 40 comes back unchanged, where 9 was mapped to 22.
    const TPtr<LAbstractNode> odd = Colored("Clip", 40);
    TranslateV65(odd.Get(), odd.Get());
    EXPECT_EQ(ColorOf(*odd), 40);
}

TEST(TranslateV65, TheColourIsRequired) {
    const TPtr<LAbstractNode> clip = Compound("Clip");
    EXPECT_EQ(NodeError([&] { TranslateV65(clip.Get(), clip.Get()); }),
              "Member \"ColorIndex\" of Class Clip is missing");
    // The number 3.0 is whole and is still refused: the step asks for an Int and does not convert.
    const TPtr<LAbstractNode> floating = Compound("Clip");
    floating->AddNewCompoundMember("RemoteableFloat", "ColorIndex")->AddFloat("Value", 3.0f);
    EXPECT_EQ(NodeError([&] { TranslateV65(floating.Get(), floating.Get()); }),
              "Type mismatch: expected to get a value of type Int, but the document contained a value of type Float");
}

// Clips, samples and SongPrefData hold an index, the other classes an id. Old ids start at 140, so
// 199 is index 59, and both forms map to 13, written as id 153. New ids are not one unbroken
// range: index 57 is id 197, which is 57 + 140, but index 60 is id 278, which is 60 + 218. Numbers
// outside the old range become 0, except that index -1 stays -1; as an id, -1 becomes 0.
TEST(TranslateV365, RenumbersIndicesOfClipsAndSamplesAndIdsOfTheOthers) {
    struct Case {
        const char *className;
        std::int32_t old;
        std::int32_t renumbered;
    };
    for (const Case &c : std::vector<Case>{// old colour indices
                                           {"Clip", 47, 0},
                                           {"MidiClip", -1, -1},
                                           {"AudioClip", 60, 0},
                                           {"SampleData", 0, 14},
                                           {"SongPrefData", 59, 13},
                                           {"Clip", 12, 14},
                                           {"Clip", -2, 0},
                                           // colour ids
                                           {"AudioTrack", 140, 154},
                                           {"Scene", 199, 153},
                                           {"MidiTrack", 278, 0},
                                           {"GroupDevice", 5, 0},
                                           {"GroupDevice", -1, 0},
                                           {"ReturnBranch", 143, 278},  // index 3 maps to 60
                                           {"DrumBranch", 151, 287}}) { // index 11 maps to 69
        const TPtr<LAbstractNode> node = Colored(c.className, c.old);
        TranslateV365(node.Get(), node.Get());
        EXPECT_EQ(ColorOf(*node), c.renumbered) << c.className << " " << c.old;
    }
}

// The presets keep the number in a plain Int without a RemoteableInt around it, but it is an id
// and follows the same mapping: 140 becomes 154.
TEST(TranslateV365, BranchPresetsHoldTheColourItself) {
    for (const char *className : {"DrumBranchPreset", "InstrumentBranchPreset"}) {
        const TPtr<LAbstractNode> preset = Compound(className);
        preset->AddInt("ColorIndex", 140);
        TranslateV365(preset.Get(), preset.Get());
        EXPECT_EQ(Value(preset->Member("ColorIndex")).GetValue<std::int32_t>(), 154) << className;
    }
}

TEST(TranslateV365, OnlyThePresentMembersAreRewritten) {
    const TPtr<LAbstractNode> rack = Colored("InstrumentGroupDevice", 141, "MacroColorIndex[2]");
    rack->AddNewCompoundMember("RemoteableInt", "MacroColorIndex[7]")->AddInt("Value", 199);
    rack->AddNewCompoundMember("RemoteableInt", "DefaultTrackColor"); // without "Value": passed over
    // This member lies past the last slot that the step handles. If it were included, 140 would
    // turn into 154.
    rack->AddNewCompoundMember("RemoteableInt", "MacroColorIndex[8]")->AddInt("Value", 140);
    TranslateV365(rack.Get(), rack.Get());
    EXPECT_EQ(ColorOf(*rack, "MacroColorIndex[2]"), 197); // index 1 maps to 57
    EXPECT_EQ(ColorOf(*rack, "MacroColorIndex[7]"), 153);
    EXPECT_EQ(ColorOf(*rack, "MacroColorIndex[8]"), 140);
}

// The count and both ends of the parsed list are fixed here, so adding or removing a class means
// changing the 36 as well.
TEST(VersionSteps65And365, TheClassListOfVersion365) {
    const std::vector<TClassId> classes = SParseClassIdList(kColorStep365Classes);
    EXPECT_EQ(classes.size(), 36u);
    EXPECT_EQ(classes.front(), TClassId(0, TString("Clip")));
    EXPECT_EQ(classes.back(), TClassId(0, TString("InstrumentBranchPreset")));
}

} // namespace
} // namespace NDocumentVersions
