/*
 * Maps process faults to Windows exception codes, writes at most one text dump and ends the
 * process. The dump file is created empty ahead of time, so the fault path finds an open
 * descriptor; closing deletes the file again if nothing was written. OnFault goes from observer to
 * dump to SStructuredExceptionTranslator, which saves the exception, logs it and ends with a fatal
 * error. SForceCrashDump, set as the exit hook, requests the dump at other exits. All of them
 * share the file-level state below, and the setup order matters: delete old empty dumps, name the
 * path, create the file.
 */
#include "diagnostics/crash_handling.h"

#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/fault_line.h"
#include "diagnostics/log_line.h"
#include "platform/dump_file.h"
#include "platform/signals.h"
#include "shared/base/AFileTypes.h"
#include "shared/base/FatalExit.h"
#include "shared/string/utf_conversion.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <strings.h>
#include <system_error>

namespace {

TCrashHandlingHooks gHooks;
std::atomic<TFaultObserver> gFaultObserver{nullptr};
std::int32_t gDumpType = kCrashDumpNormal;
std::filesystem::path gDumpPath;
// -1 means no dump file is open; writing and closing then do nothing.
int gDumpFile = -1;
// Set by the first dump and not cleared again, so a later request writes nothing and closing keeps
// the file.
std::atomic<bool> gDumpWritten{false};
// Once set by SForceCrashDump, it outranks both the suspension count and the list of fatal codes.
std::atomic<bool> gDumpEverything{false};
std::atomic<std::int32_t> gSuspensionCount{0};
std::atomic<bool> gInstalled{false};
bool gPureCallHandlerInstalled = false;
// Valid only while gHaveSavedException is true.
TCrashException gSavedException;
std::atomic<bool> gHaveSavedException{false};
// The file tag a dump starts with, made with the dump file: the dump is written from the fault path.
char gDumpTag[256] = {};

// Windows status codes. Faults arrive as platform fault kinds and are mapped to these, so log and
// dump name them as Windows would.
constexpr std::uint32_t kAccessViolation = 0xC0000005;
constexpr std::uint32_t kInPageError = 0xC0000006;
constexpr std::uint32_t kDatatypeMisalignment = 0x80000002;
constexpr std::uint32_t kBreakpoint = 0x80000003;
constexpr std::uint32_t kSingleStep = 0x80000004;
constexpr std::uint32_t kIllegalInstruction = 0xC000001D;
constexpr std::uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr std::uint32_t kStackOverflow = 0xC00000FD;
constexpr std::uint32_t kIntDivideByZero = 0xC0000094;
constexpr std::uint32_t kIntOverflow = 0xC0000095;
constexpr std::uint32_t kFltDenormalOperand = 0xC000008D;
constexpr std::uint32_t kFltDivideByZero = 0xC000008E;
constexpr std::uint32_t kFltInexactResult = 0xC000008F;
constexpr std::uint32_t kFltInvalidOperation = 0xC0000090;
constexpr std::uint32_t kFltOverflow = 0xC0000091;
constexpr std::uint32_t kFltUnderflow = 0xC0000093;
constexpr std::uint32_t kArrayBoundsExceeded = 0xC000008C;

const char16_t kUnhandledException[] = u"Unhandled exception";

bool IsOxil() { return gHooks.mIsOxilApplication != nullptr && gHooks.mIsOxilApplication(); }

// The host's hook goes first. If it is unset or returns, SFatalError takes over, which is what
// keeps the noreturn promise.
[[noreturn]] void EndWithFatalError(std::u16string_view message) {
    if (gHooks.mFatalError != nullptr) {
        gHooks.mFatalError(message);
    }
    SFatalError(message);
}

std::filesystem::path TempFolder() {
    return gHooks.mTempFolder != nullptr ? gHooks.mTempFolder() : std::filesystem::temp_directory_path();
}

std::string DumpExtension() {
    const auto &extensions = AFileTypes::GetExtensions(AFileTypes::kCrashLogFileType);
    std::string extension = extensions.empty() ? "dmp" : extensions.front();
    // Accepts both spellings from the file type table: "dmp" becomes ".dmp", and ".dmp" stays as
    // it is.
    return extension.front() == '.' ? extension : "." + extension;
}

const char *DumpTypeName(std::int32_t type) {
    return type == kCrashDumpFull ? "full" : type == kCrashDumpMedium ? "medium" : "normal";
}

void ReadDumpTypeOption() {
    // Reset before the lookup, so an absent or unrecognised option leaves the normal type even
    // after an earlier call chose another.
    gDumpType = kCrashDumpNormal;
    const auto option = SLookupDebugOption("_DumpType");
    if (!option) {
        return;
    }
    const std::string &value = option->mText;
    if (strcasecmp(value.c_str(), "medium") == 0) {
        gDumpType = kCrashDumpMedium;
    } else if (strcasecmp(value.c_str(), "full") == 0) {
        gDumpType = kCrashDumpFull;
        zorvant::logging::openLine(zorvant::logging::kWarn, "default")
            << "Quarry: WARNING: Full crash dumps enabled. Such a dump includes your "
            << "document, undo history, and personally identifyable information. Do not "
            << "share such a dump openly.";
    } else {
        zorvant::logging::openLine(zorvant::logging::kInfo, "default") << "Quarry: Unrecognised dump type: " << value;
    }
}

void OnFault(const zorvant::platform::fault_info &fault) {
    if (const TFaultObserver observer = gFaultObserver.load()) {
        observer(fault);
    }
    TCrashException exception;
    exception.mCode = SExceptionCodeOfFault(fault.kind);
    exception.mSignal = fault.signal;
    exception.mSignalCode = fault.code;
    exception.mAddress = fault.address;
    // First what the vectored handler did in the host: the dump, with the faulting state.
    if (gDumpEverything.load() || (gSuspensionCount.load() <= 0 && SIsFatalExceptionCode(exception.mCode))) {
        SWriteCrashDump(gHaveSavedException.load() ? &gSavedException : &exception);
    }
    SStructuredExceptionTranslator(exception);
}

// Replaces the buffer's content, with the value padded to 16 digits: 0x10 with "Address: " gives
// "Address: 0x0000000000000010".
void AppendHex(char *buffer, std::size_t size, const char *label, std::uintptr_t value) {
    std::snprintf(buffer, size, "%s0x%016lx\n", label, static_cast<unsigned long>(value));
}

} // namespace

