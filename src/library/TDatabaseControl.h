#pragma once
// TDatabaseControl: the life cycle every SQLite database of the library shares. It owns one
// framework connection, opens an existing file or builds a new one, checks the stored schema
// version, upgrades or rebuilds, registers the named statements and tells its components about each
// stage. The derived class supplies the schema, statements and connection settings.
//
// Statements are kept in a registry keyed by the address of their SQL text constant; the text
// handed to SQLite carries the statement's name as a leading comment, so traces show it.
//
// A file is only ever rebuilt when it is really unusable (corrupt, not a database, another
// version or platform, a failed upgrade). Busy, I/O and disk-full errors propagate: rebuilding
// on them would throw away a library that is merely locked or on a full disk.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "shared/database/IDatabase.h"
#include "shared/database/TDbStatement.h"
#include "shared/database/transaction.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TDatabaseControl;

// A member sub-object of its database; never deleted through a pointer to this interface.
class IDatabaseComponent {
public:
    virtual void OnOpened() = 0;
    virtual void OnOpenedWithCreate() = 0;
    virtual void RegisterStatements() = 0;
    virtual void OnCreated() = 0;
    virtual void OnClosed() = 0;

protected:
    ~IDatabaseComponent() = default;
};

class TNoopDatabaseComponent : public IDatabaseComponent {
public:
    void OnOpened() override {}
    void OnOpenedWithCreate() override {}
    void RegisterStatements() override {}
    void OnCreated() override {}
    void OnClosed() override {}

protected:
    ~TNoopDatabaseComponent() = default;
};

// A named SQL text: both are constants of the program; the registry key is the address of mSql.
struct TStatementDef {
    const char *mName;
    const char *mSql;
};

// Commits one level of an active transaction; an inactive one is left alone. A failure throws
// TException (sErrorDatabaseError with the error's message); the transaction is inactive afterwards.
// The commit gate runs first when this commit is the one that writes (the outermost level's).
void SCommitTransaction(zorvant::database::Transaction &transaction);

// Runs before every commit that writes the library and may hold the committing thread for good: the
// scanner holds it while the run ends as a crash, so that the rows stay as the crash record saw them.
// Absent (null, the initial state): every commit goes on.
using TCommitGate = void (*)() noexcept;
void SSetCommitGate(TCommitGate gate) noexcept;
TCommitGate SGetCommitGate() noexcept;

inline constexpr std::int32_t KDbOptionMayCreate = 1;

class TDatabaseControl : public TForgetable {
public:
    enum EVersionState : std::int32_t {
        kVersionCurrent = 0,
        kVersionUpgradable = 1,
        kVersionNewer = 2,
        kVersionOtherPlatform = 3,
        kVersionUnknown = 4,
    };

    // handler(stored, latest): true when it brought the file to the latest version.
    using TUpgradeHandler = std::function<bool(std::int32_t, std::int32_t)>;

    class TStatementRegistry {
    public:
        explicit TStatementRegistry(TDatabaseControl *owner) : mOwner(owner) {}
        TDatabaseControl *GetOwner() const noexcept { return mOwner; }
        std::map<const char *, TPtr<TDbStatement>> &GetMap() noexcept { return mMap; }
        void Clear() { mMap.clear(); }

    private:
        TDatabaseControl *mOwner;
        std::map<const char *, TPtr<TDbStatement>> mMap;
    };

    static constexpr const char *kVersionTableSql = "CREATE TABLE version (  version  INT,         platform INT )";

    explicit TDatabaseControl(std::int32_t options);
    ~TDatabaseControl() override;

    void Forget() override;

    // An empty path opens an in-memory database. Does not set the open flag.
    void Open(const std::u16string &path, const TUpgradeHandler &handler);
    void OpenInMemory();
    void OpenAndMarkOpen(const std::u16string &path, const TUpgradeHandler &handler);
    void CreateConnection(const std::u16string &path);
    void Close();

    std::int32_t ReadVersion(std::int32_t expectedVersion, std::int32_t expectedPlatform, std::int32_t &version,
                             std::int32_t &platform);
    void WriteVersion(std::int32_t version);
    bool HasVersionTable();
    void CreateVersionTable(std::int32_t version);

    static bool IsSqlLoggingEnabled(const TString &name);
    // The rule itself, over an option that exists or not and its text.
    static bool IsSqlLoggingEnabledFor(bool optionExists, std::string_view optionText, std::string_view name);

