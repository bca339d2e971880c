/*
 * Checks how cores are grouped into masks, how mask text is parsed and how debug options alter the
 * real-time processor sets. Options come from a map in this test, reached through an installed
 * look-up function. They take effect when SInitRealTimeThreadAffinity runs, so each change to the
 * map is followed by that call.
 */
#include "shared/system/ProcessorSets.h"

#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_startup.h"
#include "support/captured_lines.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

std::map<std::string, TDebugOptionValue> &Options() {
    static std::map<std::string, TDebugOptionValue> options;
    return options;
}

std::optional<TDebugOptionValue> LookUp(std::string_view name) {
    const auto found = Options().find(std::string(name));
    // An absent name gives nullopt, which differs from an option set to empty text.
    if (found == Options().end()) {
        return std::nullopt;
    }
    return found->second;
}

using Lines = zorvant::testing::CapturedLines;

} // namespace

TEST(ProcessorSets, GroupsAndEfficiencyClasses) {
    struct Case {
        const char *what;
        std::vector<TProcessorCore> cores;
        std::vector<TProcessorGroupCores> expected;
    };
    // Masks of one group are merged by OR: 0b0011 and 0b1100 of the same class give 0b1111. With
    // two classes each gets its own mask. With three, only the 0b100 of the highest class is
    // reported and the other cores appear in neither mask. Group 1 comes first because its core
    // does, and its later core 0b10 joins that entry despite group 0 in between.
    const std::vector<Case> cases = {
        {"one class", {{0, 0b0011, 0}, {0, 0b1100, 0}}, {{0, 0, 0b1111}}},
        {"hybrid", {{0, 0b0011, 1}, {0, 0b0100, 0}, {0, 0b1000, 0}}, {{0, 0b1100, 0b0011}}},
        {"three classes", {{0, 0b001, 0}, {0, 0b010, 1}, {0, 0b100, 2}}, {{0, 0, 0b100}}},
        {"groups in order of appearance", {{1, 0b1, 0}, {0, 0b1, 0}, {1, 0b10, 0}}, {{1, 0, 0b11}, {0, 0, 0b1}}},
        {"no cores", {}, {}},
    };
    for (const Case &c : cases) {
        const auto sets = SBuildProcessorCoreSets(c.cores);
        // Ends the test on a size mismatch, as the loop below indexes both lists by the same i.
        ASSERT_EQ(sets.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            EXPECT_EQ(sets[i].mGroup, c.expected[i].mGroup) << c.what;
            EXPECT_EQ(sets[i].mEfficiencyMask, c.expected[i].mEfficiencyMask) << c.what;
            EXPECT_EQ(sets[i].mPerformanceMask, c.expected[i].mPerformanceMask) << c.what;
        }
    }
}

TEST(ProcessorSets, TopologyOfThisMachine) {
    ASSERT_FALSE(SProcessorCoreSets().empty());
    EXPECT_GE(SPerformanceProcessorCount(), 1);
    EXPECT_EQ(SProcessorCountOfGroup(SProcessorCoreSets().front().mGroup),
              SEfficiencyProcessorCount() + SPerformanceProcessorCount());
    EXPECT_EQ(SProcessorCountOfGroup(1000), 0);
}

TEST(ProcessorSets, MaskText) {
    // The leftmost character is the highest bit, so 1010 sets bits 3 and 1, the value 10.
    EXPECT_EQ(SParseProcessorMask("1010"), 0b1010u);
    EXPECT_EQ(SParseProcessorMask(std::string(64, '1')), ~std::uint64_t{0});
    // Of these 66 characters the first 64 count: the leading 1 becomes bit 63 and the final 11 is
    // ignored.
    EXPECT_EQ(SParseProcessorMask("1" + std::string(63, '0') + "11"), std::uint64_t{1} << 63);
    EXPECT_FALSE(SParseProcessorMask("10x1"));
    // Characters beyond the 64th are still validated, so the 2 makes the whole text invalid.
    EXPECT_FALSE(SParseProcessorMask(std::string(64, '0') + "2"));
    EXPECT_FALSE(SParseProcessorMask(""));
}

TEST(ProcessorSets, DebugOptionsShapeTheRealTimeSets) {
    SInstallDebugOptionLookup(LookUp);
    Options()["RealTimeThreadProcessorMask"] = {"1010", {"1010"}};
    SInitRealTimeThreadAffinity();
    ASSERT_FALSE(SRealTimeProcessorSets().empty());
    EXPECT_EQ(SRealTimeProcessorSets().front().second, 0b1010u);
    // Not Windows 11: no restriction unless asked for.
    EXPECT_FALSE(SRealTimeAffinityRestricted());
    EXPECT_FALSE(SGetRealTimeThreadMask());

    Options()["RestrictAudioCalculationToPerformanceCores"] = {"TRUE", {"TRUE"}};
    SInitRealTimeThreadAffinity();
    // The request is honoured only where the process may run on all processors, so the expectation
    // follows the machine it runs on.
    EXPECT_EQ(SRealTimeAffinityRestricted(), SIsProcessAffinityUnrestricted());

    auto lines = std::make_shared<Lines>();
    {
        // Capturing ends with the block, so the lines come from the run with the invalid mask.
        zorvant::logging::LineCapture capture(lines);
        Options()["RealTimeThreadProcessorMask"] = {"10x", {"10x"}};
        SInitRealTimeThreadAffinity();
    }
    // An invalid mask falls back to the performance cores instead of keeping the earlier 0b1010.
    EXPECT_EQ(SRealTimeProcessorSets().front().second, SPerformanceCoreMasks().front().second);
    EXPECT_NE(lines->text().find("Options: Invalid parameter for option RealTimeThreadProcessorMask: 10x"),
              std::string::npos);
    // Clears the options and initialises again, because the sets are shared by the process and
    // would carry over into later tests.
    Options().clear();
    SInitRealTimeThreadAffinity();
}
