/*
 * Holds the process-wide library file system and the file database behind it. OpenDatabase or
 * OpenInMemoryDatabase creates the database, and most other methods then hand a small lambda to
 * OnOpenDatabase, which supplies the database to work on. Changes are announced through the
 * notifications object, while the slice registry, volume source and asynchronous register are
 * attachments of the host. At the end PrepareExit detaches the statistics trigger and runs the
 * clean-up, and Forget lets go of the database.
 */
#include "shared/oxil-library/LFileSystem.h"

#include "library/FileRecordStatements.h"
#include "library/TDatabaseControl.h"
#include "library/TFileDatabase.h"
#include "library/TFileDbCleanup.h"
#include "library/TFileDbMetadata.h"
#include "library/TOptimizerStatsComponent.h"
#include "library/TSoundAnalysisDbComponent.h"
#include "library/TVersionTranslators.h"
#include "shared/database/TDbStatement.h"
#include "shared/oxil-library/TLFileSystemDbStatsTrigger.h"

namespace ol = zorvant::oxil_library;

LFileSystem *LFileSystem::Instance() {
    // Released by the exit handlers; statics made before the first call, such as the logging and
    // the texts that closing the database may use, outlive it.
    static TPtr<LFileSystem> instance(new LFileSystem());
    // Callers get a plain pointer; the static keeps the object alive.
    return instance.Get();
}

LFileSystem::LFileSystem()
    : mNotifications(new TFileSystemNotifications()), mSliceRegistry([] {
          // A registry that knows no slices, so mSliceRegistry is filled from construction on.
          auto *registry = new TNoopLibrarySliceRegistry();
          return TInterfacePair<ILibrarySliceRegistry>(registry, registry);
      }()) {}

LFileSystem::~LFileSystem() = default;

void LFileSystem::Forget() {
    // The database is released first, while the base class has not yet given up its own state.
    mDatabase = nullptr;
    TFileSystem::Forget();
}

// Returns null in three cases: no database was created, it has no connection, or it is marked
// corrupted. The pointer is borrowed and may dangle once mDatabase is replaced or cleared.
TFileDatabase *LFileSystem::GetOpenDatabase() const {
    TFileDatabase *database = mDatabase.Get();
    if (database == nullptr || database->GetConnection() == nullptr || database->IsMarkedCorrupted())
        return nullptr;
    return database;
}

// Asks the database object directly, so it can still answer for one that GetOpenDatabase turns
// down.
bool LFileSystem::IsDatabaseConnectionLost() const { return mDatabase && mDatabase->IsConnectionLost(); }

// Drops this object's hold on the previous database. The new one is not opened yet, and tracing is
// set here so that the setting is in place when the callers open it.
void LFileSystem::ReplaceDatabase(std::int32_t options) {
    mDatabase = new TFileDatabase(options);
    mDatabase->SetSqlTrace(TDatabaseControl::IsSqlLoggingEnabled(TString("FileSystem")));
}

void LFileSystem::OpenDatabase(const std::u16string &path, std::int32_t options, std::int32_t triggerValue,
                               std::int32_t stalePercentage) {
    try {
        ReplaceDatabase(options);
        // mDatabase has to be set before this call, because the upgrade callback works on it while
        // Open is still running.
        mDatabase->Open(path, [this](std::int32_t from, std::int32_t to) { return UpgradeDatabase(from, to); });
        // Reached only when Open did not throw.
        mDatabase->SetOpen(true);
        if ((options & KDbOptionRunCleanups) != 0) {
            // The percentage becomes a fraction: 25 is passed as 0.25.
            TPtr<TLFileSystemDbStatsTrigger> trigger =
                TLFileSystemDbStatsTrigger::Create(mDatabase, triggerValue, static_cast<float>(stalePercentage * 0.01));
            // Kept so that PrepareExit can find the observer again and remove it.
            mStatsTrigger = trigger;
            AddObserver(trigger->GetObserver());
        }
    } catch (const TException &) {
        // A database that failed to open is not kept, so later calls see none instead of a
        // half-opened one. The caller still gets the exception.
        mDatabase = nullptr;
        throw;
    }
}

