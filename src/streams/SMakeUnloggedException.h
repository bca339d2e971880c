#pragma once
// An exception for a condition the caller expects and handles (running into the end of the data):
// it is reported to the caller but not logged. The exception log mode is switched off only for the
// construction, and restored however the construction ends. (The application environment's
// TExceptionLogSuppressor does the same for higher layers; this layer lies below it.)

#include "shared/base/TException.h"

inline TException SMakeUnloggedException(const TText &text, const TString &argument = SEmptyString) {
    struct TRestore {
        std::int32_t mSaved = TException::LogMode;
        ~TRestore() { TException::LogMode = mSaved; }
    } restore;
    TException::LogMode = 0;
    return TException(text, argument);
}
