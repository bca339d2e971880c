/*
 * Checks that start-up steps have rising ranks and readable names, and that the record written
 * while this program started holds exactly the steps of the lowest layer. The record is filled
 * before the tests run, so the test only reads it.
 */
#include "shared/base/StartupSteps.h"

#include "shared/base/RegisteredTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StartupSteps, TheRanksFollowTheStartUpOrder) {
    const std::vector<TStartupStep> order = {TStartupStep::kEmptyStringBuffer,
                                             TStartupStep::kThreadStateSlot,
                                             TStartupStep::kRegisteredTexts,
                                             TStartupStep::kEarlyMemoryLog,
                                             TStartupStep::kAssertionHandler,
                                             TStartupStep::kEarlyBoundTimerDispatcher,
                                             TStartupStep::kPerformanceCounterBase,
                                             TStartupStep::kDocumentClasses,
                                             TStartupStep::kBrowserIds};
    // Comparing neighbours is enough: if each rank is below the next, the whole list is strictly
    // rising and no two steps share a rank.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(kStartupRank(order[i - 1]), kStartupRank(order[i])) << SStartupStepName(order[i]);
    EXPECT_EQ(std::string(SStartupStepName(TStartupStep::kEarlyBoundTimerDispatcher)), "early-bound timer dispatcher");
    EXPECT_EQ(std::string(SStartupStepName(TStartupStep::kPerformanceCounterBase)), "performance-counter base");
    // The value 1 belongs to no named step, so the cast reaches the fallback name.
    EXPECT_EQ(std::string(SStartupStepName(static_cast<TStartupStep>(1))), "unknown step");
}

// This program links only the lowest layer: its record is the constant objects and the registered
// texts, each once.
TEST(StartupSteps, TheRecordOfTheLowestLayerIsTheConstantObjectsAndTheTexts) {
    const std::vector<TStartupStep> expected = {TStartupStep::kEmptyStringBuffer, TStartupStep::kThreadStateSlot,
                                                TStartupStep::kRegisteredTexts};
    // Whole vectors are compared, so a missing, repeated or reordered step fails.
    EXPECT_EQ(SStartupRecord(), expected);
    EXPECT_STREQ(NTexts::ACommonTexts::sControlOk.Key(), "sControlOk");
}

} // namespace
