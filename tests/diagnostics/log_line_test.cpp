/*
 * Checks how a log line turns streamed values into text and passes the finished text to its
 * category's sinks when it is destroyed. Tests of the text alone bind a line to a logger without
 * sinks and read text(); tests of the output make a temporary line and read the category's stream
 * after that statement. Logger registry, line factory and std::clog are shared by the whole
 * process, so tests that change them use category names of their own and restore or switch off
 * what they set.
 */
#include "diagnostics/log_line.h"

#include "log_test_support.h"
#include "shared/base/TString.h"
#include "shared/base/bad_variant_access.h"

#include <spdlog/common.h>
#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <regex>
#include <thread>

using namespace zorvant::logging;

namespace {

// A line bound to a logger without sinks: active, so its text can be inspected.
LogLine activeLine() { return LogLine(std::make_shared<spdlog::logger>("unregistered"), kSpdlogInfo); }

// Counts its insertions through the pointer, so a test can see whether a line ran the inserter at
// all.
struct Streamed {
    int *formatted;
};
std::ostream &operator<<(std::ostream &stream, const Streamed &value) {
    ++*value.formatted;
    return stream << "streamed";
}

std::string formatted(const FormattedNumber &number) {
    // Zeroed, so the result is a terminated, empty string even when formatTo writes nothing.
    char buffer[64] = {};
    number.formatTo(buffer, sizeof buffer);
    return buffer;
}

} // namespace

TEST(LogLine, InsertersAppendTextsAndNumbers) {
    int formatCount = 0;
    auto line = activeLine();
    const char *none = nullptr;
    // The null pointer must print as a marker instead of being read, and 0.1f must not show the
    // extra digits of its double value. Streamed has only the std::ostream inserter above, so it
    // covers the path for types the line does not know itself.
    line << none << "|" << std::string("s") << "|" << std::string_view("v") << "|" << -42 << "|" << 7u << "|"
         << std::numeric_limits<uint64_t>::max() << "|" << 0.1f << "|" << Streamed{&formatCount};
    EXPECT_EQ(line.text(), "(null)|s|v|-42|7|18446744073709551615|0.1|streamed");
    EXPECT_EQ(formatCount, 1);
}

TEST(LogLine, Utf16TextIsWrittenAsUtf8WithReplacementForLoneSurrogates) {
    auto line = activeLine();
    // U+00E9 takes two bytes and the surrogate pair of U+1F600 four. The unpaired 0xD800 becomes
    // U+FFFD (EF BF BD), and the z behind it is kept.
    line << std::u16string_view(u"\u00e9\U0001F600") << "|" << std::u16string_view(u"a\xD800z");
    EXPECT_EQ(line.text(), "\xC3\xA9\xF0\x9F\x98\x80|a\xEF\xBF\xBDz");

    // Longer than one conversion piece of 127 bytes.
    auto longLine = activeLine();
    // 300 characters of two bytes make 600 bytes. A piece of 127 bytes holds 63 of them with one
    // byte to spare, so filling pieces without regard to characters would split one.
    longLine << TString(std::u16string(300, u'\u00e9').c_str());
    std::string expected;
    for (int i = 0; i < 300; ++i)
        expected += "\xC3\xA9";
    EXPECT_EQ(longLine.text(), expected);
}

TEST(LogLine, DisabledLineFormatsNothing) {
    int formatCount = 0;
    // A null logger makes the line inactive. The count that stays 0 shows that the inserter is not
    // even called, not merely that its text is thrown away.
    LogLine line(nullptr, 0);
    EXPECT_FALSE(line.isActive());
    line << "text" << 12 << Streamed{&formatCount};
    EXPECT_EQ(line.text(), "");
    EXPECT_EQ(formatCount, 0);
}

TEST(LogLine, MovedFromLineWritesNothingAndTheTargetWritesOnce) {
    logtest::StreamCategory category("test.move");
    {
        auto first = makeLogLine(kSpdlogInfo, category.name());
        first << "once";
        // Both lines are destroyed at the closing brace, but only the second still has the logger,
        // so the text appears once.
        LogLine second(std::move(first));
        EXPECT_FALSE(first.isActive());
        EXPECT_TRUE(second.isActive());
    }
    EXPECT_EQ(category.text(), "info: once\n");
}

TEST(LogLine, LineLongerThanTheInlineBufferIsWrittenWhole) {
    logtest::StreamCategory category("test.long");
    const std::string text(1500, 'x');
    makeLogLine(kSpdlogWarn, category.name()) << text << "end";
    EXPECT_EQ(category.text(), "warning: " + text + "end\n");
}

TEST(LogLine, LevelBelowTheCategoryLevelAndUnknownCategoryGiveDisabledLines) {
    logtest::StreamCategory category("test.level", kInfo);
    // The category stands at info, so a debug line is refused when it is made, before anything is
    // streamed into it.
    EXPECT_FALSE(makeLogLine(kSpdlogDebug, category.name()).isActive());
    EXPECT_TRUE(makeLogLine(kSpdlogInfo, category.name()).isActive());
    EXPECT_FALSE(makeLogLine(kSpdlogErr, "test.never-configured").isActive());
    // Before the main configuration an unknown category is written by "default".
    EXPECT_TRUE(createLogLine(kSpdlogErr, "test.never-configured").isActive());
}

