/*
 * Collects the text of a log statement in a buffer and hands it to an spdlog logger when the line
 * object dies. The open functions at the end ask the current factory for a line; the factory looks
 * up the logger by category name and returns a line without a logger if none is registered or the
 * level is too low. Inserters append only to active lines, so a filtered statement costs no
 * formatting here. The registry and the factory pointer are the shared state, both created on
 * first use.
 */
#include "diagnostics/log_line.h"

#include "diagnostics/log_config.h"
#include "shared/base/TString.h"
#include "shared/base/bad_variant_access.h"
#include "shared/string/utf_conversion.h"

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <iostream>

namespace zorvant::logging {

// A null mLogger marks the line inactive. mLevel holds an spdlog number, not a LogLevel; the text
// moves to the heap only beyond 500 bytes.
struct LogLine::Impl {
    std::shared_ptr<spdlog::logger> mLogger;
    fmt::basic_memory_buffer<char, 500> mText;
    int32_t mLevel = 0;
};

// The two scales differ at off: 0 must become 6, since spdlog reads 0 as trace. kDebug and
// unlisted values end up as debug, so 9 gives 1.
int32_t toSpdlogLevel(int32_t level) {
    switch (level) {
    case kOff:
        return kSpdlogOff;
    case kInfo:
        return kSpdlogInfo;
    case kWarn:
        return kSpdlogWarn;
    case kError:
        return kSpdlogErr;
    default:
        return kSpdlogDebug;
    }
}

LogLine::LogLine(std::shared_ptr<spdlog::logger> logger, int32_t level) : mImpl(std::make_unique<Impl>()) {
    mImpl->mLogger = std::move(logger);
    mImpl->mLevel = level;
}

// Leaves the source without an Impl, hence inactive, so its destructor writes nothing and the text
// is logged once.
LogLine::LogLine(LogLine &&other) noexcept : mImpl(std::move(other.mImpl)) {}

LogLine::~LogLine() {
    if (!isActive())
        return;
    std::string text(mImpl->mText.data(), mImpl->mText.size());
    try {
        // The text goes in as a finished message, not as a format string, so braces in it are
        // written as they stand.
        mImpl->mLogger->log(spdlog::source_loc{}, static_cast<spdlog::level::level_enum>(mImpl->mLevel), text);
    } catch (const spdlog::spdlog_ex &error) {
        // An exception leaving a destructor would end the process, so the failure and the unsent
        // text go to std::clog instead.
        std::clog << "Couldn't log: " << error.what() << std::endl << "     [" << text << "]";
    }
}

bool LogLine::isActive() const { return mImpl && mImpl->mLogger; }

void LogLine::append(std::string_view text) {
    if (isActive())
        mImpl->mText.append(text.data(), text.data() + text.size());
}

std::string_view LogLine::text() const {
    if (!mImpl)
        return {};
    return {mImpl->mText.data(), mImpl->mText.size()};
}

int32_t LogLine::level() const { return mImpl ? mImpl->mLevel : 0; }

namespace {

// Widens to 64 bits keeping the sign of signed alternatives; unsigned ones stay unsigned.
struct NumberPrinter {
    char *buffer;
    size_t size;
    const char *signedFormat;
    const char *unsignedFormat;

