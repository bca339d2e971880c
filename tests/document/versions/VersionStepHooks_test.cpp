/*
 * Checks that the document layer's free functions answer from the process-wide step table once the
 * hooks are installed, using one probe step and one marker added to that table.
 */
#include "document/versions/VersionStepHooks.h"

#include "document/VersionStepQueries.h"
#include "document/versions/TVersionStepTable.h"
#include "step_testing.h"

#include <gtest/gtest.h>

namespace NDocumentVersions {
namespace {

void Step(LAbstractNode *, LAbstractNode *) {}

// The document layer's questions reach the process-wide table once the hooks are installed.
TEST(VersionStepHooks, TheDocumentLayerAsksTheProcessWideTable) {
    const step_testing::TBuiltTableScope table;
    SInstallVersionStepHooks();
    const int before = CurrentVersion();
    AddVersionStep(before + 1, &Step, "HookedProbe");
    // The marker for 99 and 0 counts as version 99000.
    AddHostVersionMarker(99, 0);
    EXPECT_EQ(SCurrentDocumentVersion(), 99000);
    EXPECT_EQ(SCurrentDocumentVersion(), CurrentVersion());

    TClassSet classes;
    classes.mNames.Insert(TString("HookedProbe"), true);
    EXPECT_EQ(SNewestVersionFor(classes), before + 1);
    EXPECT_TRUE(SIsTranslatedClass(TClassId(0, TString("HookedProbe"))));
    // The name is the same, so the nonzero id alone makes the answer false.
    EXPECT_FALSE(SIsTranslatedClass(TClassId(17, TString("HookedProbe"))));
    SSetVersionStepHooks({});
}

} // namespace
} // namespace NDocumentVersions