TEST(LogLine, OpenersUseTheCurrentFactory) {
    logtest::ScopedFactory factory(&makeLogLine);
    logtest::StreamCategory category("test.openers");
    openLine(kWarn, category.name()) << "warn";
    openLine(kDebug, category.name()) << "debug";
    EXPECT_EQ(category.text(), "warning: warn\ndebug: debug\n");
}

TEST(LogLine, BackEndErrorIsReportedOnTheLogStream) {
    struct Failing final : ILogLines {
        void addLine(std::string_view) override { throw spdlog::spdlog_ex("sink broke"); }
    };
    configureLogger("test.failing",
                    {{kCaptureTarget, std::shared_ptr<ILogLines>(std::make_shared<Failing>())}, {kUseMainFile, false}});
    std::ostringstream report;
    // The report is written when the temporary line ends, so std::clog is redirected before that
    // statement. The old buffer has to be back before report is destroyed, or std::clog would keep
    // a dangling pointer.
    auto *saved = std::clog.rdbuf(report.rdbuf());
    makeLogLine(kSpdlogInfo, "test.failing") << "the text";
    std::clog.rdbuf(saved);
    // Switched off so that no later line reaches the throwing receiver.
    configureLogger("test.failing", {{kLevel, static_cast<int32_t>(kOff)}});
    EXPECT_EQ(report.str(), "Couldn't log: sink broke\n     [the text]");
}

TEST(LogLine, ToSpdlogLevelMapsEveryOtherValueToDebug) {
    // The expected numbers are spdlog's own levels: 1 debug, 2 info, 3 warn, 4 err, 6 off. The
    // value 17 is none of the named levels.
    const std::vector<std::pair<int32_t, int32_t>> cases{{kOff, 6},  {kDebug, 1}, {kInfo, 2},
                                                         {kWarn, 3}, {kError, 4}, {17, 1}};
    for (auto [level, expected] : cases)
        EXPECT_EQ(toSpdlogLevel(level), expected) << level;
}

TEST(FormattedNumber, FormatsByBase) {
    struct Case {
        FormattedNumber number;
        std::string expected;
    };
    // UINT32_MAX stays positive while int64_t -1 keeps its sign, so the stored type decides how
    // the bits are read. Base 2 is not supported and gives an empty text, not an error.
    const std::vector<Case> cases{
        {{int32_t{255}, 16}, "ff"},
        {{int32_t{-8}, 10}, "-8"},
        {{int32_t{8}, 8}, "10"},
        {{std::numeric_limits<uint64_t>::max(), 10}, "18446744073709551615"},
        {{std::numeric_limits<uint32_t>::max(), 10}, "4294967295"},
        {{int64_t{-1}, 10}, "-1"},
        {{int32_t{5}, 2}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatted(c.number), c.expected);

    auto line = activeLine();
    line << FormattedNumber{uint32_t{0xABCD}, 16};
    EXPECT_EQ(line.text(), "abcd");
}

TEST(FormattedNumber, EmptyValueThrows) {
    char buffer[64];
    // The empty braces leave the value without a number; unlike an unsupported base, that throws.
    EXPECT_THROW((FormattedNumber{{}, 10}.formatTo(buffer, sizeof buffer)), zorvant::estd::bad_variant_access);
}

TEST(FormattedFloat, PrecisionIsCappedAt32AndUnknownStyleWritesNothing) {
    auto line = activeLine();
    // Style 0 is fixed notation. Of the 40 digits asked for 32 are written: the 5 and 31 zeros.
    line << FormattedFloat{1.5, 40, 0};
    EXPECT_EQ(line.text(), "1." + std::string("5") + std::string(31, '0'));

    auto defaults = activeLine();
    // Precision -1 gives the usual six digits. Style 1 is exponent notation, style 2 the general
    // form without trailing zeros, and style 3 adds nothing, so the text ends with the bar.
    defaults << FormattedFloat{1.5, -1, 0} << "|" << FormattedFloat{1.5, -1, 1} << "|" << FormattedFloat{1.5, 2, 2}
             << "|" << FormattedFloat{1.5, -1, 3};
    EXPECT_EQ(defaults.text(), "1.500000|1.500000e+00|1.5|");
}

TEST(LogLine, LinesOfTwoThreadsNeverInterleave) {
    logtest::StreamCategory category("test.threads");
    constexpr int kLines = 2000;
    auto writer = [&](char tag) {
        for (int i = 0; i < kLines; ++i)
            makeLogLine(kSpdlogInfo, category.name()) << std::string(40, tag) << i;
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    // Reconfiguring another category meanwhile takes nothing from these lines.
    for (int i = 0; i < 20; ++i)
        configureLogger("test.threads.other", {{kUseMainFile, false}});
    first.join();
    second.join();
    configureLogger("test.threads.other", {{kLevel, static_cast<int32_t>(kOff)}});

    // The stream is read only after both joins, since text() takes no lock against a writing
    // thread.
    std::istringstream text(category.text());
    int counts[2] = {0, 0};
    // A line mixed from both threads would hold both letters or a second prefix and fail this
    // pattern.
    const std::regex kLine("info: (a{40}|b{40})[0-9]+");
    for (std::string line; std::getline(text, line);) {
        ASSERT_TRUE(std::regex_match(line, kLine)) << line;
        // "info: " is six characters long, so index 6 is the writer's letter. The totals below
        // show that no line was lost.
        ++counts[line[6] == 'a' ? 0 : 1];
    }
    EXPECT_EQ(counts[0], kLines);
    EXPECT_EQ(counts[1], kLines);
}
