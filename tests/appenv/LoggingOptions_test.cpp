/*
 * Checks the logging options' help and readers, then starts logging from a command line and
 * examines the file it writes. Each start runs in a child process, which writes one error line
 * after the start and exits; the parent then reads the log file back. The level decides whether
 * the start banner precedes that error line.
 */
#include "appenv/LoggingOptions.h"

#include "appenv/TApplicationInfo.h"
#include "diagnostics/log_line.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::filesystem::path freshFolder() { return zorvant::testing::FreshTestFolder(); }

std::vector<std::string> lines(const std::filesystem::path &path) {
    std::ifstream in(path);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The child keeps the logging set-up out of the test process. Both environment variables are
// cleared first, so that the arguments alone choose the level. _Exit runs no destructors or exit
// handlers, so the error line must have reached the file by the time its statement ends.
void startInChild(const TArgumentList &arguments, const std::filesystem::path &file) {
    EXPECT_EXIT(
        {
            unsetenv("ZRV_LOG_LEVEL");
            unsetenv("ZRV_LOG_CATEGORIES");
            SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
            SStartLoggingFromCommandLine(arguments, file);
            zorvant::logging::openLine(zorvant::logging::kError) << "after start";
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

TEST(LoggingOptions, DescriptionNamesBothOptions) {
    std::ostringstream help;
    help << zorvant::logging::loggingOptions();
    EXPECT_NE(help.str().find("Logging options:"), std::string::npos);
    // The help wraps at 80 columns.
    EXPECT_NE(help.str().find("--log.level arg"), std::string::npos);
    EXPECT_NE(help.str().find("Sets the log-level.  Possible values are:"), std::string::npos) << help.str();
    EXPECT_NE(help.str().find("Configuration of additional logging categories"), std::string::npos);
}

TEST(LoggingOptions, ReadersGiveTheValueOrNothing) {
    const auto options = SParseOptions({"/bin/prog", "--log.level=warn"}, zorvant::logging::loggingOptions(), false);
    EXPECT_EQ(zorvant::logging::readLogLevel(options), "warn");
    // An option that was not given reads as an empty string, not as an error.
    EXPECT_EQ(zorvant::logging::readLogCategories(options), "");
}

TEST(SStartLoggingFromCommandLine, DefaultLevelWritesTheBannerWithTheFullTitle) {
    const auto file = freshFolder() / "VudivaVadezaz.txt";
    startInChild({"/bin/prog", "--unrelated=1"}, file);
    const auto written = lines(file);
    // Three banner lines (rule, title, rule) and the error line. The unrelated option does not
    // stop the start.
    ASSERT_EQ(written.size(), 4u);
    const std::string rule(39, '#');
    EXPECT_TRUE(written[0].ends_with(": info: " + rule)) << written[0];
    // The title shows 12.0.10 although the child passes "1.0" to TApplicationInfo.
    EXPECT_NE(written[1].find(": info: Started: VudivaVadezaz 12.0.10"), std::string::npos) << written[1];
    EXPECT_TRUE(written[2].ends_with(": info: " + rule));
    EXPECT_TRUE(written[3].ends_with(": error: after start"));
}

TEST(SStartLoggingFromCommandLine, ErrorLevelHasNoBanner) {
    const auto file = freshFolder() / "VudivaVadezaz.txt";
    startInChild({"/bin/prog", "--log.level=error"}, file);
    const auto written = lines(file);
    // The banner is written at info level, so at level error the child's own line is the whole
    // file.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].ends_with(": error: after start"));
}

TEST(SStartLoggingFromCommandLine, MalformedLoggingOptionEndsTheProcess) {
    // The option lacks its value. The call itself ends the process with 1, after printing the
    // error and the available options to stderr.
    EXPECT_EXIT(SStartLoggingFromCommandLine({"/bin/prog", "--log.level"}, freshFolder() / "x.txt"),
                ::testing::ExitedWithCode(1), "^Error: .*\nAvailable options:\nLogging options:\n");
}