void SSetCrashHandlingHooks(const TCrashHandlingHooks &hooks) { gHooks = hooks; }

void SSetFaultObserver(TFaultObserver observer) { gFaultObserver.store(observer); }

void SInstallCrashHandling() {
    ReadDumpTypeOption();
    zorvant::platform::prepare_backtrace();
    zorvant::platform::install_fault_handlers(OnFault);
    // From here on __cxa_pure_virtual goes to SPureCallHandler instead of the runtime-like
    // message.
    gPureCallHandlerInstalled = true;
    if (IsOxil()) {
        // Clearing comes before creating, since the new file is itself empty and carries the dump
        // extension, so the sweep could take it for a leftover. The name comes before the creation
        // because SCreateCrashDumpFile opens whatever gDumpPath holds.
        SDeleteEmptyCrashDumps();
        SCrashDumpFileName();
        SCreateCrashDumpFile();
    }
    // Set for every application, but without an open dump file SWriteCrashDump returns at once.
    SSetExitHook(SForceCrashDump);
    gInstalled.store(true);
    // The Windows error mode (no fault dialog boxes) has no counterpart: a fault here never shows one.
}

// Closing here is what lets an orderly shutdown leave no dump: the descriptor becomes -1, so a
// later SForceCrashDump from the exit hook finds nothing to write to. The fault handlers stay
// installed.
void SRemoveCrashHandling() {
    if (IsOxil()) {
        SCloseCrashDumpFile();
    }
}

bool SIsCrashHandlingInstalled() { return gInstalled.load(); }

std::int32_t SCrashDumpType() { return gDumpType; }

bool SIsCrashDumpApplication() { return IsOxil(); }

// Sets up dumps whatever the application is, with the type given by the caller instead of the
// debug option. It sets neither the exit hook, for which there is SInstallCrashDumpExitHook, nor
// the flag behind SIsCrashHandlingInstalled.
void SEnableCrashDumps(std::int32_t dumpType) {
    gDumpType = dumpType;
    SDeleteEmptyCrashDumps();
    SCrashDumpFileName();
    SCreateCrashDumpFile();
    zorvant::platform::prepare_backtrace();
    if (!zorvant::platform::fault_handlers_installed()) {
        zorvant::platform::install_fault_handlers(OnFault);
    }
}

