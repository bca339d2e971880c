/*
 * Checks renaming of compound members that may be absent, for one name and for a list of pairs. A
 * renamed member loses its place and goes to the end, so the expected texts also pin down the
 * order.
 */
#include "document/versions/SRenameMemberIfPresent.h"

#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

namespace NDocumentVersions {
namespace {

using step_testing::NodeError;
using step_testing::Tree;
using step_testing::TreeText;

TEST(SRenameMemberIfPresent, RenamesToTheEndOrLeavesTheNodeAsItWas) {
    const TPtr<LAbstractNode> tree = Tree("A{B: Int 1, C: Int 2}");
    EXPECT_TRUE(SRenameMemberIfPresent(*tree, "B", "D"));
    EXPECT_EQ(TreeText(*tree), "A{C: Int 2, D: Int 1}");
    EXPECT_FALSE(SRenameMemberIfPresent(*tree, "B", "E"));
    EXPECT_EQ(TreeText(*tree), "A{C: Int 2, D: Int 1}");
    // The name is compared as stored: the case counts.
    EXPECT_FALSE(SRenameMemberIfPresent(*tree, "c", "E"));
    // An absent old name is a quiet false, but a new name that is already taken is an error, so no
    // member gets overwritten.
    EXPECT_EQ(NodeError([&] { SRenameMemberIfPresent(*tree, "C", "D"); }), "Class A already has member D");
    EXPECT_EQ(NodeError([&] { SRenameMemberIfPresent(*Tree("Int 1"), "C", "D"); }),
              "Using class Int as if it were a compound");
}

TEST(SRenameMemberIfPresent, RenamesEachPairInOrder) {
    const TPtr<LAbstractNode> tree = Tree("A{B: Int 1, C: Int 2, X: Int 3}");
    // The second rename sees the member the first one made.
    SRenameMembersIfPresent(*tree, {{"C", "E"}, {"Missing", "F"}, {"B", "G"}, {"E", "H"}});
    // By steps: C to E gives B, X, E; Missing is skipped; B to G gives X, E, G; E to H gives X, G,
    // H.
    EXPECT_EQ(TreeText(*tree), "A{X: Int 3, G: Int 1, H: Int 2}");
}

} // namespace
} // namespace NDocumentVersions
