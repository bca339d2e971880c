/*
 * Checks that removal by predicate drops at most one list element, the first that matches, and
 * that the returned flag says whether one was dropped.
 */
#include "document/versions/SRemoveFirstElementWhere.h"

#include "document/versions/TreeWalkers.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

TEST(SRemoveFirstElementWhere, RemovesOnlyTheFirstMatch) {
    struct Case {
        std::string before;
        bool removed;
        std::string after;
    };
    // The number after # stays with its element: taking the middle one out of three leaves #0 and
    // #2, so the survivors are not renumbered.
    const std::vector<Case> cases = {{"L[A{}, B{}, B{}]", true, "L[#0 A{}, #2 B{}]"},
                                     {"L[B{}]", true, "L[]"},
                                     {"L[A{}, C{}]", false, "L[#0 A{}, #1 C{}]"},
                                     {"L[]", false, "L[]"}};
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> list = step_testing::Tree(c.before);
        EXPECT_EQ(SRemoveFirstElementWhere(*list, [](const LAbstractNode &e) { return SIsNodeOfClass(e, "B"); }),
                  c.removed)
            << c.before;
        EXPECT_EQ(step_testing::TreeText(*list), c.after) << c.before;
    }
}

} // namespace
} // namespace NDocumentVersions
