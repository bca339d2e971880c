#pragma once
// The logging side of framework exceptions: the exception line, the filter that keeps an endlessly
// repeated message from flooding the log, and the scopes that keep an exception silent. TException
// itself lives far below; SInstallExceptionLoggingHooks hands it the two log functions.
#include "shared/base/TException.h"
#include "shared/base/TString.h"

#include <cstdint>

// An info line of "uncond-default": "Exception: " and the text, line feeds written as blanks.
void SLogExceptionMessage(const TString &text);
// Counts the key's occurrences: 1 to 99 are logged in full, then every 100th in the form
// "(Logged <n> times) <message>", the 100th followed by the notice that the key is filtered.
void SLogFilteredMessage(const TString &message, const TString &key);

// Silences TException::LogMode for its scope and puts the value it found back, so scopes nest.
class TExceptionLogSuppressor {
public:
    TExceptionLogSuppressor() noexcept;
    TExceptionLogSuppressor(TExceptionLogSuppressor &&other) noexcept;
    TExceptionLogSuppressor(const TExceptionLogSuppressor &) = delete;
    TExceptionLogSuppressor &operator=(const TExceptionLogSuppressor &) = delete;
    ~TExceptionLogSuppressor();
    // Leaves the mode as the code inside the scope set it.
    void Dismiss() noexcept { mDismissed = true; }

private:
    std::int32_t mSavedMode;
    bool mDismissed = false;
    std::int32_t *mMode;
};

void SLogException(const TException &exception);
void SLogExceptionFiltered(const TException &exception, const TString &key);
std::int32_t SExceptionLogMode();
bool SHasExistingExceptions();
// Made without a text: the user has already been told.
inline bool SIsDefaultException(const TException &exception) { return exception.IsMadeWithoutText(); }

// Hands SLogExceptionMessage and SLogFilteredMessage to TException.
void SInstallExceptionLoggingHooks();
