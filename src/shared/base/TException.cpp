#include "shared/base/TException.h"

#include "shared/base/RegisteredTexts.h"
#include "shared/base/SFormat.h"

std::int32_t TException::ExistingCount = 0;
std::int32_t TException::LogMode = 2;

namespace {

TExceptionLogHooks &SExceptionLogHooks() {
    static TExceptionLogHooks sHooks;
    return sHooks;
}

// Restores LogMode however the logging call ends, so an exception thrown by the log passes to the
// thrower's caller with the mode as it was.
class TLogModeRestorer {
public:
    explicit TLogModeRestorer(std::int32_t restoreTo) : mRestoreTo(restoreTo) {}
    TLogModeRestorer(const TLogModeRestorer &) = delete;
    TLogModeRestorer &operator=(const TLogModeRestorer &) = delete;
    ~TLogModeRestorer() { TException::LogMode = mRestoreTo; }

private:
    std::int32_t mRestoreTo;
};

} // namespace

TExceptionLogHooks SInstallExceptionLogHooks(const TExceptionLogHooks &hooks) {
    const TExceptionLogHooks previous = SExceptionLogHooks();
    SExceptionLogHooks() = hooks;
    return previous;
}

TException::TException() : mMadeWithoutText(true) { ++ExistingCount; }

TException::TException(const TText &text, const TString &a1, const TString &a2) {
    ++ExistingCount;
    try {
        mMessage = TText::Format(text, a1, a2, SEmptyString, SEmptyString, SEmptyString);
        mKey = TString(text.Key());
    } catch (...) {
        // Only exhausted memory can get here; the exception must still be made.
        mMessage = NTexts::TException::sErrorNotEnoughMemory.Text();
        mKey = TString();
    }
    Log(text);
}

TException::TException(const TException &other)
    : TBaseException(other), mMessage(other.mMessage), mKey(other.mKey), mMadeWithoutText(other.mMadeWithoutText) {
    ++ExistingCount;
}

TException::~TException() { --ExistingCount; }

std::string TException::GetMessageUtf8() const { return mMessage.ToStdString(); }

void TException::Log(const TText &text) {
    const TExceptionLogHooks &hooks = SExceptionLogHooks();
    // The mode is 0 while the hook runs, so that an exception made while logging does not log again.
    switch (LogMode) {
    case 1: {
        const TString idLine = SFormat(TFormatter("$1::$2").Arg(text.ClassName()).Arg(text.Key()));
        const TLogModeRestorer restorer(LogMode);
        LogMode = 0;
        if (hooks.mLogFilteredMessage)
            hooks.mLogFilteredMessage(mMessage, idLine);
        break;
    }
    case 2: {
        const TLogModeRestorer restorer(2);
        LogMode = 0;
        if (hooks.mLogExceptionMessage)
            hooks.mLogExceptionMessage(mMessage);
        break;
    }
    default:
        break;
    }
}
