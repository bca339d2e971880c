/*
 * Checks where trace text goes: into the file named by the TraceLog debug option, or to standard
 * error when no file is named or it cannot be opened. Each test traces in a death-test child, so
 * the trace output starts unopened there. The tests with a file set the option's value and install
 * LookUp before the first trace call. The parent reads the file once the child has exited.
 */
#include "diagnostics/trace_output.h"

#include "diagnostics/debug_option_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// LookUp is a plain function and cannot capture anything, so its value is kept here.
std::string &TraceLogValue() {
    static std::string value;
    return value;
}

std::optional<TDebugOptionValue> LookUp(std::string_view name) {
    // An empty value counts as an option that was not given.
    if (name != "TraceLog" || TraceLogValue().empty()) {
        return std::nullopt;
    }
    return TDebugOptionValue{TraceLogValue(), {TraceLogValue()}};
}

std::string ReadFile(const fs::path &path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class TraceOutput : public testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        mFolder = fs::temp_directory_path() / ("trace_output_test_" + std::to_string(getpid()));
        // The "threadsafe" style starts the program again for the child, where SetUp runs once
        // more under another process id. The parent therefore leaves its folder's path in the
        // environment. A child that finds it uses the same folder and must not clear it, because
        // the file with the earlier line is already there.
        if (const char *inherited = std::getenv("TRACE_OUTPUT_TEST_FOLDER")) {
            mFolder = inherited;
        } else {
            setenv("TRACE_OUTPUT_TEST_FOLDER", mFolder.c_str(), 1);
            fs::remove_all(mFolder);
        }
        fs::create_directories(mFolder);
        mFile = mFolder / "trace.txt";
    }
    void TearDown() override {
        fs::remove_all(mFolder);
        // Without this the next test's SetUp would take itself for a child and skip the clearing.
        unsetenv("TRACE_OUTPUT_TEST_FOLDER");
    }

    fs::path mFolder;
    fs::path mFile;
};

} // namespace

TEST_F(TraceOutput, PlusNameAppendsAndBeginsWithTheBanner) {
    std::ofstream(mFile) << "earlier run\n";
    const std::string file = mFile.string();
    EXPECT_EXIT(
        {
            TraceLogValue() = "+" + file;
            SInstallDebugOptionLookup(LookUp);
            STraceLine("x");
            STraceLabeled("Label", "text");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The plus sign is not part of the file's name; it keeps the earlier line, and the banner
    // follows it.
    EXPECT_EQ(ReadFile(mFile), "earlier run\n\n### Debugging started ###\n\nx\nLabel: text\n");
}

TEST_F(TraceOutput, PlainNameTruncates) {
    std::ofstream(mFile) << "earlier run\n";
    const std::string file = mFile.string();
    EXPECT_EXIT(
        {
            TraceLogValue() = file;
            SInstallDebugOptionLookup(LookUp);
            STraceF("%s=%d", "value", 5);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(mFile), "\n### Debugging started ###\n\nvalue=5\n");
}

TEST_F(TraceOutput, LongFormattedTextIsWrittenWhole) {
    const std::string file = mFile.string();
    EXPECT_EXIT(
        {
            TraceLogValue() = file;
            SInstallDebugOptionLookup(LookUp);
            STraceF("%s", std::string(5000, 'a').c_str());
            STraceF("%s", std::string(2000, 'b').c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(mFile),
              "\n### Debugging started ###\n\n" + std::string(5000, 'a') + "\n" + std::string(2000, 'b') + "\n");
}

TEST_F(TraceOutput, WithoutATraceLogTextGoesToStandardError) {
    // Each indentation step is two spaces: at 2 the label is followed by one space and four more.
    // At 25 it would be 50, but the width stops at 40 and dots mark the cut.
    EXPECT_EXIT(
        {
            SNoteTraceDebugOptionsLoaded();
            STraceLine("x-line");
            SSetTraceIndentation(2);
            STraceLabeled("L", "t");
            SSetTraceIndentation(25);
            STraceIndent();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^x-line\nL:     t\n" + std::string(40, ' ') + "\\.\\.\\.$");
}

TEST_F(TraceOutput, FileThatCannotOpenFallsBackToStandardError) {
    // The folder "missing" is never created, so opening the file fails.
    const std::string file = (mFolder / "missing" / "trace.txt").string();
    EXPECT_EXIT(
        {
            TraceLogValue() = file;
            SInstallDebugOptionLookup(LookUp);
            STraceLine("still seen");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "still seen");
}
