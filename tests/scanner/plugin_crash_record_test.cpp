/*
 * Checks the text form of a module crash record both ways. A record is formatted into a caller's
 * buffer as one line of three numbers, and a text is parsed back into records, where a line that
 * breaks the format is skipped without spoiling its neighbours and the result is capped in size.
 */
#include "scanner/plugin_crash_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using NPlugins::TModuleCrash;

namespace {

std::string line(const TModuleCrash &crash) {
    char buffer[NPlugins::kPluginCrashRecordLineSize];
    // The formatter returns the length it wrote, so the string is cut by that length and not by a
    // terminating zero.
    return std::string(buffer, NPlugins::SFormatPluginCrashRecord(crash, buffer));
}

TEST(PluginCrashRecord, ALineIsThreeNumbers) {
    EXPECT_EQ(line({12, 15, 0}), "12 15 0\n");
    EXPECT_EQ(line({INT_MAX, INT_MIN, 4}), "2147483647 -2147483648 4\n");
    for (const TModuleCrash crash : {TModuleCrash{1, 0, 0}, TModuleCrash{7, 7, 4}, TModuleCrash{INT_MAX, INT_MAX, 0}})
        EXPECT_EQ(NPlugins::SParsePluginCrashRecords(line(crash)), std::vector{crash});
}

// The file is outside bytes: what is not a record is passed over.
TEST(PluginCrashRecord, LinesThatAreNotRecordsArePassedOver) {
    struct Case {
        const char *text;
        std::vector<TModuleCrash> crashes;
    };
    const Case cases[] = {
        {"", {}},
        {"3 0 0", {{3, 0, 0}}},
        {"3 5 4\n4 4 0\n", {{3, 5, 4}, {4, 4, 0}}},
        {"  3  5  0\n", {{3, 5, 0}}},
        {"3 5\n3 5 0 1\n3 5 0x\n3 5 0 \n", {}},
        {"0 5 0\n-3 5 0\n3 -1 0\n3 5 1\n3 5 2\n", {}},
        {"99999999999 5 0\n+3 5 0\n3 5 0\r\n", {}},
        {"x\n\n7 8 4\n\xff\xfe", {{7, 8, 4}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NPlugins::SParsePluginCrashRecords(c.text), c.crashes) << c.text;

    // The newest count: stale lines ahead of the live record do not push it out.
    std::string many;
    // Together with the line added below this makes 2001 valid records; the cap must not lie above
    // that, or the size check fails.
    for (int i = 0; i < 2000; ++i)
        many += "1 2 0\n";
    const std::vector<TModuleCrash> kept = NPlugins::SParsePluginCrashRecords(many + "9 9 4\n");
    // An assertion that ends the test, because back() on an empty vector is undefined.
    ASSERT_EQ(kept.size(), NPlugins::kMaxPluginCrashRecords);
    EXPECT_EQ(kept.back(), (TModuleCrash{9, 9, 4}));
}

} // namespace
