/*
 * Checks formatting into a fixed 64-byte buffer and the Windows version query.
 */
#include "diagnostics/platform_helpers.h"

#include <gtest/gtest.h>

#include <string>

TEST(SPrintfToBuffer64, WritesWhatFitsAndRejectsTheRest) {
    char buffer[64];
    EXPECT_EQ(SPrintfToBuffer64(buffer, "%s-%d", "cpu", 8), 5);
    EXPECT_STREQ(buffer, "cpu-8");
    // 64 characters leave no room for the terminator, so the text is refused and the buffer
    // emptied, not cut.
    EXPECT_EQ(SPrintfToBuffer64(buffer, "%s", std::string(64, 'x').c_str()), -1);
    EXPECT_STREQ(buffer, "");
}

TEST(SIsWindowsVersionOrGreater, NoWindowsVersionOnLinux) { EXPECT_FALSE(SIsWindowsVersionOrGreater(6, 1, 0)); }
