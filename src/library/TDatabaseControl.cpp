/*
 * Opens, checks, creates and rebuilds the library's SQLite file, and prepares the statements that
 * its components use. An open sets up the connection, then runs the version check or the schema
 * creation inside one transaction, and calls OnOpenFinished after the commit. With mMayCreate set,
 * a file that is outdated, foreign or damaged is upgraded or deleted and created anew; without it,
 * a file that is not current is refused. Failures are sorted by SQLite code and exception type,
 * because that decides whether a file may be replaced.
 */
#include "library/TDatabaseControl.h"

#include "appenv/DebugOptions.h"
#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/SFormat.h"
#include "shared/base/TNarrowString.h"
#include "shared/database/database_error.h"
#include "shared/filesystem/operations.h"

#include <atomic>
#include <mutex>
#include <system_error>

using zorvant::database::Transaction;
using namespace zorvant::logging;

namespace {

TString Utf8Text(const char *text) { return TString::FromUtf8(text ? text : ""); }

// A statement prepared on the spot; a failure throws instead of handing out a null statement.
TPtr<TDbStatement> SPrepareNow(IDatabase &connection, const char *sql) {
    TPtr<TDbStatement> statement = connection.CreateStatement(sql);
    if (!statement)
        throw TException(SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseError),
                         Utf8Text(connection.GetErrorMessage()));
    return statement;
}

} // namespace

// The cases are SQLite's primary result codes. An extended code such as 266, a read error built on
// 10, would fall to the default and count as no environment failure.
bool SIsEnvironmentFailureCode(std::int32_t code) {
    switch (code) {
    case 3:  // permission
    case 5:  // busy
    case 6:  // locked
    case 7:  // out of memory
    case 8:  // read-only
    case 9:  // interrupted
    case 10: // I/O error
    case 13: // disk full
    case 14: // cannot open
    case 15: // lock protocol: the locks of the -shm no longer hold (its descriptor closed or taken over)
        return true;
    default:
        return false;
    }
}

// A TDatabaseException counts when it reports corruption, and every other TException counts as
// well. A passing trouble must therefore travel as a TDatabaseException with its code, or the
// callers here go on to delete the file.
bool SIsUnusableDatabaseFailure(const TException &exception) {
    if (const auto *database = dynamic_cast<const IDatabase::TDatabaseException *>(&exception))
        return database->IsCorruption();
    return true;
}

// The default is the reverse of SIsUnusableDatabaseFailure: a plain TException carries no code and
// is not taken for a write failure.
bool SIsLibraryWriteFailure(const TException &exception) {
    const auto *database = dynamic_cast<const IDatabase::TDatabaseException *>(&exception);
    return database != nullptr && (SIsEnvironmentFailureCode(database->GetErrorCode()) || database->IsCorruption());
}

// The exception type carries the verdict to the catchers. A result that maps to 5, busy, leaves as
// a TDatabaseException with that code and keeps the file; one that maps to 1 leaves as a plain
// TException, which SIsUnusableDatabaseFailure reads as an unusable file.
void SThrowDatabaseError(const std::error_code &error) {
    const TString message = TString::FromUtf8(error.message());
    // The wrapper's own codes (not open, not initialised, a marker that stays) lie above SQLite's and
    // stay plain, as do SQLite's other results: what an opener made of them before stays as it was.
    if (error.category() == zorvant::database::databaseCategory() && error.value() > 0 &&
        error.value() < zorvant::database::kDatabaseNotOpen) {
        const std::int32_t code = SDatabaseErrorCode(error.value());
        if (SIsEnvironmentFailureCode(code) || code == kDbErrorCorrupt || code == kDbErrorNotADatabase)
            throw IDatabase::TDatabaseException(code, SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseError),
                                                message);
    }
    throw TException(SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseError), message);
}

namespace {

// Null means that commits go ahead without a gate. It is atomic so that one thread can set it
// while another commits.
std::atomic<TCommitGate> gCommitGate{nullptr};

} // namespace

void SSetCommitGate(TCommitGate gate) noexcept { gCommitGate.store(gate); }

TCommitGate SGetCommitGate() noexcept { return gCommitGate.load(); }

