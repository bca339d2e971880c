/*
 * Wraps one SQLite connection: settings made beforehand are remembered and applied by Open, which
 * then prepares the transaction statements. SQL runs either directly through Execute, which throws
 * on failure, or through statements from CreateStatement, which returns null instead. Created
 * statements are linked into mStatements, so that they can be finalized before the connection
 * closes. Corruption errors seen by Open and Execute lead to MarkCorrupted, which decides between
 * a broken file and a lost connection; both set mMarkedCorrupted, and from then on Execute does
 * nothing until the next Open.
 */
#include "shared/database/TDatabase.h"

#include "appenv/DebugOptions.h"
#include "appenv/Messages.h"
#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TNarrowString.h"
#include "shared/database/DbSchemaReader.h"
#include "shared/database/LibrarySqlFunctions.h"
#include "shared/database/SqliteProcessSettings.h"
#include "shared/database/corruption_marker.h"
#include "shared/database/database_error.h"
#include "shared/database/sqlite_file_name.h"
#include "shared/filesystem/operations.h"
#include "shared/system/Timing.h"
#include "streams/AUsageDataWriter.h"
#include "streams/FileUtilities.h"

#include <cstring>

namespace {

// Each attempt already waits up to the busy time-out inside SQLite; the bound keeps a file that
// another process never lets go of from holding the program forever.
constexpr int kPrepareAttempts = 10;
constexpr std::int32_t kBackupPollMilliseconds = 250;
// Stands in for the busy time-out in Backup when none is set.
constexpr std::int32_t kBackupTimeLimitWithoutBusyTimeout = 10000;

std::int32_t sConnectionCounter = 0;

const char *SOrNull(const char *text) { return text ? text : "(null)"; }

// The first connection of the process is "SQL[1]"; the name tells connections apart in the log and
// in traced SQL.
TString SConnectionName() {
    TString name("SQL[");
    name.AppendInt(++sConnectionCounter);
    name += "]";
    return name;
}

// Debug options are read only once they have been loaded and there are any.
const TDebugOptionEntry *SDatabaseDebugOption(std::string_view name) {
    if (!SDebugOptionsLoaded())
        return nullptr;
    return SFindCurrentDebugOption(name);
}

[[noreturn]] void SThrowDatabaseError(const TString &text) {
    throw TException(SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseError), text);
}

// CreateFunction registers this with exactly one argument, so arguments[0] exists. The user data
// is the address of the caller's record, which names the function to call and its context.
void SCallSqlFunction(sqlite3_context *context, int, sqlite3_value **arguments) {
    const auto *record = static_cast<const TSqlFunctionRecord *>(::sqlite3_user_data(context));
    ::sqlite3_result_int(context, record->mFunction(record->mContext, ::sqlite3_value_int64(arguments[0])));
}

} // namespace

TPtr<IDatabase> IDatabase::Create() { return TPtr<IDatabase>(TDatabase::Create(TSqliteApi::Create()).Get()); }

TPtr<TDatabase> TDatabase::Create(const TPtr<TSqliteApi> &api) { return TPtr<TDatabase>(new TDatabase(api)); }

TDatabase::TDatabase(const TPtr<TSqliteApi> &api) : mName(SConnectionName()), mApi(api) {}

// Statements go first, because sqlite3_close refuses to close a connection that still has
// unfinalized ones.
TDatabase::~TDatabase() {
    if (mConnection != nullptr) {
        FinalizeStatements();
        // A borrowed handle is closed by whoever lent it.
        if (mOwnsConnection)
            mApi->sqlite3_close(mConnection);
        mConnection = nullptr;
    }
    mBeginExclusiveStatement = nullptr;
    mBeginStatement = nullptr;
    mCommitStatement = nullptr;
    mRollbackStatement = nullptr;
}

// Before Open the level is only remembered; on an open connection it takes effect at once.
// SetJournalMode works the same way.
void TDatabase::SetSyncType(std::int32_t level) {
    if (level == mSyncType)
        return;
    mSyncType = level;
    if (IsOpen())
        ApplySyncType();
}

void TDatabase::SetJournalMode(std::int32_t mode) {
    if (mode == mJournalMode)
        return;
    mJournalMode = mode;
    if (IsOpen())
        ApplyJournalMode();
}

// The parameter is the opposite of the stored flag. 1000 is the number of pages in the write-ahead
// log at which SQLite checkpoints by itself; 0 turns that off. On a closed database the choice is
// applied by ApplyJournalMode, in WAL mode.
void TDatabase::DisableAutoCheckpoint(bool disable) {
    if (mAutoCheckpoint == !disable)
        return;
    mAutoCheckpoint = !disable;
    if (IsOpen())
        mApi->sqlite3_wal_autocheckpoint(mConnection, mAutoCheckpoint ? 1000 : 0);
}

