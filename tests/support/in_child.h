#pragma once
// Test helper: runs a scenario in a child process (a death test), so that what it changes (the
// environment, process-wide state that is set up once) stays out of the test program. The scenario
// checks with the EXPECT_ and ASSERT_ macros; the child writes each failed check to standard error,
// which the parent shows with its failure, and ends with code 1 after one, else 0.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace zorvant::testing {

// prepare runs in the child before the scenario, outside the checks (resetting the environment).
inline void InChild(const std::function<void()> &scenario, const std::function<void()> &prepare = {}) {
    EXPECT_EXIT(
        {
            if (prepare)
                prepare();
            ::testing::TestPartResultArray results;
            {
                ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
                scenario();
            }
            bool failed = false;
            for (int i = 0; i < results.size(); ++i) {
                const ::testing::TestPartResult &result = results.GetTestPartResult(i);
                if (!result.failed())
                    continue;
                failed = true;
                std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?", result.line_number(),
                             result.message());
            }
            std::fflush(stderr);
            std::_Exit(failed ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace zorvant::testing
