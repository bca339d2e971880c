/*
 * Checks that the scanner's start-up installs its hooks and that its exit undoes a registration.
 * One test registers the preset reader, calls Exit and looks the reader up again. The other
 * prepares a home folder, an options file and a language file, goes through the start-up steps in
 * a child, then compares hook pointers or asks each hook for an answer fixed beforehand. Log lines
 * and user messages are captured for this, the messages through a global string.
 */
#include "scanner/ScannerHooks.h"

#include "appenv/AppEnv.h"
#include "appenv/ApplicationSetup.h"
#include "appenv/DebugOptions.h"
#include "appenv/FatalHandlers.h"
#include "appenv/Messages.h"
#include "appenv/TApplicationInfo.h"
#include "appenv/TPcAppEnv.h"
#include "appenv/ThreadState.h"
#include "diagnostics/crash_handling.h"
#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_startup.h"
#include "document/VersionStepQueries.h"
#include "library/LibrarySliceRoots.h"
#include "library/ReaderVersionLookup.h"
#include "library/TDatabaseControl.h"
#include "scanner/TVst3PresetMetadataReader.h"
#include "scanner/module_check_scope.h"
#include "shared/base/FatalExit.h"
#include "shared/base/TException.h"
#include "shared/database/LibrarySqlFunctions.h"
#include "shared/oxil-library/FolderProperties.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"
#include "shared/system/SystemRegistry.h"
#include "shared/system/TimerDispatch.h"
#include "streams/LanguageTexts.h"
#include "support/captured_lines.h"
#include "support/in_child.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// The name that the library's SQL functions give the key of the four-letter code.
std::string metadataKeyName(const char *code) {
    // An in-memory database is enough, since the query reads no table and only calls functions.
    sqlite3 *connection = nullptr;
    ::sqlite3_open(":memory:", &connection);
    // The functions must be registered before the prepare, because SQLite resolves function names
    // while it compiles the statement.
    SRegisterLibrarySqlFunctions(connection);
    sqlite3_stmt *statement = nullptr;
    ::sqlite3_prepare_v2(connection, "SELECT metadatakeyname(str2fourcc(?))", -1, &statement, nullptr);
    ::sqlite3_bind_text(statement, 1, code, -1, SQLITE_STATIC);
    std::string name;
    // SQLite owns the column's text and frees it with the statement, so it is copied into the
    // string before the finalize. Without a row the name stays empty and the caller's comparison
    // fails.
    if (::sqlite3_step(statement) == SQLITE_ROW)
        name = reinterpret_cast<const char *>(::sqlite3_column_text(statement, 0));
    ::sqlite3_finalize(statement);
    ::sqlite3_close(connection);
    return name;
}

// The message handler is a plain function pointer that can carry no state, so the text it receives
// is kept in a global.
std::string gShownMessage;
std::int32_t recordMessage(std::int32_t, const TString &, const TString &text, const char *, std::int32_t, bool) {
    gShownMessage = text.ToStdString();
    return 0;
}

void failIdleTask(void *) { throw TException(TText(u"idle task failed")); }

} // namespace

// The preset reader that the entry point registers at start-up is released by the orderly exit.
TEST(ScannerHooks, ExitReleasesThePresetReaderRegisteredAtStartUp) {
    SInstallScannerHooks();
    SRegisterVst3PresetMetadataReader();
    TMetadataReader *reader = SFindMetadataReader(kVst3PresetFileType);
    // The assertion ends the test on null, as typeid on a dereferenced null pointer would throw.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(typeid(*reader), typeid(TVst3PresetMetadataReader));
    Exit();
    EXPECT_EQ(SFindMetadataReader(kVst3PresetFileType), nullptr);
}

