#pragma once
// How the framework tells the user something and how it dies. Every message goes through one
// process-wide handler; the scanner installs SDefaultErrorHook, which writes the message as one line
// on standard output and takes the default answer, so a console run never waits on a dialog.
// FatalError is where every fatal path of the framework ends.
#include "diagnostics/log_line.h"
#include "shared/base/TException.h"
#include "shared/base/TString.h"
#include "shared/base/TText.h"

#include <cstdint>
#include <string_view>

// kind: 0 a plain message, 3 a question whose non-zero answer is yes. The integer is always 0.
using TMessageHandler = std::int32_t (*)(std::int32_t kind, const TString &caption, const TString &text,
                                         const char *key, std::int32_t zero, bool hasLink);

inline constexpr std::int32_t kPlainMessage = 0;
inline constexpr std::int32_t kQuestionMessage = 3;

void SSetMessageHandler(TMessageHandler handler);
TMessageHandler SGetMessageHandler();
void SInstallDefaultMessageHandler();

// The text formatted with the argument as "$1"; the handler's answer, or 0 without a handler.
std::int32_t SMessageBox(std::int32_t kind, const TText &text, const TString &argument);
void SShowMessageBoxText(std::int32_t kind, const TString &caption, const TString &text, const char *key, bool hasLink);
// Shows a caught exception's message; an exception made without a text is not shown.
void SShowException(const TException &exception);

using TCustomizedMessageCallback = void (*)(const TString &message);
void SSetCustomizedMessageCallback(TCustomizedMessageCallback callback);
bool SHasCustomizedMessageCallback();
// Without a callback a fatal error: nothing in this system installs one.
void SShowCustomizedMessage(const TString &message);

// Writes the text and a line end to standard output as UTF-8 and answers 0 to every kind.
std::int32_t SDefaultErrorHook(std::int32_t kind, const TString &caption, const TString &text, const char *key,
                               std::int32_t zero, bool hasLink);

// The fixed text of the fatal box; the reason given to FatalError is logged, not shown.
const TString &SFatalMessageBoxText();
// Copies what FatalError shows of the application (the caption) and the run mode, so that a fatal
// error while exit destroys them reads nothing freed. At the set-up; before it FatalError reads them
// as they are.
void SPrepareFatalError();
void SEnableFatalExitHook();
bool SIsFatalExitHookEnabled();

// Never returns; allocates nothing (the reason is written through diagnostics/fault_line.h).
[[noreturn]] void FatalError(std::u16string_view message);
[[noreturn]] void FatalError(const TString &message);
[[noreturn]] inline void FatalError(const char16_t *message) { FatalError(std::u16string_view(message)); }

// An error line of the category "dev".
zorvant::logging::LogLine SDevLogLine();
