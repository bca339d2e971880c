#pragma once
// IDatabase: the framework's SQLite connection as the rest of the system sees it. Statements and
// the schema readers call back into their connection through it; the library database core, the
// library front end and the document layer hold connections only by it. TDatabase is its one
// implementation.
//
// Database error codes (GetErrorCode, TDatabaseException) are SQLite's primary result codes folded
// so that 11 always means a corrupt file and 23 a file that is not a database (see
// SDatabaseErrorCode).

#include "shared/base/TException.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <sqlite3.h>

#include <cstdint>

class TDbStatement;

namespace NDbSchema {
class TSchema;
}

// The database error codes the system tests for by number.
inline constexpr std::int32_t kDbErrorGeneric = 1;
inline constexpr std::int32_t kDbErrorBusy = 5;
inline constexpr std::int32_t kDbErrorIo = 10;
inline constexpr std::int32_t kDbErrorCorrupt = 11;
inline constexpr std::int32_t kDbErrorMisuse = 21;
inline constexpr std::int32_t kDbErrorNotADatabase = 23;

// The database error code of a SQLite result code.
std::int32_t SDatabaseErrorCode(int sqliteResult) noexcept;

// A scalar SQL function of one argument, registered with IDatabase::CreateFunction: three words, of
// which the second is called with the third and the argument as a 64-bit integer. It must last as
// long as the connection.
struct TSqlFunctionRecord {
    void *mReserved;
    std::int32_t (*mFunction)(void *context, std::int64_t argument);
    void *mContext;
};

// A TForgetable itself, so that connections are held by TPtr<IDatabase> and statements keep a
// TWeakPtr<IDatabase> that empties when the connection goes.
inline constexpr std::int32_t kJournalModeWal = 2;
inline constexpr std::int32_t kJournalModeAsStored = -1;

class IDatabase : public TForgetable {
public:
    class TDatabaseException;

    // A new connection on a function table of its own.
    static TPtr<IDatabase> Create();

    virtual void SetSyncType(std::int32_t level) = 0;
    // 0 PERSIST, 1 DELETE, 2 WAL (kJournalModeWal), 3 OFF; kJournalModeAsStored sends no pragma and
    // keeps the file's own. On an open connection the mode is applied at once.
    virtual void SetJournalMode(std::int32_t mode) = 0;
    virtual void DisableAutoCheckpoint(bool disable) = 0;
    virtual bool IsInMemory() const = 0;
    virtual void SetInMemory() = 0;
    virtual zorvant::filesystem::path GetPath() const = 0;
    virtual void SetPath(const zorvant::filesystem::path &path) = 0;
    // The mode the connection is opened in (SetReadOnly), not what the file allows.
    virtual bool IsReadOnly() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    // SQLite opens a file it may not write (no write permission, immutable, on a read-only mount) for
    // reading only, even when asked to write. When required, such a file fails Open instead, with a
    // read-only database error and before anything is read, so that no "-shm" or "-wal" file (made
    // read-only like the file) is left beside it. Off by default; a connection opened read-only
    // (SetReadOnly) is not affected.
    virtual void SetWritableFileRequired(bool required) = 0;
    virtual void AttachConnection(sqlite3 *connection) = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual sqlite3 *GetConnection() const = 0;
    virtual void Backup(const zorvant::filesystem::path &destination, std::int32_t pagesPerStep) = 0;
    virtual void SetTraceSql(bool trace) = 0;
    virtual void SetBusyTimeout(std::int32_t milliseconds) = 0;
    virtual void DeleteDatabaseFiles() = 0;
    virtual const char *GetErrorMessage() const = 0;
    virtual std::int32_t GetErrorCode() const = 0;
    virtual void CreateFunction(const TString &name, const TSqlFunctionRecord &record) = 0;
    virtual void RegisterTokenizer(const TString &name, const void *tokenizerModule) = 0;
    virtual std::int32_t RegisterLibrarySqlFunctions() = 0;
    virtual void Execute(const char *sql) = 0;
    virtual void Execute(const TString &sql) = 0;
    virtual TPtr<TDbStatement> CreateStatement(const char *sql) = 0;
    virtual TPtr<TDbStatement> CreateStatement(const TString &sql) = 0;
    virtual void RemoveStatement(TDbStatement *statement) = 0;
    virtual std::int64_t GetLastInsertRowId() const = 0;
    virtual std::int32_t GetChanges() const = 0;
    virtual TPtr<NDbSchema::TSchema> ReadSchema() = 0;
    // Records the corruption once, with the marker beside the file, when a connection of its own
    // confirms the file's damage (corruptionConfirmed); otherwise the connection is marked lost.
    virtual void MarkCorrupted() = 0;
    // True also for a lost connection: neither is used again.
    virtual bool IsMarkedCorrupted() const = 0;
    // The connection no longer reads its file (the file descriptor was closed and its number reused
    // behind SQLite's back) while the file itself is sound: no marker is written, no statement runs
    // on it again, and it is closed without the checkpoint that would write its WAL into whatever the
    // descriptor leads to and remove the file's own. Lasts until the next Open.
    virtual void MarkConnectionLost() = 0;
    virtual bool IsConnectionLost() const = 0;
};

// Thrown when SQLite fails; carries the database error code beside the message.
class IDatabase::TDatabaseException : public TException {
public:
    // The message is the text sErrorDatabaseError with "$1" = message.
    TDatabaseException(std::int32_t errorCode, const TString &message);
    // Another text, with "$1" = message.
    TDatabaseException(std::int32_t errorCode, const TText &text, const TString &message);
    TDatabaseException(const TDatabaseException &other) = default;
    TDatabaseException &operator=(const TDatabaseException &other) = default;

    std::int32_t GetErrorCode() const noexcept { return mErrorCode; }
    // A corrupt file or one that is not a database: the library must be rebuilt.
    bool IsCorruption() const noexcept { return mErrorCode == kDbErrorCorrupt || mErrorCode == kDbErrorNotADatabase; }

private:
    std::int32_t mErrorCode;
};

// The error that a statement on a lost connection ends with: kDbErrorIo, naming the file.
IDatabase::TDatabaseException SConnectionLostError(const IDatabase &database);

// The registered database texts of "NDatabaseTexts", with this layer's English wording while no
// language has given them one.
TText SDatabaseText(const TText &registered);
