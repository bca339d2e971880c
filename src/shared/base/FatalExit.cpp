#include "shared/base/FatalExit.h"

#include "platform/dump_file.h"
#include "platform/process_exit.h"

#include <atomic>
#include <cstdlib>

namespace {

// Atomic so that two threads failing at the same moment cannot both take the fatal-error hook:
// the exchange hands it to exactly one of them.
constinit std::atomic<TFatalErrorHook> sFatalErrorHook{nullptr};
constinit std::atomic<TFatalErrorHook> sDefaultFatalErrorHook{nullptr};
constinit std::atomic<TExitHook> sExitHook{nullptr};
constinit std::atomic<TDocumentStepHook> sDocumentStepHook{nullptr};
constinit std::atomic<bool> sBatchMode{false};

void SForceCrashHook(std::u16string_view) { SForceCrash(); }

constexpr std::size_t kMessageBoxUnits = 1024;
constexpr int kStandardOutput = 1;

// Encodes UTF-16 as UTF-8 into a fixed buffer, since the fatal path must not allocate; an unpaired
// surrogate becomes U+FFFD. Returns the bytes written.
std::size_t SEncodeConsoleLine(const char16_t *units, std::size_t count, char *out) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        } else if (c == u'\r' || c == u'\n') {
            c = u' ';
        }
        if (c < 0x80) {
            out[length++] = static_cast<char>(c);
        } else if (c < 0x800) {
            out[length++] = static_cast<char>(0xC0 | (c >> 6));
            out[length++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[length++] = static_cast<char>(0xE0 | (c >> 12));
            out[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[length++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out[length++] = static_cast<char>(0xF0 | (c >> 18));
            out[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[length++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return length;
}

} // namespace

void STerminateProcess() noexcept { zorvant::platform::terminate_process(1); }

void SFatalError(std::u16string_view message) noexcept {
    // Swapped in before the call, so a hook that fails fatally itself (or a second thread failing
    // meanwhile) finds SForceCrash and crashes instead of entering the hook again. An absent hook
    // stays absent: that path is silent.
    TFatalErrorHook hook = sFatalErrorHook.load();
    while (hook != nullptr && !sFatalErrorHook.compare_exchange_weak(hook, &SForceCrashHook)) {
    }
    if (hook != nullptr)
        hook(message);
    STerminateProcess();
}

void SFatalOutOfMemory() noexcept { SFatalError(u"Out of memory"); }

void *SAllocateOrDie(std::uint64_t byteCount) noexcept {
    // malloc(0) may answer null, which is no exhaustion.
    void *memory = std::malloc(byteCount != 0 ? byteCount : 1);
    if (memory == nullptr)
        SFatalOutOfMemory();
    return memory;
}

void SFatalExit() noexcept {
    if (TExitHook hook = sExitHook.load())
        hook();
    STerminateProcess();
}

void SForceCrash() noexcept { zorvant::platform::force_access_violation(); }

void SSetFatalErrorHook(TFatalErrorHook hook) noexcept { sFatalErrorHook.store(hook); }

TFatalErrorHook SGetFatalErrorHook() noexcept { return sFatalErrorHook.load(); }

void SSetDefaultFatalErrorHook(TFatalErrorHook hook) noexcept { sDefaultFatalErrorHook.store(hook); }

void SInstallDefaultFatalErrorHook() noexcept {
    if (TFatalErrorHook hook = sDefaultFatalErrorHook.load())
        sFatalErrorHook.store(hook);
}

void SSetExitHook(TExitHook hook) noexcept { sExitHook.store(hook); }

TExitHook SGetExitHook() noexcept { return sExitHook.load(); }

bool SIsBatchMode() noexcept { return sBatchMode.load(); }

std::int32_t SShowErrorMessageBox(std::u16string_view text, const char16_t *caption) noexcept {
    (void)caption;
    char16_t units[kMessageBoxUnits] = {};
    std::size_t count = 0;
    while (count < text.size() && count < kMessageBoxUnits - 1 && text[count] != 0) {
        units[count] = text[count];
        ++count;
    }
    char line[kMessageBoxUnits * 3 + 2];
    std::size_t length = SEncodeConsoleLine(units, count, line);
    line[length++] = '\n';
    // Past stdio, whose lock another thread may hold and whose buffer may not be made yet (a fatal error
    // allocates nothing); the lines written through stdio are flushed as they are written.
    zorvant::platform::write_dump_text(kStandardOutput, std::string_view(line, length));
    return kMessageBoxResultOk;
}

void SSetDocumentStepHook(TDocumentStepHook hook) noexcept { sDocumentStepHook.store(hook); }

TDocumentStepHook SGetDocumentStepHook() noexcept { return sDocumentStepHook.load(); }

std::intptr_t SCallDocumentStepHook(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d) {
    if (TDocumentStepHook hook = sDocumentStepHook.load())
        return hook(a, b, c, d);
    return 0;
}
