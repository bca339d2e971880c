#pragma once
// What the tests of the environment share: fresh folders, line capture, children for scenarios that
// change the process's environment or its process-wide state.
#include "diagnostics/log_startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace appenv_test {

inline std::filesystem::path freshFolder(const std::string &suffix = {}) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto folder = std::filesystem::path(::testing::TempDir()) / "zrv_appenv" /
                  (std::string(info->test_suite_name()) + "." + info->name() + suffix);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline void writeFile(const std::filesystem::path &path, const std::string &content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Finished lines without their line end.
class Lines final : public zorvant::logging::ILogLines {
public:
    void addLine(std::string_view line) override {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        mLines.emplace_back(line);
        if (mToStderr)
            std::fprintf(stderr, "%s\n", mLines.back().c_str());
    }
    std::vector<std::string> mLines;
    // In a child the lines must leave the process to be seen: a death test matches standard error.
    bool mToStderr = false;
};

inline std::vector<std::string> captured(const std::function<void()> &action) {
    auto lines = std::make_shared<Lines>();
    {
        zorvant::logging::LineCapture capture(lines);
        action();
    }
    return lines->mLines;
}

// The scenario's answer becomes the child's exit code.
inline void inChild(const std::function<bool()> &scenario) {
    EXPECT_EXIT({ std::_Exit(scenario() ? 0 : 1); }, ::testing::ExitedWithCode(0), "");
}

} // namespace appenv_test
