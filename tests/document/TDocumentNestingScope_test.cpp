/*
 * Checks the guard that limits how deeply document objects may nest and stops a class from holding
 * itself. Each scope adds one level for its lifetime and throws when the limit or the self-holding
 * rule is broken. A class may appear again only if an element scope was opened since its last
 * appearance, and destroying the scopes must restore the earlier state, also after an exception.
 */
#include "document/TDocumentNestingScope.h"

#include "document/TCompoundModel.h"
#include "node_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using node_testing::NodeError;

// Opens levels one inside the other until the count is reached, then runs the innermost step.
void Nest(int levels, const std::function<void()> &innermost) {
    if (levels == 0)
        return innermost();
    // The scope must be a named local: it stays open during the recursive call, so the levels add
    // up.
    const TDocumentNestingScope level(nullptr);
    Nest(levels - 1, innermost);
}

TEST(TDocumentNestingScope, TheLimitIsTheLastLevelThatOpens) {
    // The expectation runs inside the innermost step, where all 1000 levels are still open. With
    // one level more the last scope throws, and the innermost step is not reached.
    EXPECT_EQ(NodeError([] { Nest(kMaxDocumentNesting, [] { EXPECT_EQ(TDocumentNestingScope::Depth(), 1000); }); }),
              "no error");
    EXPECT_EQ(NodeError([] { Nest(kMaxDocumentNesting + 1, [] {}); }), "Document nested deeper than 1000 levels");
    // The levels a failure leaves are closed again.
    EXPECT_EQ(TDocumentNestingScope::Depth(), 0);
}

TEST(TDocumentNestingScope, ACompoundMayComeAgainOnlyBelowAnElement) {
    TCompoundModel loop;
    loop.mClassId = TClassId(TString("Loop"));
    TCompoundModel other;
    other.mClassId = TClassId(TString("Other"));
    struct TCase {
        std::vector<const TCompoundModel *> mOpened;
        std::string mError;
    };
    // A null entry opens an element.
    const std::vector<TCase> cases = {
        {{&loop, &other}, "no error"},
        {{&loop, &other, &loop}, "Class \"Loop\" holds itself"},
        {{&loop, nullptr, &loop}, "no error"},
        {{&loop, nullptr, &other, &other}, "Class \"Other\" holds itself"},
        {{&loop, &loop}, "Class \"Loop\" holds itself"},
    };
    // In {loop, null, other, other} the element clears the way for "Loop" only; "Other" comes
    // twice after it and fails. In {loop, null, loop} the element stands between the two, so both
    // open.
    for (const TCase &c : cases) {
        const std::string error = NodeError([&] {
            // Heap-held scopes let each case open a different number of them, and the vector
            // closes them all when the lambda is left, normally or by a throw.
            std::vector<std::unique_ptr<TDocumentNestingScope>> scopes;
            for (const TCompoundModel *model : c.mOpened)
                scopes.push_back(
                    model ? std::make_unique<TDocumentNestingScope>(nullptr, *model)
                          : std::make_unique<TDocumentNestingScope>(nullptr, TDocumentNestingScope::kElement));
        });
        EXPECT_EQ(error, c.mError) << c.mOpened.size();
    }
    // Once the element that allowed it is closed, the outer run counts again.
    EXPECT_EQ(NodeError([&] {
                  const TDocumentNestingScope outer(nullptr, loop);
                  {
                      const TDocumentNestingScope element(nullptr, TDocumentNestingScope::kElement);
                      // Allowed, because the element scope lies between this one and the outer
                      // scope of the same class.
                      const TDocumentNestingScope inner(nullptr, loop);
                  }
                  const TDocumentNestingScope again(nullptr, loop);
              }),
              "Class \"Loop\" holds itself");
    EXPECT_EQ(TDocumentNestingScope::Depth(), 0);
}

} // namespace
