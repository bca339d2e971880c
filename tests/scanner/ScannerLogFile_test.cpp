// The scanner executable where its log file cannot be written, as when another user runs it with
// HOME unchanged: one warning names the file and the reason, and the run goes on, its console lines
// as ever. Root may write anywhere, so the scanner runs as the user nobody.

#include "scanner_run_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace scantest;
namespace fs = std::filesystem;

TEST(ScannerLogFile, ALogFileItMayNotWriteGivesOneWarningAndTheRunGoesOn) {
    const struct {
        std::string mName;
        // Makes, as root, what stands in the way below the home folder.
        std::function<void(const fs::path &home, const fs::path &logFile)> mPlace;
    } cases[] = {
        {"home folder", [](const fs::path &, const fs::path &) {}},
        // As another user's home: the user nobody cannot even look up the names below it.
        {"home folder it may not enter",
         [](const fs::path &home, const fs::path &) { fs::permissions(home, fs::perms::owner_all); }},
        {"log folder",
         [](const fs::path &, const fs::path &logFile) { fs::create_directories(logFile.parent_path()); }},
        {"log file",
         [](const fs::path &, const fs::path &logFile) {
             fs::create_directories(logFile.parent_path());
             std::ofstream(logFile) << "an earlier run's lines\n";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        const SharedFolder shared;
        ASSERT_FALSE(shared.path().empty());
        const fs::path db = createDatabase(shared.path());
        fs::permissions(db, fs::perms::all);
        const fs::path modules = shared.path() / "modules";
        fs::create_directories(modules);
        fs::copy(fixturesFolder() / "vst2" / "zrv-vst2-effect.so", modules);
        // Made by root and left as made: nobody may read below the home folder, not write there.
        fs::create_directories(shared.path() / "home");
        const fs::path logFile = logFileBelow(shared.path() / "home");
        c.mPlace(shared.path() / "home", logFile);
        const std::vector<std::string> scan =
            asNobody({scannerPath(), "--db", db.string(), "--vst2", "a=" + modules.string(), "--verbose"});
        if (scan.empty())
            GTEST_SKIP() << "setpriv is missing";
        const RunResult run = runProgram(scan, shared.path(), zorvant::testing::kPatience, shared.homeEnvironment());
        EXPECT_EQ(run.mExitCode, 0) << run.mErr;
        EXPECT_EQ(run.mErr, "warning: cannot write the log file \"" + logFile.string() + "\": Permission denied\n");
        EXPECT_TRUE(run.OutHas("VST2: finished scanning plugins")) << run.mOut;
        EXPECT_EQ(moduleStates(db), (std::map<std::string, int>{{"zrv-vst2-effect.so", 1}}));
    }
}
