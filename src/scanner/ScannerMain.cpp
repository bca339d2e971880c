#include "scanner/ScannerMain.h"

#include "appenv/ApplicationSetup.h"
#include "appenv/CommandLineOptions.h"
#include "appenv/DebugOptions.h"
#include "appenv/LoggingOptions.h"
#include "appenv/Messages.h"
#include "appenv/StartupDebugOptions.h"
#include "appenv/TApplicationInfo.h"
#include "appenv/TPcAppEnv.h"
#include "appenv/ThreadState.h"
#include "diagnostics/log_config.h"
#include "diagnostics/log_line.h"
#include "diagnostics/log_startup.h"
#include "diagnostics/outside_text.h"
#include "document/TCompoundMetadataExtractorRegistry.h"
#include "library/TDatabaseControl.h"
#include "scanner/ScannerCommandLine.h"
#include "scanner/ScannerHooks.h"
#include "scanner/library_file_identity.h"
#include "scanner/module_check_scope.h"
#include "scanner/plugin_crash_record_file.h"
#include "scanner/scanner_descriptors.h"
#include "scanner/vst2_scan.h"
#include "scanner/vst3_scan.h"
#include "shared/base/TException.h"
#include "shared/oxil-library/LFileSystem.h"

#include <functional>
#include <optional>
#include <string>

namespace po = boost::program_options;
using namespace zorvant::logging;

namespace {

LogLine errorLine() { return openLine(kError, "cerr"); }

void configureConsoleCategories() {
    configureLogger("cerr", {{kToStderr, true}, {kLevel, int32_t(kInfo)}, {kPattern, std::string("%l: %v")}});
    configureLogger("cout", {{kToStdout, true}, {kLevel, int32_t(kInfo)}, {kPattern, std::string("%v")}});
}

void configureScanCategory(bool verbose) {
    configureLogger("plugscan", {{kToStdout, verbose}, {kLevel, int32_t(kInfo)}});
}

using TScan = std::function<void(IFileSystemPlugins &plugins, bool reset, const std::vector<TPluginFolder> &folders)>;

enum class TScanOutcome {
    kNotAsked, // the option gave no folder item
    kRan,      // also when it failed for a reason of its own
    kLibraryFailed,
};

// One format's scan when its option gave at least one folder item, with the plug-in interface held
// for the call; a TException is reported on "cerr". One that says the library cannot take writes (a
// read-only file, a full disk, an I/O error) ends the run: the other scan could store nothing either,
// and the host must not take an empty result for a scan.
TScanOutcome runScan(const po::variables_map &options, const std::string &format, const char *failedText,
                     const TScan &scan) {
    const std::vector<TPluginFolder> folders = SPluginPaths(options, format);
    if (folders.empty())
        return TScanOutcome::kNotAsked;
    auto plugins = LFileSystem::Instance()->GetPluginsInterface();
    try {
        scan(*plugins, SResetRequested(options, format), folders);
    } catch (const TException &exception) {
        errorLine() << failedText << outsideText(exception.GetMessage());
        if (SIsLibraryWriteFailure(exception))
            return TScanOutcome::kLibraryFailed;
    }
    return TScanOutcome::kRan;
}

// A library whose connection no longer reads its file (plug-in code closed the scanner's file
// descriptors) takes nothing more, while the file is sound: the run stops there, like a library that
// cannot take writes.
bool libraryLost() {
    if (!LFileSystem::Instance()->IsDatabaseConnectionLost())
        return false;
    errorLine() << "The scan stops: the library database can no longer be read through its connection; the file "
                   "is left as it is";
    return true;
}

// False when the library failed under a scan or was lost.
bool runScans(const po::variables_map &options, IRunContext &runContext) {
    const TScanOutcome vst3 =
        runScan(options, "vst3", "Scanning VST3 failed: ",
                [&](IFileSystemPlugins &plugins, bool reset, const std::vector<TPluginFolder> &folders) {
                    SScanVst3(runContext, plugins, reset, folders);
                });
    if (libraryLost() || vst3 == TScanOutcome::kLibraryFailed)
        return false;
    const TString language =
        options.count("lang") ? TString::FromUtf8(options["lang"].as<std::string>()) : TString(u"EN");
    const TScanOutcome vst2 =
        runScan(options, "vst2", "Scanning VST2 failed: ",
                [&](IFileSystemPlugins &plugins, bool reset, const std::vector<TPluginFolder> &folders) {
                    SScanVst2(runContext, plugins, reset, language, folders);
                });
    return !libraryLost() && vst2 != TScanOutcome::kLibraryFailed;
}

// The environment makes the host's folders at start. One it cannot make (a restrictive umask leaves a
// folder it has just made without the right to enter or write it) ends the set-up with a TException,
// which nothing would catch. The scanner needs none of these folders for a scan: it goes on without
// them, as on a machine whose home folder cannot be written, and warns once the console can show it.
bool setUpEnvironment() {
    const TApplicationInfo host("Oxil", "12.0");
    try {
        NAppEnv::SSetupEnvironment(host);
        return true;
    } catch (const TException &) {
        NAppEnv::SSetupEnvironmentWithoutSystemFolders(host);
        return false;
    }
}

} // namespace

