/*
 * Runs the application's set-up and exit as a whole, with the start steps that must come before
 * them. Each scenario first sets the environment variables, loads the debug options and creates
 * the environment, then calls the set-up. Since all this is state of the whole process, and some
 * scenarios end the process, they run in children or as exit tests. Results are read from the
 * captured log lines, the recorded hook steps and the exit code.
 */
#include "appenv/ApplicationSetup.h"

#include "appenv/AppEnv.h"
#include "appenv/DebugOptions.h"
#include "appenv/FatalHandlers.h"
#include "appenv/Messages.h"
#include "appenv/ResourceManager.h"
#include "appenv/TApplicationInfo.h"
#include "appenv/TPcAppEnv.h"
#include "appenv/ThreadState.h"
#include "appenv/UrlSchemeHandlers.h"
#include "appenv_test_support.h"
#include "shared/base/FatalExit.h"
#include "shared/base/TException.h"
#include "shared/system/SystemRegistry.h"
#include "streams/LanguageTexts.h"
#include "support/fault_lines.h"

namespace {

// The hooks note their calls here in order. It stands outside the tests because a plain function
// used as a hook cannot capture a local.
std::vector<std::string> gSteps;

// Notes its step before throwing, so the test can tell that it ran and that the exit went on after
// it.
void prepareLibraryExitThrows() {
    gSteps.push_back("prepare");
    throw TException(TText(u"library busy"));
}

// The scanner's start: records, options (from the file, when one is named), environment, message handler.
void startLikeTheScanner(const std::filesystem::path &home, const std::filesystem::path &debugOptions = {}) {
    setenv("HOME", home.c_str(), 1);
    // Cleared before anything is loaded, so folders and options come from the given home and file
    // and not from the machine running the tests.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "OXILDEBUGOPTIONS",
                             "ADDITIONALOXILDEBUGOPTIONS"})
        unsetenv(name);
    if (!debugOptions.empty())
        setenv("OXILDEBUGOPTIONS", debugOptions.c_str(), 1);
    SSetThreadState(kMainThreadState);
    // Comes before the options are loaded, because the path of the default options file contains
    // the application's name.
    SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
    SLoadDebugOptions();
    // A command line with the program path alone adds no options of its own.
    SApplyCommandLineDebugOptions({"/bin/prog"});
    SInstallDefaultMessageHandler();
    NAppEnv::SSetupEnvironment(TApplicationInfo("Oxil", "12.0"));
}

} // namespace

TEST(SSetupApplication, SetUpThenExitInOrderWithAnExceptionLoggedOnce) {
    const auto home = appenv_test::freshFolder();
    appenv_test::inChild([&] {
        startLikeTheScanner(home);
        TApplicationSetupHooks hooks;
        hooks.mRegisterGenericFileComparator = [] { gSteps.push_back("comparator"); };
        hooks.mRegisterFolderMetadataReader = [] { gSteps.push_back("folder reader"); };
        hooks.mPrepareLibraryExit = &prepareLibraryExitThrows;
        hooks.mClearMetadataReaders = [] { gSteps.push_back("clear readers"); };
        // The hooks have to be in place before the set-up, which calls the first two of them.
        SSetApplicationSetupHooks(hooks);
        const auto setupLines = appenv_test::captured(SSetupApplication);
        EXPECT_NE(SExecutors(), nullptr);
        EXPECT_TRUE(AResourceManager::SGetDefault());
        EXPECT_TRUE(SUrlSchemeHandlers().Find(TString(u"mailto")));
        EXPECT_EQ(SGetFatalErrorHook(), &SAbortWithMessage);
        EXPECT_EQ(SEmergencyMemoryBlockCount(), 21845 + 1285 + 40 + 2);
        // Searched among all captured lines, since the set-up logs others and their order is not
        // what is tested.
        bool initLines = false;
        for (const auto &line : setupLines)
            initLines |= line.starts_with("Init: Physical RAM: ");
        EXPECT_TRUE(initLines);
        const auto exitLines = appenv_test::captured(Exit);
        // Counted and not just searched for: an exception logged twice on its way out would also
        // be a failure.
        std::size_t exitErrors = 0;
        for (const auto &line : exitLines)
            exitErrors += line == "Exit: library busy";
        EXPECT_EQ(exitErrors, 1u);
        EXPECT_EQ(SExecutors(), nullptr);
        // "clear readers" after "prepare" shows that the exception from the one hook did not keep
        // the exit from reaching the next.
        EXPECT_EQ(gSteps, (std::vector<std::string>{"comparator", "folder reader", "prepare", "clear readers"}));
    });
}