// The path is cleared as well, because MarkCorrupted and DeleteDatabaseFiles take an empty path to
// mean that there is no file to check, mark or delete.
void TDatabase::SetInMemory() {
    mPath.clear();
    mInMemory = true;
}

void TDatabase::SetPath(const zorvant::filesystem::path &path) {
    mPath = path;
    mInMemory = false;
}

// The lender's connection keeps its own sync level, journal mode and busy time-out: unlike Open,
// this applies none of the remembered settings and only prepares the transaction statements.
void TDatabase::AttachConnection(sqlite3 *connection) {
    mConnection = connection;
    mOwnsConnection = false;
    PrepareTransactionStatements();
}

// Does nothing on an open connection. On failure of sqlite3_open_v2 the handle is closed,
// mConnection stays null and a TDatabaseException carries the SQLite code.
void TDatabase::Open() {
    if (mConnection != nullptr)
        return;
    // Only a handle opened here is ours to close; an attached one stays its lender's, so the
    // ownership is not touched on an open connection.
    mOwnsConnection = true;
    mMarkedCorrupted = false;
    mConnectionLost = false;

    const std::string name = mInMemory ? std::string(":memory:") : mPath.u8string();
    // The path is outside text (the command line names it): written raw, a line end in it would start
    // a forged line.
    zorvant::logging::openInfoLine() << "Database: Open database '" << zorvant::logging::outsideText(name)
                                     << "' (key: " << mName << ", sqlite " << SOrNull(mApi->sqlite3_libversion())
                                     << ")";

    // Has to come before sqlite3_open_v2, which initialises SQLite and so ends the time for such
    // settings.
    SApplySqliteProcessSettings();
    sqlite3 *handle = nullptr;
    const int flags = mReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const std::string fileName = mInMemory ? name : zorvant::database::plainFileName(name);
    const int result = mApi->sqlite3_open_v2(fileName.c_str(), &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. It holds the message and the
        // code, so both are read before it is closed.
        const TString message = TString::FromUtf8(SOrNull(mApi->sqlite3_errmsg(handle)));
        zorvant::logging::openErrorLine() << "Database: Failed to open: " << message;
        const std::int32_t code = SDatabaseErrorCode(mApi->sqlite3_errcode(handle));
        mApi->sqlite3_close(handle);
        mConnection = nullptr;
        // mConnection is null here, so MarkCorrupted judges by the path alone and touches no
        // connection.
        if (result == SQLITE_CORRUPT || result == SQLITE_NOTADB) {
            MarkCorrupted();
            throw TDatabaseException(code, SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseCorrupt).Text());
        }
        // The code goes with the failure: a file that cannot be opened now (no permission, no file
        // descriptor left) is no broken library, and an opener that may create must not replace it.
        throw TDatabaseException(code, SDatabaseText(NTexts::NDatabaseTexts::sErrorCantCreateIndex), message);
    }
    // SQLite has opened the file at once and read nothing yet. Asked of SQLite directly, as the
    // function table has no entry for it.
    if (mWritableFileRequired && !mReadOnly && !mInMemory && ::sqlite3_db_readonly(handle, "main") == 1) {
        // When the system refuses write access, SQLite opens the file read-only and still reports
        // success, so the result code above did not show it.
        zorvant::logging::openErrorLine() << "Database: Failed to open: the file may only be read";
        mApi->sqlite3_close(handle);
        throw TDatabaseException(SDatabaseErrorCode(SQLITE_READONLY),
                                 SDatabaseText(NTexts::NDatabaseTexts::sErrorCantCreateIndex),
                                 TString::FromUtf8(zorvant::database::makeErrorCode(SQLITE_READONLY).message()));
    }
    mConnection = handle;
    // SQL text from the file itself (a view or a trigger of a crafted database) could otherwise hand
    // fts3_tokenizer() a raw function pointer. RegisterTokenizer binds its pointer as a parameter,
    // which SQLite accepts with this switched off.
    ::sqlite3_db_config(mConnection, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    if (mBusyTimeout > 0)
        mApi->sqlite3_busy_timeout(mConnection, mBusyTimeout);
    if (SDatabaseDebugOption("_TraceSQL") != nullptr || mTraceSql)
        mApi->sqlite3_trace_v2(mConnection, SQLITE_TRACE_STMT, &TDatabase::TraceCallback, this);
    ApplySyncType();
    ApplyJournalMode();
    PrepareTransactionStatements();
}

