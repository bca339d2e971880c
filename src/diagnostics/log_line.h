#pragma once
// One log statement builds one LogLine: a line taken from the process-wide factory for a level and a
// category, filled with operator<<, and written to the category's spdlog logger when it goes out of
// scope. Inserters are free functions so that higher layers (the path type, for one) add their own:
//
//     LogLine& operator<<(LogLine& line, const MyType& value);
//
// An rvalue line (the usual `openLine(kInfo) << ...`) forwards to the lvalue inserters, so an added
// inserter is found by argument-dependent lookup in either form.

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>

class TString;

namespace spdlog {
class logger;
namespace sinks {
template <typename Mutex> class basic_file_sink;
}
} // namespace spdlog

namespace zorvant::logging {

// The system's own level. Lines carry spdlog's numbers (trace 0 .. off 6); see toSpdlogLevel.
enum LogLevel : int32_t {
    kOff = 0,
    kDebug = 1,
    kInfo = 2,
    kWarn = 3,
    kError = 4,
};

// spdlog level numbers as the lines carry them.
inline constexpr int32_t kSpdlogTrace = 0;
inline constexpr int32_t kSpdlogDebug = 1;
inline constexpr int32_t kSpdlogInfo = 2;
inline constexpr int32_t kSpdlogWarn = 3;
inline constexpr int32_t kSpdlogErr = 4;
inline constexpr int32_t kSpdlogCritical = 5;
inline constexpr int32_t kSpdlogOff = 6;

int32_t toSpdlogLevel(int32_t level);

class LogLine {
public:
    struct Impl;

    LogLine(std::shared_ptr<spdlog::logger> logger, int32_t level);
    LogLine(LogLine &&other) noexcept;
    LogLine &operator=(LogLine &&) = delete;
    LogLine(const LogLine &) = delete;
    LogLine &operator=(const LogLine &) = delete;
    ~LogLine();

    bool isActive() const;

    // Appends raw bytes; does nothing on a line that is not active.
    void append(std::string_view text);

    // The route for values that have no inserter of their own but a standard stream inserter.
    template <typename T> LogLine &appendStreamed(const T &value) {
        if (isActive()) {
            std::ostringstream stream;
            stream << value;
            append(stream.str());
        }
        return *this;
    }

    // The collected text (empty for a line that is not active); for inserters and tests.
    std::string_view text() const;
    int32_t level() const;

private:
    std::unique_ptr<Impl> mImpl;
};

// An integer with a base (8, 10 or 16).
struct FormattedNumber {
    std::variant<std::monostate, int32_t, uint32_t, int64_t, uint64_t> value;
    int32_t base = 10;

    // snprintf-style into the buffer; writes nothing for another base. Throws
    // zorvant::estd::bad_variant_access when the value holds no alternative.
    void formatTo(char *buffer, size_t size) const;
};

// A floating value with a precision (negative: the default) and a style (0 fixed, 1 scientific, 2 general).
struct FormattedFloat {
    double value = 0.0;
    int32_t precision = -1;
    int32_t style = 0;

    void formatTo(char *buffer, size_t size) const;
};

LogLine &operator<<(LogLine &line, const char *text);
LogLine &operator<<(LogLine &line, char *text);
LogLine &operator<<(LogLine &line, const std::string &text);
LogLine &operator<<(LogLine &line, std::string_view text);
LogLine &operator<<(LogLine &line, std::u16string_view text);
LogLine &operator<<(LogLine &line, const TString &text);
LogLine &operator<<(LogLine &line, int value);
LogLine &operator<<(LogLine &line, unsigned int value);
LogLine &operator<<(LogLine &line, long value);
LogLine &operator<<(LogLine &line, unsigned long value);
LogLine &operator<<(LogLine &line, long long value);
LogLine &operator<<(LogLine &line, unsigned long long value);
LogLine &operator<<(LogLine &line, float value);
LogLine &operator<<(LogLine &line, const FormattedNumber &value);
LogLine &operator<<(LogLine &line, const FormattedFloat &value);

template <typename T>
concept StreamInsertable = requires(std::ostream &stream, const T &value) {
    stream << value;
};

// Any other value with a standard stream inserter; a non-template inserter of the exact type wins.
// The line's type is a template parameter so that the constraint is only looked at for a LogLine
// (std::ostream << T would otherwise consider this overload while checking itself).
template <std::same_as<LogLine> Line, typename T>
requires StreamInsertable<T> Line &operator<<(Line &line, const T &value) { return line.appendStreamed(value); }

template <typename Line, typename T>
requires std::same_as<Line, LogLine> && requires(LogLine &line, const T &value) { line << value; }
LogLine &operator<<(Line &&line, const T &value) {
    LogLine &named = line;
    return named << value;
}

// The category registry; used as a text it is the name "default".
struct CategoryRegistry {
    const std::string mDefault = "default";
    const std::string mUncondDefault = "uncond-default";
    const std::string mTrace = "trace";
    const std::string mCaptured = ">captured";
    std::string mMainLogFile;
    std::unordered_map<std::string, std::shared_ptr<spdlog::sinks::basic_file_sink<std::mutex>>> mFileSinks;
    std::mutex mMutex;

    operator std::string_view() const { return mDefault; }
    operator const std::string &() const { return mDefault; }
};

CategoryRegistry &defaultCategory();

using LogLineFactory = LogLine (*)(int32_t level, std::string_view category);

// The process-wide factory pointer. The first call runs the default set-up (unless a main configuration
// has been applied) and installs createLogLine. Replaced only by atomic exchange.
std::atomic<LogLineFactory> &logLineFactory();

// Before the main configuration: "uncond-default" and "trace" keep their category, everything else is "default".
LogLine createLogLine(int32_t level, std::string_view category);
// After it: each category has its own logger; a category without one writes nothing.
LogLine makeLogLine(int32_t level, std::string_view category);
// Runs the default set-up once and returns createLogLine without installing it.
LogLineFactory defaultLogLineFactory();

// Shorthand openers; each returns the line the current factory gives.
LogLine openLine(int32_t level, std::string_view category);
LogLine openLine(int32_t level);
LogLine openInfoLine();     // info, "uncond-default"
LogLine openDevErrorLine(); // err, "dev"
LogLine openErrorLine();    // err, "default"

} // namespace zorvant::logging
