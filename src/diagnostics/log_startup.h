#pragma once
// How logging starts. Static initialisation routes every line into an in-memory log; the entry point
// later calls SStartLogging with the command line's logging options and the log file path, which applies
// the real configuration (command line, environment, debug options), writes the start banner and replays
// the lines held in memory. Also the operations around a line capture.
//
// The program-options side (the "Logging options" group and the variables-map forms of SStartLogging)
// lives in appenv/LoggingOptions.h: this layer does not link Boost.Program_options.

#include "diagnostics/capture_lines_sink.h"
#include "diagnostics/log_line.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zorvant::logging {

class MemoryLog final : public ILogLines {
public:
    void addLine(std::string_view line) override;
    // Moves every line out in one step; the log is left empty.
    std::vector<std::string> takeLines();

private:
    std::vector<std::string> mLines;
    std::mutex mMutex;
};

// The two logging options of the command line as given ("" when absent).
struct LoggingCommandLine {
    std::string level;
    std::string categories;
};

LogLine captureLineFactory(int32_t level, std::string_view category);
// Drops the ">captured" logger, then installs the factory: this ends a line capture.
void setLogLineFactory(LogLineFactory factory);

// Begins a line capture: every line but "trace" goes to the receiver (pattern "%v") until the holder
// is destroyed, which puts the previous factory back.
class LineCapture {
public:
    explicit LineCapture(std::shared_ptr<ILogLines> receiver);
    ~LineCapture();
    LineCapture(const LineCapture &) = delete;
    LineCapture &operator=(const LineCapture &) = delete;

private:
    LogLineFactory mPrevious;
};

// The folder that holds both "build_system_extensions" and "products" above the path; empty when none.
std::filesystem::path findDevelopmentRoot(const std::filesystem::path &path);

} // namespace zorvant::logging

std::shared_ptr<zorvant::logging::MemoryLog> SMemoryLog();
void SInstallEarlyMemoryLog();
void SConfigureLogging(const zorvant::logging::LoggingCommandLine &options, const std::filesystem::path &logFile);
// fullTitle: the application's full title for the banner line "Started: <title>".
void SStartLogging(const zorvant::logging::LoggingCommandLine &options, const std::filesystem::path &logFile,
                   std::string_view fullTitle);
void SReplayMemoryLog();
// The log file in the folder of the "LogFilesDir" debug option, else in the default folder; empty (no
// log file) when neither names a folder.
std::filesystem::path SLogFilePath(const std::filesystem::path &defaultFolder, const std::string &fileName);
bool SIsDevelopmentBuild();
// Blanks, tabs, carriage returns and line feeds cut off the end.
std::string STrimTrailingSpace(std::string_view text);
