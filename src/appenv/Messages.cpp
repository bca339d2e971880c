#include "appenv/Messages.h"

#include "appenv/DebugOptions.h"
#include "appenv/ExceptionLogging.h"
#include "appenv/TApplicationInfo.h"
#include "appenv/ThreadState.h"
#include "diagnostics/crash_handling.h"
#include "shared/base/FatalExit.h"
#include "shared/base/TNarrowString.h"

#include <cstdio>

namespace {

TMessageHandler gMessageHandler = nullptr;
TCustomizedMessageCallback gCustomizedMessageCallback = nullptr;
bool gFatalExitHookEnabled = false;

constexpr std::size_t kFatalBoxUnits = 1024;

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
    static const TString text(u"A serious program error has occurred.\n"
                              u"Oxil will shut down after this message box is closed.\n"
                              u"\n"
                              u"Please restart Oxil and follow the instructions in the\n"
                              u"'Report a Crash' guide that will appear in Oxil's help window.");
    return text;
}

void SEnableFatalExitHook() { gFatalExitHookEnabled = true; }

bool SIsFatalExitHookEnabled() { return gFatalExitHookEnabled || SIsCrashHandlingInstalled(); }

void FatalError(std::u16string_view message) {
    if ((SRawThreadState() & (kMainThreadBit | kFrameworkThreadBit)) != 0) {
        TString reason(u"Fatal Error");
        if (!message.empty()) {
            reason += u": ";
            reason += message;
        }
        SLogExceptionMessage(reason);
    }
    if (SRunMode() == kNormalRunMode && !SIsBatchMode()) {
        const TString caption = TString::FromUtf8(SApplicationInfo().GetMakerAndName());
        char16_t box[kFatalBoxUnits] = {};
        const auto text = SFatalMessageBoxText().View();
        text.copy(box, std::min(text.size(), kFatalBoxUnits - 1));
        SShowErrorMessageBox(std::u16string_view(box), caption.Data());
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