void SEnableCrashDumpsInHost(std::int32_t dumpType) {
    if (IsOxil()) {
        SEnableCrashDumps(dumpType);
    }
}

void SDisableCrashDumps() { SCloseCrashDumpFile(); }

// Builds a new name from tag, local time and extension, as tag_YYYY_MM_DD__HH_MM_SS.ext, and
// stores it in gDumpPath. Each call takes the current time, so a call after the file was created
// would make gDumpPath name a different file from the open one; SCrashDumpPath reads without
// changing it.
std::filesystem::path SCrashDumpFileName() {
    const time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y_%m_%d__%H_%M_%S", &local);
    const std::string tag = gHooks.mFileTag != nullptr ? gHooks.mFileTag() : std::string("VudivaVadezaz");
    gDumpPath = TempFolder() / (tag + "_" + stamp + DumpExtension());
    return gDumpPath;
}

const std::filesystem::path &SCrashDumpPath() { return gDumpPath; }

// Needs gDumpPath set by SCrashDumpFileName. The result is false when the file could not be
// created; the descriptor is then negative and later writes are skipped.
bool SCreateCrashDumpFile() {
    const std::string tag = gHooks.mFileTag != nullptr ? gHooks.mFileTag() : std::string();
    // One byte stays free for the terminator, so a tag is cut after 255 bytes.
    const std::size_t length = std::min(tag.size(), sizeof gDumpTag - 1);
    tag.copy(gDumpTag, length);
    gDumpTag[length] = '\0';
    gDumpFile = zorvant::platform::create_dump_file(gDumpPath.c_str());
    return gDumpFile >= 0;
}

bool SHasCrashDumpFile() { return gDumpFile >= 0; }

void SCloseCrashDumpFile() {
    if (gDumpFile < 0) {
        return;
    }
    zorvant::platform::close_dump_file(gDumpFile);
    gDumpFile = -1;
    // An unused file would be left behind empty, so it is removed; a failure to remove it is
    // ignored.
    if (!gDumpWritten.load()) {
        std::error_code ignored;
        std::filesystem::remove(gDumpPath, ignored);
    }
}

void SDeleteEmptyCrashDumps() {
    std::error_code error;
    const std::filesystem::path folder = TempFolder();
    // The error_code form does not throw for a folder that cannot be opened: the loop is skipped
    // and the warning below reports it.
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::directory_entry &entry = *entries;
        const std::string name = entry.path().filename().string();
        // Kept apart from the loop's error, so one entry that cannot be examined is skipped
        // without ending the scan.
        std::error_code entryError;
        if (name.empty() || name.front() == '.' || !entry.is_regular_file(entryError)) {
            continue;
        }
        const std::u16string widePath = zorvant::string::utf8_to_utf16(entry.path().string());
        if (AFileTypes::FileTypeFromPathAllTypes(widePath) != AFileTypes::kCrashLogFileType) {
            continue;
        }
        // Only files of exactly zero bytes go; a dump with content is kept, and so is a file whose
        // size cannot be read.
        if (entry.file_size(entryError) != 0 || entryError) {
            continue;
        }
        std::filesystem::remove(entry.path(), error);
    }
    if (error) {
        zorvant::logging::openLine(zorvant::logging::kWarn, "default")
            << "Oxil: While deleting empty crash dump files an error occurred: " << error.message();
    }
}

