#pragma once
// Helpers of the logging tests: a private category that writes into a string stream and is dropped
// again at the end of the test, a receiver that keeps lines, a scoped debug-option table, temporary
// folders and whole-file reads.

#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_config.h"
#include "support/captured_lines.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace logtest {

// A category with its own stream sink ("%l: %v"), dropped on destruction so the stream is never
// written after it is gone.
class StreamCategory {
public:
    explicit StreamCategory(std::string name, zorvant::logging::LogLevel level = zorvant::logging::kDebug)
        : mName(std::move(name)) {
        using namespace zorvant::logging;
        configureLogger(mName, {{kStream, static_cast<std::ostream *>(&mStream)},
                                {kLevel, static_cast<int32_t>(level)},
                                {kUseMainFile, false},
                                {kPattern, std::string("%l: %v")}});
    }
    ~StreamCategory() {
        using namespace zorvant::logging;
        configureLogger(mName, {{kLevel, static_cast<int32_t>(kOff)}});
    }
    std::string text() const { return mStream.str(); }
    const std::string &name() const { return mName; }

private:
    std::string mName;
    std::ostringstream mStream;
};

// Installs a factory for the test and puts the previous one back.
class ScopedFactory {
public:
    explicit ScopedFactory(zorvant::logging::LogLineFactory factory)
        : mPrevious(zorvant::logging::logLineFactory().exchange(factory)) {}
    ~ScopedFactory() { zorvant::logging::logLineFactory().exchange(mPrevious); }

private:
    zorvant::logging::LogLineFactory mPrevious;
};

using Lines = zorvant::testing::CapturedLines;

// Debug options seen through the lookup hook while the object lives.
class ScopedDebugOptions {
public:
    explicit ScopedDebugOptions(std::map<std::string, std::string> options) {
        table() = std::move(options);
        SInstallDebugOptionLookup(&lookup);
    }
    ~ScopedDebugOptions() {
        SInstallDebugOptionLookup(nullptr);
        table().clear();
    }

private:
    static std::map<std::string, std::string> &table() {
        static std::map<std::string, std::string> options;
        return options;
    }
    static std::optional<TDebugOptionValue> lookup(std::string_view name) {
        auto found = table().find(std::string(name));
        if (found == table().end())
            return std::nullopt;
        TDebugOptionValue value{found->second, {}};
        std::stringstream split(found->second);
        for (std::string piece; std::getline(split, piece, ',');)
            value.mValues.push_back(piece);
        return value;
    }
};

inline std::filesystem::path freshFolder(const std::string &name) {
    return zorvant::testing::FreshTestFolder("/" + name);
}

using zorvant::testing::readFile;

inline std::vector<std::string> readLines(const std::filesystem::path &path) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace logtest
