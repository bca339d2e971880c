// Memory that plug-in code leaves behind is not the scanner's failure: a module whose block nothing
// frees once it is unloaded, as real modules leave their caches, is scanned with exit code 0 and the
// same rows in every build. In a sanitizer build the scanner's leak check is off by default and the
// suite turns it on for the scanner runs its tests start, which therefore still find leaks.

#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

class ScannerPluginLeaks : public ScannerFolderTest {
protected:
    fs::path mModules = folderWith("vst3", {vst3("ZrvCTableLeaks")});

    RunResult scanTheLeakingModule(const std::vector<std::string> &environment) {
        return scan({"--vst3", "main=" + mModules.string()}, environment);
    }
};

TEST_F(ScannerPluginLeaks, EndTheScanWithZeroAndItsRows) {
    // Without the suite's options, as a user runs the scanner.
    const RunResult run = scanTheLeakingModule({"ASAN_OPTIONS", "LSAN_OPTIONS"});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(query(mDb, "SELECT dev_identifier, name, scanstate FROM plugins"),
              (Rows{{"device:vst3:audiofx:7d1e3a5b-0c9f-4e21-a6b8-c4d213e5f708", "Tidewater Limiter", "1"}}));
    EXPECT_EQ(moduleStates(mDb).at("ZrvCTableLeaks.vst3"), 1);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(ScannerPluginLeaks, AreFoundWhereTheLeakCheckIsOn) {
    const RunResult run = scanTheLeakingModule({"ASAN_OPTIONS=detect_leaks=1"});
    EXPECT_NE(run.mExitCode, 0);
    EXPECT_TRUE(run.ErrHas("ERROR: LeakSanitizer: detected memory leaks")) << run.mErr;
}

TEST_F(ScannerPluginLeaks, AreFoundInTheScannerRunsOfTheSuite) {
    const char *options = std::getenv("ASAN_OPTIONS");
    if (options == nullptr || std::strstr(options, "detect_leaks=1") == nullptr)
        GTEST_SKIP() << "not started by CTest, which turns the leak check of the scanner runs on";
    const RunResult run = scanTheLeakingModule({});
    EXPECT_NE(run.mExitCode, 0);
    EXPECT_TRUE(run.ErrHas("ERROR: LeakSanitizer: detected memory leaks")) << run.mErr;
}
#endif

} // namespace
