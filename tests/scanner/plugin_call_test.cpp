#include "scanner/plugin_call.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <stdexcept>

using zorvant::plugins::callPluginCode;

TEST(CallPluginCode, PassesTheResultAndPutsTheRoundingModeBack) {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const int result = callPluginCode([] {
        std::fesetround(FE_UPWARD);
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(CallPluginCode, PutsTheEnvironmentBackWhenTheCallThrows) {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_THROW(callPluginCode([] {
                     std::fesetround(FE_TOWARDZERO);
                     std::feraiseexcept(FE_INEXACT);
                     throw std::runtime_error("plug-in failure");
                 }),
                 std::runtime_error);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(std::fetestexcept(FE_INEXACT), 0);
}