    static void RegisterStatement(TStatementRegistry &registry, const TStatementDef &definition);
    static TDbStatement *FindStatement(TStatementRegistry &registry, const char *sql);
    static TPtr<TDbStatement> PrepareStatement(TStatementRegistry &registry, const char *sql);
    static TPtr<TDbStatement> PrepareStatement(TStatementRegistry &registry, const TString &sql);

    IDatabase *GetConnection() const noexcept { return mConnection.Get(); }
    bool MayCreate() const noexcept { return mMayCreate; }
    bool IsOpen() const noexcept { return mOpen; }
    void SetOpen(bool open) noexcept { mOpen = open; }
    TStatementRegistry &GetRegistry() noexcept { return mRegistry; }
    std::vector<IDatabaseComponent *> &GetComponents() noexcept { return mComponents; }
    void SetSqlTrace(bool trace);
    bool GetSqlTrace() const noexcept { return mSqlTrace; }
    std::uint32_t GetBusyTimeout() const noexcept { return mBusyTimeout; }
    // Handed to the connection at the next open.
    void SetBusyTimeout(std::uint32_t milliseconds) noexcept { mBusyTimeout = milliseconds; }
    void Execute(const char *sql);
    void Analyze() { Execute("ANALYZE"); }
    void MarkCorrupted();
    // True also for a lost connection (IDatabase::MarkConnectionLost).
    bool IsMarkedCorrupted() const;
    void MarkConnectionLost();
    bool IsConnectionLost() const;
    zorvant::database::Transaction BeginExclusiveTransaction() { return BeginTransaction(true); }
    static void CommitTransaction(zorvant::database::Transaction &transaction) { SCommitTransaction(transaction); }

    virtual bool Upgrade(std::int32_t from, std::int32_t to);
    virtual std::int32_t GetLatestVersion() const = 0;
    virtual zorvant::database::Transaction BeginTransaction(bool exclusive) = 0;

protected:
    virtual void ConfigureConnection() {}
    // For an opener that never creates: what may write to the file (its journal mode), applied only
    // once the file has been accepted.
    virtual void ConfigureAcceptedConnection() {}
    virtual void RegisterSqlFunctions() {}
    virtual void CreateSchema() {}
    virtual void CreateTemporaryObjects() {}
    virtual void RegisterStatements() {}
    virtual void OnOpened() {}
    virtual void OnOpenedWithCreate() {}
    virtual void OnCreated() {}
    virtual void OnDatabaseOpened() {}
    virtual void OnDatabaseClosing() {}
    virtual void OnOpenFinished() {}

private:
    bool OpenExisting();
    void CheckOrCreate(bool opened, const TUpgradeHandler &handler);
    void CheckVersion(const TUpgradeHandler &handler, zorvant::database::Transaction &transaction);
    void HandleVersionState(std::int32_t state, std::int32_t stored, const TUpgradeHandler &handler,
                            zorvant::database::Transaction &transaction);
    void UpgradeWithHandler(std::int32_t stored, const TUpgradeHandler &handler);
    void Reopen(zorvant::database::Transaction &transaction);
    void CreateDatabase();
    void PrepareOpened();

    TPtr<IDatabase> mConnection;
    bool mOpen = false;
    bool mMayCreate = false;
    bool mSqlTrace = false;
    std::uint32_t mBusyTimeout = 3600000;
    TStatementRegistry mRegistry;
    std::vector<IDatabaseComponent *> mComponents;
};

// True for the failures that say the file itself cannot be used, so rebuilding it loses nothing
// that could still be read: a corrupt file or one that is not a database. A plain TException (a
// failed upgrade, a schema that does not fit the statements) counts as unusable too; busy, I/O,
// full-disk and permission errors of the connection do not.
bool SIsUnusableDatabaseFailure(const TException &exception);
// Busy, locked, out of memory, read-only, interrupted, I/O, disk full, cannot open, lock protocol,
// permission: failures of the moment or of the machine, never a reason to rebuild.
bool SIsEnvironmentFailureCode(std::int32_t code);
// True for the failures that say the library cannot take writes at all now: a database error whose
// code is a failure of the environment (above) or of a damaged file. Nothing more could be stored, so
// a scan stops on them, where a plug-in's own failure stays a state of its module.
bool SIsLibraryWriteFailure(const TException &exception);
// Throws an error of the newer wrapper as TException with sErrorDatabaseError and the error's text.
// A failure of the environment (SIsEnvironmentFailureCode) or a damaged file keeps its database error
// code (IDatabase::TDatabaseException), so that a begin or a commit that fails on a full disk, an I/O
// error or a read-only file is told apart from a broken library, as a failed statement is.
[[noreturn]] void SThrowDatabaseError(const std::error_code &error);
