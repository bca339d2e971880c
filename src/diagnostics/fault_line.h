#pragma once
// The log lines of the process's last moments (a fault, a fatal error, the end of a run as a crash),
// written without the logger: the fault may have come inside malloc with its lock held, or while exit
// destroys the loggers and the heap behind them. Each configured category's routes (standard output or
// error, the descriptor of its file, its pattern and level) are copied into fixed storage when the
// category is configured, so that a fault line reaches the places a logged line reaches, made in a
// fixed buffer and written with write(2). A line capture (log_startup.h) does not see these lines.

#include "diagnostics/log_line.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace zorvant::logging {

// Copies where the category's lines go, as configureCategory sets up its logger (spdlog level
// numbers; kSpdlogOff forgets the category). The file is the one a file sink has open under that name.
void noteFaultLineRoute(const std::string &category, int32_t spdlogLevel, bool toStdout, bool toStderr,
                        const std::string &fileName, const std::string &pattern);
// From the main configuration on, every category routes on its own; before it, as createLogLine
// folds them, into "default" (but "uncond-default" and "trace").
void noteMainFaultLineRoutes();

inline constexpr std::size_t kFaultLineSize = 1024;

// One line of a category at a level (LogLevel), collected in a fixed buffer and written, when the line
// goes out of scope, to the routes the category had when it was configured. A longer text is cut.
// Allocates nothing and takes no lock; safe in a signal handler.
class FaultLine {
public:
    FaultLine(int32_t level, std::string_view category) noexcept;
    ~FaultLine();
    FaultLine(const FaultLine &) = delete;
    FaultLine &operator=(const FaultLine &) = delete;

    bool isActive() const noexcept { return mRoute >= 0; }
    std::string_view text() const noexcept { return {mText, mLength}; }

    FaultLine &operator<<(std::string_view text) noexcept;
    FaultLine &operator<<(const char *text) noexcept { return *this << std::string_view(text ? text : ""); }
    // As UTF-8, an ill-formed unit as U+FFFD.
    FaultLine &operator<<(std::u16string_view text) noexcept;
    template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>) FaultLine &operator<<(Number value) noexcept {
        if constexpr (std::is_signed_v<Number>)
            appendSigned(static_cast<std::int64_t>(value));
        else
            appendUnsigned(static_cast<std::uint64_t>(value));
        return *this;
    }

private:
    void appendSigned(std::int64_t value) noexcept;
    void appendUnsigned(std::uint64_t value) noexcept;

    int mRoute = -1;
    int32_t mSpdlogLevel = 0;
    std::size_t mLength = 0;
    char mText[kFaultLineSize];
};

} // namespace zorvant::logging
