/*
 * Checks that the root guard hands back the very node it was given, and that a null root becomes
 * an error naming the step number.
 */
#include "document/versions/SRequireRoot.h"

#include "step_testing.h"

#include <gtest/gtest.h>

namespace NDocumentVersions {
namespace {

TEST(SRequireRoot, GivesTheRootOrTheDocumentErrorOfTheStep) {
    const TPtr<LAbstractNode> root = step_testing::Compound("OxilDocument");
    EXPECT_EQ(&SRequireRoot(root.Get(), 73), root.Get());
    EXPECT_EQ(step_testing::NodeError([] { SRequireRoot(nullptr, 83); }), "Version step 83 needs the document root");
}

} // namespace
} // namespace NDocumentVersions