// SQLite calls this as a statement starts, with the prepared statement as the third argument. The
// expanded text has the bound values filled in and belongs to the caller, who frees it with
// sqlite3_free; it is null when SQLite cannot build it.
int TDatabase::TraceCallback(unsigned kind, void *context, void *statement, void *) {
    if (kind != SQLITE_TRACE_STMT || statement == nullptr)
        return 0;
    const auto *database = static_cast<TDatabase *>(context);
    // The function table has no entry for the expanded text.
    char *expanded = ::sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (expanded != nullptr) {
        zorvant::logging::openLine(zorvant::logging::kInfo, "dev") << database->mName << ": " << expanded;
        ::sqlite3_free(expanded);
    }
    return 0;
}

void TDatabase::ApplySyncType() {
    std::int32_t level = mSyncType;
    if (const TDebugOptionEntry *option = SDatabaseDebugOption("_DatabaseSyncType")) {
        const std::string_view value = option->mText;
        if (value == "OFF")
            level = 0;
        else if (value == "NORMAL")
            level = 1;
        else if (value == "FULL")
            level = 2;
    }
    const char *word = level == 0 ? "OFF" : level == 1 ? "NORMAL" : level == 2 ? "FULL" : "";
    Execute((std::string("PRAGMA ") + "synchronous = " + word).c_str());
}

// Modes 0 to 3 are PERSIST, DELETE, WAL and OFF; with another value the file keeps the mode it
// has. Only WAL has checkpoints, so the automatic ones are set in that case alone.
void TDatabase::ApplyJournalMode() {
    switch (mJournalMode) {
    case 0:
        Execute("PRAGMA journal_mode = PERSIST");
        break;
    case 1:
        Execute("PRAGMA journal_mode = DELETE");
        break;
    case 2:
        Execute("PRAGMA journal_mode = WAL");
        mApi->sqlite3_wal_autocheckpoint(mConnection, mAutoCheckpoint ? 1000 : 0);
        break;
    case 3:
        Execute("PRAGMA journal_mode = OFF");
        break;
    default:
        break;
    }
}

// A read-only connection gets no transaction statements, so these members stay null there.
void TDatabase::PrepareTransactionStatements() {
    if (mConnection == nullptr || mReadOnly)
        return;
    mBeginExclusiveStatement = CreateStatement("BEGIN EXCLUSIVE");
    mBeginStatement = CreateStatement("BEGIN");
    mCommitStatement = CreateStatement("COMMIT");
    mRollbackStatement = CreateStatement("ROLLBACK");
}

// The sqlite3 statements are finalized here, while the objects themselves live on for whoever else
// holds them.
void TDatabase::FinalizeStatements() {
    TDbStatement *element = mStatements.First();
    while (element != nullptr) {
        // Keeps the object alive until it is unlinked and the loop has moved on.
        const TPtr<TDbStatement> held(element);
        static_cast<LDbStatement *>(element)->FinalizeSqliteStatement();
        // Read while the element is still linked. The list is a ring that ends in the list object
        // itself, which is no statement and must not be cast to one.
        TListable *next = element->GetNext();
        element->Unlink();
        element = next == static_cast<TListable *>(&mStatements) ? nullptr : static_cast<TDbStatement *>(next);
    }
}

// Clearing mConnection at the end lets Open be called again, as Open looks at nothing else to tell
// whether it has work to do.
void TDatabase::Close() {
    if (mConnection == nullptr)
        return;
    FinalizeStatements();
    if (mApi->sqlite3_close(mConnection) != SQLITE_OK)
        zorvant::logging::openErrorLine() << "Index: Failed [0x000b]: " << SOrNull(mApi->sqlite3_errmsg(mConnection));
    mConnection = nullptr;
}

