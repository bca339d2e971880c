#include "document/TClassDescription.h"

#include "diagnostics/log_startup.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/StartupSteps.h"
#include "shared/system/TPerformanceMeter.h"
#include "shared/system/TimerDispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TClassDescription, TheFrameworkClassesAreRegisteredInOrderBeforeMain) {
    std::vector<std::string> names;
    for (const TClassDescription *description : SDocumentClasses())
        names.push_back(description->GetName());
    const std::vector<std::string> expected = {"ATestCompound", "ACompound", "AFileRef", "AListBase", "AByteBag"};
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), expected);
    EXPECT_EQ(SCompoundDescription().GetClassId(), "Compound");
    EXPECT_EQ(STestCompoundDescription().GetBase(), &SCompoundDescription());
    EXPECT_EQ(&SByteBagDescription(), SDocumentClasses()[4]);
}

TEST(TClassDescription, StartUpStepsRanInTheirOrder) {
    // Reading each layer's step links it into this program.
    ASSERT_TRUE(STimerDispatcher());
    ASSERT_TRUE(SMemoryLog());
    EXPECT_GT(kMsPerTick, 0.0);
    EXPECT_STREQ(NTexts::ACompound::sErrorDocumentCorruptWhileReading.Key(), "sErrorDocumentCorruptWhileReading");
    const std::vector<TStartupStep> expected = {
        TStartupStep::kEmptyStringBuffer,      TStartupStep::kThreadStateSlot,
        TStartupStep::kRegisteredTexts,        TStartupStep::kEarlyMemoryLog,
        TStartupStep::kAssertionHandler,       TStartupStep::kEarlyBoundTimerDispatcher,
        TStartupStep::kPerformanceCounterBase, TStartupStep::kDocumentClasses};
    EXPECT_EQ(SStartupRecord(), expected);
}

} // namespace
