// The database tool the tests and the run example make libraries with, run as a user runs it.

#include "scanner_run_support.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

class CreateLibraryDb : public ::testing::Test {
protected:
    zrv_test::TemporaryFolder mFolder;
    const std::filesystem::path &T() const { return mFolder.path(); }

    // The names in a folder (the runs keep their outputs and home folder elsewhere).
    std::vector<std::string> madeFiles(const std::filesystem::path &folder) const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

} // namespace

// An option is never taken for the path: the usage goes to standard error and nothing is made.
TEST_F(CreateLibraryDb, OptionsGetTheUsageAndCreateNothing) {
    const std::filesystem::path work = T() / "work";
    std::filesystem::create_directories(work);
    const std::vector<std::vector<std::string>> cases = {
        {"--help"}, {"-h"}, {"--bogus"}, {"-"}, {}, {""}, {"a.db", "b.db"},
    };
    for (const auto &arguments : cases) {
        std::vector<std::string> command{createDbPath()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const RunResult run = runProgram(command, T(), zorvant::testing::kPatience, {}, work);
        const std::string what = arguments.empty() ? "(none)" : arguments[0];
        EXPECT_EQ(run.mExitCode, 1) << what;
        EXPECT_EQ(run.mErr, "usage: create-library-db PATH\n") << what;
        EXPECT_EQ(run.mOut, "") << what;
        EXPECT_EQ(madeFiles(work), std::vector<std::string>()) << what;
    }
}

// A file whose name starts with '-' is still made when the path says it is one.
TEST_F(CreateLibraryDb, APathMakesTheLibrary) {
    const std::filesystem::path work = T() / "work";
    std::filesystem::create_directories(work);
    const RunResult run = runProgram({createDbPath(), "./-lib.db"}, T(), zorvant::testing::kPatience, {}, work);
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(run.mErr, "");
    EXPECT_EQ(queryOne(work / "-lib.db", "SELECT version FROM version"), "1218");
}