// After the set-up a normal run answers in the language of the log-files folder's "Language.cfg"
// before the system's; only the debug option "AcceptanceTestsRun" makes the run an acceptance-test
// run, which answers "EN".
TEST(SSetupApplication, OnlyTheAcceptanceTestOptionMakesAnAcceptanceTestRun) {
    struct Case {
        const char *mOptions;
        bool mNotAcceptanceTestRun;
        const char *mLanguage;
    };
    // The first case names an unrelated option, so having an options file at all is shown not to
    // be what matters.
    for (const Case &c : {Case{"-Other\n", true, "DE"}, Case{"-AcceptanceTestsRun\n", false, "EN"}}) {
        const auto home = appenv_test::freshFolder();
        appenv_test::writeFile(home / "options.txt", c.mOptions);
        appenv_test::inChild([&] {
            // These outrank LANG in the usual locale lookup. With them gone the system's language
            // is French, so neither "DE" nor "EN" can be a result of the system setting.
            for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
                unsetenv(name);
            setenv("LANG", "fr_FR.UTF-8", 1);
            startLikeTheScanner(home, home / "options.txt");
            // Written between the start and the set-up: the log folder is not known until the
            // environment exists, and the file must be there when the set-up runs.
            appenv_test::writeFile(std::filesystem::path(NAppEnv::SLogFilesFolder().u8string()) / "Language.cfg", "DE");
            appenv_test::captured(SSetupApplication);
            EXPECT_EQ(SIsNotAcceptanceTestRun(), c.mNotAcceptanceTestRun) << c.mOptions;
            EXPECT_EQ(SCurrentLanguage().ToStdString(), c.mLanguage) << c.mOptions;
        });
    }
}

TEST(FatalPaths, FatalErrorAfterTheSetUpLogsAndExitsWithOne) {
    const auto home = appenv_test::freshFolder();
    // The statement runs in a child process whose exit code and standard error are compared. The
    // captured lines are therefore sent to standard error, or the pattern would have nothing to
    // match.
    EXPECT_EXIT(
        {
            startLikeTheScanner(home);
            SSetupApplication();
            auto lines = std::make_shared<appenv_test::Lines>();
            lines->mToStderr = true;
            zorvant::logging::LineCapture capture(lines);
            zorvant::testing::RouteFaultLinesToStderr({"uncond-default"});
            FatalError(u"x");
        },
        ::testing::ExitedWithCode(1), "Exception: Fatal Error: x");
}

TEST(FatalPaths, AnUncaughtExceptionEndsThroughTheTerminateHandler) {
    const auto home = appenv_test::freshFolder();
    // The thrown value is a plain int, so the terminate handler must cope with something that is
    // no std::exception. Both lines have to appear next to each other and in this order.
    EXPECT_EXIT(
        {
            startLikeTheScanner(home);
            SSetupApplication();
            auto lines = std::make_shared<appenv_test::Lines>();
            lines->mToStderr = true;
            zorvant::logging::LineCapture capture(lines);
            zorvant::testing::RouteFaultLinesToStderr({"default", "uncond-default"});
            // Leaving a noexcept function is how an exception goes uncaught past the test framework.
            []() noexcept { std::rethrow_exception(std::make_exception_ptr(42)); }();
        },
        ::testing::ExitedWithCode(1), "FatalError: Uncaught exception\nException: Fatal Error: GTerminateHandler");
}
