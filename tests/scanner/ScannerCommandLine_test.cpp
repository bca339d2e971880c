/*
 * Checks how the scanner's arguments become plug-in folders, reset requests and a database path,
 * and how two environment variables shorten its timeouts. The argument tests go through parse(),
 * which runs the real option descriptions, so they cover the options library's behaviour together
 * with the functions that read its result. The timeout tests change the environment of the whole
 * process, so they clear their variable before the first check and again at the end.
 */
#include "scanner/ScannerCommandLine.h"
#include "scanner/run_end_as_crash.h"

#include "appenv/CommandLineOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace po = boost::program_options;

namespace {

po::variables_map parse(const std::vector<std::string> &arguments) {
    static TScannerOptionDescriptions descriptions;
    // The first element stands in the program name's place: it is accepted, while a stray word
    // after it is an error.
    TArgumentList list{"VudivaVadezaz"};
    list.insert(list.end(), arguments.begin(), arguments.end());
    return SParseOptions(list, descriptions.mValid, false);
}

// The brackets and the bar keep empty parts visible: one folder with neither domain nor path reads
// "[|]", while no folder at all reads "".
std::string describe(const std::vector<TPluginFolder> &folders) {
    std::string text;
    for (const TPluginFolder &folder : folders)
        text += "[" + folder.mDomain.ToStdString() + "|" + folder.mFolder.u8string() + "]";
    return text;
}

} // namespace

TEST(ScannerCommandLine, PluginPathsSplitAtCommasAndTheFirstEquals) {
    // Empty items between or after commas are kept, so "," gives two entries, yet an empty value
    // gives none. An item without an equals sign is all domain, and a second equals sign belongs
    // to the path, as in "a=/x=y".
    const struct {
        std::string mValue;
        std::string mExpected;
    } cases[] = {
        {"a=/x,b", "[a|/x][b|]"},
        {",", "[|][|]"},
        {"", ""},
        {"a=", "[a|]"},
        {"a=/x=y,,b=/z,", "[a|/x=y][|][b|/z][|]"},
        {"d\xC3\xA9=/m\xC3\xBCsic", "[d\xC3\xA9|/m\xC3\xBCsic]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(SPluginPaths(parse({"--vst3", c.mValue}), "vst3")), c.mExpected) << c.mValue;
    EXPECT_TRUE(SPluginPaths(parse({"--vst3", "a=/x"}), "vst2").empty());
}

TEST(ScannerCommandLine, ResetIsExactAndCaseSensitive) {
    // An unknown value is no parse error; it just resets nothing. A comma list is not split here
    // as it is for the folders, so "vst2,vst3" matches neither type.
    const struct {
        std::vector<std::string> mArguments;
        bool mVst3;
        bool mVst2;
    } cases[] = {
        {{}, false, false},
        {{"--reset", "all"}, true, true},
        {{"--reset", "vst2"}, false, true},
        {{"--reset", "vst3"}, true, false},
        {{"--reset", "ALL"}, false, false},
        {{"--reset", "vst2,vst3"}, false, false},
    };
    for (const auto &c : cases) {
        const po::variables_map options = parse(c.mArguments);
        EXPECT_EQ(SResetRequested(options, "vst3"), c.mVst3);
        EXPECT_EQ(SResetRequested(options, "vst2"), c.mVst2);
    }
}

TEST(ScannerCommandLine, DatabasePathIsEmptyWithoutDb) {
    EXPECT_TRUE(SDatabasePath(parse({})).empty());
    EXPECT_EQ(SDatabasePath(parse({"-d", "/t/lib.db"})).u8string(), "/t/lib.db");
}

TEST(ScannerCommandLine, ParseErrorsOfTheOptionsLibrary) {
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--bogus"}, {"--db"}, {"--db", "a", "--db", "b"}, {"stray"}, {"--log.level=info"}})
        EXPECT_THROW(parse(arguments), po::error) << arguments[0];
}

TEST(ScannerCommandLine, UsageTextPutsEveryDescriptionInColumn25) {
    TScannerOptionDescriptions descriptions;
    std::ostringstream text;
    text << descriptions.mValid;
    const std::string usage = text.str();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(usage.rfind("Valid options:\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("VudivaVadezaz options:\n"), std::string::npos);
    EXPECT_NE(usage.find("  -h [ --help ]          this help\n"), std::string::npos) << usage;
    EXPECT_NE(usage.find("  -d [ --db ] arg        path to database\n"), std::string::npos) << usage;
    // The one description longer than 56 characters goes on over an indented line.
    EXPECT_NE(usage.find("  --reset arg            reset plugin data before scanning. Possible values: \n"
                         "                         'all', 'vst2', 'vst3'\n"),
              std::string::npos)
        << usage;
}

// The designed wait for a host is what a run gets; only a positive count below it in the
// tests' variable shortens it.
TEST(ScannerCommandLine, TheRunContextWaitsTheDesignedLaunchTimeoutUnlessATestShortensIt) {
    ::unsetenv("ZRV_TEST_LAUNCH_TIMEOUT_MS");
    EXPECT_EQ(SRunContextTimeouts().mLaunch, 20000u);
    EXPECT_EQ(SRunContextTimeouts().mRunning, 5000u);
    // The text must be a number as a whole: "12x" is not read as 12. Zero and -5 are not positive,
    // and 60000 is above the designed 20000, so each leaves the wait as it was.
    const struct {
        const char *mValue;
        std::uint32_t mLaunch;
    } cases[] = {{"300", 300},  {"0", 20000},           {"", 20000},     {"12x", 20000},
                 {"-5", 20000}, {"99999999999", 20000}, {"60000", 20000}};
    for (const auto &c : cases) {
        ::setenv("ZRV_TEST_LAUNCH_TIMEOUT_MS", c.mValue, 1);
        // The variable has to be read on every call: a value kept from the calls above would still
        // be 20000 and fail the "300" case.
        EXPECT_EQ(SRunContextTimeouts().mLaunch, c.mLaunch) << c.mValue;
    }
    ::unsetenv("ZRV_TEST_LAUNCH_TIMEOUT_MS");
}

// The designed time an end of the run may take is what a run gets; only a positive count below it in
// the tests' variable shortens it.
TEST(ScannerCommandLine, TheHangGuardHasItsDesignedTimeUnlessATestShortensIt) {
    ::unsetenv("ZRV_TEST_HANG_GUARD_MS");
    EXPECT_EQ(NPlugins::SHangGuardMilliseconds(), 10000u);
    const struct {
        const char *mValue;
        std::uint32_t mMilliseconds;
    } cases[] = {{"300", 300}, {"0", 10000}, {"", 10000}, {"12x", 10000}, {"-5", 10000}, {"60000", 10000}};
    for (const auto &c : cases) {
        ::setenv("ZRV_TEST_HANG_GUARD_MS", c.mValue, 1);
        // A failed expectation does not leave the test, so the variable is still cleared after the
        // loop and cannot shorten the guard for later tests.
        EXPECT_EQ(NPlugins::SHangGuardMilliseconds(), c.mMilliseconds) << c.mValue;
    }
    ::unsetenv("ZRV_TEST_HANG_GUARD_MS");
}
