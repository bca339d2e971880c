#pragma once
// Test helper shared by the layers' tests: the receiver of a LineCapture (diagnostics/log_startup.h),
// which keeps the finished lines in order. Lines may come from any thread.

#include "diagnostics/capture_lines_sink.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zorvant::testing {

class CapturedLines : public logging::ILogLines {
public:
    // Whether a line keeps the line end that the log pattern appends.
    enum class LineEnds { kept, dropped };
    explicit CapturedLines(LineEnds ends = LineEnds::kept) : mEnds(ends) {}

    void addLine(std::string_view line) override {
        if (mEnds == LineEnds::dropped) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.remove_suffix(1);
        }
        std::lock_guard lock(mMutex);
        mLines.emplace_back(line);
        if (mToStderr)
            std::fprintf(stderr, "%s\n", mLines.back().c_str());
    }
    // A copy, safe to take while lines still arrive.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mMutex);
        return mLines;
    }
    // The lines joined as they came.
    std::string text() const {
        std::lock_guard lock(mMutex);
        std::string joined;
        for (const std::string &line : mLines)
            joined += line;
        return joined;
    }

    // Read directly only once the capture has ended.
    std::vector<std::string> mLines;
    // In a child the lines must leave the process to be seen: a death test matches standard error.
    bool mToStderr = false;

private:
    const LineEnds mEnds;
    mutable std::mutex mMutex;
};

} // namespace zorvant::testing
