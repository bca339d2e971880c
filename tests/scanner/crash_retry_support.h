#pragma once
// The three runs that settle a module whose code ends every run that checks it, as the whole-scan
// tests of plug-in faults spell them: one crash ends the run, the next run retries the module once,
// and the one after fails it.

#include "scanner_run_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace scantest {

// The first run ends as the module's crash, with crashExitCode (any code but 0 when not given);
// afterFirst then checks what else the run left, before the next run settles the crash. The retry
// ends as its crash again. The third run finds it failed and scans the rest: it exits 0, leaves the
// states settled (the module's 2 among them) and checks every VST2 module but the failed one.
inline void expectRetriedOnceThenFailed(const std::function<RunResult()> &run, const std::filesystem::path &database,
                                        const std::map<std::string, int> &settled, std::optional<int> crashExitCode,
                                        const std::function<void(const RunResult &)> &afterFirst = {}) {
    const auto expectCrash = [&](const RunResult &result) {
        if (crashExitCode) {
            EXPECT_EQ(result.mExitCode, *crashExitCode) << result.mErr;
        } else {
            EXPECT_NE(result.mExitCode, 0);
        }
    };
    const RunResult first = run();
    expectCrash(first);
    if (afterFirst) {
        afterFirst(first);
    }

    const RunResult retry = run();
    expectCrash(retry);
    EXPECT_TRUE(retry.OutHas("VST2: plugin already scanned. Retry")) << retry.mOut;

    const RunResult third = run();
    EXPECT_EQ(third.mExitCode, 0) << third.mErr;
    EXPECT_EQ(moduleStates(database), settled);
    EXPECT_EQ(countLines(third.mOut, "VST2: check plugin at path: "), static_cast<int>(settled.size()) - 1)
        << third.mOut;
}

} // namespace scantest
