/*
 * Checks one step in a document's version history: a version number that, unless the step is a
 * mere marker, comes with a function and a comma-separated list of classes. Names looks for one
 * class id in that list, and Touches asks whether a set of classes shares a member with it.
 */
#include "document/TVersionStep.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace NDocumentVersions {
namespace {

// Serves only as an address to store and compare; the tests do not depend on it being run.
void Step(LAbstractNode *, LAbstractNode *) {}

TClassId Class(const char *name) { return TClassId(0, TString(name)); }

TClassSet Names(std::initializer_list<const char *> names) {
    TClassSet set;
    for (const char *name : names)
        set.mNames.Insert(TString(name), true);
    return set;
}

TEST(TVersionStep, AMarkerHasNoClassesAndTouchesNothing) {
    const TVersionStep marker(11);
    EXPECT_TRUE(marker.IsMarker());
    EXPECT_EQ(marker.mVersion, 11);
    EXPECT_TRUE(marker.mClasses.empty());
    EXPECT_FALSE(marker.Touches(Names({"AudioTrack", ""})));
    EXPECT_FALSE(marker.Names(TClassId()));
}

TEST(TVersionStep, AStepKeepsItsClassListInOrder) {
    const TVersionStep step(12, &Step, "AudioTrack,MidiTrack");
    EXPECT_FALSE(step.IsMarker());
    EXPECT_EQ(step.mStep, &Step);
    EXPECT_EQ(step.mClasses, (std::vector<TClassId>{Class("AudioTrack"), Class("MidiTrack")}));
}

TEST(TVersionStep, NamesComparesBaseTypeIdAndName) {
    const TVersionStep step(12, &Step, "Int,Scene");
    // Both the base-type id and the exact name have to match, so a different case or a missing
    // last letter is enough to fail.
    const std::vector<std::pair<TClassId, bool>> cases = {
        {Class("Scene"), true},
        {Class("Int"), true},
        // The list's ids carry base-type id 0: the base type Int is not the class "Int" of a list.
        {TClassId(17, TString("Int")), false},
        {Class("scene"), false},
        {Class("Scen"), false},
        {TClassId(), false}};
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(step.Names(cases[i].first), cases[i].second) << "case " << i;
}

TEST(TVersionStep, TouchesASetByNameOrByClassId) {
    const TVersionStep step(12, &Step, "Scene,Clip");
    EXPECT_TRUE(step.Touches(Names({"Track", "Clip"})));
    EXPECT_FALSE(step.Touches(Names({"clip", "Track"})));
    EXPECT_FALSE(step.Touches(Names({})));
    TClassSet byId = Names({"Track"});
    // Track is not in the step's list, so the match can only come from the id of Scene.
    byId.mIds = std::set<TClassId>{Class("Scene")};
    EXPECT_TRUE(step.Touches(byId));
}

} // namespace
} // namespace NDocumentVersions
