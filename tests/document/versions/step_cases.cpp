#include "step_cases.h"

#include "step_runner.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace step_testing {

void ExpectStepCases(NDocumentVersions::TStepFunction *step, std::initializer_list<std::int32_t> versions,
                     const std::vector<TStepCase> &cases) {
    const std::vector<NDocumentVersions::TVersionStep> entries = EntriesOf(versions);
    ASSERT_EQ(entries.size(), versions.size());
    for (const NDocumentVersions::TVersionStep &entry : entries)
        ASSERT_EQ(entry.mStep, step) << "version " << entry.mVersion;
    const std::int32_t stamp = std::min(versions) - 1;
    for (const TStepCase &c : cases) {
        const std::string expected = Canonical(c.mAfter.empty() ? c.mBefore : c.mAfter);
        const TPtr<LAbstractNode> direct = Tree(c.mBefore);
        LAbstractNode *node = c.mNodePath.empty() ? direct.Get() : direct->NodeAtPath(c.mNodePath.c_str());
        EXPECT_EQ(NodeError([&] { step(node, direct.Get()); }), c.mError) << c.mBefore;
        EXPECT_EQ(TreeText(*direct), expected) << c.mBefore;
        EXPECT_EQ(DifferenceOf(*direct, *Tree(expected)), "") << c.mBefore;
        if (!c.mThroughRunner)
            continue;
        const TPtr<LAbstractNode> run = Tree(c.mBefore);
        EXPECT_EQ(NodeError([&] { RunSteps(entries, *run, stamp); }), c.mError) << "runner: " << c.mBefore;
        EXPECT_EQ(TreeText(*run), expected) << "runner: " << c.mBefore;
    }
}

} // namespace step_testing
