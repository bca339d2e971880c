#pragma once
// TDatabase: the framework's connection to one SQLite database. It owns the SQLite handle it opened
// (not one it was given with AttachConnection) and every statement prepared through it, maps SQLite's
// results to database error codes, throws IDatabase::TDatabaseException on failures and, when SQLite
// reports a corrupt file that a connection of its own finds damaged too, marks the database for
// rebuilding at the next start-up (otherwise the connection is lost, see IDatabase).
//
// The library database core builds a zorvant::database::Database over the same handle
// (GetConnection). That Database must be destroyed before this connection closes the handle. The
// two keep separate corruption states: this one's mark lasts until the next Open, the Database's for
// its lifetime.

#include "shared/base/TList.h"
#include "shared/database/IDatabase.h"
#include "shared/database/LDbStatement.h"
#include "shared/database/TSqliteApi.h"

class TDatabase : public IDatabase {
public:
    static TPtr<TDatabase> Create(const TPtr<TSqliteApi> &api);

    explicit TDatabase(const TPtr<TSqliteApi> &api);
    ~TDatabase() override;

    void SetSyncType(std::int32_t level) override;
    void SetJournalMode(std::int32_t mode) override;
    void DisableAutoCheckpoint(bool disable) override;
    bool IsInMemory() const override { return mInMemory; }
    void SetInMemory() override;
    zorvant::filesystem::path GetPath() const override { return mPath; }
    void SetPath(const zorvant::filesystem::path &path) override;
    bool IsReadOnly() const override { return mReadOnly; }
    void SetReadOnly(bool readOnly) override { mReadOnly = readOnly; }
    void SetWritableFileRequired(bool required) override { mWritableFileRequired = required; }
    void AttachConnection(sqlite3 *connection) override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override { return mConnection != nullptr; }
    sqlite3 *GetConnection() const override { return mConnection; }
    void Backup(const zorvant::filesystem::path &destination, std::int32_t pagesPerStep) override;
    void SetTraceSql(bool trace) override { mTraceSql = trace; }
    void SetBusyTimeout(std::int32_t milliseconds) override { mBusyTimeout = milliseconds; }
    void DeleteDatabaseFiles() override;
    const char *GetErrorMessage() const override;
    std::int32_t GetErrorCode() const override;
    void CreateFunction(const TString &name, const TSqlFunctionRecord &record) override;
    void RegisterTokenizer(const TString &name, const void *tokenizerModule) override;
    std::int32_t RegisterLibrarySqlFunctions() override;
    void Execute(const char *sql) override;
    void Execute(const TString &sql) override;
    TPtr<TDbStatement> CreateStatement(const char *sql) override;
    TPtr<TDbStatement> CreateStatement(const TString &sql) override;
    void RemoveStatement(TDbStatement *statement) override;
    std::int64_t GetLastInsertRowId() const override;
    std::int32_t GetChanges() const override;
    TPtr<NDbSchema::TSchema> ReadSchema() override;
    void MarkCorrupted() override;
    bool IsMarkedCorrupted() const override { return mMarkedCorrupted; }
    void MarkConnectionLost() override;
    bool IsConnectionLost() const override { return mConnectionLost; }

    const TString &GetName() const noexcept { return mName; }
    std::int32_t GetStatementCount() const noexcept { return mStatements.Count(); }
    bool OwnsConnection() const noexcept { return mOwnsConnection; }

private:
    void ApplySyncType();
    void ApplyJournalMode();
    void PrepareTransactionStatements();
    void FinalizeStatements();
    static int TraceCallback(unsigned kind, void *context, void *statement, void *sql);

    zorvant::filesystem::path mPath;
    bool mInMemory = false;
    bool mReadOnly = false;
    bool mWritableFileRequired = false;
    bool mOwnsConnection = true;
    sqlite3 *mConnection = nullptr;
    TList<TDbStatement> mStatements;
    TPtr<TDbStatement> mBeginExclusiveStatement;
    TPtr<TDbStatement> mBeginStatement;
    TPtr<TDbStatement> mCommitStatement;
    TPtr<TDbStatement> mRollbackStatement;
    std::int32_t mSyncType = 2;
    std::int32_t mJournalMode = 0;
    bool mAutoCheckpoint = true;
    bool mTraceSql = false;
    TString mName;
    std::int32_t mBusyTimeout = 3600000;
    bool mMarkedCorrupted = false;
    bool mConnectionLost = false;
    TPtr<TSqliteApi> mApi;
};
