/*
 * Checks that scanning, printing and case-blind comparison give C-locale results whatever numeric
 * locale is set.
 */
#include "shared/system/CLocaleFormat.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(CLocaleFormat, ScanCountsConversions) {
    int a = 0, b = 0;
    char word[16] = {};
    // Two values are stored: %% matches the percent sign, and %*d reads the 8 without storing or
    // counting it.
    EXPECT_EQ(SScanfCLocale("7 % 8 abc", "%d %% %*d %15s", &a, word), 2);
    EXPECT_EQ(a, 7);
    EXPECT_STREQ(word, "abc");
    // Eleven conversions are refused as a whole, with 0 and nothing stored; ten still work.
    int n[11] = {};
    EXPECT_EQ(SScanfCLocale("1 2 3 4 5 6 7 8 9 10 11", "%d %d %d %d %d %d %d %d %d %d %d", &n[0], &n[1], &n[2], &n[3],
                            &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10]),
              0);
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(SScanfCLocale("5", "no conversion"), 0);
    EXPECT_EQ(SScanfCLocale("1 2 3 4 5 6 7 8 9 10", "%d %d %d %d %d %d %d %d %d %d", &n[0], &n[1], &n[2], &n[3], &n[4],
                            &n[5], &n[6], &n[7], &n[8], &n[9]),
              10);
    EXPECT_EQ(n[9], 10);
    EXPECT_EQ(SScanfCLocale("", "%d", &b), 0);
}

TEST(CLocaleFormat, NumbersIgnoreTheUserLocale) {
    // Null means the locale is missing and nothing changed; the checks still run before the skip.
    const char *german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    char buffer[32];
    SPrintfCLocale(buffer, sizeof buffer, "%.2f", 1.5);
    EXPECT_STREQ(buffer, "1.50");
    double value = 0;
    EXPECT_EQ(SScanfCLocale("2.25", "%lf", &value), 1);
    EXPECT_EQ(value, 2.25);
    // The locale belongs to the whole process, so later tests need it reset.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(SStricmpCLocale("ABC", "abc"), 0);
    EXPECT_LT(SStricmpCLocale("abc", "ABD"), 0);
    if (german == nullptr) {
        GTEST_SKIP() << "no German locale installed; checked in the C locale only";
    }
}
