/*
 * Runs a step over trees written as text and checks the error it raises and the tree it leaves,
 * once by a direct call and, unless a case opts out, once through the runner. ExpectStepCases
 * first confirms that the registrations of the versions point to the step under test, then works
 * through the cases. RemapEventCases produces such cases from a remap table, for both enum and
 * float events.
 */
#include "step_cases.h"

#include "step_runner.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace step_testing {

void ExpectStepCases(NDocumentVersions::TStepFunction *step, std::initializer_list<std::int32_t> versions,
                     const std::vector<TStepCase> &cases) {
    const std::vector<NDocumentVersions::TVersionStep> entries = EntriesOf(versions);
    // A failed ASSERT leaves the function, so no case runs against registrations that do not
    // belong to the step.
    ASSERT_EQ(entries.size(), versions.size());
    for (const NDocumentVersions::TVersionStep &entry : entries)
        ASSERT_EQ(entry.mStep, step) << "version " << entry.mVersion;
    // One below the lowest version, so that none of them counts as already applied: versions 12
    // and 15 give the stamp 11. The version list must not be empty.
    const std::int32_t stamp = std::min(versions) - 1;
    for (const TStepCase &c : cases) {
        const std::string expected = Canonical(c.mAfter.empty() ? c.mBefore : c.mAfter);
        const TPtr<LAbstractNode> direct = Tree(c.mBefore);
        // The step may get an inner node, but the whole tree is passed as its root and compared
        // afterwards.
        LAbstractNode *node = c.mNodePath.empty() ? direct.Get() : direct->NodeAtPath(c.mNodePath.c_str());
        EXPECT_EQ(NodeError([&] { step(node, direct.Get()); }), c.mError) << c.mBefore;
        EXPECT_EQ(TreeText(*direct), expected) << c.mBefore;
        EXPECT_EQ(DifferenceOf(*direct, *Tree(expected)), "") << c.mBefore;
        if (!c.mThroughRunner)
            continue;
        // The direct call has already changed its own tree, so the runner needs a new one.
        const TPtr<LAbstractNode> run = Tree(c.mBefore);
        EXPECT_EQ(NodeError([&] { RunSteps(entries, *run, stamp); }), c.mError) << "runner: " << c.mBefore;
        EXPECT_EQ(TreeText(*run), expected) << "runner: " << c.mBefore;
    }
}

std::string MissingMember(const std::string &member, const std::string &className) {
    return "Member \"" + member + "\" of Class " + className + " is missing";
}

// The table {2, 0} with floats gives events 0.75 and 1.75 at times 0 and 1, which must become 2
// and 0 at the same times.
std::vector<TStepCase> RemapEventCases(const std::string &className, const std::string &member,
                                       const std::vector<std::int32_t> &table, bool floats) {
    std::string before;
    std::string after;
    for (std::size_t old = 0; old < table.size(); ++old) {
        const std::string separator = old == 0 ? "" : ", ";
        if (floats) {
            // A fraction goes: the remap truncates.
            before += separator + step_testing::FloatEvent(double(old), float(old) + 0.75f);
            after += separator + step_testing::FloatEvent(double(old), float(table[old]));
        } else {
            before += separator + step_testing::EnumEvent(double(old), std::int32_t(old));
            after += separator + step_testing::EnumEvent(double(old), table[old]);
        }
    }
    const std::string kind = floats ? "TimeableFloat" : "TimeableEnum";
    // The first value without an entry: a table of 2 entries covers 0 and 1, so this event holds
    // 2.
    const std::string past = floats ? step_testing::FloatEvent(0, float(table.size()))
                                    : step_testing::EnumEvent(0, std::int32_t(table.size()));
    const std::string error = floats ? "Enum (Float) value out of range" : "Enum value out of range";
    const auto of = [&](const std::string &events) {
        return className + "{" + member + ": " + Timeable(kind, events) + "}";
    };
    // The failing cases leave the tree after the step empty, which means that the event must keep
    // its old value when the error is raised.
    std::vector<TStepCase> cases = {
        {of(before), of(after)},
        {of(past), "", error},
        {of(floats ? step_testing::FloatEvent(0, -1) : step_testing::EnumEvent(0, -1)), "", error}};
    if (floats) {
        // Values that truncate to no int (NaN, beyond the int range) are out of the table too.
        for (float value : {std::numeric_limits<float>::quiet_NaN(), 3.0e9f, -3.0e9f})
            cases.push_back({of(step_testing::FloatEvent(0, value)), "", error});
    }
    return cases;
}

} // namespace step_testing
