/*
 * Reads the debug options from text files, parses them into the front set of one shared store and
 * answers lookups by name, ignoring case. SLoadDebugOptions does this once: it joins the files'
 * text, splits it into tokens of the form -Key=value,value and switches on the traces named there.
 * Lookups of current options find nothing until its loaded flag is set.
 * SApplyCommandLineDebugOptions then settles the run mode from the loaded options, so it belongs
 * after the load.
 */
#include "appenv/DebugOptions.h"

#include "appenv/TApplicationInfo.h"
#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "diagnostics/trace_output.h"
#include "diagnostics/trace_switches.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/filesystem_error.h"
#include "shared/filesystem/known_folders.h"
#include "shared/filesystem/operations.h"
#include "shared/system/CLocaleFormat.h"
#include "shared/system/ProcessInformation.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Only A to Z change, whatever the locale; bytes of multi-byte UTF-8 characters compare as they
// are.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test has to come first: std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The options this system reads (names with '_' or "log." are known by rule). The host knows many more;
// the scanner accepts those silently like any other unknown one that is merely reported.
constexpr std::string_view kKnownOptions[] = {
    "AcceptanceTestsIgnoreAssertions",
    "AcceptanceTestsRun",
    "DebugKeys",
    "EnableProfileLog",
    "ForceCrashWithAccessViolation",
    "Language",
    "LogFilesDir",
    "MemoryLeaksFile",
    "Pre9.6AudioThreadPriority",
    "RealTimeThreadProcessorMask",
    "RestrictAudioCalculationToPerformanceCores",
    "SetAssertMode",
    "SkipMissingSchemaWarning",
    "Trace",
    "TraceLog",
    "XmlGzipCompression",
};

