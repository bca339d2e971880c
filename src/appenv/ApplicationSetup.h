#pragma once
// The process-wide start and end of the framework: SSetupApplication once the records, the debug
// options, logging and the environment are in place; Exit once at the end. Also the fatal paths
// that the set-up installs (abort hook, terminate and out-of-memory handlers), the emergency
// memory reserve and the table of URL scheme handlers.
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class LExecutors;
template <class T> class TPtr;

// The steps that belong to layers above this one (file comparators, the folder metadata reader, the
// library front end); each is optional and runs where the set-up or the exit would have run it.
struct TApplicationSetupHooks {
    void (*mRegisterGenericFileComparator)() = nullptr;
    void (*mRegisterFolderMetadataReader)() = nullptr;
    // LFileSystem::PrepareExit; may throw TException, which Exit logs.
    void (*mPrepareLibraryExit)() = nullptr;
    void (*mClearMetadataReaders)() = nullptr;
};
void SSetApplicationSetupHooks(const TApplicationSetupHooks &hooks);

// Opens a URL with the desktop: SShellOpen (the registered schemes go to xdg-open) unless a test
// installs another. Set to null, a URL is logged and not opened.
using TShellOpenFunction = void (*)(const TString &url);
void SSetShellOpenFunction(TShellOpenFunction function);
void SShellOpenUrl(const TString &url);

// The hooks the lower layers call upwards through: the exception log, the fatal-error hook, crash
// handling's needs and the acceptance-test query. SSetupApplication installs them first; the entry
// point may do so earlier.
void SInstallAppEnvHooks();

void SSetupApplication();
void Exit();

[[noreturn]] void GTerminateHandler();
[[noreturn]] void SOutOfMemoryNewHandler();
[[noreturn]] void SAbortWithMessage(std::u16string_view message);

void SReserveEmergencyMemory();
void SReleaseEmergencyMemory();
// The number of blocks held, for tests.
std::size_t SEmergencyMemoryBlockCount();

class TUrlSchemeHandlers {
public:
    using THandler = std::function<void(const TString &url)>;
    // A scheme already in the table keeps its handler.
    void Register(const TString &scheme, THandler handler);
    const THandler *Find(const TString &scheme) const;

private:
    std::map<TString, THandler> mHandlers;
};
TUrlSchemeHandlers &SUrlSchemeHandlers();

// The executors the set-up made; null before and after.
LExecutors *SExecutors();

// One UTF-8 string per argument (SWideToUtf8 of CommandLineOptions.h for each).
std::vector<std::string> SArgumentsToUtf8(int count, const char16_t *const *arguments);
TString SStringFromWide(const char16_t *text);