void SCommitTransaction(Transaction &transaction) {
    if (!transaction.isActive())
        return;
    // The gate runs before the outermost commit, and nested transactions pass without it. The
    // pointer is loaded once, so a concurrent SSetCommitGate(nullptr) cannot make it null between
    // the test and the call.
    if (const TCommitGate gate = gCommitGate.load(); gate != nullptr && transaction.isOutermost())
        gate();
    std::error_code error;
    transaction.commit(error);
    if (error)
        SThrowDatabaseError(error);
}

// The registry gets its owner here because PrepareStatement reaches the connection through it.
TDatabaseControl::TDatabaseControl(std::int32_t options)
    : mMayCreate((options & KDbOptionMayCreate) != 0), mRegistry(this) {}

// SQLite statements belong to a connection, so the registry lets go of its statements before the
// connection is dropped.
TDatabaseControl::~TDatabaseControl() {
    mComponents.clear();
    mRegistry.Clear();
    mConnection = nullptr;
}

void TDatabaseControl::Forget() {
    if (mOpen)
        Close();
    TForgetable::Forget();
}

bool TDatabaseControl::Upgrade(std::int32_t, std::int32_t) { return false; }

// An empty path means a database in memory. ConfigureConnection runs after the path settings and
// before the trace and the busy timeout, so the values of those two members win over what it sets
// for them. All of this happens before the connection is opened.
void TDatabaseControl::CreateConnection(const std::u16string &path) {
    mConnection = IDatabase::Create();
    if (!path.empty()) {
        mConnection->SetPath(zorvant::filesystem::path(path));
        mConnection->SetSyncType(2);
        // Every opener of a library writes to it, and SQLite would let each write fail on its own: a
        // file it may only read fails the open instead, and is kept as it is (it is no broken library).
        mConnection->SetWritableFileRequired(true);
    } else {
        mConnection->SetInMemory();
    }
    ConfigureConnection();
    mConnection->SetTraceSql(mSqlTrace);
    mConnection->SetBusyTimeout(static_cast<std::int32_t>(mBusyTimeout));
}

void TDatabaseControl::Open(const std::u16string &path, const TUpgradeHandler &handler) {
    bool exists = false;
    // A missing file, a directory and a failed check all leave exists false. So does an empty
    // path, which means that a database in memory can be opened only with mMayCreate.
    if (!path.empty()) {
        std::error_code error;
        exists = zorvant::filesystem::is_regular_file(zorvant::filesystem::path(path), error) && !error;
    }
    if (!exists && !mMayCreate)
        throw TException(SNoDatabaseFileText);

    CreateConnection(path);
    bool opened;
    // The flag opened tells CheckOrCreate whether there is an old database to check. OpenExisting
    // may replace a damaged file and then returns false; on the other path a new or in-memory
    // database gives false through exists, and both lead to CreateDatabase.
    if (mMayCreate && exists) {
        opened = OpenExisting();
    } else {
        mConnection->Open();
        OnDatabaseOpened();
        opened = exists;
    }
    if (mMayCreate) {
        CheckOrCreate(opened, handler);
    } else {
        // An opener that never creates leaves a file it refuses as it found it: nothing is written
        // before the version check has accepted the file, and the connection is closed before the
        // refusal goes on, so that no "-wal" or "-shm" file stays beside it.
        try {
            CheckOrCreate(opened, handler);
            // Runs after CheckOrCreate has committed, and inside the try, so that a failure here
            // closes the connection too.
            ConfigureAcceptedConnection();
        } catch (const TException &) {
            Close();
            throw;
        }
    }
    OnOpenFinished();
}

// The handler can stay empty, since a database in memory is always created and has no stored
// version to upgrade.
void TDatabaseControl::OpenInMemory() {
    Open(std::u16string(), TUpgradeHandler());
    mOpen = true;
}

void TDatabaseControl::OpenAndMarkOpen(const std::u16string &path, const TUpgradeHandler &handler) {
    Open(path, handler);
    // Set after Open has returned, so an open that throws does not mark the database open.
    mOpen = true;
}

