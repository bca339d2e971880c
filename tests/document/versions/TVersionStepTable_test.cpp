/*
 * Exercises the table that maps document versions to upgrade steps and markers. Steps carry a list
 * of class names, markers carry neither function nor classes, and consecutive markers collapse
 * into the last one. CurrentVersion looks at the last entry of either kind, whereas
 * NewestVersionFor looks only at steps that list a class of the given set. Versions are added in
 * ascending order throughout. The last test goes through the free functions, which share one
 * process-wide table.
 */
#include "document/versions/TVersionStepTable.h"

#include "step_testing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <vector>

namespace NDocumentVersions {
namespace {

// Two empty steps serve as distinguishable addresses, so that a test can tell from mStep which
// registration an entry came from.
void FirstStep(LAbstractNode *, LAbstractNode *) {}
void SecondStep(LAbstractNode *, LAbstractNode *) {}

std::vector<int> Versions(const TVersionStepTable &table) {
    std::vector<int> versions;
    for (const TVersionStep &entry : table.Entries())
        versions.push_back(entry.mVersion);
    return versions;
}

// The number in the id stays 0, so lookups made with this helper turn on the name alone.
TClassId Class(const char *name) { return TClassId(0, TString(name)); }

TClassSet Names(std::initializer_list<const char *> names) {
    TClassSet set;
    for (const char *name : names)
        set.mNames.Insert(TString(name), true);
    return set;
}

TEST(TVersionStepTable, AnEmptyTableHasVersionZero) {
    TVersionStepTable table;
    EXPECT_EQ(table.CurrentVersion(), 0);
    EXPECT_EQ(table.NewestVersionFor(Names({"MidiTrack"})), 0);
    EXPECT_FALSE(table.HasSteps(Class("MidiTrack")));
    // A marker is enough to lift the current version from 0, here to 140, although no class has a
    // step.
    table.AddMarker(140);
    EXPECT_EQ(Versions(table), std::vector<int>{140});
    EXPECT_EQ(table.CurrentVersion(), 140);
}

// The markers 11300 and 12000 follow each other, so the second replaces the first and only 12000
// stays. The step 12001 ends that run, which is why 12006 gets an entry of its own instead of
// replacing 12000.
TEST(TVersionStepTable, ARunOfMarkersLeavesOneEntryWithTheLastVersion) {
    TVersionStepTable table;
    table.AddStep(11202, &FirstStep, "MidiTrack");
    table.AddMarker(11, 3);
    table.AddMarker(12, 0);
    table.AddStep(12001, &SecondStep, "AudioTrack");
    table.AddMarker(12006);
    EXPECT_EQ(Versions(table), (std::vector<int>{11202, 12000, 12001, 12006}));
    const TVersionStep &marker = table.Entries()[1];
    EXPECT_EQ(marker.mStep, nullptr);
    EXPECT_TRUE(marker.mClasses.empty());
    EXPECT_EQ(table.Entries()[2].mStep, &SecondStep);
    // The current version counts markers too.
    EXPECT_EQ(table.CurrentVersion(), 12006);
}

// With two arguments the version is the first times 1000 plus the second times 100, so 11 and 3
// give 11 * 1000 + 3 * 100 = 11300.
TEST(TVersionStepTable, ComposedMarkersOpenTheirRun) {
    const std::vector<std::pair<std::pair<int, int>, int>> cases = {
        {{11, 2}, 11200}, {{11, 3}, 11300}, {{12, 0}, 12000}};
    for (const auto &[ab, version] : cases) {
        TVersionStepTable table;
        table.AddMarker(ab.first, ab.second);
        EXPECT_EQ(Versions(table), std::vector<int>{version});
    }
}

TEST(TVersionStepTable, NewestVersionForTakesTheLatestEntryListingAClassOfTheSet) {
    TVersionStepTable table;
    table.AddStep(12, &FirstStep, "AudioTrack,MidiTrack");
    table.AddStep(13, &SecondStep, "Sampler");
    table.AddStep(14, &FirstStep, "MidiTrack");
    table.AddMarker(15);
    // The highest matching step wins, whatever the order of the names in the set: MidiTrack is
    // listed at 12 and 14, so a set with it gives 14. Names compare by case, so midiTrack finds
    // nothing, and a set without a match gives 0, not the marker's 15.
    const std::vector<std::pair<TClassSet, int>> cases = {{Names({"AudioTrack", "Sampler"}), 13},
                                                          {Names({"AudioTrack"}), 12},
                                                          {Names({"Sampler", "MidiTrack"}), 14},
                                                          {Names({"Unlisted", "midiTrack"}), 0},
                                                          {Names({}), 0}};
    for (const auto &[names, version] : cases)
        EXPECT_EQ(table.NewestVersionFor(names), version);
}

// A set with A stays at 10 although the marker 11 is newer, because a marker lists no classes.
// Only CurrentVersion, which asks for no class, would report a marker's version.
TEST(TVersionStepTable, AMarkerBetweenStepsNeverStampsADocument) {
    TVersionStepTable table;
    table.AddStep(10, &FirstStep, "A");
    table.AddMarker(11);
    table.AddStep(12, &SecondStep, "B");
    EXPECT_EQ(table.NewestVersionFor(Names({"A"})), 10);
    EXPECT_EQ(table.NewestVersionFor(Names({"B"})), 12);
    EXPECT_EQ(table.NewestVersionFor(Names({})), 0);
    EXPECT_EQ(table.CurrentVersion(), 12);
}

TEST(TVersionStepTable, HasStepsMatchesIdAndNameExactly) {
    TVersionStepTable table;
    // The list is split at the comma and the blank after it stays part of the second name. Hence "
    // MidiTrack" is found below and "MidiTrack" is not.
    table.AddStep(12037, &FirstStep, "InstrumentYorra, MidiTrack");
    table.AddStep(12038, &FirstStep, "Bool");
    // Both halves of the id have to match: Bool with number 0 has a step, Bool with number 16 has
    // none. A prefix such as Instrument or a different case is no match either.
    const std::vector<std::pair<TClassId, bool>> cases = {
        {Class("InstrumentYorra"), true},       {Class(" MidiTrack"), true},  {Class("MidiTrack"), false},
        {Class("instrumentYorra"), false},      {Class("Instrument"), false}, {Class("Bool"), true},
        {TClassId(16, TString("Bool")), false}, {TClassId(), false}};
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(table.HasSteps(cases[i].first), cases[i].second) << "case " << i;
}

// The readers ask for every array; the table is complete before the first question.
TEST(TVersionStepTable, HasStepsKeepsItsFirstAnswer) {
    TVersionStepTable table;
    EXPECT_FALSE(table.HasSteps(Class("Sampler")));
    // The step comes after the question, so the false given above is kept and repeated. The entry
    // itself does name the class, as the last check shows, so a class must be asked about only
    // after its steps are registered.
    table.AddStep(13, &SecondStep, "Sampler");
    EXPECT_FALSE(table.HasSteps(Class("Sampler")));
    EXPECT_TRUE(table.Entries().back().Names(Class("Sampler")));
}

// The host's registrations by kind, in closed ranges of versions: runs of markers collapse, so the
// 488 registrations leave 380 entries.
TEST(TVersionStepTable, TheHostsRegistrationsLeaveOneMarkerPerRun) {
    // These 25 ranges leave 24 marker entries, since 11300 and 12000 have no step between them and
    // become one. With the 356 versions that have steps this gives the 380 entries expected below.
    const std::vector<std::pair<int, int>> markers = {
        {140, 140},     {221, 260},     {264, 270},     {275, 275},    {288, 288}, {291, 291},     {294, 294},
        {297, 297},     {308, 308},     {310, 310},     {327, 348},    {350, 350}, {352, 352},     {356, 356},
        {360, 364},     {371, 373},     {378, 402},     {408, 410},    {422, 422}, {11200, 11200}, {11300, 11300},
        {12000, 12000}, {12006, 12006}, {12013, 12019}, {12031, 12034}};
    const std::vector<std::pair<int, int>> steps = {
        {1, 139},       {141, 220},     {261, 261},     {271, 274},    {276, 287}, {289, 290}, {292, 293},
        {295, 296},     {298, 307},     {309, 309},     {311, 326},    {349, 349}, {351, 351}, {353, 355},
        {357, 359},     {365, 370},     {374, 377},     {403, 407},    {411, 421}, {423, 436}, {11201, 11202},
        {12001, 12005}, {12007, 12012}, {12020, 12030}, {12035, 12049}};
    // The map sorts the two lists into one ascending sequence, the order in which the table needs
    // them for runs to form. As emplace ignores a key it already holds, an overlap between the
    // ranges would show as a size below 488.
    std::map<int, bool> registrations; // version -> has a step
    for (const auto &[first, last] : markers)
        for (int version = first; version <= last; ++version)
            registrations.emplace(version, false);
    for (const auto &[first, last] : steps)
        for (int version = first; version <= last; ++version)
            registrations.emplace(version, true);
    ASSERT_EQ(registrations.size(), 488u);

    TVersionStepTable table;
    for (const auto &[version, hasStep] : registrations) {
        if (hasStep)
            table.AddStep(version, &FirstStep, "Probe");
        else
            table.AddMarker(version);
    }
    // Each run is represented by its last version, for example 221 to 260 by 260 and 378 to 402 by
    // 402.
    std::vector<int> markerEntries;
    for (const TVersionStep &entry : table.Entries())
        if (entry.IsMarker())
            markerEntries.push_back(entry.mVersion);
    EXPECT_EQ(table.Entries().size(), 380u);
    EXPECT_EQ(markerEntries, (std::vector<int>{140, 260, 270, 275, 288, 291, 294, 297,   308,   310,   348,   350,
                                               352, 356, 364, 373, 402, 410, 422, 11200, 12000, 12006, 12019, 12034}));
    EXPECT_EQ(table.CurrentVersion(), 12049);
    EXPECT_EQ(table.NewestVersionFor(Names({"Probe"})), 12049);
}

TEST(VersionSteps, TheProcessWideTableAnswersThroughTheFreeFunctions) {
    const step_testing::TBuiltTableScope table;
    // The versions are counted from whatever the shared table already ends with, so the test
    // depends on no fixed number of registered steps.
    const int before = CurrentVersion();
    AddVersionStep(before + 1, &FirstStep, "ProcessWideProbe");
    AddVersionMarker(before + 2);
    EXPECT_EQ(CurrentVersion(), before + 2);
    EXPECT_EQ(NewestVersionFor(Names({"ProcessWideProbe"})), before + 1);
    // This has to follow the registration, because the first answer for a class is kept.
    EXPECT_TRUE(HasVersionSteps(TClassId(0, TString("ProcessWideProbe"))));
    // The composed marker takes the place of the marker before it.
    AddVersionMarker(99, 1);
    EXPECT_EQ(CurrentVersion(), 99100);
    // With before + 2 replaced by 99100, the step before + 1 is now the last entry but one.
    const std::vector<TVersionStep> &entries = SVersionStepTable().Entries();
    EXPECT_EQ(entries[entries.size() - 2].mVersion, before + 1);
}

} // namespace
} // namespace NDocumentVersions
