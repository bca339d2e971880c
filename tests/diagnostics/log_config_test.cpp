/*
 * Checks how log settings turn into working loggers. Settings lists are read into a LogConfig,
 * category text is parsed into specs, and configureLogger builds spdlog loggers with file, stream
 * or standard sinks from such settings. Loggers and file sinks are shared by the process, so the
 * file tests use category names of their own and drop them again by setting the level to off.
 * Tests that would replace the built-in loggers run in a child process and answer through its exit
 * code or standard error.
 */
#include "diagnostics/log_config.h"
#include "shared/base/bad_variant_access.h"

#include "log_test_support.h"

#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace zorvant::logging;

namespace {

void writeBytes(const std::filesystem::path &path, size_t count) {
    std::ofstream out(path, std::ios::binary);
    const std::string block(4096, 'x');
    for (size_t left = count; left > 0;) {
        // The last block may be shorter: 10485761 bytes are 2560 blocks of 4096 and one of a
        // single byte.
        const size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

// The level setting is held as an int32_t, hence the cast.
void dropCategory(const std::string &name) { configureLogger(name, {{kLevel, static_cast<int32_t>(kOff)}}); }

} // namespace

TEST(LogConfig, SettingsApplyInOrderAndWrongTypesThrow) {
    const LogConfig defaults;
    EXPECT_EQ(defaults.level, kInfo);
    // 10 * 1024 * 1024 bytes.
    EXPECT_EQ(defaults.maxSizeAtStart, 10485760);
    EXPECT_EQ(defaults.pattern, "%Y-%m-%dT%T.%f: %l: %v");
    EXPECT_TRUE(defaults.useMainFile);

    // The later level replaces the earlier one, so kWarn gives way to kDebug. The unknown key 42
    // is passed over without an exception.
    const LogConfig config(LogSettings{{kLevel, static_cast<int32_t>(kWarn)},
                                       {kFile, std::string("a.txt")},
                                       {kLevel, static_cast<int32_t>(kDebug)},
                                       {42, true}});
    EXPECT_EQ(config.level, kDebug);
    EXPECT_EQ(config.file, "a.txt");

    EXPECT_THROW(LogConfig(LogSettings{{kLevel, true}}), zorvant::estd::bad_variant_access);
    // Even an integer of another width is refused: the value must have exactly the type of its
    // setting, with no conversion.
    EXPECT_THROW(LogConfig(LogSettings{{kMaxSizeAtStart, int32_t{5}}}), zorvant::estd::bad_variant_access);
}

TEST(CategorySpecs, ParseNamesLevelsAndTargets) {
    struct Expected {
        std::string name;
        LogLevel level;
        bool toStdout, toStderr, toSyslog;
        std::string file;
    };
    struct Case {
        std::string text;
        std::vector<Expected> specs;
    };
    // In "a=debug,,b>[2]" the commas make three pieces. The empty one is skipped, "a" gets kDebug,
    // and "b" names no level, so it gets kInfo, with [2] as standard error. Spaces stay part of a
    // name, and level names must match in case. A piece that cannot be parsed is dropped alone:
    // "db=verbose,net=error" still yields "net".
    const std::vector<Case> cases{
        {"a=debug,,b>[2]", {{"a", kDebug, false, false, false, ""}, {"b", kInfo, false, true, false, ""}}},
        {" a=debug", {{" a", kDebug, false, false, false, ""}}},
        {"a=DEBUG", {}},
        {"a=warning", {{"a", kWarn, false, false, false, ""}}},
        {"+db", {{"db", kInfo, true, false, false, ""}}},
        {"db=+info", {{"db", kInfo, true, false, false, ""}}},
        {"db>[1]", {{"db", kInfo, true, false, false, ""}}},
        {"db>SYSLOG", {{"db", kInfo, false, false, true, ""}}},
        {"db=warn>db.txt", {{"db", kWarn, false, false, false, "db.txt"}}},
        {"db=off", {{"db", kOff, false, false, false, ""}}},
        {"db=verbose,net=error", {{"net", kError, false, false, false, ""}}},
        {"", {}},
        // What the grammar refuses: a piece with no name, "=" without a known level, an empty target,
        // a target with a line end, a second '+'.
        {"=info,>x.txt,db=,db>,db>a\nb,db=++info,db=info=x", {}},
        // A target may hold '=' and '>'.
        {"db=error>a=b>c", {{"db", kError, false, false, false, "a=b>c"}}},
    };
    for (const auto &c : cases) {
        const auto specs = parseCategorySpecs(c.text);
        // Must stop the test on a mismatch, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(specs.size(), c.specs.size()) << c.text;
        for (size_t i = 0; i < specs.size(); ++i) {
            const auto &e = c.specs[i];
            EXPECT_EQ(specs[i].name, e.name) << c.text;
            EXPECT_EQ(specs[i].level, e.level) << c.text;
            EXPECT_EQ(specs[i].toStdout, e.toStdout) << c.text;
            EXPECT_EQ(specs[i].toStderr, e.toStderr) << c.text;
            EXPECT_EQ(specs[i].toSyslog, e.toSyslog) << c.text;
            EXPECT_EQ(specs[i].file, e.file) << c.text;
        }
    }
}

// The category text comes from outside (environment, command line): a long one is parsed, not a
// stack overflow.
TEST(CategorySpecs, ALongTextIsParsedWithoutRecursion) {
    // 1,048,576 characters, used as the name and as the target so that both parts of the parser
    // meet a long text.
    const std::string name(1 << 20, 'a');
    const auto specs = parseCategorySpecs(name + "=debug>" + name);
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].name, name);
    EXPECT_EQ(specs[0].file, name);
}

