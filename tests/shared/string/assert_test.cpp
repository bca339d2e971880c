/*
 * Checks the wording of an assertion report, and that a failed assertion without a handler prints
 * it to stderr before the process dies.
 */
#include "shared/string/assert.h"

#include <gtest/gtest.h>

TEST(Assert, FailureWithoutHandlerWritesReportToStderrAndAborts) {
    // The expected text is a regular expression: the plus is escaped, and the path and line number
    // stay open.
    EXPECT_DEATH(ZRV_ASSERT(1 + 1 == 3), "ASSERT '1 \\+ 1 == 3': expression failed in file '.*assert_test.cpp:[0-9]+'");
}

TEST(Assert, ReportTextNamesExpressionFileAndLine) {
    EXPECT_EQ(zorvant::utility::assertReportText("x", "f", 12), "ASSERT 'x': expression failed in file 'f:12'");
    EXPECT_EQ(zorvant::utility::assertReportText(nullptr, nullptr, 1),
              "ASSERT '(null)': expression failed in file '(null):1'");
}
