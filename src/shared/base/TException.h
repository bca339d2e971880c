#pragma once
// TException: the exception framework code throws. It carries the message formatted from a text id
// and the key of that text, so that a catcher can log or show the message and tell errors apart by
// key. Thrown by value, caught by reference.
//
// Made from a text, it reports itself to the log according to the process-wide LogMode, so that an
// error leaves a trace even when a catcher drops it. The logging itself belongs to the application
// environment, which sits far above this layer: it installs its two log functions at start-up through
// SInstallExceptionLogHooks. Until then nothing is logged.

#include "shared/base/TBaseException.h"
#include "shared/base/TString.h"
#include "shared/base/TText.h"

#include <cstdint>
#include <string>

class TException : public TBaseException {
public:
    // Made where the user has already been shown a message: empty message and key, nothing logged.
    TException();
    // The message is the text formatted with a1 and a2 ("$3" to "$5" become empty).
    TException(const TText &text, const TString &a1 = SEmptyString, const TString &a2 = SEmptyString);
    TException(const TException &other);
    TException &operator=(const TException &other) = default;
    ~TException() override;

    std::string GetMessageUtf8() const override;
    const TString &GetMessage() const { return mMessage; }
    TString GetKey() const { return mKey; }
    bool IsMadeWithoutText() const { return mMadeWithoutText; }

    // The number of TException objects in existence, throw copies included. Plain: exceptions are
    // made on the main thread.
    static std::int32_t ExistingCount;
    // What a constructor from a text logs: 0 nothing, 1 the message through the repeated-message filter
    // keyed by "class::key", 2 the message as one exception line; other values nothing.
    static std::int32_t LogMode;

private:
    void Log(const TText &text);

    TString mMessage;
    TString mKey;
    bool mMadeWithoutText = false;
};

struct TExceptionLogHooks {
    // One exception line with the message.
    void (*mLogExceptionMessage)(const TString &message) = nullptr;
    // The message through the repeated-message filter, counted under the filter key.
    void (*mLogFilteredMessage)(const TString &message, const TString &filterKey) = nullptr;
};

// Set during the single-threaded start-up; returns the hooks that were installed before.
TExceptionLogHooks SInstallExceptionLogHooks(const TExceptionLogHooks &hooks);