TEST(LogLevelNames, FirstRecognisedSourceWins) {
    EXPECT_EQ(parseLevelName("warning"), kWarn);
    EXPECT_EQ(parseLevelName("off"), kOff);
    EXPECT_EQ(parseLevelName("Debug"), std::nullopt);
    // Order decides, not severity: the first source that holds a known level wins, and unknown
    // ones such as "verbose" are passed over. With none known, kInfo is the result.
    EXPECT_EQ(firstLevelOf({"error", "debug"}), kError);
    EXPECT_EQ(firstLevelOf({"", "verbose", "debug"}), kDebug);
    EXPECT_EQ(firstLevelOf({"", ""}), kInfo);
}

TEST(ConfigureCategory, LevelOffDropsTheLoggerAndALevelBringsItBack) {
    logtest::StreamCategory category("test.onoff");
    configureLogger("test.onoff", {{kLevel, static_cast<int32_t>(kOff)}});
    EXPECT_EQ(spdlog::get("test.onoff"), nullptr);
    // A line for a category without a logger is inactive instead of an error, so callers need not
    // check first.
    EXPECT_FALSE(makeLogLine(kSpdlogErr, "test.onoff").isActive());
    // The category starts again from these settings, and kUseMainFile false keeps its lines out of
    // the main log file.
    configureLogger("test.onoff", {{kLevel, static_cast<int32_t>(kWarn)}, {kUseMainFile, false}});
    ASSERT_NE(spdlog::get("test.onoff"), nullptr);
    EXPECT_EQ(spdlog::get("test.onoff")->level(), spdlog::level::warn);
}

TEST(FileSinks, CategoriesNamingOneFileShareOneSinkPreparedOnce) {
    const auto file = (logtest::freshFolder("logs") / "shared.txt").string();
    // One byte over the default limit of 10485760, so the file is emptied when the first category
    // opens it, before any line is written.
    writeBytes(file, 10485761);
    configureLogger("test.file1", {{kFile, file}});
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    makeLogLine(kSpdlogInfo, "test.file1") << "first";
    // The second category joins the open file with a pattern of its own. The lines read back below
    // show both shapes, so sharing the sink does not share the pattern.
    configureLogger("test.file2", {{kFile, file}, {kPattern, std::string("%v")}});
    makeLogLine(kSpdlogInfo, "test.file2") << "second";
    // Opening the same name again gives the sink already registered, not a second one writing into
    // the same file.
    EXPECT_EQ(findFileSink(file), openFileSink(LogConfig(LogSettings{{kFile, file}})));
    dropCategory("test.file1");
    dropCategory("test.file2");

    const auto lines = logtest::readLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(": info: first")) << lines[0];
    EXPECT_EQ(lines[1], "second");
}

TEST(FileSinks, FileOfExactlyTheLimitIsKept) {
    const auto file = (logtest::freshFolder("logs") / "limit.txt").string();
    // Exactly at the limit: only a file larger than maxSizeAtStart is emptied.
    writeBytes(file, 10485760);
    configureLogger("test.limit", {{kFile, file}});
    dropCategory("test.limit");
    EXPECT_EQ(std::filesystem::file_size(file), 10485760u);
}

