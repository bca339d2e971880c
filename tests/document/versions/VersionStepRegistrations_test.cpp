/*
 * Pins the list of registered version steps, the table built from it and the start-up that builds
 * the process-wide table. The expected registrations come from an included list and are compared
 * by position, while the built table is checked through counts, version order and sample lookups.
 * The start-up test works on the process-wide table and clears the hooks at its end; the table
 * tests before it fill a local one. The last test runs each distinct step function once on an
 * otherwise empty node.
 */
#include "document/versions/VersionStepRegistrations.h"

#include "document/DocumentSaveSettings.h"
#include "document/DocumentSystem.h"
#include "document/VersionStepQueries.h"
#include "document/versions/VersionStepHooks.h"
#include "document/versions/VersionSteps.h"
#include "step_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::Compound;
using step_testing::NodeError;

struct TExpectedRegistration {
    std::int32_t mVersion;
    // The version the step function is named after; 0 for a version-only registration.
    std::int32_t mFunction;
    // Compared as exact text, so the order of the names, the commas and the spaces all count. Not
    // read when mFunction is 0.
    const char *mClasses;
};

// The rows must stand in registration order, because the test pairs them with the registrations by
// index.
const TExpectedRegistration kExpected[] = {
#include "version_registrations.inc"
};

TClassSet Names(std::initializer_list<const char *> names) {
    TClassSet set;
    for (const char *name : names)
        set.mNames.Insert(TString(name), true);
    return set;
}

// The tests use id 0 for a class known by its name; a nonzero id such as 17 is expected not to be
// translated.
TClassId Class(const char *name) { return TClassId(0, TString(name)); }

TVersionStepTable BuiltTable() {
    TVersionStepTable table;
    SRegisterVersionSteps(table);
    return table;
}

TEST(VersionStepRegistrations, AreTheHostsTablesOneByOne) {
    const auto registrations = SVersionStepRegistrations();
    // This has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(registrations.size(), std::size(kExpected));
    std::map<std::int32_t, TStepFunction *> functionNamedAfter;
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        const TStepRegistration &made = registrations[i];
        const TExpectedRegistration &expected = kExpected[i];
        ASSERT_EQ(made.mVersion, expected.mVersion) << "registration " << i;
        // A version-only registration has neither a function nor classes. Skipping the rest keeps
        // its 0 out of the map, where it would count as a function name.
        if (expected.mFunction == 0) {
            EXPECT_EQ(made.mStep, nullptr) << made.mVersion;
            EXPECT_EQ(made.mClasses, nullptr) << made.mVersion;
            continue;
        }
        ASSERT_NE(made.mStep, nullptr) << made.mVersion;
        ASSERT_NE(made.mClasses, nullptr) << made.mVersion;
        EXPECT_STREQ(made.mClasses, expected.mClasses) << made.mVersion;
        // Versions that share a function register the same one.
        const auto [known, fresh] = functionNamedAfter.emplace(expected.mFunction, made.mStep);
        // emplace keeps the function stored first for a name, so a later row with the same
        // mFunction is compared with that first one.
        EXPECT_EQ(known->second, made.mStep) << made.mVersion << " shares the step of " << expected.mFunction;
    }
    // Equal sizes mean that no two names lead to the same function, which the check in the loop
    // alone would not show.
    std::set<TStepFunction *> distinct;
    for (const auto &[named, step] : functionNamedAfter)
        distinct.insert(step);
    EXPECT_EQ(distinct.size(), functionNamedAfter.size());
    EXPECT_EQ(distinct.size(), 338u);

    // The checks above only prove that the grouping is consistent; these samples tie some of the
    // numbers to the actual functions.
    const std::vector<std::pair<std::int32_t, TStepFunction *>> named = {
        {1, &TranslateV1},     {4, &TranslateV4},     {65, &TranslateV65},       {116, &TranslateV116},
        {324, &TranslateV324}, {365, &TranslateV365}, {12037, &TranslateV12037}, {12049, &TranslateV12049}};
    // The lookup with [] gives a null function for a number that is not in the map, so such a
    // sample fails the comparison as well.
    for (const auto &[version, step] : named)
        EXPECT_EQ(functionNamedAfter[version], step) << version;
}