// Copies the open database into a new file, pagesPerStep pages at a time, with a pause after each
// unfinished step so that other users of the source get their turn. 1000 pages at 100 a step take
// ten steps and nine pauses, a little over two seconds of waiting. The target uses a rollback
// journal during the copy and changes to WAL after the last page.
void TDatabase::Backup(const zorvant::filesystem::path &destination, std::int32_t pagesPerStep) {
    std::error_code ignored;
    zorvant::filesystem::remove(destination, ignored);

    TPtr<TDatabase> target = Create(mApi);
    target->SetPath(destination);
    target->SetJournalMode(1);
    target->Open();

    // SQLite leaves the error of a failed sqlite3_backup_init on the destination connection, so
    // the message is taken from the target.
    sqlite3_backup *backup = mApi->sqlite3_backup_init(target->GetConnection(), "main", mConnection, "main");
    if (backup == nullptr)
        SThrowDatabaseError(TString::FromUtf8(SOrNull(target->GetErrorMessage())));
    try {
        // The limit covers waiting without progress, not the whole copy: each successful step sets
        // waited back to zero. Without a busy time-out, 40 pauses of 250 ms in a row reach 10000,
        // and the next refusal ends the backup.
        const std::int32_t limit = mBusyTimeout > 0 ? mBusyTimeout : kBackupTimeLimitWithoutBusyTimeout;
        std::int32_t waited = 0;
        for (bool done = false; !done;) {
            const int result = mApi->sqlite3_backup_step(backup, pagesPerStep);
            switch (result) {
            case SQLITE_OK:
                waited = 0;
                SSleep(kBackupPollMilliseconds);
                break;
            case SQLITE_BUSY:
                // With a busy time-out SQLite has already waited that long.
                if (mBusyTimeout > 0 || waited >= limit)
                    SThrowDatabaseError(TString("Backup timed out."));
                waited += kBackupPollMilliseconds;
                SSleep(kBackupPollMilliseconds);
                break;
            // SQLite returns this at once when the source connection itself is writing, without
            // using the busy time-out. So the waiting is counted here in either case: with a
            // time-out of 1000 ms, the fifth refusal in a row throws.
            case SQLITE_LOCKED:
                if (waited >= limit)
                    SThrowDatabaseError(TString("Backup timed out."));
                waited += kBackupPollMilliseconds;
                SSleep(kBackupPollMilliseconds);
                break;
            case SQLITE_DONE:
                done = true;
                break;
            default: {
                TString text("During backup sqlite returned error code: ");
                text.AppendInt(result);
                SThrowDatabaseError(text);
            }
            }
        }
        target->SetJournalMode(2);
    } catch (...) {
        // The backup is finished before the target is let go, because SQLite cannot close a
        // destination that a backup still uses. The normal path below keeps the same order.
        mApi->sqlite3_backup_finish(backup);
        target = nullptr;
        throw;
    }
    mApi->sqlite3_backup_finish(backup);
}

void TDatabase::DeleteDatabaseFiles() {
    if (mPath.empty())
        return;
    zorvant::database::removeCorruptionMarker(mPath);
    zorvant::database::deleteDatabaseFiles(mPath);
}

const char *TDatabase::GetErrorMessage() const { return mApi->sqlite3_errmsg(mConnection); }

std::int32_t TDatabase::GetErrorCode() const { return SDatabaseErrorCode(mApi->sqlite3_errcode(mConnection)); }

// SQLite keeps the address of the record, not a copy, so the record must outlive the connection or
// the function's registration. The cast only fits SQLite's untyped user data; SCallSqlFunction
// reads it as const.
void TDatabase::CreateFunction(const TString &name, const TSqlFunctionRecord &record) {
    const TNarrowString utf8 = name.ToUtf8();
    ::sqlite3_create_function(mConnection, utf8.Data(), 1, SQLITE_UTF8, const_cast<TSqlFunctionRecord *>(&record),
                              &SCallSqlFunction, nullptr, nullptr);
}

void TDatabase::RegisterTokenizer(const TString &name, const void *tokenizerModule) {
    // The module's address goes in as a bound parameter: the only form of the two-argument
    // fts3_tokenizer() that SQLite accepts while the SQL form stays switched off (see Open).
    TPtr<TDbStatement> statement = CreateStatement("SELECT fts3_tokenizer(:name, :ptr);");
    if (!statement)
        throw TDatabaseException(GetErrorCode(), TString::FromUtf8(SOrNull(GetErrorMessage())));
    // The blob is the pointer value itself, 8 bytes on a 64-bit system, not the module it points
    // to. The module must therefore stay where it is for as long as the tokenizer is used.
    unsigned char address[sizeof(tokenizerModule)];
    std::memcpy(address, &tokenizerModule, sizeof(address));
    statement->BindText(":name", name).BindBlob(":ptr", address, static_cast<std::int32_t>(sizeof(address)));
    statement->Execute();
    statement->Reset();
}

std::int32_t TDatabase::RegisterLibrarySqlFunctions() { return SRegisterLibrarySqlFunctions(mConnection); }

