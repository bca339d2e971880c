#pragma once
// Turns a logging configuration (a list of typed settings) into spdlog loggers: either the main
// configuration of the built-in categories "default", "uncond-default" and "trace", or one named
// category. Also the grammar of category texts ("db=warn>db.txt,+net") and the log-level names.

#include "diagnostics/capture_lines_sink.h"
#include "diagnostics/log_line.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace spdlog::sinks {
class sink;
}

namespace zorvant::logging {

enum LogSettingId : int32_t {
    kFile = 0,           // text: log file name, UTF-8
    kToStdout = 1,       // bool
    kToStderr = 2,       // bool
    kToSyslog = 3,       // bool: kept, no sink follows from it
    kLevel = 4,          // int32 LogLevel
    kTruncate = 5,       // bool
    kMaxSizeAtStart = 6, // int64
    kPattern = 7,        // text
    kUseMainFile = 8,    // bool
    kStream = 9,         // std::ostream*
    kCaptureTarget = 10, // std::shared_ptr<ILogLines>
};

inline constexpr int64_t kDefaultMaxLogSizeAtStart = 10485760; // 10 MiB
inline constexpr const char *kDefaultLogPattern = "%Y-%m-%dT%T.%f: %l: %v";

using LogSettingValue = std::variant<bool, int64_t, int32_t, std::string, std::ostream *, std::shared_ptr<ILogLines>>;

struct LogSetting {
    int32_t id;
    LogSettingValue value;
};

using LogSettings = std::vector<LogSetting>;

struct LogConfig {
    std::string file;
    bool toStdout = false;
    bool toStderr = false;
    bool toSyslog = false;
    int32_t level = kInfo;
    bool truncate = false;
    int64_t maxSizeAtStart = kDefaultMaxLogSizeAtStart;
    std::string pattern = kDefaultLogPattern;
    bool useMainFile = true;
    std::ostream *stream = nullptr;
    std::shared_ptr<ILogLines> captureTarget;

    LogConfig() = default;
    // From the defaults, then each setting in turn (the last of an id wins). A value of the wrong type
    // throws zorvant::estd::bad_variant_access; an unknown id is ignored.
    explicit LogConfig(const LogSettings &settings);
};

struct CategorySpec {
    std::string name;
    std::string file;
    bool toStdout = false;
    bool toStderr = false;
    bool toSyslog = false;
    LogLevel level = kInfo;
};

// Replaces the logger of one category (spdlog level numbers; level off leaves it without a logger).
void configureCategory(const std::string &name, bool toStdout, bool toStderr, bool toSyslog,
                       const std::shared_ptr<ILogLines> &captureTarget, int32_t spdlogLevel, const std::string &pattern,
                       const std::string &fileName, std::ostream *stream);
void applyCategoryConfig(const std::string &name, const LogConfig &config);
void configureLogger(const std::string &name, const LogSettings &settings);

void applyMainConfig(const LogConfig &config);
void applyMainConfig(const LogSettings &settings);
void setupDefaultLogging();

std::shared_ptr<spdlog::sinks::basic_file_sink<std::mutex>> openFileSink(const LogConfig &config);
std::shared_ptr<spdlog::sinks::basic_file_sink<std::mutex>> findFileSink(const std::string &fileName);
void prepareLogFile(const LogConfig &config, bool truncate, int64_t sizeLimit);

// Standard output, shared by every category that writes there. (No debugger sink on Linux.)
const std::vector<std::shared_ptr<spdlog::sinks::sink>> &standardSinks();

std::vector<CategorySpec> parseCategorySpecs(std::string_view text);
void applyCategorySpecs(const std::vector<CategorySpec> &specs);

std::optional<LogLevel> parseLevelName(std::string_view text);
LogLevel firstLevelOf(const std::vector<std::string> &texts);

std::string logLevelFromEnvironment();
std::string logCategoriesFromEnvironment();

} // namespace zorvant::logging
