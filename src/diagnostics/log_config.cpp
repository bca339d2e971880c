#include "diagnostics/log_config.h"

#include "diagnostics/fault_line.h"
#include "diagnostics/outside_text.h"
#include "platform/own_streams.h"
#include "shared/base/bad_variant_access.h"

#include <spdlog/details/file_helper.h>
#include <spdlog/details/os.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace zorvant::logging {

namespace {

// Shared by the default set-up and the main configuration, so that the default set-up runs at most
// once and never after a main configuration.
std::once_flag &defaultSetupOnce() {
    static std::once_flag once;
    return once;
}

std::string environmentText(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

// The log files that could not be opened, each reported once; guarded by the registry mutex.
std::unordered_set<std::string> &refusedFiles() {
    static std::unordered_set<std::string> files;
    return files;
}

bool isRefusedFile(const std::string &fileName) {
    auto &registry = defaultCategory();
    std::lock_guard lock(registry.mMutex);
    return refusedFiles().count(fileName) != 0;
}

// spdlog's error tells why only inside its text: the steps of its open are taken again (the folder,
// then the file for appending) to learn the reason as a code.
std::string whyNotWritable(const std::string &fileName, const spdlog::spdlog_ex &failure) {
    std::error_code folderError;
    const std::filesystem::path parent = std::filesystem::path(fileName).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, folderError);
    if (folderError)
        return folderError.message();
    if (std::FILE *file = std::fopen(fileName.c_str(), "ab")) {
        std::fclose(file);
        return failure.what();
    }
    return std::generic_category().message(errno);
}

// Every category configured for a refused file would otherwise report it: one line says which file
// and why, and the lines go on to the category's other sinks (the console ones among them).
void reportRefusedFile(const std::string &fileName, const std::string &reason) {
    if (refusedFiles().insert(fileName).second)
        std::clog << "warning: cannot write the log file \"" << escapeOutsideText(fileName) << "\": " << reason
                  << std::endl;
}

// The framework's variant failure, as every reader of a setting of the wrong type expects.
template <typename T> const T &settingValue(const LogSetting &setting) {
    if (const T *value = std::get_if<T>(&setting.value))
        return *value;
    throw zorvant::estd::bad_variant_access();
}

} // namespace

LogConfig::LogConfig(const LogSettings &settings) {
    for (const auto &setting : settings) {
        switch (setting.id) {
        case kFile:
            file = settingValue<std::string>(setting);
            break;
        case kToStdout:
            toStdout = settingValue<bool>(setting);
            break;
        case kToStderr:
            toStderr = settingValue<bool>(setting);
            break;
        case kToSyslog:
            toSyslog = settingValue<bool>(setting);
            break;
        case kLevel:
            level = settingValue<int32_t>(setting);
            break;
        case kTruncate:
            truncate = settingValue<bool>(setting);
            break;
        case kMaxSizeAtStart:
            maxSizeAtStart = settingValue<int64_t>(setting);
            break;
        case kPattern:
            pattern = settingValue<std::string>(setting);
            break;
        case kUseMainFile:
            useMainFile = settingValue<bool>(setting);
            break;
        case kStream:
            stream = settingValue<std::ostream *>(setting);
            break;
        case kCaptureTarget:
            captureTarget = settingValue<std::shared_ptr<ILogLines>>(setting);
            break;
        default:
            break;
        }
    }
}

void CaptureLinesSink::sink_it_(const spdlog::details::log_msg &message) {
    if (!mReceiver)
        return;
    spdlog::memory_buf_t text;
    formatter_->format(message, text);
    mReceiver->addLine({text.data(), text.size()});
}

const std::vector<std::shared_ptr<spdlog::sinks::sink>> &standardSinks() {
    // Windows adds a debugger-output sink here when a debugger is attached; Linux has no such channel.
    static const std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks{
        std::make_shared<spdlog::sinks::stdout_sink_mt>()};
    return sinks;
}