// Once the database is marked corrupted or its connection lost, SQL is skipped without an error,
// so a normal return does not prove that it ran.
void TDatabase::Execute(const char *sql) {
    if (mMarkedCorrupted)
        return;
    if (mApi->sqlite3_exec(mConnection, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return;
    // Code and message describe the latest call on the connection, so they are read before
    // MarkCorrupted, which may call SQLite on it again.
    const std::int32_t code = GetErrorCode();
    const TString message = TString::FromUtf8(SOrNull(GetErrorMessage()));
    if (code == kDbErrorCorrupt || code == kDbErrorNotADatabase)
        MarkCorrupted();
    // MarkCorrupted may have found the file itself sound; the caller then gets the error for a
    // lost connection instead of the one for corruption.
    if (mConnectionLost)
        throw SConnectionLostError(*this);
    // The exception puts the message into its text itself.
    throw TDatabaseException(code, message);
}

void TDatabase::Execute(const TString &sql) { Execute(sql.ToUtf8().Data()); }

// Returns null when the SQL cannot be prepared; the reason is only logged, so callers have to
// check. SQLITE_BUSY alone is tried again: with a busy time-out of 2000 ms, ten attempts can take
// about 20 seconds.
TPtr<TDbStatement> TDatabase::CreateStatement(const char *sql) {
    sqlite3_stmt *statement = nullptr;
    int result = SQLITE_BUSY;
    for (int attempt = 0; attempt < kPrepareAttempts && result == SQLITE_BUSY; ++attempt)
        result = mApi->sqlite3_prepare_v2(mConnection, sql, -1, &statement, nullptr);
    if (result != SQLITE_OK) {
        zorvant::logging::openErrorLine() << "Index: Failed [0x000c]: " << SOrNull(mApi->sqlite3_errmsg(mConnection));
        return nullptr;
    }
    TPtr<LDbStatement> created = LDbStatement::Create(this, statement, mApi);
    // Linked here so that FinalizeStatements reaches it before the connection closes.
    mStatements.Prepend(created.Get());
    return TPtr<TDbStatement>(created.Get());
}

TPtr<TDbStatement> TDatabase::CreateStatement(const TString &sql) { return CreateStatement(sql.ToUtf8().Data()); }

// A null statement or one from another database's list is a fatal error. This only unlinks;
// afterwards FinalizeStatements no longer reaches the statement.
void TDatabase::RemoveStatement(TDbStatement *statement) {
    if (statement == nullptr || statement->GetList() != &mStatements)
        FatalError(u"UConstIterator::SetToObject");
    statement->Unlink();
}

std::int64_t TDatabase::GetLastInsertRowId() const { return mApi->sqlite3_last_insert_rowid(mConnection); }

std::int32_t TDatabase::GetChanges() const { return mApi->sqlite3_changes(mConnection); }

TPtr<NDbSchema::TSchema> TDatabase::ReadSchema() { return NDbSchema::SReadSchema(*this, *mApi); }

// A corruption error is not believed at once: if the check of the file does not confirm it, the
// connection counts as lost and no marker is written. A database without a path has no file to
// check and is taken as corrupted directly.
void TDatabase::MarkCorrupted() {
    if (mMarkedCorrupted)
        return;
    if (!mPath.empty() && !zorvant::database::corruptionConfirmed(mPath)) {
        MarkConnectionLost();
        return;
    }
    zorvant::logging::openLine(zorvant::logging::kWarn)
        << "Database: database corrupted; must be fixed on next start-up";
    SReportCorruptDatabaseFile(SFileNameOf(mPath));
    mMarkedCorrupted = true;
    if (!mPath.empty() && !zorvant::database::createCorruptionMarker(mPath)) {
        // Without the marker the next start would not know of the damage. The flag is taken back,
        // so Execute goes on passing SQL to SQLite, and a later corruption error comes through
        // here and tries again.
        mMarkedCorrupted = false;
        zorvant::logging::openErrorLine() << "Database: Failed to write corrupted database indicator file. Database "
                                             "will not be rebuilt on next start-up.";
    }
}

void TDatabase::MarkConnectionLost() {
    if (mConnectionLost)
        return;
    mConnectionLost = true;
    // Shares the flag with real corruption, so that Execute stops and MarkCorrupted returns early
    // and writes no marker later. mConnectionLost tells the two cases apart; Open clears both.
    mMarkedCorrupted = true;
    zorvant::database::logConnectionLost("Database: ", mPath);
    // Closing the last connection would normally copy the write-ahead log into the database file;
    // this keeps a connection that can no longer be relied on from writing there. It is null when
    // Open failed before storing its handle.
    if (mConnection != nullptr)
        ::sqlite3_db_config(mConnection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}
