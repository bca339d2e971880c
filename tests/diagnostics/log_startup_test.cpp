/*
 * Runs start-up scenarios of the logging in child processes and checks what they leave behind. A
 * child begins with an empty memory log, may open early lines, configures or starts logging from
 * options, environment and debug options, and then logs live lines; the parent afterwards compares
 * the log files. What can be seen only inside the child, such as registered loggers and their sink
 * counts, is reported by exit code 3. The last tests cover the memory log, the line capture and
 * the search for the development tree.
 */
#include "diagnostics/log_startup.h"

#include "diagnostics/assert_log.h"
#include "diagnostics/log_config.h"
#include "log_test_support.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/StartupSteps.h"
#include "shared/string/assert.h"
#include "support/in_child.h"

#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>

using namespace zorvant::logging;

namespace {

// The banner puts this line above and below its title, each logged as an info line of its own.
const std::string kRule(39, '#');

// Runs a start-up scenario in a child process, which begins with the early memory log as a fresh
// program does; the global logging state and the environment of this process stay untouched.
void inChild(const std::function<void()> &scenario) {
    // The second function prepares the child: the variables are unset so that the caller's
    // environment cannot choose levels or categories, and takeLines discards lines the memory log
    // already holds, which would otherwise be replayed into the scenario's file.
    zorvant::testing::InChild(scenario, [] {
        unsetenv("ZRV_LOG_LEVEL");
        unsetenv("ZRV_LOG_CATEGORIES");
        SInstallEarlyMemoryLog();
        SMemoryLog()->takeLines();
    });
}

// The messages of the lines written in the file pattern, as "level: message".
std::vector<std::string> messages(const std::filesystem::path &file) {
    // Only the shape of the time stamp is checked, since its value differs in every run. Groups 1
    // and 2 are the level and the message.
    static const std::regex kLine(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}: (\w+): (.*))");
    std::vector<std::string> result;
    for (const auto &line : logtest::readLines(file)) {
        std::smatch match;
        // A line that does not match is kept under a prefix no expected line has, so it fails the
        // comparison visibly instead of getting lost.
        if (std::regex_match(line, match, kLine))
            result.push_back(match[1].str() + ": " + match[2].str());
        else
            result.push_back("unpatterned: " + line);
    }
    return result;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(LogStartup, BannerThenReplayedEarlyLinesThenLiveLines) {
    const auto file = logtest::freshFolder("logs") / "sub" / "VudivaVadezaz.txt";
    inChild([&] {
        // The newline at the end is trimmed on replay; otherwise an empty line would follow in the
        // file.
        openLine(kInfo) << "early line\n";
        openLine(kDebug) << "early debug is below info";
        SStartLogging({}, file, "VudivaVadezaz 12.0.10");
        openLine(kInfo) << "live";
        openLine(kDebug) << "not at info";
    });
    // Without options the level is info, so both debug lines are missing, the early one as well as
    // the live one.
    EXPECT_EQ(messages(file), (Lines{"info: " + kRule, "info: Started: VudivaVadezaz 12.0.10", "info: " + kRule,
                                     "info: early line", "info: live"}));
}

TEST(LogStartup, ErrorLevelSilencesBannerAndReplay) {
    const auto file = logtest::freshFolder("logs") / "log.txt";
    inChild([&] {
        openLine(kInfo) << "early";
        // Banner and early line are info lines and get no exception for belonging to the start-up,
        // so neither passes at error.
        SStartLogging({"error", ""}, file, "App 1.0");
        openLine(kWarn) << "warn";
        openLine(kError) << "error";
    });
    EXPECT_EQ(messages(file), (Lines{"error: error"}));
}

TEST(LogStartup, LevelSourcesInOrderOfPrecedence) {
    struct Case {
        std::string option, environment, debugOption;
        Lines expected;
    };
    // Row one: the option's error beats the environment's debug. Row two: debug lines are written
    // although the debug option says error. Row three: the debug option counts when the other two
    // are empty. Row four: "Debug" with a capital is not taken as a level, so the default, info,
    // stays.
    const std::vector<Case> cases{
        {"error", "debug", "", {"error: e"}},
        {"verbose", "debug", "error", {"debug: d", "info: i", "warning: w", "error: e"}},
        {"", "", "warn", {"warning: w", "error: e"}},
        {"", "Debug", "", {"info: i", "warning: w", "error: e"}},
    };
    for (const auto &c : cases) {
        const auto file = logtest::freshFolder("logs") / "log.txt";
        inChild([&] {
            // An empty entry leaves the variable unset instead of setting it to an empty string.
            if (!c.environment.empty())
                setenv("ZRV_LOG_LEVEL", c.environment.c_str(), 1);
            // The debug option is always present here, at times with an empty value; row four
            // shows that an empty one does not change the default level.
            logtest::ScopedDebugOptions options(std::map<std::string, std::string>{{"log.level", c.debugOption}});
            SConfigureLogging({c.option, ""}, file);
            openLine(kDebug) << "d";
            openLine(kInfo) << "i";
            openLine(kWarn) << "w";
            openLine(kError) << "e";
        });
        EXPECT_EQ(messages(file), c.expected) << c.option << "/" << c.environment << "/" << c.debugOption;
    }
}

TEST(LogStartup, CategoriesFromTheEnvironment) {
    const auto folder = logtest::freshFolder("logs");
    const auto file = folder / "log.txt";
    const auto dbFile = folder / "db.txt";
    inChild([&] {
        // Category a gets debug, the empty entry between the two commas is skipped, b gets a
        // second target beside the main file, and db writes from warn upwards into a file of its
        // own.
        setenv("ZRV_LOG_CATEGORIES", ("a=debug,,b>[2],db=warn>" + dbFile.string()).c_str(), 1);
        SConfigureLogging({}, file);
        // The result is kept until the lines below are logged. The middle test also guards the
        // call of sinks() on a null logger.
        const bool configured = spdlog::get("a") && spdlog::get("b") && spdlog::get("b")->sinks().size() == 2;
        openLine(kDebug, "a") << "a debug";
        openLine(kInfo, "b") << "b info";
        openLine(kInfo, "db") << "db info";
        openLine(kWarn, "db") << "db warn";
        // Once logging is configured an unknown category no longer falls back to "default", so
        // this line must appear in neither file.
        openLine(kError, "unconfigured") << "nowhere";
        if (!configured)
            std::_Exit(3);
    });
    // The lines of db are absent here because its own file replaces the main one.
    EXPECT_EQ(messages(file), (Lines{"debug: a debug", "info: b info"}));
    EXPECT_EQ(messages(dbFile), (Lines{"warning: db warn"}));
}

TEST(LogStartup, CategoriesOptionWinsOverEnvironmentAndDebugOption) {
    const auto file = logtest::freshFolder("logs") / "log.txt";
    inChild([&] {
        setenv("ZRV_LOG_CATEGORIES", "fromenv", 1);
        logtest::ScopedDebugOptions options(std::map<std::string, std::string>{{"log.categories", "fromoptions"}});
        // The three lists are not merged: the one from the command line replaces the other two, so
        // their categories must not be registered.
        SConfigureLogging({"", "fromcommandline=debug"}, file);
        if (spdlog::get("fromenv") || spdlog::get("fromoptions") || !spdlog::get("fromcommandline"))
            std::_Exit(3);
    });
}

TEST(LogStartup, DevAndFailureCategoriesWriteIntoTheMainFile) {
    const auto file = logtest::freshFolder("logs") / "log.txt";
    inChild([&] {
        SConfigureLogging({}, file);
        // "dev" begins at info and "failure" at error, so the first line of each pair is dropped.
        openLine(kDebug, "dev") << "dev debug";
        openLine(kInfo, "dev") << "dev info";
        openLine(kWarn, "failure") << "failure warn";
        openLine(kError, "failure") << "failure error";
        // Outside a development tree "dev" stays off standard output.
        if (spdlog::get("dev")->sinks().size() != 1 || spdlog::get("failure")->sinks().size() != 2)
            std::_Exit(3);
    });
    EXPECT_EQ(messages(file), (Lines{"info: dev info", "error: failure error"}));
}

TEST(LogStartup, LogFilesDirMovesTheLogFileAndItsFoldersAreCreated) {
    const auto folder = logtest::freshFolder("logs");
    EXPECT_EQ(SLogFilePath(folder, "x.txt"), folder / "x.txt");
    // No folder (no usable HOME): no log file rather than one in the current folder.
    EXPECT_EQ(SLogFilePath({}, "x.txt"), std::filesystem::path());
    // Neither of these two folders exists yet; starting the log has to create both.
    const auto moved = folder / "elsewhere" / "deeper";
    inChild([&] {
        logtest::ScopedDebugOptions options(std::map<std::string, std::string>{{"LogFilesDir", moved.string()}});
        const auto file = SLogFilePath(folder, "x.txt");
        if (file != moved / "x.txt")
            std::_Exit(3);
        SStartLogging({}, file, "App 1.0");
    });
    // These three lines are the banner: rule, title and rule.
    EXPECT_EQ(messages(moved / "x.txt").size(), 3u);
}

TEST(LogStartup, ToStdoutDebugOptionCountsByPresence) {
    const auto file = logtest::freshFolder("logs") / "log.txt";
    inChild([&] {
        logtest::ScopedDebugOptions options(std::map<std::string, std::string>{{"log.ToStdout", "false"}});
        SConfigureLogging({}, file);
        // Both categories gain a second sink beside the main file although the option's value
        // reads "false".
        if (spdlog::get("default")->sinks().size() != 2 || spdlog::get("dev")->sinks().size() != 2)
            std::_Exit(3);
    });
}

TEST(LogStartup, TheEarlyLogAndTheAssertionHandlerAreInPlaceBeforeMain) {
    // Reading a registered text links the texts' step into this program.
    EXPECT_STREQ(NTexts::ALog::sErrorUnknownOption.Key(), "sErrorUnknownOption");
    // The record is compared in full and in order, so a step that is added or moved has to be
    // changed here as well.
    const std::vector<TStartupStep> expected = {TStartupStep::kEmptyStringBuffer, TStartupStep::kThreadStateSlot,
                                                TStartupStep::kRegisteredTexts, TStartupStep::kEarlyMemoryLog,
                                                TStartupStep::kAssertionHandler};
    EXPECT_EQ(SStartupRecord(), expected);

    using THandlerFunction = void (*)(const char *, const char *, int32_t);
    const auto &handlers = zorvant::utility::assertHandlers();
    ASSERT_FALSE(handlers.empty());
    // target() gives null unless the handler holds a plain function pointer of exactly this type,
    // so a lambda placed in front would fail the next assertion.
    const THandlerFunction *first = handlers.front().target<THandlerFunction>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, &SLogAssertion);

