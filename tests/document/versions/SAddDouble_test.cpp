/*
 * Checks that SAddDouble appends a Double member, and that a name already in use raises an error
 * and leaves the tree as it was.
 */
#include "document/versions/SAddDouble.h"

#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

namespace NDocumentVersions {
namespace {

TEST(SAddDouble, AddsADoubleAtTheEndOrRefusesATakenName) {
    const TPtr<LAbstractNode> tree = step_testing::Tree("A{B: Int 1}");
    SAddDouble(*tree, "Time", -63072000.0);
    EXPECT_EQ(step_testing::TreeText(*tree), "A{B: Int 1, Time: Double -63072000}");
    EXPECT_EQ(step_testing::NodeError([&] { SAddDouble(*tree, "B", 1.0); }), "Class A already has member B");
    EXPECT_EQ(step_testing::TreeText(*tree), "A{B: Int 1, Time: Double -63072000}");
}

} // namespace
} // namespace NDocumentVersions
