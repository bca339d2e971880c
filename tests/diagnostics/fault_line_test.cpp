// The fault path's lines reach what the category's logger reaches, in the logger's shape, without the
// logger: its file through the descriptor the file sink holds (never a file put in its place), standard
// error, its level.

#include "diagnostics/fault_line.h"
#include "diagnostics/log_config.h"
#include "diagnostics/log_line.h"

#include "log_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <regex>
#include <string>

namespace fs = std::filesystem;
using namespace zorvant::logging;

namespace {

// A category with a file of its own, dropped again at the end of the test.
class FileCategory {
public:
    FileCategory(std::string name, const fs::path &file, LogLevel level = kDebug) : mName(std::move(name)) {
        configureLogger(mName, {{kFile, file.string()}, {kLevel, static_cast<int32_t>(level)}});
    }
    ~FileCategory() { configureLogger(mName, {{kLevel, static_cast<int32_t>(kOff)}}); }
    const std::string &name() const { return mName; }

private:
    std::string mName;
};

// The seconds since the epoch of a line's local time stamp, "YYYY-MM-DDThh:mm:ss".
std::time_t stampOf(const std::string &line) {
    std::tm local{};
    if (::strptime(line.c_str(), "%Y-%m-%dT%H:%M:%S", &local) == nullptr)
        return 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace

TEST(FaultLine, WritesTheCategorysFileInTheShapeOfALoggedLine) {
    const fs::path file = logtest::freshFolder("fault_line_shape") / "log.txt";
    const FileCategory category("fault-line-shape", file);
    openLine(kError, category.name()) << "logged " << 7;
    FaultLine(kError, category.name()) << "written " << 7;

    const auto lines = logtest::readLines(file);
    ASSERT_EQ(lines.size(), 2u);
    const std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}: error: (logged|written) 7)");
    for (const std::string &line : lines)
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
    // The same local time, written by the fault path without the time zone's rules.
    EXPECT_LE(std::abs(stampOf(lines[1]) - stampOf(lines[0])), 60) << lines[0] << "\n" << lines[1];
}

TEST(FaultLine, TextsNumbersAndALongLineAsTheyAreOrCut) {
    const struct {
        const char *name;
        std::function<void(FaultLine &)> write;
        std::string text;
    } cases[] = {
        {"numbers", [](FaultLine &line) { line << -12 << " " << 4000000000u << " " << std::int64_t{INT64_MIN}; },
         "-12 4000000000 -9223372036854775808"},
        {"utf-16", [](FaultLine &line) { line << std::u16string_view(u"Gr\u00FC\u00DFe \U0001F600"); },
         "Gr\xC3\xBC\xC3\x9F"
         "e \xF0\x9F\x98\x80"},
        {"lone surrogate", [](FaultLine &line) { line << std::u16string(1, char16_t(0xD800)) + u"x"; },
         "\xEF\xBF\xBDx"},
        {"long", [](FaultLine &line) { line << std::string(kFaultLineSize + 100, 'x'); },
         std::string(kFaultLineSize, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = logtest::freshFolder(std::string("fault_line_texts_") + c.name) / "log.txt";
        const std::string name = std::string("fault-line-") + c.name;
        configureLogger(name, {{kFile, file.string()}, {kPattern, std::string("%v")}});
        {
            FaultLine line(kInfo, name);
            c.write(line);
        }
        configureLogger(name, {{kLevel, static_cast<int32_t>(kOff)}});
        EXPECT_EQ(logtest::readFile(file), c.text + "\n");
    }
}

TEST(FaultLine, BelowTheCategorysLevelOrWithoutALoggerNothingIsWritten) {
    const fs::path file = logtest::freshFolder("fault_line_level") / "log.txt";
    {
        const FileCategory category("fault-line-level", file, kWarn);
        EXPECT_FALSE(FaultLine(kInfo, category.name()).isActive());
        FaultLine(kInfo, category.name()) << "below";
        FaultLine(kWarn, category.name()) << "at";
    }
    EXPECT_FALSE(FaultLine(kError, "fault-line-level").isActive());
    FaultLine(kError, "fault-line-level") << "dropped";
    const auto lines = logtest::readLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("warning: at"), std::string::npos) << lines[0];
}

// Plug-in code that puts a file of its own in the log's place (dup2) gets none of the lines.
TEST(FaultLine, AFileThatTookTheLogsDescriptorGetsNothing) {
    const fs::path folder = logtest::freshFolder("fault_line_taken");
    const fs::path file = folder / "log.txt";
    const FileCategory category("fault-line-taken", file);
    openLine(kError, category.name()) << "before";
    const fs::path own = folder / "own.txt";
    const int taken = ::open(own.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(taken, 0);
    // Every descriptor that names the log now names the other file, as after the plug-in's dup2.
    struct stat log {};
    ASSERT_EQ(::stat(file.c_str(), &log), 0);
    for (int descriptor = 3; descriptor < 256; ++descriptor) {
        struct stat status {};
        if (descriptor != taken && ::fstat(descriptor, &status) == 0 && status.st_ino == log.st_ino &&
            status.st_dev == log.st_dev)
            ::dup2(taken, descriptor);
    }
    FaultLine(kError, category.name()) << "after";
    ::close(taken);
    EXPECT_EQ(logtest::readFile(own), "");
}

TEST(FaultLine, StandardErrorInTheCategorysPattern) {
    configureLogger("fault-line-stderr", {{kToStderr, true}, {kUseMainFile, false}, {kPattern, std::string("%l: %v")}});
    testing::internal::CaptureStderr();
    FaultLine(kError, "fault-line-stderr") << "Plugins: plugin code of module " << 12;
    const std::string captured = testing::internal::GetCapturedStderr();
    configureLogger("fault-line-stderr", {{kLevel, static_cast<int32_t>(kOff)}});
    EXPECT_EQ(captured, "error: Plugins: plugin code of module 12\n");
}