// Returns true if the old file is kept, and false if it was deleted and an empty one stands in its
// place.
bool TDatabaseControl::OpenExisting() {
    try {
        mConnection->Open();
        // SQLite reads the file lazily; reading the schema here makes a damaged file fail now,
        // where it can be replaced, rather than in the middle of the version check.
        mConnection->Execute("SELECT count(*) FROM sqlite_master");
        OnDatabaseOpened();
        return true;
    } catch (const TException &exception) {
        // Only a file that cannot be read as a database is replaced; a locked file or a failing
        // disk must keep the user's library.
        if (!SIsUnusableDatabaseFailure(exception))
            throw;
    }
    // Open or the schema read may have thrown before OnDatabaseOpened ran, so OnDatabaseClosing
    // must cope with a connection it was not told about. The files are deleted after the
    // connection has let go of them.
    OnDatabaseClosing();
    mConnection->Close();
    mConnection->DeleteDatabaseFiles();
    mConnection->Open();
    OnDatabaseOpened();
    return false;
}

// One transaction covers the check, the upgrade and the creation, so a failure on the way does not
// reach the commit. It is handed down by reference because Reopen replaces it with one on the new
// file, and the commit at the end must apply to that one. The SQL functions come first, since
// SQLite has to know a function before it can prepare a statement that calls it.
void TDatabaseControl::CheckOrCreate(bool opened, const TUpgradeHandler &handler) {
    Transaction transaction = BeginTransaction(true);
    RegisterSqlFunctions();
    if (opened)
        CheckVersion(handler, transaction);
    else
        CreateDatabase();
    SCommitTransaction(transaction);
}

// With a latest version of 7, a stored 5 is upgradable and an 8 is newer, whatever the platform.
// The platform counts at an equal version: 7 with platform 1 is current, 7 with another is not. A
// version table that is missing, misshapen or empty leaves the state unknown.
void TDatabaseControl::CheckVersion(const TUpgradeHandler &handler, Transaction &transaction) {
    const std::int32_t latest = GetLatestVersion();
    std::int32_t state = kVersionUnknown;
    std::int32_t stored = 0;
    if (HasVersionTable()) {
        TDbStatementRef statement = SPrepareNow(*mConnection, "SELECT version, platform FROM version");
        if (statement->Next()) {
            statement->CheckColumnCount(2);
            std::int32_t platform = 0;
            statement->GetColumnInt(0, stored);
            statement->GetColumnInt(1, platform);
            statement->Reset();
            if (stored < latest)
                state = kVersionUpgradable;
            else if (stored > latest)
                state = kVersionNewer;
            else
                state = platform == 1 ? kVersionCurrent : kVersionOtherPlatform;
        }
    }
    if (mMayCreate) {
        HandleVersionState(state, stored, handler, transaction);
    } else if (state == kVersionCurrent) {
        PrepareOpened();
    } else {
        throw TException(SDatabaseNotUsableText);
    }
}

// Compares as CheckVersion does but acts on nothing. An expected platform of 0 accepts any: with 7
// stored for platform 2, expecting 7 and 0 gives current, expecting 7 and 1 gives the
// other-platform state.
std::int32_t TDatabaseControl::ReadVersion(std::int32_t expectedVersion, std::int32_t expectedPlatform,
                                           std::int32_t &version, std::int32_t &platform) {
    version = 0;
    platform = 0;
    // Without a connection the answer is current although nothing was read; version and platform
    // are then both 0.
    if (!mConnection)
        return kVersionCurrent;
    if (!HasVersionTable())
        return kVersionUnknown;
    TDbStatementRef statement = SPrepareNow(*mConnection, "SELECT version, platform FROM version");
    if (!statement->Next())
        return kVersionUnknown;
    statement->CheckColumnCount(2);
    statement->GetColumnInt(0, version);
    statement->GetColumnInt(1, platform);
    statement->Reset();
    if (version < expectedVersion)
        return kVersionUpgradable;
    if (version > expectedVersion)
        return kVersionNewer;
    return expectedPlatform == 0 || expectedPlatform == platform ? kVersionCurrent : kVersionOtherPlatform;
}

