/*
 * Checks that the Windows queries answer no and the version text has 1 to 63 characters.
 */
#include "shared/system/SystemVersion.h"

#include <gtest/gtest.h>

#include <string>

TEST(SystemVersion, VersionTextNamesTheSystem) {
    EXPECT_EQ(SWindowsBuildNumber(), 0);
    EXPECT_FALSE(SIsWindows11OrLater());
    const std::string text = SWindowsVersionText();
    EXPECT_FALSE(text.empty());
    EXPECT_LT(text.size(), 64u);
}
