/*
 * Turns SQLite results into the framework's error codes, exceptions and user-facing texts.
 * SDatabaseErrorCode folds a result code, TDatabaseException carries the folded code, and
 * SDatabaseText supplies its default text, readable even before a language is loaded.
 */
#include "shared/database/IDatabase.h"

#include "shared/base/RegisteredTexts.h"

std::int32_t SDatabaseErrorCode(int sqliteResult) noexcept {
    switch (sqliteResult) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return 0;
    // SQLITE_AUTH is 23 in SQLite; folding it into 3 leaves 23 free for SQLITE_NOTADB, which is 26
    // there.
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return 3;
    case SQLITE_MISUSE:
    case SQLITE_RANGE:
        return kDbErrorMisuse;
    case SQLITE_NOTADB:
        return kDbErrorNotADatabase;
    default:
        // These codes keep their number. An extended code is not reduced to its primary one: 266,
        // a read error, falls outside and becomes 1.
        if ((sqliteResult >= 2 && sqliteResult <= 20) || sqliteResult == 22 || sqliteResult == 24)
            return sqliteResult;
        return kDbErrorGeneric;
    }
}

IDatabase::TDatabaseException::TDatabaseException(std::int32_t errorCode, const TString &message)
    : TException(SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseError), message), mErrorCode(errorCode) {}

IDatabase::TDatabaseException::TDatabaseException(std::int32_t errorCode, const TText &text, const TString &message)
    : TException(text, message), mErrorCode(errorCode) {}

IDatabase::TDatabaseException SConnectionLostError(const IDatabase &database) {
    const std::string file = database.GetPath().u8string();
    // The I/O code keeps IsCorruption false, so a sound file is not taken for one to rebuild.
    return IDatabase::TDatabaseException(
        kDbErrorIo, TString::FromUtf8("the connection no longer reads the file \"" + file +
                                      "\" (its file descriptor was closed or taken over); the file itself checks "
                                      "sound and is left as it is"));
}

TText SDatabaseText(const TText &registered) {
    if (!registered.Text().IsEmpty())
        return registered;
    const char16_t *wording = u"";
    // Compared by address: the caller must pass the registered object itself, since a copy matches
    // no branch and stays empty.
    if (&registered == &NTexts::NDatabaseTexts::sErrorCantCreateIndex)
        wording = u"The library database could not be opened: $1";
    else if (&registered == &NTexts::NDatabaseTexts::sErrorDatabaseError)
        wording = u"Database error: $1";
    else if (&registered == &NTexts::NDatabaseTexts::sErrorCorruptedDatabaseInfo)
        wording = u"The library database is damaged. It will be rebuilt at the next start.";
    else if (&registered == &NTexts::NDatabaseTexts::sErrorDatabaseCorrupt)
        wording = u"The library database is corrupt.";
    return TText(TString(wording), registered.ClassName(), registered.Key());
}
