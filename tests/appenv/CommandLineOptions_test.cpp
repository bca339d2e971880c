/*
 * Tests parsing of command lines with boost::program_options and the conversion of UTF-16
 * arguments to UTF-8. One variant of the parser throws on bad input; the other prints the usage
 * and exits.
 */
#include "appenv/CommandLineOptions.h"

#include <gtest/gtest.h>

namespace po = boost::program_options;

namespace {

// A single int option suffices: "abc" is a bad value for it, and other names are unregistered.
po::options_description countOption() {
    po::options_description description("Test options");
    description.add_options()("count", po::value<int>(), "How many");
    return description;
}

} // namespace

TEST(SParseOptions, ProgramPathAloneGivesAnEmptyMap) {
    EXPECT_TRUE(SParseOptions({"/bin/prog"}, countOption(), false).empty());
}

TEST(SParseOptions, UnregisteredOptionsAreDroppedOnlyWhenAllowed) {
    // "value" follows "--other" as a separate argument, so dropping the option must cover the
    // stray word too.
    const TArgumentList arguments{"/bin/prog", "--other", "value", "--count=3"};
    const auto options = SParseOptions(arguments, countOption(), true);
    EXPECT_EQ(options.count("other"), 0u);
    EXPECT_EQ(options["count"].as<int>(), 3);
    EXPECT_THROW(SParseOptions(arguments, countOption(), false), po::unknown_option);
}

TEST(SParseOptionsOrExit, BadValuePrintsTheUsageAndExitsWithOne) {
    // The pattern covers the error and the whole usage text, so changing the description above
    // changes what is expected here.
    EXPECT_EXIT(SParseOptionsOrExit({"/bin/prog", "--count=abc"}, countOption()), ::testing::ExitedWithCode(1),
                "^Error: .*abc.*\nAvailable options:\nTest options:\n  --count arg .*How many\n");
}

TEST(SParseOptionsOrExit, UnknownOptionsPass) {
    const auto options = SParseOptionsOrExit({"/bin/prog", "--unknown=1", "--count", "2"}, countOption());
    EXPECT_EQ(options["count"].as<int>(), 2);
}

TEST(WideConversions, Utf16ToUtf8) {
    // U+00E9 becomes the two bytes C3 A9; a null pointer gives an empty string.
    EXPECT_EQ(SWideToUtf8(u"V\u00e9"), "V\xC3\xA9");
    EXPECT_EQ(SWideToAnsi(u"V\u00e9"), "V\xC3\xA9");
    EXPECT_EQ(SWideToUtf8(nullptr), "");
}

TEST(SArgumentsToUtf8, OneStringPerArgument) {
    const char16_t *arguments[] = {u"prog", u"--db=/tmp/\u00e9.db"};
    EXPECT_EQ(SArgumentsToUtf8(2, arguments), (std::vector<std::string>{"prog", "--db=/tmp/\u00e9.db"}));
}
