#pragma once
// What the tests of the environment share: fresh folders, line capture, children for scenarios that
// change the process's environment or its process-wide state.
#include "diagnostics/log_startup.h"
#include "support/captured_lines.h"
#include "support/in_child.h"
#include "support/test_folder.h"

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
    return zorvant::testing::FreshTestFolder(suffix);
}

inline void writeFile(const std::filesystem::path &path, const std::string &content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Finished lines without their line end.
struct Lines final : zorvant::testing::CapturedLines {
    Lines() : CapturedLines(LineEnds::dropped) {}
};

inline std::vector<std::string> captured(const std::function<void()> &action) {
    auto lines = std::make_shared<Lines>();
    {
        zorvant::logging::LineCapture capture(lines);
        action();
    }
    return lines->mLines;
}

// The scenario checks with EXPECT_ and ASSERT_; each failed check is shown with the test's failure.
inline void inChild(const std::function<void()> &scenario) { zorvant::testing::InChild(scenario); }

} // namespace appenv_test
