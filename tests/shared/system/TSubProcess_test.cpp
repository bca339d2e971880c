/*
 * Starts real programs and checks how arguments reach them, how they end and what a failed start
 * looks like. Ending is asynchronous, so the tests poll for it before they read the exit code or
 * output.
 */
#include "shared/system/TSubProcess.h"

#include "support/test_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

bool WaitUntilEnded(TSubProcess &process) {
    return zorvant::testing::WaitUntil([&] { return !process.IsRunning(); });
}

TEST(TSubProcess, TheParameterLineQuotesEachArgument) {
    TSubProcess process(TString("/bin/true"));
    process.SetArguments({TString("/dir\\"), TString("x")});
    // The final backslash of the first argument is dropped, since it would otherwise escape the
    // closing quote. A blank follows each argument, the last included.
    EXPECT_EQ(process.GetParameterLine().ToStdString(), "\"/dir\" \"x\" ");
    process.SetArguments({});
    EXPECT_TRUE(process.GetParameterLine().IsEmpty());
}

TEST(TSubProcess, ArgumentsArriveAsSeparateWordsUnchanged) {
    const std::string folder = zorvant::testing::FreshTestFolder().string();
    TSubProcess process(TString("/bin/sh"));
    // Quoting inside an argument must not split it or end the quoted line early.
    process.SetArguments({TString("-c"), TString("printf '%s|' \"$@\" > \"$0\""), TString::FromUtf8(folder + "/out"),
                          TString("a\" \"b"), TString("c\\"), TString("$(echo no)")});
    process.Start(true);
    ASSERT_TRUE(process.HasProcess());
    ASSERT_TRUE(WaitUntilEnded(process));
    EXPECT_EQ(process.GetExitCode(), 0);
    EXPECT_EQ(zorvant::testing::readFile(folder + "/out"), "a\" \"b|c\\|$(echo no)|");
}

TEST(TSubProcess, RunningTerminatingAndFailingToStart) {
    TSubProcess none(TString("/bin/sleep"));
    EXPECT_FALSE(none.IsRunning());
    // Terminating an object that was never started must simply return.
    none.Terminate();

    TSubProcess sleeper(TString("/bin/sleep"));
    sleeper.SetArguments({TString("30")});
    sleeper.Start(false);
    EXPECT_TRUE(sleeper.IsRunning());
    EXPECT_NE(sleeper.GetProcessId(), 0u);
    sleeper.SetPriority(2);
    sleeper.Terminate();
    EXPECT_FALSE(sleeper.HasProcess());
    EXPECT_FALSE(sleeper.IsRunning());

    TSubProcess missing(TString("/no/such/program"));
    missing.Start(true);
    // A program that cannot be started shows as an absent process, not as an exception.
    EXPECT_FALSE(missing.HasProcess());
    EXPECT_FALSE(missing.IsRunning());
}

TEST(TSubProcess, PriorityLevelsMapToNiceValues) {
    // Levels 1 to 3 share nice value 10; level 4 gets 19, the weakest priority Linux has.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 10}, {2, 10}, {3, 10}, {4, 19}};
    for (const auto &[level, nice] : cases)
        EXPECT_EQ(TSubProcess::NiceValueOfLevel(level), nice) << level;
}

} // namespace