TEST(FileSinks, TruncateEmptiesAnExistingFile) {
    const auto folder = logtest::freshFolder("logs");
    const auto file = (folder / "truncated.txt").string();
    // Ten bytes are far below the size limit, so only kTruncate can empty this file.
    writeBytes(file, 10);
    configureLogger("test.truncate", {{kFile, file}, {kTruncate, true}});
    dropCategory("test.truncate");
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

// A log file that cannot be opened is reported once, with the reason, however many categories are
// configured for it; they keep their other sinks.
TEST(FileSinks, UnopenableFileIsReportedOnceWithTheReason) {
    const auto folder = logtest::freshFolder("logs");
    std::filesystem::create_directory(folder / "folder");
    std::ofstream(folder / "plain") << "x";
    // Opening a fifo for writing normally waits for a reader, so the file type has to be checked
    // first or this case could hang.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    // A link to itself cannot be resolved, so a path below it fails in the lookup.
    std::filesystem::create_symlink(folder / "loop", folder / "loop");
    // The reason differs with the step that fails: the type check for the folder and the fifo, the
    // system's own error text for the rest. The name of 300 characters exceeds the usual limit of
    // 255 bytes for one path component.
    const struct {
        std::string mFile;
        std::string mReason;
    } cases[] = {
        {(folder / "folder").string(), "not a regular file"},
        {(folder / "fifo").string(), "not a regular file"},
        {(folder / "plain" / "below.txt").string(), "Not a directory"},
        {(folder / "plain" / "sub" / "below.txt").string(), "Not a directory"},
        // Names that cannot be looked up at all: the lookup's own error is the reason.
        {(folder / "loop" / "below.txt").string(), "Too many levels of symbolic links"},
        {(folder / std::string(300, 'n') / "below.txt").string(), "File name too long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mFile);
        std::ostringstream report;
        // The report goes to std::clog, whose buffer is swapped for the two configurations only.
        // It must be put back before the local stream is destroyed, or std::clog would keep a
        // dangling buffer.
        auto *saved = std::clog.rdbuf(report.rdbuf());
        std::ostringstream stream;
        configureLogger("test.blocked", {{kFile, c.mFile}, {kStream, static_cast<std::ostream *>(&stream)}});
        // The second category names the same file and must add no report; the exact comparison
        // below would fail on a repeated line.
        configureLogger("test.blocked.too", {{kFile, c.mFile}});
        std::clog.rdbuf(saved);
        // The file sink is missing, but the stream sink of the same category must still take the
        // line.
        makeLogLine(kSpdlogInfo, "test.blocked") << "still written";
        dropCategory("test.blocked");
        dropCategory("test.blocked.too");
        EXPECT_EQ(report.str(), "warning: cannot write the log file \"" + c.mFile + "\": " + c.mReason + "\n");
        EXPECT_NE(stream.str().find("still written"), std::string::npos);
    }
}

// Categories that write into the main log file say nothing more when it could not be opened; a file
// name that was never opened at all is still reported as unknown.
TEST(FileSinks, CategoriesOfARefusedMainFileAddNoReport) {
    const auto folder = logtest::freshFolder("logs");
    const std::string blocked = (folder / "blocked").string();
    // A folder in the place of the main log file makes opening fail. The expected output is
    // anchored at both ends: one warning from the main configuration, nothing from the four
    // categories, and one error for the name that was never opened.
    std::filesystem::create_directory(blocked);
    // In a child: the main configuration replaces the built-in loggers of this process.
    EXPECT_EXIT(
        {
            applyMainConfig(LogSettings{{kFile, blocked}});
            for (const char *name : {"dev", "failure", "cerr", "plugscan"})
                configureLogger(name, {{kToStderr, true}});
            configureCategory("never-opened", false, false, false, nullptr, kSpdlogInfo, "%v",
                              (folder / "never-opened.txt").string(), nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^warning: cannot write the log file \"[^\n]*/blocked\": not a regular file\n"
        "ERROR: unknown file sink \\([^\n]*/never-opened.txt\\)\n$");
}

// A failed expectation inside the child would not reach the parent, so the checks are gathered in
// one flag that becomes the exit code.
TEST(DefaultSetup, WritesEveryLevelOfTheBuiltInCategoriesToStandardOutput) {
    // In a child: the default set-up replaces the built-in loggers of this process.
    EXPECT_EXIT(
        {
            setupDefaultLogging();
            bool ok = true;
            for (const char *name : {"default", "uncond-default", "trace"}) {
                auto logger = spdlog::get(name);
                // The logger is tested before its members are read, so a missing one makes the
                // result false instead of a null access. The sink must be the very object that
                // standardSinks() holds first, not an equal one.
                ok = ok && logger && logger->level() == spdlog::level::trace && logger->sinks().size() == 1 &&
                     logger->sinks()[0] == standardSinks()[0];
            }
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