void TDatabaseControl::HandleVersionState(std::int32_t state, std::int32_t stored, const TUpgradeHandler &handler,
                                          Transaction &transaction) {
    const std::int32_t latest = GetLatestVersion();
    switch (state) {
    case kVersionCurrent:
        // A file can carry the right version and still lack what the statements need.
        // PrepareOpened then throws a plain TException and the file is rebuilt, while a lock or a
        // full disk reported with its code goes on to the caller and leaves the file alone.
        try {
            PrepareOpened();
        } catch (const TException &exception) {
            if (!SIsUnusableDatabaseFailure(exception))
                throw;
            Reopen(transaction);
        }
        break;
    case kVersionUpgradable:
        openInfoLine() << "Database: Database is at version " << stored << ", upgrade to " << latest;
        // A handler that is empty or returns false also makes UpgradeWithHandler throw a plain
        // TException, so a library that cannot be upgraded is recreated instead of failing the
        // open.
        try {
            UpgradeWithHandler(stored, handler);
        } catch (const TException &exception) {
            if (!SIsUnusableDatabaseFailure(exception))
                throw;
            Reopen(transaction);
        }
        break;
    case kVersionNewer:
        openInfoLine() << "Database: Database is at version " << stored << ".  Need to recreate";
        Reopen(transaction);
        break;
    case kVersionOtherPlatform:
        openInfoLine() << "Database: Database is from a different platform.  Need to recreate";
        Reopen(transaction);
        break;
    default:
        openInfoLine() << "Database: Database is at a unknown version.  Need to recreate";
        Reopen(transaction);
        break;
    }
}

// Statements are registered after the handler has run, because they are prepared against the
// upgraded schema. This method does not write the new version number itself; if neither the
// handler nor a hook does, the next open finds the file upgradable again.
void TDatabaseControl::UpgradeWithHandler(std::int32_t stored, const TUpgradeHandler &handler) {
    const bool ok = handler ? handler(stored, GetLatestVersion()) : false;
    if (!ok)
        throw TException(SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseCorrupt));
    PrepareOpened();
    Analyze();
}

// Swaps the file for a fresh one under the same connection object and leaves the caller's
// transaction active on it. PrepareOpened is not needed afterwards, since CreateDatabase makes the
// temporary objects and registers the statements itself.
void TDatabaseControl::Reopen(Transaction &transaction) {
    try {
        std::error_code ignored;
        // The transaction belongs to the old connection and must end before that closes. Its error
        // does not matter, as the file is about to be deleted.
        transaction.rollback(ignored);

        OnDatabaseClosing();
        mConnection->Close();
        mOpen = false;
        // The registered statements were prepared on the connection just closed. They are dropped
        // here, and CreateDatabase prepares them again on the new file.
        mRegistry.Clear();
        for (IDatabaseComponent *component : mComponents)
            component->OnClosed();

        openInfoLine() << "Database: Reopen file: '"
                       << zorvant::logging::outsideText(std::u16string_view(mConnection->GetPath().native())) << "'";

        mConnection->DeleteDatabaseFiles();
        mConnection->Open();
        OnDatabaseOpened();
        // SQLite keeps functions per open connection, so those registered by CheckOrCreate are
        // gone after the close.
        RegisterSqlFunctions();
        transaction = BeginTransaction(true);
        CreateDatabase();
    } catch (const TException &) {
        // Leaves no half-built database open: the connection is closed and dropped before the
        // failure goes on.
        Close();
        throw;
    }
}

// The order matters: SQLite looks up tables when it prepares a statement, so the schema and the
// temporary objects come before the registration. All components have registered their statements
// before the first OnCreated hook runs, so a hook can rely on those of the others.
void TDatabaseControl::CreateDatabase() {
    CreateVersionTable(GetLatestVersion());
    Execute("PRAGMA page_size = 4096");
    CreateSchema();
    CreateTemporaryObjects();
    Analyze();
    RegisterStatements();
    for (IDatabaseComponent *component : mComponents)
        component->RegisterStatements();
    OnCreated();
    for (IDatabaseComponent *component : mComponents)
        component->OnCreated();
}