// The scanner's start, as its entry point makes it; then each hook that the start installed is asked
// something whose answer is known, so that a hook left out or installed the wrong way round shows.
TEST(ScannerHooks, EveryHookTheStartUpInstallsAnswersInAKnownState) {
    const auto home = zorvant::testing::FreshTestFolder();
    std::filesystem::create_directories(home);
    // The option is written in mixed case here and looked up below as "probeoption", so the check
    // also covers the difference in case.
    std::ofstream(home / "options.txt") << "-ProbeOption=probe-value\n";
    // Environment variables, hooks and the main-thread mark are process-wide, so they are changed
    // in a child and do not reach the other tests.
    zorvant::testing::InChild([&] {
        setenv("HOME", home.c_str(), 1);
        for (const char *name :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "ADDITIONALOXILDEBUGOPTIONS"})
            unsetenv(name);
        // Has to be set before SLoadDebugOptions, which finds the probe option through it.
        setenv("OXILDEBUGOPTIONS", (home / "options.txt").c_str(), 1);
        SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
        NAppEnv::SSetupEnvironment(TApplicationInfo("Oxil", "12.0"));
        SMarkMainThread();
        SLoadDebugOptions();
        SApplyCommandLineDebugOptions({"/bin/prog"});
        SSetMessageHandler(&SDefaultErrorHook);
        const std::filesystem::path logFolder(NAppEnv::SLogFilesFolder().u8string());
        std::filesystem::create_directories(logFolder);
        // Written before the framework is set up, so that the language check below can expect
        // "DE".
        std::ofstream(logFolder / "Language.cfg") << "DE";
        SSetUpScannerFramework();

        const auto option = SLookupDebugOption("probeoption");
        ASSERT_TRUE(option);
        EXPECT_EQ(option->mText, "probe-value");

        // The exception is only constructed, never thrown: construction alone has to log the line.
        // The inner block ends the capture before the lines are searched.
        auto lines =
            std::make_shared<zorvant::testing::CapturedLines>(zorvant::testing::CapturedLines::LineEnds::dropped);
        {
            zorvant::logging::LineCapture capture(lines);
            (void)TException(TText(u"probe exception"));
        }
        EXPECT_NE(std::find(lines->mLines.begin(), lines->mLines.end(), "Exception: probe exception"),
                  lines->mLines.end());

        // These hooks are only compared by address, as calling them could end the child.
        EXPECT_EQ(SGetFatalErrorHook(), &SAbortWithMessage);
        EXPECT_EQ(SGetExitHook(), &SForceCrashDump);
        EXPECT_EQ(SGetCommitGate(), &NPlugins::SHoldWhileTheRunEndsAsCrash);
        EXPECT_TRUE(SIsNotAcceptanceTestRun());
        EXPECT_EQ(SCurrentLanguage().ToStdString(), "DE");

        // An idle task's exception reaches the user as a message.
        SSetMessageHandler(&recordMessage);
        const TTimerCallback failing{&failIdleTask, &failIdleTask, nullptr};
        SAddIdleTask(failing);
        SRunIdleTasks();
        // Removed by an equal callback value, so that the failing task is not left registered for
        // later idle runs.
        SRemoveIdleTask(failing);
        EXPECT_EQ(gShownMessage, "idle task failed");
        SSetMessageHandler(&SDefaultErrorHook);

        // The scanner is not the host application: it makes no dumps, and the dump's name would come
        // from its own records.
        EXPECT_FALSE(SIsCrashDumpApplication());
        EXPECT_TRUE(
            SCrashDumpFileName().filename().string().starts_with(std::string(SApplicationInfo().GetFileStem()) + "_"));

        EXPECT_NE(SFindMetadataReader(kFolderFileType), nullptr);
        EXPECT_EQ(SLookupReaderVersion(kVst3PresetFileType), TVst3PresetMetadataReader::kVersion);
        EXPECT_EQ(SSliceRootFolder(TString(u"pack")), std::nullopt);
        EXPECT_EQ(metadataKeyName("Keyw"), "keyword");
        EXPECT_EQ(NDocumentVersions::SCurrentDocumentVersion(), 12049);
        // No database is open, so the plug-in table knows no class.
        EXPECT_EQ(TVst3PresetMetadataReader::DeviceTypeFromLibrary(Steinberg::FUID::fromWords(1, 2, 3, 4)), 0);
        Exit();
    });
}
