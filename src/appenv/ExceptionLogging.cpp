/*
 * Turns exceptions and their messages into log lines and thins out those that repeat under one
 * key. The two functions that take an exception first set TException::LogMode to 0, then pass its
 * text to SLogExceptionMessage, directly or by way of the per-key counter. The counters last for
 * the whole run, so a key's count carries over between callers.
 */
#include "appenv/ExceptionLogging.h"

#include "diagnostics/log_line.h"
#include "shared/base/SFormat.h"

#include <map>
#include <utility>

namespace {

std::map<TString, std::int32_t> &repeatCounters() {
    static std::map<TString, std::int32_t> counters;
    return counters;
}

// Logs with the mode at 0 so that nothing the logging builds reports itself again.
class TQuietMode {
public:
    TQuietMode() : mSaved(std::exchange(TException::LogMode, 0)) {}
    TQuietMode(const TQuietMode &) = delete;
    TQuietMode &operator=(const TQuietMode &) = delete;
    ~TQuietMode() { TException::LogMode = mSaved; }

private:
    std::int32_t mSaved;
};

} // namespace

void SLogExceptionMessage(const TString &text) {
    auto line = zorvant::logging::openInfoLine();
    if (!line.isActive())
        return;
    // The line feeds are replaced in a copy, made only once the line is known to be active.
    std::u16string oneLine(text.View());
    for (auto &unit : oneLine)
        if (unit == u'\n')
            unit = u' ';
    line << "Exception: " << std::u16string_view(oneLine);
}

void SLogFilteredMessage(const TString &message, const TString &key) {
    auto &count = repeatCounters()[key];
    // Past the largest count the key stays filtered for good instead of wrapping to a negative count.
    if (count < INT32_MAX)
        ++count;
    if (count < 100) {
        SLogExceptionMessage(message);
        return;
    }
    // Counts 101 to 199 log nothing and 200 logs again. A count held at INT32_MAX, 2147483647,
    // leaves 47 here, so that key stays silent.
    if (count % 100 != 0)
        return;
    SLogExceptionMessage(SFormat(TFormatter("(Logged $1 times) $2").Arg(count).Arg(message)));
    if (count == 100)
        SLogExceptionMessage(SFormat(TFormatter("Message \"$1\" will be filtered from now on").Arg(key)));
}

TExceptionLogSuppressor::TExceptionLogSuppressor() noexcept
    : mSavedMode(TException::LogMode), mMode(&TException::LogMode) {
    *mMode = 0;
}

TExceptionLogSuppressor::TExceptionLogSuppressor(TExceptionLogSuppressor &&other) noexcept
    : mSavedMode(other.mSavedMode), mDismissed(other.mDismissed), mMode(other.mMode) {
    // The moved-from scope must not restore the mode, or its destructor would end the silence
    // while the new owner is still alive.
    other.mDismissed = true;
}

TExceptionLogSuppressor::~TExceptionLogSuppressor() {
    if (!mDismissed)
        *mMode = mSavedMode;
}

void SLogException(const TException &exception) {
    TQuietMode quiet;
    SLogExceptionMessage(exception.GetMessage());
}

void SLogExceptionFiltered(const TException &exception, const TString &key) {
    TQuietMode quiet;
    SLogFilteredMessage(exception.GetMessage(), key);
}

std::int32_t SExceptionLogMode() { return TException::LogMode; }

bool SHasExistingExceptions() { return TException::ExistingCount > 0; }

void SInstallExceptionLoggingHooks() {
    TExceptionLogHooks hooks;
    hooks.mLogExceptionMessage = &SLogExceptionMessage;
    hooks.mLogFilteredMessage = &SLogFilteredMessage;
    SInstallExceptionLogHooks(hooks);
}
