#pragma once
// Crash handling: every fault the program's code does not handle becomes a logged fatal error, and
// in the host application ("Oxil") one crash dump per process is written into a file made before
// anything could go wrong. Faults arrive as signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP) on
// an alternate stack and are named by the Windows exception codes the logs have always shown
// (SIGSEGV is EXCEPTION_ACCESS_VIOLATION); a pure virtual call arrives through __cxa_pure_virtual.
//
// In the scanner no dump file is made: a fault logs "Windows Exception: " and the code's name to
// "dev" and ends through the fatal-error handler with "Unhandled exception", exit code 1, leaving
// whatever the program was doing (a plug-in's scan state) unfinished.
//
// The application environment sits above this layer; it tells crash handling what it needs through
// TCrashHandlingHooks before SInstallCrashHandling.

#include "platform/signals.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct TCrashHandlingHooks {
    // Whether the application's name is "Oxil"; dumps are made only then. Absent: false.
    bool (*mIsOxilApplication)() = nullptr;
    // The application's temporary folder, created when missing.
    std::filesystem::path (*mTempFolder)() = nullptr;
    // The application information's file tag (name, "_", build version...).
    std::string (*mFileTag)() = nullptr;
    // The application environment's FatalError; never returns. Absent: SFatalError, which reaches the
    // installed fatal-error hook.
    void (*mFatalError)(std::u16string_view message) = nullptr;
    // The repeated-message filter. Absent: an info line "Exception: " and the message.
    void (*mLogFilteredMessage)(std::u16string_view message, std::u16string_view key) = nullptr;
};

void SSetCrashHandlingHooks(const TCrashHandlingHooks &hooks);

// Sees every fault signal first, on the faulting thread and inside the signal handler (so it may do
// only what is safe there), before the fault is logged and the process ends. It also sees a fatal
// error that no fault signal brought (an exception nothing caught, a pure virtual call), on the thread
// of the error, as a fault of signal 0 without an address. The scanner notes there whose code faulted.
// Absent (null, the initial state): nothing is called.
using TFaultObserver = void (*)(const zorvant::platform::fault_info &fault) noexcept;
void SSetFaultObserver(TFaultObserver observer);

inline constexpr std::int32_t kCrashDumpNormal = 0;
inline constexpr std::int32_t kCrashDumpMedium = 1;
inline constexpr std::int32_t kCrashDumpFull = 2;

// Once, on the main thread, early in the set-up.
void SInstallCrashHandling();
// At the orderly exit: in the host application, no more dumps and an unused dump file removed.
void SRemoveCrashHandling();
bool SIsCrashHandlingInstalled();
std::int32_t SCrashDumpType();

bool SIsCrashDumpApplication();
void SEnableCrashDumps(std::int32_t dumpType);
void SEnableCrashDumpsInHost(std::int32_t dumpType);
void SDisableCrashDumps();

// tag + "_" + local "YYYY_MM_DD__hh_mm_ss" + ".dmp" in the temporary folder.
std::filesystem::path SCrashDumpFileName();
const std::filesystem::path &SCrashDumpPath();
bool SCreateCrashDumpFile();
bool SHasCrashDumpFile();
// Closes the dump file and removes it when no dump was written.
void SCloseCrashDumpFile();
// Removes the empty dump files earlier runs left in the temporary folder.
void SDeleteEmptyCrashDumps();

// What a dump shows of an exception.
struct TCrashException {
    std::uint32_t mCode = 0;
    int mSignal = 0;
    int mSignalCode = 0;
    const void *mAddress = nullptr;
};

// Writes the dump once per process, when there is a dump file. Null: the state of the moment
// (or the exception the translator saw, when it saw one).
void SWriteCrashDump(const TCrashException *exception);
bool SCrashDumpWritten();
// The exit hook: tells the fault observer of a fatal error that no fault brought, then writes the
// dump of the moment where dumps are enabled.
void SForceCrashDump();
void SInstallCrashDumpExitHook();

bool SIsCrashDumpSuspended();
void SResumeCrashDumps();

// The texts a dump carries along, one section each; nothing in the scanner writes them.
std::array<std::string, 8> &SCrashLogTexts();

const char *SExceptionCodeName(std::uint32_t code);
bool SIsFatalExceptionCode(std::uint32_t code);
// The Windows exception code a fault stands for.
std::uint32_t SExceptionCodeOfFault(zorvant::platform::fault_kind kind);

// Logs "Windows Exception: " with the code's name to "dev", then ends the process through the fatal-
// error handler with "Unhandled exception". Never returns.
[[noreturn]] void SStructuredExceptionTranslator(const TCrashException &exception);
const TCrashException *SGetSavedException();
// "Handle Exception: Pure virtual call" through the repeated-message filter, then the fatal error.
[[noreturn]] void SPureCallHandler();

// The folder named by the debug option "LogFilesDir", else the default.
std::filesystem::path SLogFilesFolderOr(const std::filesystem::path &defaultFolder);