int SScannerMain(int argumentCount, const char16_t *const *arguments) {
    SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
    const bool environmentFolders = setUpEnvironment();

    TScannerOptionDescriptions descriptions;

    // Nothing is reported before logging and the console categories exist.
    const TArgumentList utf8Arguments = SWithEmptyDatabaseValues(SArgumentsToUtf8(argumentCount, arguments));
    po::variables_map options;
    std::optional<std::string> parseError;
    try {
        options = SParseOptions(utf8Arguments, descriptions.mValid, false);
    } catch (const po::error &error) {
        parseError = error.what();
    }

    SMarkMainThread();
    SLoadDebugOptions();
    SApplyCommandLineDebugOptions(utf8Arguments);
    SApplyStartupDebugOptions();
    SSetMessageHandler(&SDefaultErrorHook);

    const std::filesystem::path logFile =
        SLogFilePath(std::filesystem::path(NAppEnv::SLogFilesFolder().u8string()), "VudivaVadezaz.txt");
    SStartLogging(SParseOptionsOrExit(utf8Arguments, zorvant::logging::loggingOptions()), logFile);
    configureConsoleCategories();
    if (!environmentFolders)
        openLine(kWarn, "cerr") << "AppEnv: the application's folders could not be made; the run goes on without "
                                   "them";

    if (parseError) {
        errorLine() << outsideText(*parseError);
        SPrintUsage(descriptions.mOwn);
        return 1;
    }
    if (options.count("help") || (!options.count("vst3") && !options.count("vst2"))) {
        SPrintUsage(descriptions.mValid);
        return 1;
    }
    // Such a channel id would only make the scan wait for a host that can never answer.
    if (options.count("cid")) {
        const std::string &channelId = options["cid"].as<std::string>();
        if (const std::optional<std::string> reason = SUnusableChannelIdReason(channelId)) {
            errorLine() << "Unusable channel id " << zorvant::filesystem::u8path(channelId) << ": " << *reason;
            return 1;
        }
    }
    const bool verbose = options.count("verbose") && options["verbose"].as<bool>();
    configureScanCategory(verbose);

    SSetUpScannerFramework();

    const zorvant::filesystem::path databasePath = SDatabasePath(options);
    if (databasePath.empty()) {
        errorLine() << "No database path";
        SPrintUsage(descriptions.mOwn);
        // The framework is up by now: end it in order too, so nothing is left running.
        SReleaseCompoundMetadataExtractorRegistry();
        Exit();
        return 1;
    }
    if (verbose)
        openLine(kInfo, "plugscan") << "Database: " << databasePath;

    std::unique_ptr<IRunContext> runContext = SCreateRunContext(options);
    int exitCode = 0;
    // A library that does not open, fails under a scan, is lost or is no longer at its path ends the run
    // with 1 and no "scan" "done": the host must not take what was stored for a whole scan.
    bool scanned = false;
    if (SOpenDatabase(databasePath)) {
        const TLibraryFileIdentity library(databasePath);
        NPlugins::SSetPluginCrashRecordFile(databasePath);
        SNoteScannerDescriptors(databasePath);
        scanned = runScans(options, *runContext) && library.StillNamesTheOpenedFile();
        SForgetScannerDescriptors();
    }
    if (scanned) {
        // A crash of plug-in code that ends the run meanwhile is no scan done.
        NPlugins::SHoldWhileTheRunEndsAsCrash();
        runContext->Send(TString(u"scan"), TString(u"done"));
    } else {
        exitCode = 1;
    }
    SReleaseCompoundMetadataExtractorRegistry();
    Exit();
    runContext.reset();
    return exitCode;
}