void SWriteCrashDump(const TCrashException *exception) {
    // The order of the tests matters: without an open file the flag stays untouched, so a dump is
    // still possible once a file exists. The exchange lets a single caller through when several
    // threads get here together.
    if (gDumpFile < 0 || gDumpWritten.exchange(true)) {
        return;
    }
    // Exit paths pass null; if a fault was saved before, the dump still describes it instead of
    // "state at exit".
    if (exception == nullptr && gHaveSavedException.load()) {
        exception = &gSavedException;
    }
    // A text dump of our own: what happened, where, and the stack of the thread that saw it.
    char line[256];
    const int fd = gDumpFile;
    zorvant::platform::write_dump_text(fd, "Crash dump");
    if (gDumpTag[0] != '\0') {
        zorvant::platform::write_dump_text(fd, " of ");
        zorvant::platform::write_dump_text(fd, gDumpTag);
    }
    std::snprintf(line, sizeof line, "\nDump type: %s\n", DumpTypeName(gDumpType));
    zorvant::platform::write_dump_text(fd, line);
    if (exception != nullptr) {
        std::snprintf(line, sizeof line, "Exception: %s (0x%08X)\nSignal: %d, code %d\n",
                      SExceptionCodeName(exception->mCode), exception->mCode, exception->mSignal,
                      exception->mSignalCode);
        zorvant::platform::write_dump_text(fd, line);
        AppendHex(line, sizeof line, "Address: ", reinterpret_cast<std::uintptr_t>(exception->mAddress));
        zorvant::platform::write_dump_text(fd, line);
    } else {
        zorvant::platform::write_dump_text(fd, "Exception: none (state at exit)\n");
    }
    zorvant::platform::write_dump_text(fd, "Backtrace:\n");
    zorvant::platform::write_backtrace(fd);
    const auto &texts = SCrashLogTexts();
    // All eight slots are written, empty ones too, so a stream's number is its index in the array.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::snprintf(line, sizeof line, "User stream %zu:\n", i);
        zorvant::platform::write_dump_text(fd, line);
        zorvant::platform::write_dump_text(fd, texts[i]);
        zorvant::platform::write_dump_text(fd, "\n");
    }
}

bool SCrashDumpWritten() { return gDumpWritten.load(); }

void SForceCrashDump() {
    // Without a saved fault the observer gets an empty fault_info, so it is also told of exits
    // that no fault caused. With a saved one this call is left out, as OnFault has its own.
    if (!gHaveSavedException.load()) {
        if (const TFaultObserver observer = gFaultObserver.load()) {
            observer(zorvant::platform::fault_info{});
        }
    }
    // Lifts suspension for faults that come after this point. The dump itself does not check
    // suspension and is written either way, unless one was written before or no file is open.
    gDumpEverything.store(true);
    SWriteCrashDump(nullptr);
}

void SInstallCrashDumpExitHook() { SSetExitHook(SForceCrashDump); }

bool SIsCrashDumpSuspended() { return gSuspensionCount.load() > 0; }

// Lowers the count by one; SIsCrashDumpSuspended stays true until it reaches zero.
void SResumeCrashDumps() { gSuspensionCount.fetch_sub(1); }

std::array<std::string, 8> &SCrashLogTexts() {
    // Never destroyed: a dump may be written while exit destroys the static objects.
    static auto &texts = *new std::array<std::string, 8>;
    return texts;
}

// Returns string literals and never null, so the result can go straight to a %s on the fault path.
// It knows more codes than SExceptionCodeOfFault produces.
const char *SExceptionCodeName(std::uint32_t code) {
    switch (code) {
    case 0x80000001:
        return "EXCEPTION_GUARD_PAGE";
    case 0x80000002:
        return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case 0x80000003:
        return "EXCEPTION_BREAKPOINT";
    case 0x80000004:
        return "EXCEPTION_SINGLE_STEP";
    case 0x80000029:
        return "STATUS_UNWIND_CONSOLIDATE";
    case 0xC0000005:
        return "EXCEPTION_ACCESS_VIOLATION";
    case 0xC0000006:
        return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC0000008:
        return "EXCEPTION_INVALID_HANDLE";
    case 0xC000001D:
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case 0xC0000025:
        return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case 0xC0000026:
        return "EXCEPTION_INVALID_DISPOSITION";
    case 0xC000008C:
        return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case 0xC000008D:
        return "EXCEPTION_FLT_DENORMAL_OPERAND";
    case 0xC000008E:
        return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case 0xC000008F:
        return "EXCEPTION_FLT_INEXACT_RESULT";
    case 0xC0000090:
        return "EXCEPTION_FLT_INVALID_OPERATION";
    case 0xC0000091:
        return "EXCEPTION_FLT_OVERFLOW";
    case 0xC0000092:
        return "EXCEPTION_FLT_STACK_CHECK";
    case 0xC0000093:
        return "EXCEPTION_FLT_UNDERFLOW";
    case 0xC0000094:
        return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case 0xC0000095:
        return "EXCEPTION_INT_OVERFLOW";
    case 0xC0000096:
        return "EXCEPTION_PRIV_INSTRUCTION";
    case 0xC00000FD:
        return "EXCEPTION_STACK_OVERFLOW";
    default:
        return "unknown";
    }
}

