/*
 * Checks reading and writing a value by path when the path has to exist: a missing member, a bad
 * index, a wrong type or a node without a value raises an error instead of giving null or a
 * default.
 */
#include "document/versions/SValueAt.h"

#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

namespace NDocumentVersions {
namespace {

using step_testing::NodeError;
using step_testing::Tree;

TEST(SValueAt, ReadsAndWritesTheValueThatThePathMustReach) {
    const TPtr<LAbstractNode> tree = Tree("A{B: B{Value: Float 0.5}, L: RemoteableList[E{Value: Int 3}], C: C{}}");
    EXPECT_EQ(SGetValueAt<float>(*tree, "B/Value"), 0.5f);
    // The braces fix the template type to a 32-bit integer, which fits the Int node.
    SSetValueAt(*tree, "L/0/Value", std::int32_t{7});
    EXPECT_EQ(step_testing::TreeText(*tree),
              step_testing::Canonical("A{B: B{Value: Float 0.5}, L: RemoteableList[E{Value: Int 7}], C: C{}}"));
    EXPECT_EQ(NodeError([&] { SValueAt(*tree, "C/Value"); }), "Member \"Value\" of Class C is missing");
    EXPECT_EQ(NodeError([&] { SValueAt(*tree, "L/1/Value"); }), "List index out of range, class RemoteableList");
    // A Float is not converted to Bool; the requested type has to match the stored one.
    EXPECT_EQ(NodeError([&] { SGetValueAt<bool>(*tree, "B/Value"); }),
              "Type mismatch: expected to get a value of type Bool, but the document contained a value of type Float");
    EXPECT_EQ(NodeError([&] { SValueAt(*tree, "B"); }), "Using class B as if it were a base type");
}

} // namespace
} // namespace NDocumentVersions
