#include "shared/base/StartupSteps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StartupSteps, TheRecordOpensWithTheConstantObjectsAndNamesEachStep) {
    const auto &record = SStartupRecord();
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record[0], TStartupStep::kEmptyStringBuffer);
    EXPECT_EQ(record[1], TStartupStep::kThreadStateSlot);
    EXPECT_EQ(std::string(SStartupStepName(TStartupStep::kEarlyBoundTimerDispatcher)), "early-bound timer dispatcher");
    EXPECT_LT(kStartupRank(TStartupStep::kRegisteredTexts), kStartupRank(TStartupStep::kEarlyMemoryLog));
    EXPECT_LT(kStartupRank(TStartupStep::kPerformanceCounterBase), kStartupRank(TStartupStep::kDocumentClasses));
}

} // namespace
