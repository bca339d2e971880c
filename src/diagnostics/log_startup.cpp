/*
 * Brings logging up in two stages and lets a caller divert lines for a while. During static
 * initialisation one start-up step points the main configuration at the shared MemoryLog and
 * another registers the assertion handler. SStartLogging later applies the real settings, writes
 * the banner and then drains the memory log through ordinary info lines, so the early lines stand
 * below the banner. LineCapture works apart from this: it swaps the line factory for
 * captureLineFactory, which sends lines to one logger bound to a receiver, and swaps the previous
 * factory back at its end.
 */
#include "diagnostics/log_startup.h"

#include "diagnostics/assert_log.h"
#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_config.h"
#include "shared/base/StartupSteps.h"
#include "shared/string/assert.h"

#include <system_error>

namespace zorvant::logging {

void MemoryLog::addLine(std::string_view line) {
    std::lock_guard lock(mMutex);
    mLines.emplace_back(line);
}

// The exchange runs under the lock that addLine takes, so a line added by another thread lands
// either in the returned batch or in the next one.
std::vector<std::string> MemoryLog::takeLines() {
    std::lock_guard lock(mMutex);
    return std::exchange(mLines, {});
}

// Trace lines keep their own category and so bypass the capture. For the others the level is kept
// but the category name is replaced, so the receiver cannot tell where a line came from.
LogLine captureLineFactory(int32_t level, std::string_view category) {
    const auto &registry = defaultCategory();
    if (category == registry.mTrace)
        return makeLogLine(level, category);
    return makeLogLine(level, registry.mCaptured);
}

void setLogLineFactory(LogLineFactory factory) {
    configureLogger(defaultCategory().mCaptured, {{kLevel, static_cast<int32_t>(kOff)}, {kUseMainFile, false}});
    logLineFactory().exchange(factory);
}

LineCapture::LineCapture(std::shared_ptr<ILogLines> receiver) {
    // The logger needs its receiver before the factory is swapped: from the exchange on, lines of
    // other threads may already be made for it.
    configureLogger(defaultCategory().mCaptured, {{kLevel, static_cast<int32_t>(kDebug)},
                                                  {kUseMainFile, false},
                                                  {kPattern, std::string("%v")},
                                                  {kCaptureTarget, std::move(receiver)}});
    mPrevious = logLineFactory().exchange(&captureLineFactory);
}

LineCapture::~LineCapture() { setLogLineFactory(mPrevious); }

// Tests each ancestor folder from the innermost outwards. For "/work/products/app/tool" it tries
// "/work/products/app", "/work/products" and then "/work", which is returned if it holds both
// folders. A folder that cannot be examined counts as not matching.
std::filesystem::path findDevelopmentRoot(const std::filesystem::path &path) {
    std::error_code ec;
    for (auto folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (std::filesystem::is_directory(folder / "build_system_extensions", ec) &&
            std::filesystem::is_directory(folder / "products", ec))
            return folder;
        // The root folder is its own parent, so without this test the loop would not end. A
        // relative path ends at the empty path instead.
        if (folder == folder.parent_path())
            break;
    }
    return {};
}

} // namespace zorvant::logging

using namespace zorvant::logging;

namespace {

constexpr const char *kBannerRule = "#######################################"; // 39 '#'

std::filesystem::path executablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives an empty path, for which findDevelopmentRoot finds no folder, so
    // the program then counts as no development build.
    return ec ? std::filesystem::path() : path;
}

// The start-up steps of this layer: early lines go into the memory log, and failed assertions are
// logged to "dev". Both live in this unit because every program that logs links it (SStartLogging).
// They run at their ranks, before ordinary initialisers: what they reach (the memory log, the logger
// registry and factory, the handler list) is made on first use.
ZRV_STARTUP_STEP(1040)
const TStartupStepRecord gEarlyMemoryLog(TStartupStep::kEarlyMemoryLog, [] { SInstallEarlyMemoryLog(); });
ZRV_STARTUP_STEP(1050)
const TStartupStepRecord gAssertionHandler(TStartupStep::kAssertionHandler,
                                           [] { zorvant::utility::addAssertHandler(&SLogAssertion); });

} // namespace