// Passes no upgrade callback and creates no statistics trigger, unlike OpenDatabase. A failure
// clears mDatabase in the same way.
void LFileSystem::OpenInMemoryDatabase() {
    try {
        ReplaceDatabase(KDbOptionMayCreate);
        mDatabase->OpenInMemory();
    } catch (const TException &) {
        mDatabase = nullptr;
        throw;
    }
}

bool LFileSystem::UpgradeDatabase(std::int32_t fromVersion, std::int32_t toVersion) {
    // Holds no value when no translation steps fit the two versions.
    const std::optional<TVersionSteps> steps = SSelectVersionSteps(SVersionTranslators(), fromVersion, toVersion);
    if (steps && UpdateDB(*steps, mDatabase.Get())) {
        // The next clean-up of inherited content removes what the new host no longer ships.
        mDatabase->GetCleanupComponent().MarkInheritedBuiltinContent();
        return true;
    }
    // Reached both when no steps were found and when UpdateDB reported failure; the database's own
    // upgrade then decides the result.
    return mDatabase->Upgrade(fromVersion, toVersion);
}

void LFileSystem::MarkDatabaseCorrupted() {
    OnOpenDatabase([](TFileDatabase &database) { database.MarkCorrupted(); });
}

// The caller shares ownership, so the returned object can outlive a replacement of mDatabase.
std::shared_ptr<zorvant::database::Database> LFileSystem::GetDatabase() {
    return OnOpenDatabase([](TFileDatabase &database) { return database.GetDatabase(); });
}

std::u16string LFileSystem::GetDatabasePath() {
    // Corruption is not checked, so the path of a corrupted database can still be reported as long
    // as it has a connection.
    if (!mDatabase || mDatabase->GetConnection() == nullptr)
        return {};
    return mDatabase->GetConnection()->GetPath().native();
}

// A null source detaches the stored one and returns null. Otherwise the registration goes to the
// caller and is not kept here, so the caller is the one to hold on to it.
TPtr<TForgetable> LFileSystem::SetVolumeChangesSource(const TInterfacePair<IOsVolumeChangesSource> &source) {
    mVolumeChangesSource = source;
    if (!source)
        return nullptr;
    return source->RegisterObserver({mNotifications.Get(), mNotifications.Get()});
}

void LFileSystem::SetAsyncFileRegister(const TInterfacePair<IAsyncFileRegister> &fileRegister) {
    // IAsyncFileRegister does not derive from TForgetable, so the cast crosses over to the
    // object's other base. An object without that base gives null and clears the register, just as
    // an empty pair does.
    TForgetable *object = fileRegister ? dynamic_cast<TForgetable *>(fileRegister.Get()) : nullptr;
    if (object == mAsyncFileRegister.Get())
        return;
    mAsyncFileRegister = object;
}

IAsyncFileRegister *LFileSystem::FindAsyncFileRegister() const {
    // The way back from the stored object to its interface; null when nothing is stored.
    return dynamic_cast<IAsyncFileRegister *>(mAsyncFileRegister.Get());
}

std::int32_t LFileSystem::DatabaseVersion() {
    TFileDatabase *database = GetOpenDatabase();
    // -1 stands for no usable database, so it cannot be mistaken for version 0.
    return database ? database->GetLatestVersion() : -1;
}

std::int32_t LFileSystem::CountRootAncestors(std::int32_t fileId) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        // The file id has to be bound before SNextRowInt fetches the row whose first column is the
        // count.
        TDbStatementRef query = SRegisteredStatement(database, KSqlFileBelowLibraryRoots);
        query->BindInt(":fileid", fileId);
        return SNextRowInt(query, 0);
    });
}

// Sends removals only, despite the general name; updates go through NotifyMetadataChanged.
void LFileSystem::NotifyObservers(std::int32_t fileId, const TString &path, bool isFolder, bool force) {
    mNotifications->NotifyRemoved(fileId, path, isFolder, force);
}

void LFileSystem::NotifyMetadataChanged(std::int32_t fileId) {
    // The count is reduced to a yes or no: 0 passes false, while 1 or 2 pass true.
    mNotifications->NotifyUpdated(fileId, CountRootAncestors(fileId) != 0);
}

void LFileSystem::Analyze() {
    OnOpenDatabase([](TFileDatabase &database) { database.Analyze(); });
}

