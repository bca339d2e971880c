/*
 * Runs one prepared SQLite statement: values are bound by name, Next steps to a row, the column
 * getters read it, and Reset makes the statement ready for another run. Failed steps and binds end
 * in exceptions that carry a database error code. The SQLite handle is owned here and becomes null
 * once finalised, while the connection is held weakly and looked up again when needed. mStepped
 * records whether a reset is due, so a repeated Reset does nothing.
 */
#include "shared/database/LDbStatement.h"

#include "diagnostics/log_line.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TNarrowString.h"

TPtr<LDbStatement> LDbStatement::Create(IDatabase *database, sqlite3_stmt *statement, const TPtr<TSqliteApi> &api) {
    return TPtr<LDbStatement>(new LDbStatement(database, statement, api));
}

LDbStatement::~LDbStatement() { FinalizeSqliteStatement(); }

void LDbStatement::FinalizeSqliteStatement() noexcept {
    if (mStatement != nullptr) {
        mApi->sqlite3_finalize(mStatement);
        mStatement = nullptr;
    }
}

// Ends the current run but keeps the bound values, as sqlite3_reset does. It must come before
// binding again: SQLite refuses a bind on a statement that has been stepped and not reset.
void LDbStatement::Reset() {
    if (mStatement != nullptr && mStepped) {
        mApi->sqlite3_reset(mStatement);
        mStepped = false;
    }
}

void LDbStatement::Finalize() {
    if (mStatement == nullptr)
        return;
    FinalizeSqliteStatement();
    // Removing drops the list's count, which may be the last one.
    const TPtr<LDbStatement> keepAlive(this);
    if (IDatabase *database = GetDatabase())
        database->RemoveStatement(this);
}

const char *LDbStatement::GetErrorMessage() {
    IDatabase *database = GetDatabase();
    const char *message = database ? database->GetErrorMessage() : nullptr;
    return message ? message : "(null)";
}

std::int32_t LDbStatement::CheckColumnCount(std::int32_t minimum) {
    const std::int32_t count = GetColumnCount();
    if (count >= minimum)
        return count;
    const TString message = TString::FromUtf8(GetErrorMessage());
    zorvant::logging::openErrorLine() << "Database: Failed: " << message;
    Reset();
    throw TException(TText(message));
}

// SQLite numbers parameters from 1, so 0 stands for a name not found. A misspelt name thus makes
// the bind itself fail with SQLITE_RANGE, which CheckBind throws as code 21.
int LDbStatement::ParameterIndex(const char *name) {
    if (mStatement == nullptr || name == nullptr)
        return 0;
    return mApi->sqlite3_bind_parameter_index(mStatement, name);
}

void LDbStatement::CheckBind(const char *name, int result) {
    if (result == SQLITE_OK)
        return;
    TString message("Binding parameter '");
    message += name ? name : "(null)";
    message += "' failed: ";
    message += TString::FromUtf8(GetErrorMessage());
    throw IDatabase::TDatabaseException(SDatabaseErrorCode(result), message);
}

TDbStatement &LDbStatement::BindBlob(const char *name, const void *data, std::int32_t size) {
    CheckBind(name, mApi->sqlite3_bind_blob(mStatement, ParameterIndex(name), data, size, SQLITE_TRANSIENT));
    return *this;
}

TDbStatement &LDbStatement::BindText(const char *name, const TString &text) {
    const TNarrowString utf8 = text.ToUtf8();
    // SQLITE_TRANSIENT has SQLite copy the bytes during the call; utf8 is destroyed on return,
    // before the statement is stepped.
    CheckBind(name,
              mApi->sqlite3_bind_text(mStatement, ParameterIndex(name), utf8.Data(), utf8.Length(), SQLITE_TRANSIENT));
    return *this;
}

