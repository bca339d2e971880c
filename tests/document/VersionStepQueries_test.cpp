/*
 * Checks that the version queries answer through hooks set at run time, and give empty answers
 * when no hooks are set. One test runs without hooks; the other points the hooks at a fake table's
 * static functions and expects the queries to return what the fake returns. Installed hooks
 * outlive the test that set them, so the fixture clears them after each one.
 */
#include "document/VersionStepQueries.h"

#include <gtest/gtest.h>

namespace NDocumentVersions {
namespace {

// Stands in for the version translation's table.
struct TFakeTable {
    static inline int sBuilt = 0;
    static std::int32_t CurrentVersion() { return 12049; }
    static std::int32_t NewestVersionFor(const TClassSet &classes) {
        return classes.mNames.Contains(TString("AudioTrack")) ? 12001 : 0;
    }
    static bool IsTranslatedClass(const TClassId &classId) { return classId == TClassId(0, TString("AudioTrack")); }
    static void Build() { ++sBuilt; }
};

class VersionStepQueries : public ::testing::Test {
protected:
    // Without this, the test that expects empty answers would depend on which test ran before it.
    void TearDown() override { SSetVersionStepHooks({}); }
};

TEST_F(VersionStepQueries, WithoutHooksTheTableCountsAsEmpty) {
    TClassSet classes;
    classes.mNames.Insert(TString("AudioTrack"), true);
    EXPECT_EQ(SCurrentDocumentVersion(), 0);
    EXPECT_EQ(SNewestVersionFor(classes), 0);
    EXPECT_FALSE(SIsTranslatedClass(TClassId(0, TString("AudioTrack"))));
    // With no hook to call, this has only to return.
    SInitVersionSteps();
}

TEST_F(VersionStepQueries, TheInstalledHooksAnswer) {
    TVersionStepHooks hooks;
    hooks.mCurrentVersion = &TFakeTable::CurrentVersion;
    hooks.mNewestVersionFor = &TFakeTable::NewestVersionFor;
    hooks.mIsTranslatedClass = &TFakeTable::IsTranslatedClass;
    hooks.mInitVersionSteps = &TFakeTable::Build;
    SSetVersionStepHooks(hooks);

    TClassSet classes;
    classes.mNames.Insert(TString("AudioTrack"), true);
    EXPECT_EQ(SCurrentDocumentVersion(), 12049);
    EXPECT_EQ(SNewestVersionFor(classes), 12001);
    EXPECT_EQ(SNewestVersionFor(TClassSet()), 0);
    EXPECT_TRUE(SIsTranslatedClass(TClassId(0, TString("AudioTrack"))));
    EXPECT_FALSE(SIsTranslatedClass(TClassId(0, TString("MidiTrack"))));
    // The counter is static and keeps its value when tests repeat in one process, so the check is
    // on the increase, not on 1.
    const int builtBefore = TFakeTable::sBuilt;
    SInitVersionSteps();
    EXPECT_EQ(TFakeTable::sBuilt, builtBefore + 1);
}

} // namespace
} // namespace NDocumentVersions