constexpr std::string_view kKnownPrefixes[] = {"log."};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits at ','; a trailing ',' gives no empty value at the end, an empty text no values.
std::vector<std::string> splitValues(std::string_view text) {
    // Empty values between commas are kept because positions count: "a,,b," gives "a", "" and "b".
    // After the last comma nothing is left, which ends the loop.
    std::vector<std::string> values;
    while (!text.empty()) {
        const auto comma = text.find(',');
        values.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return values;
}

// The tokens are views into the text, which must outlive them. Quotes and '#' have a meaning only
// where a token starts: "-Key=a b" in quotes is one token, but -Key="a b" splits into -Key="a and
// b", and a '#' inside a token belongs to it.
std::vector<std::string_view> tokenize(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (true) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size())
            break;
        const char first = text[i];
        if (first == '"' || first == '\'') {
            // Only the same kind of quote closes the token, so single quotes can enclose double
            // ones and the other way round.
            const auto close = text.find(first, i + 1);
            if (close == std::string_view::npos)
                break; // an unterminated quote ends the options; its token is dropped
            tokens.push_back(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (first == '#') {
            while (i < text.size() && text[i] != '\r' && text[i] != '\n')
                ++i;
            while (i < text.size() && (text[i] == '\r' || text[i] == '\n'))
                ++i;
        } else {
            const size_t start = i;
            while (i < text.size() && !isSpace(text[i]))
                ++i;
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

// An option given without a value yields a result with empty text; only an absent option yields
// nullopt.
std::optional<TDebugOptionValue> lookupForLowerLayers(std::string_view name) {
    const TDebugOptionEntry *entry = SFindCurrentDebugOption(name);
    if (!entry)
        return std::nullopt;
    return TDebugOptionValue{entry->mText, entry->mValues};
}

// The roaming application data (XDG_CONFIG_HOME, else ~/.config); not made here, only looked in.
zorvant::filesystem::path roamingAppDataFolder() {
    std::error_code ec;
    auto folder = zorvant::filesystem::roaming_app_data_path(ec);
    return ec ? zorvant::filesystem::path() : folder;
}

} // namespace

TDebugOptionStore &SDebugOptions() {
    static TDebugOptionStore store;
    return store;
}

// With the default configuration folder this is ~/.config/<maker>/<name and
// build>/Preferences/Options.txt, or the empty path when that folder cannot be determined.
zorvant::filesystem::path LOptionsHelper::DefaultOptionsFilePath() {
    const auto folder = roamingAppDataFolder();
    if (folder.empty())
        return {};
    const auto &info = SApplicationInfo();
    return folder / zorvant::filesystem::u8path(info.GetMakerName()) /
           zorvant::filesystem::u8path(info.GetNameAndBuild()) / u"Preferences" / u"Options.txt";
}

// Failures of the file system end in the log and give an empty text, so start-up goes on as if the
// file held no options. The errors thrown inside the try block are caught by its own handler,
// which keeps the logging in one place.
std::string LOptionsHelper::FillOptionBuffer(const zorvant::filesystem::path &path) {
    namespace fs = zorvant::filesystem;
    try {
        // Only a regular file is read: a FIFO would block start-up and a device may never end. The
        // status also names the reason when there is no file, which opening it reports only as an
        // input/output error.
        std::error_code ec;
        const fs::file_type type = fs::status(path, ec).type;
        // This test comes before the one on ec and brings its own error code, so a missing file
        // gets the same reason whether or not the status call set ec.
        if (type == fs::file_type::not_found)
            throw fs::filesystem_error("Failed opening/closing file", path,
                                       std::make_error_code(std::errc::no_such_file_or_directory));
        if (ec)
            throw fs::filesystem_error("Failed opening/closing file", path, ec);
        if (type != fs::file_type::regular) {
            zorvant::logging::openErrorLine()
                << "LOptionsHelper::FillOptionBuffer failed: not a regular file: " << path;
            return {};
        }
        return fs::read_file(path);
    } catch (const zorvant::filesystem::filesystem_error &error) {
        const char *message = error.what();
        zorvant::logging::openErrorLine()
            << "LOptionsHelper::FillOptionBuffer failed: " << zorvant::logging::outsideText(message);
        return {};
    }
}

void LOptionsHelper::LoadOptionText() {
    auto &store = SDebugOptions();
    // OXILDEBUGOPTIONS names a file read instead of the default one; ADDITIONALOXILDEBUGOPTIONS
    // names one read in addition to it.
    const char *replacement = std::getenv("OXILDEBUGOPTIONS");
    store.mOptionText =
        FillOptionBuffer(replacement ? zorvant::filesystem::u8path(replacement) : DefaultOptionsFilePath());
    if (const char *additional = std::getenv("ADDITIONALOXILDEBUGOPTIONS")) {
        // The line break keeps the last token of the first file from running into the first of the
        // second, and ends a '#' comment left open on the last line.
        store.mOptionText += "\n";
        store.mOptionText += FillOptionBuffer(zorvant::filesystem::u8path(additional));
    }
}

// Options from the text replace those of the same key in the front set, which must exist already;
// SLoadDebugOptions makes it before calling.
void LOptionsHelper::ParseOptionText(std::string_view text) {
    // The text ends at the first NUL; without one, find gives npos and the whole text stays.
    text = text.substr(0, text.find('\0'));
    // Left in place, the byte order mark would become part of the first token, which would then
    // not start with '-' and be skipped.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    TDebugOptionSet collected;
    for (const auto token : tokenize(text)) {
        // A token needs a '-' and a key of at least one character: "word", "-" and "-=x" are all
        // skipped.
        if (token.size() < 2 || token[0] != '-' || token[1] == '=')
            continue;
        // Only the first '=' separates. In "-Trace=a,b" it is at index 6, so the key is the 5
        // characters from index 1, "Trace", and the text "a,b" splits into two values. "-K=a=b"
        // has the text "a=b".
        const auto equals = token.find('=');
        TDebugOptionEntry entry;
        entry.mKey =
            std::string(token.substr(1, equals == std::string_view::npos ? std::string_view::npos : equals - 1));
        if (equals != std::string_view::npos)
            entry.mText = std::string(token.substr(equals + 1));
        entry.mValues = splitValues(entry.mText);
        collected.push_back(std::move(entry));
    }

    // Removing all old entries before inserting the new ones keeps repeats within the text: "-A=1
    // -A=2" leaves two entries, and SFindDebugOption, searching from the back, answers with 2.
    auto &front = SDebugOptions().mSets.front();
    for (const auto &entry : collected)
        SRemoveDebugOption(entry.mKey, front);
    front.insert(front.end(), collected.begin(), collected.end());
}

void SLoadDebugOptions() {
    auto &store = SDebugOptions();
    if (store.mLoaded)
        return;
    // The flag is set early because SFindCurrentDebugOption, used below, finds nothing without it.
    // It also makes a second call do nothing.
    store.mLoaded = true;
    store.mSets.emplace_front();
    LOptionsHelper::LoadOptionText();
    LOptionsHelper::ParseOptionText(store.mOptionText);
    SInstallDebugOptionLookup(&lookupForLowerLayers);
    SNoteTraceDebugOptionsLoaded();

    // The values are names without their prefix: "-Trace=A,B" enables Trace::A and Trace::B. An
    // empty value ends the list, so "-Trace=A,,B" enables only Trace::A.
    if (const auto *trace = SFindCurrentDebugOption("Trace"))
        for (const auto &value : trace->mValues) {
            if (value.empty())
                break;
            SEnableTraceSwitch(("Trace::" + value).c_str());
        }
    // Here the values are full switch names, taken without a prefix.
    if (const auto *keys = SFindCurrentDebugOption("DebugKeys"))
        for (const auto &value : keys->mValues) {
            if (value.empty())
                break;
            SEnableTraceSwitch(value.c_str());
        }
    if (const auto *leaks = SFindCurrentDebugOption("MemoryLeaksFile"))
        SSetMemoryLeaksFile(leaks->mText.c_str());
}

// The pointer leads into the set, so it is good only while that entry stays where it is.
const TDebugOptionEntry *SFindDebugOption(const TDebugOptionSet &set, std::string_view name) {
    for (auto entry = set.rbegin(); entry != set.rend(); ++entry)
        if (equalsIgnoringCase(entry->mKey, name))
            return &*entry;
    return nullptr;
}

const TDebugOptionEntry *SFindCurrentDebugOption(std::string_view name) {
    const auto &store = SDebugOptions();
    if (!store.mLoaded || store.mSets.empty())
        return nullptr;
    return SFindDebugOption(store.mSets.front(), name);
}

// Positions count from 1: index 1 is the first value. An index outside the list, 0 and negative
// ones included, gives "" and not null.
const char *SDebugOptionValueAt(const TDebugOptionEntry &entry, std::int32_t index) {
    if (index < 1 || static_cast<size_t>(index) > entry.mValues.size())
        return "";
    return entry.mValues[static_cast<size_t>(index) - 1].c_str();
}

// Only the first value counts, and only "true" and "false" in any case are understood; "1" or
// "yes" gives the default.
bool SDebugOptionBool(const TDebugOptionEntry &entry, bool defaultValue) {
    if (entry.mValues.empty())
        return defaultValue;
    if (equalsIgnoringCase(entry.mValues.front(), "true"))
        return true;
    if (equalsIgnoringCase(entry.mValues.front(), "false"))
        return false;
    return defaultValue;
}

std::int32_t SDebugOptionInt(const TDebugOptionEntry &entry, std::int32_t defaultValue) {
    if (entry.mValues.empty() || entry.mValues.front().empty())
        return defaultValue;
    int value = 0;
    return SScanfCLocale(entry.mValues.front().c_str(), "%d", &value) == 1 ? value : defaultValue;
}

void SRemoveDebugOption(std::string_view key, TDebugOptionSet &set) {
    std::erase_if(set, [&](const TDebugOptionEntry &entry) { return equalsIgnoringCase(entry.mKey, key); });
}

// An entry of the same key is replaced, not joined, so afterwards the key occurs once in the front
// set.
void SSetDebugOption(const TDebugOptionEntry &entry) {
    auto &store = SDebugOptions();
    if (store.mSets.empty())
        store.mSets.emplace_front();
    auto &front = store.mSets.front();
    SRemoveDebugOption(entry.mKey, front);
    front.push_back(entry);
}

// Names starting with '_' or "log." need no entry in the list; "LOG.x" is known too, since the
// prefix is compared without regard to case.
bool SIsKnownDebugOption(std::string_view name) {
    if (!name.empty() && name.front() == '_')
        return true;
    for (const auto prefix : kKnownPrefixes)
        if (startsWithIgnoringCase(name, prefix))
            return true;
    return std::any_of(std::begin(kKnownOptions), std::end(kKnownOptions),
                       [&](std::string_view known) { return equalsIgnoringCase(known, name); });
}

void SApplyCommandLineDebugOptions(const TArgumentList &arguments) {
    // The parse is made only for its check: a malformed command line ends the process here, and
    // the parsed values are not used.
    SParseOptionsOrExit(arguments, boost::program_options::options_description());
    auto &store = SDebugOptions();
    const bool acceptanceTestRun = store.mLoaded && SFindCurrentDebugOption("AcceptanceTestsRun") != nullptr;
    // The acceptance-test option wins on each call. Without it, normal mode is set only while no
    // mode has been decided, so a later call keeps an earlier decision.
    if (acceptanceTestRun)
        store.mRunMode = kAcceptanceTestRunMode;
    else if (!store.mRunModeDecided)
        store.mRunMode = kNormalRunMode;
    store.mRunModeDecided = true;
}

std::int32_t SRunMode() { return SDebugOptions().mRunMode; }
bool SDebugOptionsLoaded() { return SDebugOptions().mLoaded; }
// The joined text of the files as read, before parsing. The pointer holds until the stored text
// changes.
const char *SDebugOptionText() { return SDebugOptions().mOptionText.c_str(); }