std::shared_ptr<MemoryLog> SMemoryLog() {
    static const auto memoryLog = std::make_shared<MemoryLog>();
    return memoryLog;
}

void SInstallEarlyMemoryLog() {
    applyMainConfig(LogSettings{
        {kCaptureTarget, std::shared_ptr<ILogLines>(SMemoryLog())}, {kToStdout, false}, {kPattern, std::string("%v")}});
}

std::string STrimTrailingSpace(std::string_view text) {
    // For "ab \n" the last kept character is at 1, so two characters remain. Text of nothing but
    // blanks gives npos and becomes empty.
    const auto end = text.find_last_not_of(" \t\r\n");
    return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

void SReplayMemoryLog() {
    // The lines are taken out before the first is logged, so the memory log's lock is not held
    // while logging, and a second replay does not repeat them.
    for (const auto &line : SMemoryLog()->takeLines())
        openInfoLine() << STrimTrailingSpace(line);
}

bool SIsDevelopmentBuild() { return !findDevelopmentRoot(executablePath()).empty(); }

std::filesystem::path SLogFilePath(const std::filesystem::path &defaultFolder, const std::string &fileName) {
    // The debug option is asked first, so it supplies a folder even when the default one is empty.
    if (auto folder = SLookupDebugOption("LogFilesDir"))
        return std::filesystem::path(folder->mText) / fileName;
    // No folder (no usable HOME) means no log file: the bare name would land in the current folder.
    if (defaultFolder.empty())
        return {};
    return defaultFolder / fileName;
}

void SConfigureLogging(const LoggingCommandLine &options, const std::filesystem::path &logFile) {
    if (!logFile.empty()) {
        // A folder that cannot be created does not stop start-up; the error is dropped here.
        std::error_code ignored;
        std::filesystem::create_directories(logFile.parent_path(), ignored);
    }

    const auto levelOption = SLookupDebugOption("log.level");
    const bool toSyslog = SLookupDebugOption("log.ToSyslog").has_value();
    const bool toStdout = SLookupDebugOption("log.ToStdout").has_value();

    // The candidates are handed over in the order command line, environment, debug option.
    const LogLevel level =
        firstLevelOf({options.level, logLevelFromEnvironment(), levelOption ? levelOption->mText : std::string()});

    applyMainConfig(LogSettings{{kFile, logFile.string()},
                                {kToStdout, toStdout},
                                {kLevel, static_cast<int32_t>(level)},
                                {kToSyslog, toSyslog}});

    // Inside a development tree "dev" lines reach standard output from debug level up. Elsewhere
    // they start at info level and need the "log.ToStdout" option to get there.
    const bool developmentTree = SIsDevelopmentBuild();
    configureLogger("dev", {{kToStdout, developmentTree || toStdout},
                            {kLevel, static_cast<int32_t>(developmentTree ? kDebug : kInfo)},
                            {kToSyslog, toSyslog}});
    configureLogger("failure", {{kToStdout, true}, {kLevel, static_cast<int32_t>(kError)}, {kToSyslog, toSyslog}});

    // The first non-empty source is used whole; the sources are not merged. A command line value
    // thus hides both the environment and the debug option.
    std::string categories = options.categories;
    if (categories.empty())
        categories = logCategoriesFromEnvironment();
    if (categories.empty()) {
        if (auto option = SLookupDebugOption("log.categories"))
            categories = option->mText;
    }
    applyCategorySpecs(parseCategorySpecs(categories));
}

void SStartLogging(const LoggingCommandLine &options, const std::filesystem::path &logFile,
                   std::string_view fullTitle) {
    SConfigureLogging(options, logFile);
    openInfoLine() << kBannerRule;
    openInfoLine() << "Started: " << fullTitle;
    openInfoLine() << kBannerRule;
    SReplayMemoryLog();
}