// The counterpart of CreateDatabase for a file that is kept. Temporary objects vanish with their
// connection, so they are made at each open, before the statements that may name them. As on
// creation, all registrations come before the first hook, and the owner's hook comes before those
// of the components.
void TDatabaseControl::PrepareOpened() {
    CreateTemporaryObjects();
    RegisterStatements();
    for (IDatabaseComponent *component : mComponents)
        component->RegisterStatements();
    if (mMayCreate) {
        OnOpenedWithCreate();
        for (IDatabaseComponent *component : mComponents)
            component->OnOpenedWithCreate();
    } else {
        OnOpened();
        for (IDatabaseComponent *component : mComponents)
            component->OnOpened();
    }
}

// Does nothing if a well-formed version table is already there, so the stored row is not doubled.
// On a failure to create the table or to prepare the insert, the connection is closed before the
// exception leaves.
void TDatabaseControl::CreateVersionTable(std::int32_t version) {
    if (!mConnection || HasVersionTable())
        return;
    try {
        mConnection->Execute(kVersionTableSql);
    } catch (const TException &) {
        OnDatabaseClosing();
        mConnection->Close();
        throw;
    }
    TPtr<TDbStatement> insert =
        mConnection->CreateStatement("INSERT INTO version (version, platform) VALUES (:version, :platform)");
    if (!insert) {
        openLine(kError) << "Database: Failed: " << mConnection->GetErrorMessage();
        OnDatabaseClosing();
        mConnection->Close();
        throw TException(SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseCorrupt));
    }
    TDbStatementRef use = insert;
    // Platform 1 is the value that CheckVersion accepts as current.
    use->BindInt(":version", version).BindInt(":platform", 1);
    use->Execute();
}

// Has no WHERE clause, so it changes the version in every row and leaves the platform as it is.
void TDatabaseControl::WriteVersion(std::int32_t version) {
    TDbStatementRef statement = SPrepareNow(*mConnection, "UPDATE version    SET version = :version");
    statement->BindInt(":version", version);
    statement->Execute();
}

// Accepts exactly one table named version with exactly two columns, both declared INT. The
// comparison is literal: a column declared INTEGER makes the result false, CheckVersion then sees
// an unknown version, and an opener with mMayCreate rebuilds the file. Changing the declared types
// in kVersionTableSql would therefore have that effect. The inner block releases the first
// statement before the second is prepared.
bool TDatabaseControl::HasVersionTable() {
    {
        TDbStatementRef count =
            SPrepareNow(*mConnection, "SELECT count(*) FROM sqlite_master  WHERE name = 'version' AND type = 'table'");
        std::int32_t tables = 0;
        if (count->Next())
            count->GetColumnInt(0, tables);
        if (tables != 1)
            return false;
    }
    TDbStatementRef info = SPrepareNow(*mConnection, TString("PRAGMA table_info(version)").ToUtf8().Data());
    std::int32_t rows = 0;
    while (info->Next()) {
        info->CheckColumnCount(6);
        std::string type;
        // Column 2 of table_info holds the declared type; each row describes one column of the
        // table.
        info->GetColumnText(2, type);
        if (type != "INT")
            return false;
        ++rows;
    }
    return rows == 2;
}

// Can be called again after a close: without a connection it just clears mOpen, and the closing
// hook does not run twice.
void TDatabaseControl::Close() {
    if (mConnection) {
        OnDatabaseClosing();
        mConnection->Close();
        mConnection = nullptr;
    }
    mOpen = false;
}

// The setting is kept so that CreateConnection can apply it to a later connection as well.
void TDatabaseControl::SetSqlTrace(bool trace) {
    mSqlTrace = trace;
    if (mConnection)
        mConnection->SetTraceSql(trace);
}

// Needs a connection; there is no test for one here.
void TDatabaseControl::Execute(const char *sql) { mConnection->Execute(sql); }

void TDatabaseControl::MarkCorrupted() {
    if (mConnection)
        mConnection->MarkCorrupted();
}

// Without a connection the answer is true, whereas IsConnectionLost answers false in that case.
bool TDatabaseControl::IsMarkedCorrupted() const { return !mConnection || mConnection->IsMarkedCorrupted(); }

void TDatabaseControl::MarkConnectionLost() {
    if (mConnection)
        mConnection->MarkConnectionLost();
}

bool TDatabaseControl::IsConnectionLost() const { return mConnection && mConnection->IsConnectionLost(); }

