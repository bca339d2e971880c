/*
 * Checks how a failed assertion is logged and how the assert mode is chosen from its option,
 * stored and read back. The log tests install a line factory and compare the text of one category,
 * while the mode tests give options through scoped objects inside their own blocks. The stored
 * mode is shared by the whole process, so the test that changes it puts the old value back.
 */
#include "diagnostics/assert_log.h"

#include "diagnostics/log_startup.h"
#include "log_test_support.h"
#include "shared/string/assert.h"

#include <gtest/gtest.h>

using namespace zorvant::logging;

TEST(SLogAssertion, FailedAssertionIsAnErrorLineOfDev) {
    logtest::ScopedFactory factory(&makeLogLine);
    logtest::StreamCategory dev("dev");
    zorvant::utility::assertFailed("x", "f", 12);
    // Null texts must come out as "(null)" instead of being read as strings.
    SLogAssertion(nullptr, nullptr, 3);
    EXPECT_EQ(dev.text(), "error: ASSERT 'x': expression failed in file 'f:12'\n"
                          "error: ASSERT '(null)': expression failed in file '(null):3'\n");
}

TEST(SLogAssertion, FailedAssertionAborts) {
    logtest::ScopedFactory factory(&makeLogLine);
    EXPECT_DEATH(ZRV_ASSERT(1 == 2), "");
}

TEST(AssertMode, BitsOfEachIndex) {
    // Index 7 lies beyond the named choices 0 to 4 and gives the same bits as index 2.
    const std::vector<std::pair<uint32_t, uint32_t>> cases{{0, 0},       {1, 0x1},       {2, 0x101},
                                                           {3, 0x10001}, {4, 0x1000001}, {7, 0x101}};
    for (auto [index, bits] : cases)
        EXPECT_EQ(SAssertModeBits(index), bits) << index;
}

TEST(AssertMode, OptionValueIsMatchedIgnoringCase) {
    const TAssertModeChoices choices{
        {"None", 0}, {"LogOnly", 1}, {"LogAndBox", 2}, {"LogAndAbort", 3}, {"LogAndBreak", 4}};
    // 9 belongs to none of the choices, so getting it back shows that the fallback was used.
    EXPECT_EQ(SReadAssertModeOption(choices, 9), 9);
    {
        logtest::ScopedDebugOptions options(std::map<std::string, std::string>{{"SetAssertMode", "logandbreak"}});
        EXPECT_EQ(SReadAssertModeOption(choices, 9), 4);
    }
    auto lines = std::make_shared<logtest::Lines>();
    {
        logtest::ScopedDebugOptions options(std::map<std::string, std::string>{{"SetAssertMode", "Verbose"}});
        LineCapture capture(lines);
        EXPECT_EQ(SReadAssertModeOption(choices, 9), 9);
    }
    EXPECT_EQ(lines->lines(),
              std::vector<std::string>{"Options: Invalid parameter for option SetAssertMode: Verbose\n"});
}

TEST(AssertMode, ApplyStoresTheModeAndTheAcceptanceTestFlag) {
    const TAssertMode saved = SAssertMode();
    SApplyAssertModeOption();
    // No mode option is given here, so the bits are zero, yet mIsSet becomes true: it records that
    // the mode was applied.
    EXPECT_EQ(SAssertMode().mBits, 0u);
    EXPECT_FALSE(SAssertMode().mIgnoreInAcceptanceTests);
    EXPECT_TRUE(SAssertMode().mIsSet);
    {
        logtest::ScopedDebugOptions options(std::map<std::string, std::string>{
            {"SetAssertMode", "LOGANDABORT"}, {"AcceptanceTestsIgnoreAssertions", ""}});
        SApplyAssertModeOption();
    }
    EXPECT_EQ(SAssertMode().mBits, 0x10001u);
    EXPECT_TRUE(SAssertMode().mIgnoreInAcceptanceTests);
    SAssertMode() = saved;
}

TEST(SDebugOptionValue, FirstValueOrEmpty) {
    logtest::ScopedDebugOptions options(
        std::map<std::string, std::string>{{"TraceLog", "+trace.txt,other"}, {"Flag", ""}});
    // The value is cut at the comma and keeps its plus sign.
    EXPECT_EQ(SDebugOptionValue("TraceLog"), "+trace.txt");
    EXPECT_EQ(SDebugOptionValue("Flag"), "");
    EXPECT_EQ(SDebugOptionValue("Absent"), "");
}