void configureCategory(const std::string &name, bool toStdout, bool toStderr, bool /*toSyslog*/,
                       const std::shared_ptr<ILogLines> &captureTarget, int32_t spdlogLevel, const std::string &pattern,
                       const std::string &fileName, std::ostream *stream) {
    if (spdlogLevel == kSpdlogOff) {
        spdlog::drop(name);
        noteFaultLineRoute(name, spdlogLevel, false, false, std::string(), pattern);
        return;
    }

    std::vector<spdlog::sink_ptr> sinks;
    bool toFile = false;
    if (toStdout) {
        const auto &standard = standardSinks();
        sinks.insert(sinks.end(), standard.begin(), standard.end());
    }
    if (toStderr)
        sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    if (!fileName.empty()) {
        if (auto sink = findFileSink(fileName)) {
            sinks.push_back(std::move(sink));
            toFile = true;
        } else if (!isRefusedFile(fileName)) {
            std::clog << "ERROR: unknown file sink (" << fileName << ")" << std::endl;
        }
    }
    if (stream)
        sinks.push_back(std::make_shared<spdlog::sinks::ostream_sink_mt>(*stream, false));
    if (captureTarget)
        sinks.push_back(std::make_shared<CaptureLinesSink>(captureTarget));

    auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
    // spdlog would swallow a sink's failure and print its own report; handing it back lets the line
    // report it with its text (see ~LogLine).
    logger->set_error_handler([](const std::string &message) { throw spdlog::spdlog_ex(message); });
    logger->set_level(static_cast<spdlog::level::level_enum>(spdlogLevel));
    logger->set_formatter(std::make_unique<spdlog::pattern_formatter>(
        pattern, spdlog::pattern_time_type::local, std::string("\n"), spdlog::pattern_formatter::custom_flags{}));
    logger->flush_on(spdlog::level::trace);
    // The new logger is complete before the old one goes, so that a line of another thread meanwhile
    // finds the old or the new logger and is lost only in the instant between the two calls.
    spdlog::drop(name);
    spdlog::register_logger(logger);
    noteFaultLineRoute(name, spdlogLevel, toStdout, toStderr, toFile ? fileName : std::string(), pattern);
}

void applyCategoryConfig(const std::string &name, const LogConfig &config) {
    std::call_once(defaultSetupOnce(), setupDefaultLogging);
    std::string fileName;
    if (!config.file.empty()) {
        openFileSink(config);
        fileName = config.file;
    } else if (config.useMainFile) {
        auto &registry = defaultCategory();
        std::lock_guard lock(registry.mMutex);
        fileName = registry.mMainLogFile;
    }
    configureCategory(name, config.toStdout, config.toStderr, config.toSyslog, config.captureTarget,
                      toSpdlogLevel(config.level), config.pattern, fileName, config.stream);
}

void configureLogger(const std::string &name, const LogSettings &settings) {
    applyCategoryConfig(name, LogConfig(settings));
}

void applyMainConfig(const LogConfig &config) {
    std::call_once(defaultSetupOnce(), [] {});
    auto &registry = defaultCategory();
    {
        std::lock_guard lock(registry.mMutex);
        registry.mMainLogFile = config.file;
    }
    openFileSink(config);
    const int32_t level = toSpdlogLevel(config.level);
    for (const std::string *name : {&registry.mDefault, &registry.mUncondDefault})
        configureCategory(*name, config.toStdout, config.toStderr, config.toSyslog, config.captureTarget, level,
                          config.pattern, config.file, config.stream);
    configureCategory(registry.mTrace, true, false, config.toSyslog, config.captureTarget, kSpdlogTrace, config.pattern,
                      config.file, config.stream);
    noteMainFaultLineRoutes();
    logLineFactory().exchange(&makeLogLine);
}

void applyMainConfig(const LogSettings &settings) { applyMainConfig(LogConfig(settings)); }

void setupDefaultLogging() {
    const auto &registry = defaultCategory();
    for (const std::string *name : {&registry.mDefault, &registry.mUncondDefault, &registry.mTrace})
        configureCategory(*name, true, false, false, nullptr, kSpdlogTrace, kDefaultLogPattern, "", nullptr);
}

LogLineFactory defaultLogLineFactory() {
    std::call_once(defaultSetupOnce(), setupDefaultLogging);
    return &createLogLine;
}

std::shared_ptr<spdlog::sinks::basic_file_sink_mt> findFileSink(const std::string &fileName) {
    auto &registry = defaultCategory();
    std::lock_guard lock(registry.mMutex);
    auto found = registry.mFileSinks.find(fileName);
    return found == registry.mFileSinks.end() ? nullptr : found->second;
}

std::shared_ptr<spdlog::sinks::basic_file_sink_mt> openFileSink(const LogConfig &config) {
    if (config.file.empty())
        return nullptr;
    auto &registry = defaultCategory();
    std::lock_guard lock(registry.mMutex);
    auto found = registry.mFileSinks.find(config.file);
    if (found != registry.mFileSinks.end())
        return found->second;
    // A FIFO or a device in the file's place would block the open until a reader comes, or send the
    // lines elsewhere: only a regular file, or none yet, is written. A name that cannot be looked up
    // (a folder on its way that may not be entered) has no type, and its error says why.
    std::error_code statusError;
    const std::filesystem::file_type type = std::filesystem::status(config.file, statusError).type();
    if (type == std::filesystem::file_type::none) {
        reportRefusedFile(config.file, statusError.message());
        return nullptr;
    }
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
        reportRefusedFile(config.file, "not a regular file");
        return nullptr;
    }
    try {
        prepareLogFile(config, config.truncate, config.maxSizeAtStart);
        // spdlog takes UTF-8 file names on Linux, so the name needs no widening. The file's stream is one
        // of the program's own: flushed before calls into plug-in code, emptied in a copy they fork.
        spdlog::file_event_handlers ownStream;
        ownStream.after_open = [](const spdlog::filename_t &, std::FILE *stream) {
            zorvant::platform::note_own_stream(stream);
        };
        ownStream.before_close = [](const spdlog::filename_t &, std::FILE *stream) {
            zorvant::platform::forget_own_stream(stream);
        };
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(config.file, false, ownStream);
        registry.mFileSinks.emplace(config.file, sink);
        refusedFiles().erase(config.file);
        return sink;
    } catch (const spdlog::spdlog_ex &failure) {
        reportRefusedFile(config.file, whyNotWritable(config.file, failure));
        return nullptr;
    }
}