TDbStatement &LDbStatement::BindText(const char *name, const std::string &text) {
    CheckBind(name, mApi->sqlite3_bind_text(mStatement, ParameterIndex(name), text.data(),
                                            static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

TDbStatement &LDbStatement::BindInt64(const char *name, std::int64_t value) {
    CheckBind(name, mApi->sqlite3_bind_int64(mStatement, ParameterIndex(name), value));
    return *this;
}

TDbStatement &LDbStatement::BindInt(const char *name, std::int32_t value) {
    CheckBind(name, mApi->sqlite3_bind_int(mStatement, ParameterIndex(name), value));
    return *this;
}

TDbStatement &LDbStatement::BindDouble(const char *name, double value) {
    CheckBind(name, mApi->sqlite3_bind_double(mStatement, ParameterIndex(name), value));
    return *this;
}

TDbStatement &LDbStatement::BindBool(const char *name, bool value) {
    CheckBind(name, mApi->sqlite3_bind_int(mStatement, ParameterIndex(name), value ? 1 : 0));
    return *this;
}

std::int32_t LDbStatement::GetColumnCount() {
    return mStatement == nullptr ? 0 : mApi->sqlite3_column_count(mStatement);
}

void LDbStatement::GetColumnText(std::int32_t column, TString &text) {
    const unsigned char *utf8 = mApi->sqlite3_column_text(mStatement, column);
    text = utf8 ? TString::FromUtf8(reinterpret_cast<const char *>(utf8)) : TString();
}

void LDbStatement::GetColumnText(std::int32_t column, std::string &text) {
    const unsigned char *utf8 = mApi->sqlite3_column_text(mStatement, column);
    if (utf8 == nullptr)
        text.clear();
    else
        text.assign(reinterpret_cast<const char *>(utf8));
}

double LDbStatement::GetColumnDouble(std::int32_t column, double &value) {
    value = mApi->sqlite3_column_double(mStatement, column);
    return value;
}

std::int64_t LDbStatement::GetColumnInt64(std::int32_t column, std::int64_t &value) {
    value = mApi->sqlite3_column_int64(mStatement, column);
    return value;
}

std::int32_t LDbStatement::GetColumnInt(std::int32_t column, std::int32_t &value) {
    value = mApi->sqlite3_column_int(mStatement, column);
    return value;
}

bool LDbStatement::GetColumnBool(std::int32_t column, bool &value) {
    value = mApi->sqlite3_column_int(mStatement, column) != 0;
    return value;
}

// The message is copied before Reset, because later SQLite calls may replace the connection's
// error text. For codes 11 and 23 that message goes to the log, and the exception carries the
// general text about a damaged library instead.
void LDbStatement::Fail(std::int32_t errorCode) {
    TString message = TString::FromUtf8(GetErrorMessage());
    if (errorCode == kDbErrorCorrupt || errorCode == kDbErrorNotADatabase) {
        zorvant::logging::openErrorLine() << "Database: " << message;
        message = SDatabaseText(NTexts::NDatabaseTexts::sErrorCorruptedDatabaseInfo).Text();
    }
    Reset();
    throw IDatabase::TDatabaseException(errorCode, message);
}

bool LDbStatement::Step() {
    IDatabase *database = GetDatabase();
    // A statement whose connection is gone has been finalised with it.
    if (database == nullptr)
        Fail(kDbErrorMisuse);
    // A corrupted or lost connection reads as having no more rows, not as an error.
    if (database->IsMarkedCorrupted())
        return false;
    if (mStatement == nullptr)
        Fail(kDbErrorMisuse);
    // Set before the call, so that a step that fails is reset too.
    mStepped = true;
    switch (mApi->sqlite3_step(mStatement)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        Reset();
        return false;
    case SQLITE_BUSY:
        Fail(kDbErrorBusy);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        // MarkCorrupted finds out whether the file or the connection is at fault, so
        // IsConnectionLost has to be asked after it. A lost connection ends as an I/O error, which
        // does not call for a rebuild.
        database->MarkCorrupted();
        if (database->IsConnectionLost()) {
            Reset();
            throw SConnectionLostError(*database);
        }
        Fail(database->GetErrorCode());
    default:
        Fail(database->GetErrorCode());
    }
}

// After false the statement has been reset, so one more call on a usable connection runs the query
// again from its first row.
bool LDbStatement::Next() {
    try {
        if (Step())
            return true;
    } catch (const TException &) {
        Reset();
        throw;
    }
    Reset();
    return false;
}

// One step completes a statement that returns no rows; of a query, just the first row is computed
// and then dropped.
void LDbStatement::Execute() {
    Step();
    Reset();
}

// An unfinished query holds its read transaction open, so the statement being let go is reset
// first. Assigning the statement already held resets it as well.
TDbStatementRef &TDbStatementRef::operator=(TDbStatement *statement) {
    if (mStatement)
        mStatement->Reset();
    mStatement = statement;
    return *this;
}

TDbStatementRef::~TDbStatementRef() {
    if (mStatement)
        mStatement->Reset();
    mStatement = nullptr;
}
