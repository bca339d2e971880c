/*
 * Brings up the process-wide services in a fixed order and takes part of them down again at exit.
 * Small adapter functions are handed to the lower layers first, then crash handling, the profiling
 * log and the terminate and new handlers follow, and the executors and the default resource
 * manager come late. Steps of higher layers run through gSetupHooks, so those hooks have to be set
 * before SSetupApplication. Folders come from the environment that is current when they are asked
 * for.
 */
#include "appenv/ApplicationSetup.h"

#include "appenv/AppEnv.h"
#include "appenv/DebugOptions.h"
#include "appenv/ExceptionLogging.h"
#include "appenv/FatalHandlers.h"
#include "appenv/Messages.h"
#include "appenv/ResourceManager.h"
#include "appenv/StartupDebugOptions.h"
#include "appenv/StartupInformation.h"
#include "appenv/TApplicationInfo.h"
#include "appenv/UrlSchemeHandlers.h"
#include "diagnostics/crash_handling.h"
#include "diagnostics/log_line.h"
#include "shared/base/FatalExit.h"
#include "shared/base/TException.h"
#include "shared/base/TPtr.h"
#include "shared/system/LExecutors.h"
#include "shared/system/SystemRegistry.h"
#include "shared/system/TimerDispatch.h"
#include "streams/ALog.h"
#include "streams/LanguageTexts.h"

#include <exception>
#include <new>

namespace {

TApplicationSetupHooks gSetupHooks;
TPtr<LExecutors> gExecutors;

// Asking for the temp folder also makes it when missing. The path goes over UTF-8 because crash
// handling takes the standard library's path type.
std::filesystem::path crashTempFolder() {
    const auto environment = NAppEnv::SGetAppEnv();
    if (!environment)
        return {};
    return std::filesystem::path(zorvant::filesystem::to_utf8(environment->GetTempFolder()));
}

std::string crashFileTag() { return SApplicationInfo().GetFileStem(); }

void crashFatalError(std::u16string_view message) { FatalError(message); }

void crashLogFiltered(std::u16string_view message, std::u16string_view key) {
    SLogFilteredMessage(TString(message), TString(key));
}

bool isOxil() { return SIsOxilApplication(); }

bool isAcceptanceTestRun() { return SRunMode() == kAcceptanceTestRunMode; }

zorvant::filesystem::path languageFileFolder() { return NAppEnv::SLogFilesFolder(); }

} // namespace

void SSetApplicationSetupHooks(const TApplicationSetupHooks &hooks) { gSetupHooks = hooks; }

// The adapters look up the environment only when called, so installing them before there is one is
// fine: crashTempFolder then answers with the empty path.
void SInstallAppEnvHooks() {
    SInstallExceptionLoggingHooks();
    SSetDefaultFatalErrorHook(&SAbortWithMessage);
    SSetIsAcceptanceTestRunQuery(&isAcceptanceTestRun);
    SSetLanguageFileFolderProvider(&languageFileFolder);
    SSetIdleTaskMessageHook(&SShowException);
    TCrashHandlingHooks crashHooks;
    crashHooks.mIsOxilApplication = &isOxil;
    crashHooks.mTempFolder = &crashTempFolder;
    crashHooks.mFileTag = &crashFileTag;
    crashHooks.mFatalError = &crashFatalError;
    crashHooks.mLogFilteredMessage = &crashLogFiltered;
    SSetCrashHandlingHooks(crashHooks);
}

LExecutors *SExecutors() { return gExecutors.Get(); }

void SSetupApplication() {
    SInstallAppEnvHooks();
    SInstallCrashHandling();
    SPrepareFatalError();
    {
        zorvant::filesystem::path logFolder = NAppEnv::SLogFilesFolder();
        // The preferences folder stands in when there is no state folder or the environment cannot
        // name one.
        if (logFolder.empty())
            logFolder = NAppEnv::SPreferencesFolder();
        SOpenProfilingLog(logFolder);
    }
    std::set_terminate(&GTerminateHandler);
    std::set_new_handler(&SOutOfMemoryNewHandler);
    SLogStartupInformation();
    SReserveEmergencyMemory();
    SInstallDefaultFatalErrorHook();
    if (gSetupHooks.mRegisterGenericFileComparator)
        gSetupHooks.mRegisterGenericFileComparator();
    if (gSetupHooks.mRegisterFolderMetadataReader)
        gSetupHooks.mRegisterFolderMetadataReader();
    for (const char16_t *scheme : {u"http", u"https", u"mailto"})
        SUrlSchemeHandlers().Register(TString(scheme), [](const TString &url) { SShellOpenUrl(url); });
    gExecutors = TPtr<LExecutors>(new LExecutors);
    {
        // The counted copy keeps the environment alive during the query. Without an environment
        // the manager is still made, on an empty path, so a default one is set either way.
        const auto environment = NAppEnv::SGetAppEnv();
        const zorvant::filesystem::path resources =
            environment ? environment->GetResourcesFolder() : zorvant::filesystem::path();
        AResourceManager::SSetDefault(TPtr<AResourceManager>(new AFileBasedResourceManager(resources)));
    }
    SCheckDebugOptions();
}

void Exit() {
    // The executors go before the library's exit step, and SExecutors gives null from here on.
    gExecutors = nullptr;
    if (gSetupHooks.mPrepareLibraryExit) {
        try {
            gSetupHooks.mPrepareLibraryExit();
        } catch (const TException &exception) {
            zorvant::logging::openErrorLine() << "Exit: " << exception.GetMessage();
        }
    }
    if (gSetupHooks.mClearMetadataReaders)
        gSetupHooks.mClearMetadataReaders();
    // Removal comes last, so the steps above still run under crash handling.
    if (SIsOxilApplication())
        SRemoveCrashHandling();
}