void LFileSystem::PrepareExit() {
    // The trigger is detached before the clean-up below, so it is no longer an observer while that
    // runs. Clearing the pointer makes a second call skip this step.
    if (mStatsTrigger) {
        RemoveObserver(mStatsTrigger->GetObserver());
        mStatsTrigger = nullptr;
    }
    // Also for a database that is no longer usable: CleanupIfEnabled itself leaves a corrupted one.
    if (mDatabase && mDatabase->RunsCleanups())
        mDatabase->CleanupIfEnabled();
}

bool LFileSystem::CheckForRescanOnStart() {
    return OnOpenDatabase([](TFileDatabase &database) { return database.NeedsRescan(); });
}

std::int32_t LFileSystem::FindFileIdByPath(const zorvant::filesystem::path &path) {
    // An empty path gets 0 without a query.
    if (path.empty())
        return 0;
    return OnOpenDatabase([&](TFileDatabase &database) { return database.FindFileIdByPath(path); });
}

std::int32_t LFileSystem::GetParentId(std::int32_t fileId) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        // The call demands this flag, but it is not passed on; callers see just the returned id.
        bool noParent = false;
        return database.GetParentId(fileId, noParent);
    });
}

void LFileSystem::IncrementFeValuesUpdateCount() {
    OnOpenDatabase([](TFileDatabase &database) { database.IncrementFeValuesUpdateCount(); });
}

std::optional<ol::Metadata> LFileSystem::ReadMetadata(std::int32_t fileId) {
    // Ids of 0 or below stand for no file, which covers the 0 that FindFileIdByPath returns for an
    // empty path.
    if (fileId <= 0)
        return std::nullopt;
    return OnOpenDatabase([&](TFileDatabase &database) { return database.ReadMetadata(fileId, false); });
}

std::pair<std::optional<ol::Metadata>, std::int32_t>
LFileSystem::ReadFileRecordByPath(const zorvant::filesystem::path &path) {
    std::optional<TStoredFileRecord> record =
        OnOpenDatabase([&](TFileDatabase &database) { return database.ReadFileRecordByPath(path); });
    // A record without a path counts as not found, and the id is then 0 even if the record carried
    // one.
    if (!record || record->mPath.empty())
        return {std::nullopt, 0};
    // The metadata is moved out, as the local record is discarded right after.
    return {std::move(record->mMetadata), record->mFileId};
}

std::vector<std::int32_t> LFileSystem::MetadataKeysForKeywTree(std::int32_t tree) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetMetadataComponent().MetadataKeysForKeywTree(tree); });
}

TFileSystemItem LFileSystem::GetFileByPath(const zorvant::filesystem::path &path) {
    return OnOpenDatabase([&](TFileDatabase &database) { return database.GetFileByPath(path); });
}

TFileSystemItem LFileSystem::GetFile(std::int32_t fileId, bool checkExistence) {
    return OnOpenDatabase([&](TFileDatabase &database) { return database.GetFile(fileId, checkExistence); });
}

std::vector<std::int32_t> LFileSystem::GetPlaceAncestors(std::int32_t fileId) {
    return OnOpenDatabase([&](TFileDatabase &database) { return database.GetPlaceAncestors(fileId); });
}

void LFileSystem::DBStats() {
    OnOpenDatabase([](TFileDatabase &database) { database.GetOptimizerStatsComponent().DBStats(); });
}

// Asks the same optimizer statistics component that DBStats runs on.
bool LFileSystem::AreDbStatsReady() {
    return OnOpenDatabase([](TFileDatabase &database) { return database.GetOptimizerStatsComponent().IsReady(); });
}

// The keyword clean-ups are not part of this program's database: this answers as it does without
// one.

bool LFileSystem::CleanupKeywordsAndAncestors(const zorvant::filesystem::path &userKeywordsFile) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.CleanupKeywordsAndAncestors(userKeywordsFile); });
}

// Returns nothing, so a caller cannot tell from it whether a database was there to work on.
void LFileSystem::RemoveOutdatedFeatureValues() {
    OnOpenDatabase([](TFileDatabase &database) { database.GetSoundAnalysisComponent().RemoveOutdatedFeatureValues(); });
}
