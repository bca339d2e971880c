#include "appenv/ApplicationSetup.h"

#include "appenv/AppEnv.h"
#include "appenv/CommandLineOptions.h"
#include "appenv/DebugOptions.h"
#include "appenv/ExceptionLogging.h"
#include "appenv/Messages.h"
#include "appenv/ResourceManager.h"
#include "appenv/StartupDebugOptions.h"
#include "appenv/StartupInformation.h"
#include "appenv/TApplicationInfo.h"
#include "appenv/ThreadState.h"
#include "diagnostics/crash_handling.h"
#include "diagnostics/log_line.h"
#include "shared/base/FatalExit.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"
#include "shared/base/TPtr.h"
#include "shared/system/LExecutors.h"
#include "shared/system/ShellExecution.h"
#include "shared/system/SystemRegistry.h"
#include "streams/ALog.h"
#include "streams/AUsageDataWriter.h"

#include <cstdlib>
#include <exception>
#include <new>

namespace {

TApplicationSetupHooks gSetupHooks;
TShellOpenFunction gShellOpen = &SShellOpen;
TPtr<LExecutors> gExecutors;

// Each block's first 8 bytes point to the next one.
void *gEmergencyMemory = nullptr;

constexpr std::size_t kEmergencyBlockSizes[] = {120, 2040, 65500, 1047552};
constexpr std::size_t kEmergencyBytesPerSize = 2621440;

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

bool isNotAcceptanceTestRun() { return SRunMode() != kAcceptanceTestRunMode; }

} // namespace

void SSetApplicationSetupHooks(const TApplicationSetupHooks &hooks) { gSetupHooks = hooks; }

void SSetShellOpenFunction(TShellOpenFunction function) { gShellOpen = function; }

void SShellOpenUrl(const TString &url) {
    if (gShellOpen) {
        gShellOpen(url);
        return;
    }
    zorvant::logging::openLine(zorvant::logging::kWarn, zorvant::logging::defaultCategory())
        << "ShellOpen: no handler to open " << url;
}

void SInstallAppEnvHooks() {
    SInstallExceptionLoggingHooks();
    SSetDefaultFatalErrorHook(&SAbortWithMessage);
    SSetAcceptanceTestRunQuery(&isNotAcceptanceTestRun);
    TCrashHandlingHooks crashHooks;
    crashHooks.mIsOxilApplication = &isOxil;
    crashHooks.mTempFolder = &crashTempFolder;
    crashHooks.mFileTag = &crashFileTag;
    crashHooks.mFatalError = &crashFatalError;
    crashHooks.mLogFilteredMessage = &crashLogFiltered;
    SSetCrashHandlingHooks(crashHooks);
}

void SReserveEmergencyMemory() {
    for (const std::size_t size : kEmergencyBlockSizes) {
        const std::size_t count = kEmergencyBytesPerSize / size;
        for (std::size_t i = 0; i < count; ++i) {
            void *block = std::malloc(size);
            // The reserve need not be complete; a refused block is simply not kept.
            if (!block)
                break;
            *static_cast<void **>(block) = gEmergencyMemory;
            gEmergencyMemory = block;
        }
    }
}

void SReleaseEmergencyMemory() {
    while (gEmergencyMemory) {
        void *next = *static_cast<void **>(gEmergencyMemory);
        std::free(gEmergencyMemory);
        gEmergencyMemory = next;
    }
}

std::size_t SEmergencyMemoryBlockCount() {
    std::size_t count = 0;
    for (void *block = gEmergencyMemory; block; block = *static_cast<void **>(block))
        ++count;
    return count;
}

void SAbortWithMessage(std::u16string_view message) {
    SReleaseEmergencyMemory();
    const std::uint32_t state = SThreadState();
    if (state == kMainThreadState || (state & kFrameworkThreadBit) != 0) {
        SSendUsageDataText(SMakeAbortEvent(message));
        SLogMemoryUsage();
    }
    FatalError(message);
}

void GTerminateHandler() {
    {
        auto line = zorvant::logging::openErrorLine();
        if (line.isActive())
            line << "FatalError: Uncaught exception";
    }
    FatalError(u"GTerminateHandler");
}

void SOutOfMemoryNewHandler() { SFatalOutOfMemory(); }

void TUrlSchemeHandlers::Register(const TString &scheme, THandler handler) {
    mHandlers.emplace(scheme, std::move(handler));
}

const TUrlSchemeHandlers::THandler *TUrlSchemeHandlers::Find(const TString &scheme) const {
    const auto found = mHandlers.find(scheme);
    return found == mHandlers.end() ? nullptr : &found->second;
}

TUrlSchemeHandlers &SUrlSchemeHandlers() {
    static TUrlSchemeHandlers handlers;
    return handlers;
}

LExecutors *SExecutors() { return gExecutors.Get(); }

void SSetupApplication() {
    SInstallAppEnvHooks();
    SInstallCrashHandling();
    {
        zorvant::filesystem::path logFolder = NAppEnv::SLogFilesFolder();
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
        const auto environment = NAppEnv::SGetAppEnv();
        const zorvant::filesystem::path resources =
            environment ? environment->GetResourcesFolder() : zorvant::filesystem::path();
        AResourceManager::SSetDefault(TPtr<AResourceManager>(new AFileBasedResourceManager(resources)));
    }
    SCheckDebugOptions();
}

void Exit() {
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
    if (SIsOxilApplication())
        SRemoveCrashHandling();
}

std::vector<std::string> SArgumentsToUtf8(int count, const char16_t *const *arguments) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i)
        result.push_back(SWideToUtf8(arguments[i]));
    return result;
}

TString SStringFromWide(const char16_t *text) { return TString(text ? text : u""); }