// An option without text turns logging on for every name, and an empty name matches whatever the
// text says. Otherwise the text is a comma-separated list compared entry by entry, with case and
// blanks counting: "Files,Plugins" matches "Plugins", but "Files, Plugins" does not, since its
// second entry starts with a blank.
bool TDatabaseControl::IsSqlLoggingEnabledFor(bool optionExists, std::string_view optionText, std::string_view name) {
    if (!optionExists)
        return false;
    if (name.empty() || optionText.empty())
        return true;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = optionText.find(',', start);
        const std::string_view entry =
            optionText.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (entry == name)
            return true;
        if (comma == std::string_view::npos)
            return false;
        // For "a,bc" the first pass takes "a" and moves start to 2; the second finds no comma and
        // takes the rest, "bc".
        start = comma + 1;
    }
}

bool TDatabaseControl::IsSqlLoggingEnabled(const TString &name) {
    static std::once_flag once;
    static bool exists = false;
    static std::string text;
    // The option is looked up once per process, by whichever caller comes first; a later change to
    // it has no effect here.
    std::call_once(once, [] {
        if (const TDebugOptionEntry *entry = SFindCurrentDebugOption("_LogFileDatabaseSQL")) {
            exists = true;
            text = entry->mText;
        }
    });
    const std::string utf8 = name.ToUtf8().Data();
    return IsSqlLoggingEnabledFor(exists, text, utf8);
}

void TDatabaseControl::RegisterStatement(TStatementRegistry &registry, const TStatementDef &definition) {
    // The text "/*$1*/$2" formats, put together in UTF-8 as SQLite takes it: every open registers
    // all the library's statements, and a round trip through UTF-16 for each costs the open time.
    const std::string_view name = definition.mName ? definition.mName : "";
    const std::string_view sql = definition.mSql ? definition.mSql : "";
    std::string text;
    text.reserve(name.size() + sql.size() + 4);
    text.append("/*").append(name).append("*/").append(sql);
    TPtr<TDbStatement> statement = PrepareStatement(registry, text.c_str());
    // The key is the SQL without the name comment, so FindStatement takes the same constant as the
    // definition. PrepareStatement throws on failure, so no null statement is stored; registering
    // the same key again replaces the earlier statement.
    registry.GetMap()[definition.mSql] = statement;
}

// Gives null for SQL that was not registered. The pointer is borrowed: the registry keeps the
// ownership, so it must not be used once the registry has been cleared.
TDbStatement *TDatabaseControl::FindStatement(TStatementRegistry &registry, const char *sql) {
    auto found = registry.GetMap().find(sql);
    return found == registry.GetMap().end() ? nullptr : found->second.Get();
}

TPtr<TDbStatement> TDatabaseControl::PrepareStatement(TStatementRegistry &registry, const char *sql) {
    IDatabase *connection = registry.GetOwner()->GetConnection();
    TPtr<TDbStatement> statement;
    // CreateStatement can fail by throwing or by returning null. Both are brought to null here, so
    // that the logging and the choice of exception below happen in one place.
    try {
        statement = connection->CreateStatement(sql ? sql : "");
    } catch (const TException &) {
        statement = nullptr;
    }
    if (statement)
        return statement;
    const char *message = connection->GetErrorMessage();
    openLine(kError) << "Registry: Failed: " << message;
    openLine(kError, "dev") << "Registry: Bad stmt: " << (sql ? sql : "");
    const TString text = TString("Prepare Statement: ") += Utf8Text(message);
    // A statement that fails because the file is locked or the disk fails says nothing about the
    // file's schema: keep the code, so that the open does not take it for an unusable file.
    if (SIsEnvironmentFailureCode(connection->GetErrorCode()))
        throw IDatabase::TDatabaseException(connection->GetErrorCode(), text);
    // An SQL error such as a missing table ends here as a plain TException. During an open with
    // mMayCreate, HandleVersionState takes that as an unusable file and rebuilds it.
    throw TException(SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseError), text);
}

// The temporary UTF-8 text lives until the call has returned, so passing its pointer on is enough.
TPtr<TDbStatement> TDatabaseControl::PrepareStatement(TStatementRegistry &registry, const TString &sql) {
    return PrepareStatement(registry, sql.ToUtf8().Data());
}