    // A fresh copy of this program, as its start-up leaves it: a line goes into the memory log.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the death test starts the program anew, so its static initialisation runs
    // again; the "fast" style would fork this process with its present logging state. The flag is
    // global and is put back below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            openLine(kInfo) << "before logging is configured";
            const auto lines = SMemoryLog()->takeLines();
            const bool logged = lines.size() == 1 && STrimTrailingSpace(lines[0]) == "before logging is configured";
            std::_Exit(logged ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(MemoryLog, ReplayTrimsTrailingSpaceAndEmptiesTheLog) {
    // Only the end is trimmed: a text of nothing but white space becomes empty, while leading
    // blanks stay.
    EXPECT_EQ(STrimTrailingSpace("line \t\r\n"), "line");
    EXPECT_EQ(STrimTrailingSpace(" \r\n"), "");
    EXPECT_EQ(STrimTrailingSpace("  lead"), "  lead");

    auto lines = std::make_shared<logtest::Lines>();
    inChild([&] {
        SMemoryLog()->addLine("one\r\n");
        SMemoryLog()->addLine("\n");
        // The capture has to exist before the replay, because it receives the replayed lines.
        LineCapture capture(lines);
        SReplayMemoryLog();
        // The second replay finds the log empty; if the first had only copied the lines, each
        // would arrive twice.
        SReplayMemoryLog();
        if (lines->lines() != Lines{"one\n", "\n"})
            std::_Exit(3);
    });
}

TEST(LineCapture, CapturesEveryCategoryButTraceAndRestoresTheFactory) {
    logtest::StreamCategory category("test.capture");
    const auto previous = logLineFactory().load();
    auto lines = std::make_shared<logtest::Lines>();
    {
        // While the capture lives its factory replaces the current one, so even a category with
        // its own stream writes into lines, and debug lines are kept.
        LineCapture capture(lines);
        openLine(kInfo, "test.capture") << "captured";
        openLine(kDebug) << "default debug";
    }
    EXPECT_EQ(logLineFactory().load(), previous);
    // The logger behind the capture must be gone from the registry too, and the category's own
    // stream must have received nothing.
    EXPECT_EQ(spdlog::get(">captured"), nullptr);
    EXPECT_EQ(lines->lines(), (Lines{"captured\n", "default debug\n"}));
    EXPECT_EQ(category.text(), "");
}

TEST(DevelopmentTree, RootHoldsBuildSystemExtensionsAndProducts) {
    const auto root = logtest::freshFolder("tree");
    std::filesystem::create_directories(root / "build_system_extensions");
    std::filesystem::create_directories(root / "products" / "bin");
    // The search goes up from the program's path, which need not exist, to the first folder that
    // holds both subfolders. Beside the tree there is none, and the answer is an empty path.
    EXPECT_EQ(findDevelopmentRoot(root / "products" / "bin" / "VudivaVadezaz"), root);
    EXPECT_EQ(findDevelopmentRoot(root.parent_path() / "VudivaVadezaz"), std::filesystem::path());
}