// Decides whether a code is worth a dump, not whether the process survives: OnFault ends it in
// both cases. An illegal instruction (0xC000001D), for instance, is not listed, so by default it
// is logged and ends the process without a dump at that point.
bool SIsFatalExceptionCode(std::uint32_t code) {
    if (gDumpEverything.load()) {
        return true;
    }
    if (gSuspensionCount.load() > 0) {
        return false;
    }
    switch (code) {
    case 0xC0000005:
    case 0xC0000006:
    case 0xC0000025:
    case 0xC0000026:
    case 0x80000001:
    case 0x80000002:
    case 0xC000008C:
    case 0xC0000092:
    case 0xC0000094:
    case 0xC00000FD:
        return true;
    default:
        return false;
    }
}

std::uint32_t SExceptionCodeOfFault(zorvant::platform::fault_kind kind) {
    using zorvant::platform::fault_kind;
    // No default case, so a compiler can warn when a new fault kind is left out. The return after
    // the switch covers values outside the enumeration.
    switch (kind) {
    case fault_kind::access_violation:
        return kAccessViolation;
    case fault_kind::stack_overflow:
        return kStackOverflow;
    case fault_kind::misaligned_access:
        return kDatatypeMisalignment;
    case fault_kind::in_page_error:
        return kInPageError;
    case fault_kind::int_divide_by_zero:
        return kIntDivideByZero;
    case fault_kind::int_overflow:
        return kIntOverflow;
    case fault_kind::float_divide_by_zero:
        return kFltDivideByZero;
    case fault_kind::float_overflow:
        return kFltOverflow;
    case fault_kind::float_underflow:
        return kFltUnderflow;
    case fault_kind::float_inexact:
        return kFltInexactResult;
    case fault_kind::float_subscript:
        return kArrayBoundsExceeded;
    case fault_kind::float_invalid:
        return kFltInvalidOperation;
    case fault_kind::float_other:
        // A SIGFPE without a cause (raised by hand): of the floating-point codes only this one is left.
        return kFltDenormalOperand;
    case fault_kind::illegal_instruction:
        return kIllegalInstruction;
    case fault_kind::privileged_instruction:
        return kPrivilegedInstruction;
    case fault_kind::breakpoint:
        return kBreakpoint;
    case fault_kind::single_step:
        return kSingleStep;
    }
    return kAccessViolation;
}

void SStructuredExceptionTranslator(const TCrashException &exception) {
    // The data is stored before the flag, so whoever reads the flag as true also sees this
    // exception's fields.
    gSavedException = exception;
    gHaveSavedException.store(true);
    zorvant::logging::FaultLine(zorvant::logging::kError, "dev")
        << "Windows Exception: " << SExceptionCodeName(exception.mCode);
    EndWithFatalError(kUnhandledException);
}

const TCrashException *SGetSavedException() { return gHaveSavedException.load() ? &gSavedException : nullptr; }

void SPureCallHandler() {
    // Runs before the logging, so a thread that does not get the claim goes into the wait first.
    if (!zorvant::platform::claim_process_end()) {
        zorvant::platform::wait_for_process_end();
    }
    const std::u16string_view message = u"Handle Exception: Pure virtual call";
    // The host's logger replaces the plain log line rather than adding to it.
    if (gHooks.mLogFilteredMessage != nullptr) {
        gHooks.mLogFilteredMessage(message, message);
    } else {
        zorvant::logging::openLine(zorvant::logging::kInfo, "default") << "Exception: " << message;
    }
    EndWithFatalError(kUnhandledException);
}

std::filesystem::path SLogFilesFolderOr(const std::filesystem::path &defaultFolder) {
    // An option that is present but empty counts as absent.
    if (const auto option = SLookupDebugOption("LogFilesDir"); option && !option->mText.empty()) {
        return std::filesystem::path(option->mText);
    }
    return defaultFolder;
}

// The C++ runtime calls this for a pure virtual call. Before crash handling is installed it behaves
// as the runtime's own: a message on standard error and terminate.
extern "C" void __cxa_pure_virtual() {
    // SPureCallHandler ends in a noreturn call, so the lines below run only while the flag is
    // still false.
    if (gPureCallHandlerInstalled) {
        SPureCallHandler();
    }
    std::fputs("pure virtual method called\n", stderr);
    std::terminate();
}