void prepareLogFile(const LogConfig &config, bool truncate, int64_t sizeLimit) {
    if (!truncate && sizeLimit == 0)
        return;
    if (!spdlog::details::os::path_exists(config.file))
        return;
    spdlog::details::file_helper file;
    file.open(config.file, false);
    if (truncate || static_cast<int64_t>(file.size()) > sizeLimit)
        file.reopen(true);
    file.close();
}

namespace {

// The parts of one piece "name[=[+]level][>target]": the name runs up to the first '=' or '>';
// a level must be one of the six words; a target is at least one character and no line end.
// Written out rather than as a regular expression: std::regex recurses once per character, so a
// long category text (it comes from the environment and the command line) could exhaust the stack.
struct CategoryPiece {
    std::string_view name;
    std::string_view level; // with its '+', empty when absent
    std::optional<std::string_view> target;
};

std::optional<CategoryPiece> splitCategoryPiece(std::string_view piece) {
    static constexpr std::string_view kLevels[] = {"error", "warn", "warning", "info", "debug", "off"};
    CategoryPiece parts;
    const size_t nameEnd = std::min(piece.find_first_of("=>"), piece.size());
    if (nameEnd == 0)
        return std::nullopt;
    parts.name = piece.substr(0, nameEnd);
    std::string_view rest = piece.substr(nameEnd);
    if (!rest.empty() && rest.front() == '=') {
        const size_t levelEnd = std::min(rest.find('>'), rest.size());
        parts.level = rest.substr(1, levelEnd - 1);
        std::string_view word = parts.level;
        if (!word.empty() && word.front() == '+')
            word.remove_prefix(1);
        if (std::find(std::begin(kLevels), std::end(kLevels), word) == std::end(kLevels))
            return std::nullopt;
        rest = rest.substr(levelEnd);
    }
    if (!rest.empty()) {
        const std::string_view target = rest.substr(1);
        if (target.empty() || target.find_first_of("\r\n") != std::string_view::npos)
            return std::nullopt;
        parts.target = target;
    }
    return parts;
}

} // namespace

std::vector<CategorySpec> parseCategorySpecs(std::string_view text) {
    std::vector<CategorySpec> specs;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (const std::optional<CategoryPiece> parts = splitCategoryPiece(piece)) {
            CategorySpec spec;
            std::string name(parts->name);
            const bool namePlus = name.front() == '+';
            if (namePlus)
                name.erase(0, 1);
            std::string levelWord(parts->level);
            const bool levelPlus = !levelWord.empty() && levelWord.front() == '+';
            if (levelPlus)
                levelWord.erase(0, 1);
            const std::string target(parts->target.value_or(std::string_view()));

            spec.name = std::move(name);
            spec.toStdout = namePlus || levelPlus || target == "[1]";
            spec.toStderr = target == "[2]";
            spec.toSyslog = target == "SYSLOG";
            if (target != "[1]" && target != "[2]" && target != "SYSLOG")
                spec.file = target;
            spec.level = parseLevelName(levelWord).value_or(kInfo);
            specs.push_back(std::move(spec));
        }
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return specs;
}

void applyCategorySpecs(const std::vector<CategorySpec> &specs) {
    for (const auto &spec : specs)
        configureLogger(spec.name, {{kToStdout, spec.toStdout},
                                    {kToStderr, spec.toStderr},
                                    {kToSyslog, spec.toSyslog},
                                    {kLevel, static_cast<int32_t>(spec.level)},
                                    {kFile, spec.file}});
}

std::optional<LogLevel> parseLevelName(std::string_view text) {
    if (text == "debug")
        return kDebug;
    if (text == "info")
        return kInfo;
    if (text == "warn" || text == "warning")
        return kWarn;
    if (text == "error")
        return kError;
    if (text == "off")
        return kOff;
    return std::nullopt;
}

LogLevel firstLevelOf(const std::vector<std::string> &texts) {
    for (const auto &text : texts)
        if (auto level = parseLevelName(text))
            return *level;
    return kInfo;
}

std::string logLevelFromEnvironment() { return environmentText("ZRV_LOG_LEVEL"); }
std::string logCategoriesFromEnvironment() { return environmentText("ZRV_LOG_CATEGORIES"); }

} // namespace zorvant::logging
