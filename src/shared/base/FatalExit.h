#pragma once
// The fatal exit: the few operations that end the process at once with exit code 1, without
// unwinding and without returning. Every fatal condition of the framework ends here, the
// allocator's among them, which is why nothing here throws, takes a lock or allocates.
//
// The fatal-error hook is how a higher layer gets to see a fatal message before the end: the
// application environment names its handler (the one that logs and shows the message) with
// SSetDefaultFatalErrorHook and its set-up installs it with SInstallDefaultFatalErrorHook. Until
// then a fatal error ends the process silently.

#include <cstddef>
#include <cstdint>
#include <string_view>

using TFatalErrorHook = void (*)(std::u16string_view message);
using TExitHook = void (*)();
using TDocumentStepHook = std::intptr_t (*)(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d);

// Ends the process with exit code 1; a trap should that ever return.
[[noreturn]] void STerminateProcess() noexcept;

// Runs the fatal-error hook once, if one is installed, then ends the process with exit code 1.
// The hook is replaced by SForceCrash before it runs, so a hook that fails fatally itself crashes
// instead of entering the hook again.
[[noreturn]] void SFatalError(std::u16string_view message) noexcept;

// SFatalError with "Out of memory": the framework's allocations end here instead of throwing.
[[noreturn]] void SFatalOutOfMemory() noexcept;

// malloc that never returns null: a refused request is SFatalOutOfMemory.
void *SAllocateOrDie(std::uint64_t byteCount) noexcept;

// Runs the exit hook (crash handling writes its dump there), then ends the process with exit code 1.
[[noreturn]] void SFatalExit() noexcept;

// Crashes the calling thread with a real access violation, so crash handling sees it as a fault.
[[noreturn]] void SForceCrash() noexcept;

// Hooks are set during single-threaded start-up and never removed.
void SSetFatalErrorHook(TFatalErrorHook hook) noexcept;
TFatalErrorHook SGetFatalErrorHook() noexcept;
void SSetDefaultFatalErrorHook(TFatalErrorHook hook) noexcept;
// Installs the hook named by SSetDefaultFatalErrorHook (the application environment's
// SAbortWithMessage); without one the fatal path stays silent.
void SInstallDefaultFatalErrorHook() noexcept;
void SSetExitHook(TExitHook hook) noexcept;
TExitHook SGetExitHook() noexcept;

bool SIsBatchMode() noexcept;

// What a message box answers when it offers only its default button.
constexpr std::int32_t kMessageBoxResultOk = 1;

// Shows the text as an error message: on this platform one line on standard output, cut at the
// first zero unit or after 1023 units, with line breaks turned into blanks so it stays one line.
// The caption is a terminated text whose pointer alone is passed on; a console line has no title,
// so it is not written. Answers the default button.
std::int32_t SShowErrorMessageBox(std::u16string_view text, const char16_t *caption) noexcept;

void SSetDocumentStepHook(TDocumentStepHook hook) noexcept;
TDocumentStepHook SGetDocumentStepHook() noexcept;
// Calls the document-step hook with the arguments unchanged; 0 without a hook.
std::intptr_t SCallDocumentStepHook(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d);