    // The visit needs an arm for the empty state too; this one turns it into the exception.
    void operator()(std::monostate) const { throw zorvant::estd::bad_variant_access(); }
    // Sign extension shows in octal and hex: int32_t -1 in base 16 prints sixteen f digits, while
    // uint32_t 4294967295 prints eight.
    void operator()(int32_t v) const { std::snprintf(buffer, size, signedFormat, static_cast<long long>(v)); }
    void operator()(int64_t v) const { std::snprintf(buffer, size, signedFormat, static_cast<long long>(v)); }
    void operator()(uint32_t v) const {
        std::snprintf(buffer, size, unsignedFormat, static_cast<unsigned long long>(v));
    }
    void operator()(uint64_t v) const {
        std::snprintf(buffer, size, unsignedFormat, static_cast<unsigned long long>(v));
    }
};

template <typename T> LogLine &appendFormatted(LogLine &line, T value) {
    if (line.isActive()) {
        fmt::memory_buffer text;
        fmt::format_to(std::back_inserter(text), "{}", value);
        line.append({text.data(), text.size()});
    }
    return line;
}

// Piece by piece through a fixed buffer, so that a long text costs no temporary string.
void appendUtf16(LogLine &line, std::u16string_view units) {
    char piece[zorvant::string::kUtf16ToUtf8ChunkSize];
    const char16_t *next = units.data();
    const char16_t *const last = units.data() + units.size();
    while (next != last) {
        const auto result = zorvant::string::utf16_to_utf8_chunk(piece, next, last);
        line.append({piece, static_cast<size_t>(result.count)});
        // A call that consumed nothing would repeat forever, so the loop ends; the bytes it did
        // produce are already appended.
        if (result.stop == next)
            break;
        next = result.stop;
    }
}

} // namespace

void FormattedNumber::formatTo(char *buffer, size_t size) const {
    switch (base) {
    case 8:
        std::visit(NumberPrinter{buffer, size, "%llo", "%llo"}, value);
        break;
    case 10:
        std::visit(NumberPrinter{buffer, size, "%lld", "%llu"}, value);
        break;
    case 16:
        std::visit(NumberPrinter{buffer, size, "%llx", "%llx"}, value);
        break;
    default:
        // Keeps the empty-value exception independent of the base, as no visit happens here.
        if (std::holds_alternative<std::monostate>(value))
            throw zorvant::estd::bad_variant_access();
        break;
    }
}

// A style outside 0 to 2 leaves the buffer untouched. In style 0, 1.5 gives "1.500000" with
// precision -1 and "1.50" with precision 2; a precision of 40 is cut to 32.
void FormattedFloat::formatTo(char *buffer, size_t size) const {
    static constexpr const char *kPlain[] = {"%f", "%e", "%g"};
    static constexpr const char *kWithPrecision[] = {"%.*f", "%.*e", "%.*g"};
    if (style < 0 || style > 2)
        return;
    if (precision < 0)
        std::snprintf(buffer, size, kPlain[style], value);
    else
        std::snprintf(buffer, size, kWithPrecision[style], precision > 32 ? 32 : precision, value);
}

// A string_view cannot be built from a null pointer, so null is written as "(null)".
LogLine &operator<<(LogLine &line, const char *text) {
    line.append(text ? std::string_view(text) : std::string_view("(null)"));
    return line;
}
// Without this overload a char * would match the generic stream template better and miss the null
// handling.
LogLine &operator<<(LogLine &line, char *text) { return line << static_cast<const char *>(text); }
LogLine &operator<<(LogLine &line, const std::string &text) {
    line.append(text);
    return line;
}
LogLine &operator<<(LogLine &line, std::string_view text) {
    line.append(text);
    return line;
}
LogLine &operator<<(LogLine &line, std::u16string_view text) {
    if (line.isActive())
        appendUtf16(line, text);
    return line;
}
LogLine &operator<<(LogLine &line, const TString &text) {
    if (line.isActive())
        appendUtf16(line, text.View());
    return line;
}
LogLine &operator<<(LogLine &line, int value) { return appendFormatted(line, value); }
LogLine &operator<<(LogLine &line, unsigned int value) { return appendFormatted(line, value); }
LogLine &operator<<(LogLine &line, long value) { return appendFormatted(line, value); }
LogLine &operator<<(LogLine &line, unsigned long value) { return appendFormatted(line, value); }
LogLine &operator<<(LogLine &line, long long value) { return appendFormatted(line, value); }
LogLine &operator<<(LogLine &line, unsigned long long value) { return appendFormatted(line, value); }
LogLine &operator<<(LogLine &line, float value) { return appendFormatted(line, value); }

LogLine &operator<<(LogLine &line, const FormattedNumber &value) {
    if (line.isActive()) {
        // Zero-filled so that a base which writes nothing still leaves an empty string to append.
        char buffer[64] = {};
        value.formatTo(buffer, sizeof buffer);
        line.append(buffer);
    }
    return line;
}

LogLine &operator<<(LogLine &line, const FormattedFloat &value) {
    if (line.isActive()) {
        // Fixed style of a large value with 32 decimals needs far more than 64 bytes.
        char buffer[400] = {};
        // The longest result fits: a sign, 309 integer digits, the point, 32 decimals and the
        // terminator make 344 bytes.
        value.formatTo(buffer, sizeof buffer);
        line.append(buffer);
    }
    return line;
}

CategoryRegistry &defaultCategory() {
    static CategoryRegistry registry;
    return registry;
}

LogLine makeLogLine(int32_t level, std::string_view category) {
    auto logger = spdlog::get(std::string(category));
    // Both sides are spdlog numbers: with the logger at info (2), a warning (3) passes and a debug
    // line (1) comes back inactive.
    if (logger && level >= static_cast<int32_t>(logger->level()))
        return LogLine(std::move(logger), level);
    return LogLine(nullptr, 0);
}

LogLine createLogLine(int32_t level, std::string_view category) {
    const auto &registry = defaultCategory();
    if (category == registry.mUncondDefault || category == registry.mTrace)
        return makeLogLine(level, category);
    // The requested name is dropped here, so a line for "net" is filtered by the threshold of
    // "default".
    return makeLogLine(level, registry.mDefault);
}

// The initializer runs once, on the first call, and must not call back into this function while it
// runs.
std::atomic<LogLineFactory> &logLineFactory() {
    static std::atomic<LogLineFactory> factory{defaultLogLineFactory()};
    return factory;
}

// Takes a LogLevel and converts it; the shorthands that call the factory directly pass spdlog
// numbers already.
LogLine openLine(int32_t level, std::string_view category) {
    return logLineFactory().load()(toSpdlogLevel(level), category);
}
LogLine openLine(int32_t level) { return openLine(level, defaultCategory().mDefault); }
LogLine openInfoLine() { return logLineFactory().load()(kSpdlogInfo, defaultCategory().mUncondDefault); }
// Under createLogLine this lands in "default"; under makeLogLine it needs a logger registered as
// "dev".
LogLine openDevErrorLine() { return logLineFactory().load()(kSpdlogErr, "dev"); }
LogLine openErrorLine() { return logLineFactory().load()(kSpdlogErr, defaultCategory().mDefault); }

} // namespace zorvant::logging
