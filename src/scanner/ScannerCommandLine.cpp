/*
 * Turns the command line into what a run needs: the reset choice and folder items of each format,
 * the database path, the run context and the opened library. SWithEmptyDatabaseValues works on the
 * raw arguments, so it has to run before the parse; the functions that take the options map read
 * the parse's result. SUnusableChannelIdReason only looks at the file system and belongs before
 * SCreateRunContext, which connects and starts the context at once.
 */
#include "scanner/ScannerCommandLine.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "scanner/TNullRunContext.h"
#include "scanner/TRunContext.h"
#include "scanner/test_shortened_wait.h"
#include "shared/base/StringConversions.h"
#include "shared/base/TException.h"
#include "shared/filesystem/operations.h"
#include "shared/oxil-library/LFileSystem.h"
#include "shared/string/split.h"

#include <cstdint>
#include <sstream>
#include <string_view>

namespace po = boost::program_options;

namespace {
// Of the 80 columns at least 40 stay for the descriptions, however long the option names are.
constexpr unsigned kLineLength = 80;
constexpr unsigned kMinDescriptionWidth = 40;
} // namespace

TScannerOptionDescriptions::TScannerOptionDescriptions()
    : mOwn("VudivaVadezaz options", kLineLength, kMinDescriptionWidth),
      mValid("Valid options", kLineLength, kMinDescriptionWidth) {
    // clang-format off
    mOwn.add_options()
        ("help,h", "this help")
        ("cid", po::value<std::string>(), "communication channel id")
        ("db,d", po::value<std::string>(), "path to database")
        ("vst3", po::value<std::string>(), "paths to scan for vst3 plugins")
        ("vst2", po::value<std::string>(), "paths to scan for vst2 plugins")
        ("reset", po::value<std::string>(), "reset plugin data before scanning. Possible values: 'all', 'vst2', 'vst3'")
        ("lang,l", po::value<std::string>(), "language to use; defaults to 'EN'")
        ("verbose,v", po::bool_switch()->default_value(false), "verbose output");
    // clang-format on
    mValid.add(mOwn);
    // add() copies the group it is given, so the temporary may go, and mOwn had to hold its
    // options before it was added.
    mValid.add(po::options_description());
}

bool SResetRequested(const po::variables_map &options, const std::string &formatName) {
    if (!options.count("reset"))
        return false;
    const std::string &value = options["reset"].as<std::string>();
    // The value is compared whole: "vst2,vst3" matches neither format and resets nothing.
    return value == "all" || value == formatName;
}

std::vector<TPluginFolder> SPluginPaths(const po::variables_map &options, const std::string &optionName) {
    std::vector<TPluginFolder> folders;
    if (!options.count(optionName))
        return folders;
    const std::string &value = options[optionName].as<std::string>();
    for (std::string_view piece : zorvant::string::split(value, ",")) {
        // "a=/x=y" gives the domain "a" and the folder "/x=y". Without '=' the position is npos,
        // so the whole piece becomes the domain and the folder stays empty.
        const std::size_t equals = piece.find('=');
        TPluginFolder folder;
        folder.mDomain = TString::FromUtf8(piece.substr(0, equals));
        if (equals != std::string_view::npos)
            folder.mFolder = zorvant::filesystem::path(SUtf8ToWide(std::string(piece.substr(equals + 1))));
        folders.push_back(std::move(folder));
    }
    return folders;
}

std::vector<std::string> SWithEmptyDatabaseValues(std::vector<std::string> arguments) {
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (*it == "--db=") {
            *it = "--db";
            // insert may move the storage, so the iterator is taken anew. It then stands on the
            // empty value, which the loop steps over: "--db=", "--verbose" becomes "--db", "",
            // "--verbose".
            it = arguments.insert(it + 1, std::string());
        }
    }
    return arguments;
}

zorvant::filesystem::path SDatabasePath(const po::variables_map &options) {
    if (!options.count("db"))
        return {};
    // An empty value gives an empty path, the same answer as an absent option, so the caller has
    // one case to test.
    return zorvant::filesystem::path(SUtf8ToWide(options["db"].as<std::string>()));
}

void SPrintUsage(const po::options_description &description) {
    std::ostringstream text;
    text << description;
    zorvant::logging::openLine(zorvant::logging::kInfo, "cout") << text.str();
}

zorvant::process_control::Watchdog::Timeouts SRunContextTimeouts() {
    zorvant::process_control::Watchdog::Timeouts timeouts;
    timeouts.mLaunch = NPlugins::STestShortenedWait("ZRV_TEST_LAUNCH_TIMEOUT_MS", timeouts.mLaunch);
    return timeouts;
}

std::optional<std::string> SUnusableChannelIdReason(const std::string &channelId) {
    namespace fs = zorvant::filesystem;
    if (channelId.empty())
        return "it is empty";
    const fs::path socket = fs::u8path(channelId);
    std::error_code ec;
    switch (fs::status(socket, ec).type) {
    case fs::file_type::regular:
        return "it is a regular file";
    case fs::file_type::directory:
        return "it is a folder";
    // Only a missing path needs its folder looked at.
    case fs::file_type::not_found:
        break;
    default:
        return std::nullopt;
    }
    // A folder that is missing, or a file where the folder should be, never becomes the folder of a
    // socket while the scanner waits.
    const fs::path folder = socket.parent_path();
    // A bare name such as "chan" has no parent path, so there is no folder to test and the id
    // passes.
    if (folder.empty())
        return std::nullopt;
    const fs::file_type folderType = fs::status(folder, ec).type;
    if (folderType == fs::file_type::not_found || folderType == fs::file_type::regular)
        return "its folder does not exist";
    return std::nullopt;
}

std::unique_ptr<IRunContext> SCreateRunContext(const po::variables_map &options) {
    if (!options.count("cid"))
        return std::make_unique<TNullRunContext>();
    auto context = std::make_unique<TRunContext>(options["cid"].as<std::string>(), SRunContextTimeouts());
    // When the socket does not open, the constructor logs it and leaves no watchdog: Start then
    // does nothing and ShouldContinue stays true, so the scan runs without a link.
    context->Start();
    return context;
}

bool SOpenDatabase(const zorvant::filesystem::path &databasePath) {
    // Only a TException becomes false; any other exception passes on to the caller.
    try {
        LFileSystem::Instance()->OpenDatabase(databasePath.native(), 2, 1, 1);
        return true;
    } catch (const TException &exception) {
        zorvant::logging::openLine(zorvant::logging::kError, "cerr")
            << "Error opening Database: " << zorvant::logging::outsideText(exception.GetMessage());
        return false;
    }
}
