/*
 * Runs the startup logging once against a captured log, compares the lines with a fixed sequence
 * of prefixes, and then checks how processor masks become binary text. The log lines pass through
 * a factory that notes the level and hands over to the capturing factory, so texts and levels come
 * from the same run. The application record is set before logging, because the version line is
 * compared with the current record's texts.
 */
#include "appenv/StartupInformation.h"

#include "appenv/TApplicationInfo.h"
#include "appenv_test_support.h"
#include "shared/base/TNarrowString.h"

namespace {

std::vector<std::int32_t> gLevels;

// The factory slot takes a plain function's address, so the levels go to a file-level vector
// instead of a lambda's capture.
zorvant::logging::LogLine levelRecordingFactory(std::int32_t level, std::string_view category) {
    gLevels.push_back(level);
    return zorvant::logging::captureLineFactory(level, category);
}

} // namespace

TEST(SLogStartupInformation, TheInitBlockInOrderAtInfoLevel) {
    SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
    gLevels.clear();
    auto lines = std::make_shared<appenv_test::Lines>();
    {
        zorvant::logging::LineCapture capture(lines);
        auto &factory = zorvant::logging::logLineFactory();
        const auto previous = factory.exchange(&levelRecordingFactory);
        SLogStartupInformation();
        // The earlier factory goes back while the capture still exists, so this swap is undone
        // before the capture's own clean-up.
        factory.store(previous);
    }
    const char *const prefixes[] = {"Init: Version: '",
                                    "Init: BuildRevisions: ",
                                    "Init: Commit ID: '",
                                    "Init: OS: '",
                                    "Init: BuildType: 'Release'",
                                    "Init: Pid: ",
                                    "Init: CPU Brand String: '",
                                    "Init: CPU Count: ",
                                    "Init: Logical High-Performance Core Count: ",
                                    "Init: Logical Power-Efficient Core Count: ",
                                    "Init: High-Performance Cores Processor Mask(s): ",
                                    "Init: All Cores Processor Mask(s): ",
                                    "Init: Physical RAM: ",
                                    "Init: Address Space: ",
                                    "Init: 64-bit Edition"};
    std::vector<std::string> block;
    // The hardware model line may be absent; leaving it out keeps the fixed indices below valid,
    // such as 5 for the process id and 12 for the RAM.
    for (const auto &line : lines->mLines)
        if (!line.starts_with("Init: Hardware Model: '"))
            block.push_back(line);
    // The counts must agree before the loop starts, as one index runs over both block and
    // prefixes.
    ASSERT_EQ(block.size(), std::size(prefixes)) << ::testing::PrintToString(block);
    for (std::size_t i = 0; i < block.size(); ++i)
        EXPECT_TRUE(block[i].starts_with(prefixes[i])) << block[i];
    EXPECT_EQ(block[0], std::string("Init: Version: '") + SFullVersionText() + "' " +
                            std::to_string(static_cast<std::int32_t>(SVersionAsBcd())));
    EXPECT_EQ(block[5], "Init: Pid: " + std::to_string(::getpid()));
    // Being longer than the text with a single 0 means that the size has at least two digits.
    EXPECT_TRUE(block[12].ends_with(" B") && block[12].size() > std::string("Init: Physical RAM: 0 B").size());
    for (const auto level : gLevels)
        EXPECT_EQ(level, zorvant::logging::kInfo);
}

TEST(SProcessorMaskText, WidthOfTheGroupsProcessors) {
    // A group's width comes from its two masks together: 0xF0 and 0x0F give group 0 eight digits,
    // while 0 and 0x3 give group 2 two digits, so mask 0x1 reads 01 there.
    const std::vector<TProcessorGroupCores> sets{{0, 0xF0, 0x0F}, {2, 0, 0x3}};
    EXPECT_EQ(SProcessorMaskText(0, 0x0F, sets), "00001111");
    EXPECT_EQ(SProcessorMaskText(0, 0xFF, sets), "11111111");
    EXPECT_EQ(SProcessorMaskText(2, 0x1, sets), "01");
    // A group without a record has no width.
    EXPECT_EQ(SFormatProcessorMasks({{0, 0x0F}, {1, 0xFF}, {2, 0x2}}, sets).ToUtf8().View(), "00001111,,10");
}