TEST(VersionStepRegistrations, LeaveOneEntryPerStepAndPerRunOfMarkers) {
    const TVersionStepTable table = BuiltTable();
    const std::vector<TVersionStep> &entries = table.Entries();
    ASSERT_EQ(entries.size(), 380u);
    std::vector<std::int32_t> markers;
    std::set<TStepFunction *> steps;
    std::int32_t previous = 0;
    for (const TVersionStep &entry : entries) {
        // Starting from 0 and strictly rising, so versions are positive and no version has two
        // entries.
        EXPECT_GT(entry.mVersion, previous);
        previous = entry.mVersion;
        if (entry.IsMarker()) {
            EXPECT_TRUE(entry.mClasses.empty()) << entry.mVersion;
            markers.push_back(entry.mVersion);
        } else {
            EXPECT_FALSE(entry.mClasses.empty()) << entry.mVersion;
            steps.insert(entry.mStep);
        }
    }
    // 11300 is registered, then its entry takes 12000.
    EXPECT_EQ(markers,
              (std::vector<std::int32_t>{140, 260, 270, 275, 288, 291, 294, 297,   308,   310,   348,   350,
                                         352, 356, 364, 373, 402, 410, 422, 11200, 12000, 12006, 12019, 12034}));
    // 380 entries less 24 markers leave 356 steps. They use 338 functions, so 18 entries reuse a
    // function that another entry also has.
    EXPECT_EQ(entries.size() - markers.size(), 356u);
    EXPECT_EQ(steps.size(), 338u);
    EXPECT_EQ(table.CurrentVersion(), 12049);
    EXPECT_EQ(entries.back().mStep, &TranslateV12049);
}

TEST(VersionStepRegistrations, StampAndTranslatedClassesOfTheBuiltTable) {
    TVersionStepTable table = BuiltTable();
    // A set gets the newest version among its classes: FileRef alone gives 404, and adding Theme
    // raises it to 432. A set without a listed class gives 0. Names match exactly, so " MidiTrack"
    // with its leading space is a name of its own.
    const std::vector<std::pair<TClassSet, std::int32_t>> stamps = {
        {Names({"FileRef"}), 404},           {Names({"FileRef", "Theme"}), 432},
        {Names({"TestCompound"}), 0},        {Names({}), 0},
        {Names({"MidiArpeggiator"}), 12049}, {Names({" MidiTrack"}), 12037}};
    for (const auto &[names, version] : stamps)
        EXPECT_EQ(table.NewestVersionFor(names), version) << version;
    const std::vector<std::pair<TClassId, bool>> translated = {
        {Class("MidiTrack"), true},  {Class("miditrack"), false},  {TClassId(17, TString("Int")), false},
        {Class(" MidiTrack"), true}, {Class("GroupPreset"), true}, {Class("TestCompound"), false},
        {Class(""), false}};
    // The second pass repeats each question, so an answer that changed after the first lookup
    // would fail.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto &[id, listed] : translated)
            EXPECT_EQ(table.HasSteps(id), listed) << id.Name().ToStdString() << " pass " << pass;
}

// Start-up as the entry point runs it: the hooks first, then the document system, which builds the table.
TEST(InitVersionSteps, StartUpBuildsTheTableOnce) {
    const step_testing::TBuiltTableScope table;
    SInstallVersionStepHooks();
    SInitDocumentSystem();
    // The repeated calls must leave the table as it is: the count below is still 380 after them.
    SInitDocumentSystem();
    InitVersionSteps();
    EXPECT_EQ(SVersionStepTable().Entries().size(), 380u);
    EXPECT_EQ(SCurrentDocumentVersion(), 12049);
    EXPECT_TRUE(SDocumentMinorVersion().EndsWith(TString("_12049"))) << SDocumentMinorVersion().ToStdString();
    EXPECT_EQ(SNewestVersionFor(Names({"FileRef"})), 404);
    EXPECT_EQ(SNewestVersionFor(Names({"TestCompound"})), 0);
    EXPECT_EQ(SNewestVersionFor(Names({})), 0);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(SIsTranslatedClass(Class("MidiTrack")));
        EXPECT_FALSE(SIsTranslatedClass(Class("miditrack")));
        EXPECT_FALSE(SIsTranslatedClass(TClassId(17, TString("Int"))));
    }
    SSetVersionStepHooks({});
}

// Every step has its body: on an empty node of its first class, with a root, each step passes it or
// throws one of its own document errors, none of the "Version step ..." errors of a step that cannot run.
TEST(VersionSteps, EveryStepHasItsBody) {
    // A function shared by several versions keeps its first registration here, so it runs once, on
    // a node of that registration's first class.
    std::map<TStepFunction *, const TStepRegistration *> first;
    for (const TStepRegistration &registration : SVersionStepRegistrations())
        if (registration.mStep != nullptr)
            first.emplace(registration.mStep, &registration);
    ASSERT_EQ(first.size(), 338u);
    for (const auto &[step, registration] : first) {
        const char *classes = registration->mClasses;
        // strcspn gives the length up to the first comma, or the whole length when there is none,
        // so "A,B" and "A" both yield "A".
        const std::string firstClass(classes, std::strcspn(classes, ","));
        const TPtr<LAbstractNode> node = Compound(firstClass.c_str());
        const TPtr<LAbstractNode> root = Compound("OxilDocument");
        const std::string error = NodeError([&] { step(node.Get(), root.Get()); });
        EXPECT_FALSE(error.starts_with("Version step ")) << registration->mVersion << ": " << error;
    }
}

} // namespace
} // namespace NDocumentVersions
