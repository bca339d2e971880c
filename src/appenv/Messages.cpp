#include "appenv/Messages.h"

#include "appenv/DebugOptions.h"
#include "appenv/TApplicationInfo.h"
#include "appenv/ThreadState.h"
#include "diagnostics/crash_handling.h"
#include "diagnostics/fault_line.h"
#include "platform/signals.h"
#include "shared/base/FatalExit.h"
#include "shared/base/TNarrowString.h"

#include <atomic>
#include <cstdio>

namespace {

TMessageHandler gMessageHandler = nullptr;
TCustomizedMessageCallback gCustomizedMessageCallback = nullptr;
bool gFatalExitHookEnabled = false;

constexpr std::size_t kFatalBoxUnits = 1024;

constexpr std::u16string_view kFatalBoxText = u"A serious program error has occurred.\n"
                                              u"Oxil will shut down after this message box is closed.\n"
                                              u"\n"
                                              u"Please restart Oxil and follow the instructions in the\n"
                                              u"'Report a Crash' guide that will appear in Oxil's help window.";

// What FatalError reads of the application, copied by SPrepareFatalError into storage that no exit
// destroys: a fatal error may come while exit tears down the application record and the options.
constexpr std::size_t kFatalCaptionUnits = 256;
char16_t gFatalCaption[kFatalCaptionUnits] = {};
std::atomic<bool> gFatalErrorPrepared{false};
std::int32_t gFatalRunMode = kNormalRunMode;

std::int32_t fatalRunMode() { return gFatalErrorPrepared.load() ? gFatalRunMode : SRunMode(); }

} // namespace

void SSetMessageHandler(TMessageHandler handler) { gMessageHandler = handler; }

TMessageHandler SGetMessageHandler() { return gMessageHandler; }

void SInstallDefaultMessageHandler() { gMessageHandler = &SDefaultErrorHook; }

std::int32_t SMessageBox(std::int32_t kind, const TText &text, const TString &argument) {
    const TString message = TText::Format(text, argument);
    if (!gMessageHandler) {
        SDevLogLine() << "Message Box: " << message << " (suppressed, no message handler set!)";
        return 0;
    }
    zorvant::logging::openInfoLine() << "Message Box: " << message;
    const TString caption = TString::FromUtf8(SApplicationInfo().GetName());
    return gMessageHandler(kind, caption, message, text.Key(), 0, false);
}

void SShowMessageBoxText(std::int32_t kind, const TString &caption, const TString &text, const char *key,
                         bool hasLink) {
    if (gMessageHandler)
        gMessageHandler(kind, caption, text, key, 0, hasLink);
}

void SShowException(const TException &exception) {
    if (exception.IsMadeWithoutText())
        return;
    const TString message = exception.GetMessage();
    if (!gMessageHandler)
        return;
    static const TString kLinkMarker(u"$Link");
    const bool hasLink = message.Contains(kLinkMarker);
    std::string key;
    for (const char16_t unit : exception.GetKey().View())
        key.push_back(static_cast<char>(unit & 0xFF));
    TString caption = TString::FromUtf8(SApplicationInfo().GetName());
    caption += " Message";
    SShowMessageBoxText(kPlainMessage, caption, message, key.c_str(), hasLink);
}

void SSetCustomizedMessageCallback(TCustomizedMessageCallback callback) { gCustomizedMessageCallback = callback; }

bool SHasCustomizedMessageCallback() { return gCustomizedMessageCallback != nullptr; }

void SShowCustomizedMessage(const TString &message) {
    if (gCustomizedMessageCallback) {
        gCustomizedMessageCallback(message);
        return;
    }
    SDevLogLine() << "SShowCustomizedMessage() called too early. Message: " << message;
    FatalError(std::u16string_view(u"SShowCustomizedMessage"));
}

// The Windows handler went through the ANSI code page and printed "An error occurred." for any text
// that did not fit it, which hid every message with a character outside that page. Here the console
// takes UTF-8, so the text is written whole; only an empty text keeps the fixed replacement.
std::int32_t SDefaultErrorHook(std::int32_t, const TString &, const TString &text, const char *, std::int32_t, bool) {
    const auto utf8 = text.ToUtf8();
    const std::string_view shown = utf8.Length() > 0 ? utf8.View() : std::string_view("An error occurred.");
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return 0;
}

const TString &SFatalMessageBoxText() {
    static const TString text(kFatalBoxText);
    return text;
}

void SPrepareFatalError() {
    const TString text = TString::FromUtf8(SApplicationInfo().GetMakerAndName());
    const std::u16string_view caption = text.View();
    const std::size_t units = std::min(caption.size(), kFatalCaptionUnits - 1);
    caption.copy(gFatalCaption, units);
    gFatalCaption[units] = u'\0';
    gFatalRunMode = SRunMode();
    gFatalErrorPrepared.store(true);
}

void SEnableFatalExitHook() { gFatalExitHookEnabled = true; }

bool SIsFatalExitHookEnabled() { return gFatalExitHookEnabled || SIsCrashHandlingInstalled(); }

// Allocates nothing and reads only what outlives exit: a fatal error may come inside malloc, or on a
// plug-in thread while the main thread's exit destroys the heap's objects. The line is the one
// SLogExceptionMessage writes, through the fault log.
void FatalError(std::u16string_view message) {
    // The first thread to fail ends the process; another one waits for that end.
    if (!zorvant::platform::claim_process_end())
        zorvant::platform::wait_for_process_end();
    if ((SRawThreadState() & (kMainThreadBit | kFrameworkThreadBit)) != 0) {
        zorvant::logging::FaultLine line(zorvant::logging::kInfo, "uncond-default");
        line << "Exception: Fatal Error";
        if (!message.empty()) {
            line << ": ";
            for (std::size_t end = message.find(u'\n'); end != std::u16string_view::npos; end = message.find(u'\n')) {
                line << message.substr(0, end) << " ";
                message.remove_prefix(end + 1);
            }
            line << message;
        }
    }
    if (fatalRunMode() == kNormalRunMode && !SIsBatchMode()) {
        char16_t box[kFatalBoxUnits] = {};
        kFatalBoxText.copy(box, std::min(kFatalBoxText.size(), kFatalBoxUnits - 1));
        SShowErrorMessageBox(std::u16string_view(box), gFatalCaption);
    }
    if (SIsFatalExitHookEnabled())
        SFatalExit();
    STerminateProcess();
}

void FatalError(const TString &message) {
    const auto view = message.View();
    FatalError(view.substr(0, std::min(view.size(), view.find(u'\0'))));
}

zorvant::logging::LogLine SDevLogLine() { return zorvant::logging::openDevErrorLine(); }
