#include "document/TClassDescription.h"

#include "shared/base/StartupSteps.h"
#include "shared/system/TimerDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    ASSERT_TRUE(STimerDispatcher()); // links the dispatcher's step into this program
    const auto &record = SStartupRecord();
    const std::vector<TStartupStep> expected = {TStartupStep::kEmptyStringBuffer, TStartupStep::kThreadStateSlot,
                                                TStartupStep::kEarlyBoundTimerDispatcher,
                                                TStartupStep::kDocumentClasses};
    std::vector<TStartupStep> present;
    for (TStartupStep step : record)
        if (std::find(expected.begin(), expected.end(), step) != expected.end())
            present.push_back(step);
    EXPECT_EQ(present, expected);
    EXPECT_TRUE(std::is_sorted(record.begin(), record.end(),
                               [](TStartupStep a, TStartupStep b) { return kStartupRank(a) < kStartupRank(b); }));
}

} // namespace
