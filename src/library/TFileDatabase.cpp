/*
 * Sets up the library database object and ties its two views of one SQLite connection together:
 * the base class's own statements and a shared wrapper used for transactions and keyword lookups.
 * The constructor turns option bits into flags and hands the components to the base class, and the
 * configure hooks then choose the journal mode. The wrapper exists only between the opened and
 * closing hooks, so calls that need it report a not-open error outside that span. Damage the
 * wrapper meets is recorded on the connection and thrown as an exception.
 */
#include "library/TFileDatabase.h"

#include "library/TFileDatabaseComponents.h"

#include "library/ZorvantTokenizer.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/database/FileTypeCategories.h"

// Options are tested bit by bit: 6 turns on both WAL (2) and clean-ups (4), 4 only the clean-ups.
// The base class's list receives plain pointers into mComponents, which owns the components and is
// destroyed before the base class's destructor runs.
TFileDatabase::TFileDatabase(std::int32_t options)
    : TDatabaseControl(options), mFileKindRecord{reinterpret_cast<void *>(&TFileDatabase::MapFileTypeToFileKind),
                                                 &TFileDatabase::MapFileTypeToFileKind, this},
      mWal((options & KDbOptionWalJournal) != 0), mRunCleanups((options & KDbOptionRunCleanups) != 0),
      mComponents(std::make_unique<TFileDatabaseComponents>(this)) {
    // The order in which the components register their statements and hear of each stage.
    // clang-format off
    GetComponents().insert(GetComponents().end(), {
        &mComponents->mMetadataComponent,
        &mComponents->mCleanupComponent,
        &mComponents->mSoundsLabelComponent,
        &mComponents->mDevicesLabelComponent,
        &mComponents->mByFileTypeLabelComponent,
        &mComponents->mCrateComponent,
        &mComponents->mTemplatesLabelComponent,
        &mComponents->mMatchFilesComponent,
        &mComponents->mKxdLabelComponent,
        &mComponents->mKxdCommonComponent,
        &mComponents->mDrumsLabelComponent,
        &mComponents->mPluginsLabelComponent,
        &mComponents->mPluginsScanComponent,
        &mComponents->mFetchUserFolderComponent,
        &mComponents->mOptimizerStatsComponent,
        &mComponents->mColorsLabelComponent,
        &mComponents->mImportExportComponent,
        &mComponents->mPackLabelComponent,
        &mComponents->mSoundAnalysisComponent,
    });
    // clang-format on
}

TFileDatabase::~TFileDatabase() {
    mKeywordLookup = nullptr;
    mDatabase.reset();
}

// These accessors are defined here because the header only forward-declares the aggregate. The
// references point into mComponents, so they stay valid across open and close but not beyond this
// object.
TFileDbMetadata &TFileDatabase::GetMetadataComponent() noexcept { return mComponents->mMetadataComponent; }
TFileDbCleanup &TFileDatabase::GetCleanupComponent() noexcept { return mComponents->mCleanupComponent; }
TDevicesLabelDbComponent &TFileDatabase::GetDevicesLabelComponent() noexcept {
    return mComponents->mDevicesLabelComponent;
}
TCrateDbComponent &TFileDatabase::GetCrateComponent() noexcept { return mComponents->mCrateComponent; }
TMatchFilesDbComponent &TFileDatabase::GetMatchFilesComponent() noexcept { return mComponents->mMatchFilesComponent; }
TKxdLabelDbComponent &TFileDatabase::GetKxdLabelComponent() noexcept { return mComponents->mKxdLabelComponent; }
TKxdCommonDbComponent &TFileDatabase::GetKxdCommonComponent() noexcept { return mComponents->mKxdCommonComponent; }
TPluginsScanDbComponent &TFileDatabase::GetPluginsScanComponent() noexcept {
    return mComponents->mPluginsScanComponent;
}
TOptimizerStatsComponent &TFileDatabase::GetOptimizerStatsComponent() noexcept {
    return mComponents->mOptimizerStatsComponent;
}
TImportExportDbComponent &TFileDatabase::GetImportExportComponent() noexcept {
    return mComponents->mImportExportComponent;
}
TPackLabelDbComponent &TFileDatabase::GetPackLabelComponent() noexcept { return mComponents->mPackLabelComponent; }
TSoundAnalysisDbComponent &TFileDatabase::GetSoundAnalysisComponent() noexcept {
    return mComponents->mSoundAnalysisComponent;
}
TSoundsLabelDbComponent &TFileDatabase::GetSoundsLabelComponent() noexcept {
    return mComponents->mSoundsLabelComponent;
}
TByFileTypeLabelDbComponent &TFileDatabase::GetByFileTypeLabelComponent() noexcept {
    return mComponents->mByFileTypeLabelComponent;
}
TTemplatesLabelDbComponent &TFileDatabase::GetTemplatesLabelComponent() noexcept {
    return mComponents->mTemplatesLabelComponent;
}
TFetchUserFolderDbComponent &TFileDatabase::GetFetchUserFolderComponent() noexcept {
    return mComponents->mFetchUserFolderComponent;
}
TDrumsLabelDbComponent &TFileDatabase::GetDrumsLabelComponent() noexcept { return mComponents->mDrumsLabelComponent; }
TPluginsLabelDbComponent &TFileDatabase::GetPluginsLabelComponent() noexcept {
    return mComponents->mPluginsLabelComponent;
}
TColorsLabelDbComponent &TFileDatabase::GetColorsLabelComponent() noexcept {
    return mComponents->mColorsLabelComponent;
}

// Migrates nothing, whatever the two versions are: it answers false and leaves a request that
// NeedsRescanFlag then reports.
bool TFileDatabase::Upgrade(std::int32_t, std::int32_t) {
    mRescan = true;
    return false;
}

// Static and with an unused first parameter so that its address fits the callback record filled in
// the constructor. SQL integers arrive with 64 bits, and only the low 32 are kept as the type
// code.
std::int32_t TFileDatabase::MapFileTypeToFileKind(void *, std::int64_t fileType) {
    return static_cast<std::int32_t>(AFileTypes::GetCategoryFlags(static_cast<std::uint32_t>(fileType)));
}

void TFileDatabase::ConfigureConnection() {
    IDatabase *connection = GetConnection();
    // SQLite cannot keep a WAL for an in-memory database, so the option has no effect there.
    if (connection->IsInMemory() || !mWal)
        return;
    connection->DisableAutoCheckpoint(MayCreate());
    // Switching to WAL writes the file's header: an opener that never creates keeps the file's own
    // journal mode until the file is accepted (ConfigureAcceptedConnection).
    connection->SetJournalMode(MayCreate() ? kJournalModeWal : kJournalModeAsStored);
}

// Completes the switch that ConfigureConnection put off for an opener that may not create. For one
// that may, WAL is already set and asking again changes nothing.
void TFileDatabase::ConfigureAcceptedConnection() {
    IDatabase *connection = GetConnection();
    if (connection->IsInMemory() || !mWal)
        return;
    connection->SetJournalMode(kJournalModeWal);
}

void TFileDatabase::OnDatabaseOpened() {
    std::error_code error;
    auto database = std::make_shared<zorvant::database::Database>(
        GetConnection()->GetConnection(), error, 1, [this](std::error_code code) { OnCorruption(code); },
        std::string());
    // Stored before the error is checked: after a failed open the member stays set until the
    // closing hook or the destructor releases it.
    mDatabase = std::move(database);
    ThrowIfError(error);
}

// Both paths throw, so control does not return normally to the wrapper's call. An I/O error marks
// the connection lost and not corrupted.
void TFileDatabase::OnCorruption(std::error_code error) {
    // The newer wrapper's word for damage that the file itself does not show.
    if (error == zorvant::database::makeErrorCode(SQLITE_IOERR)) {
        MarkConnectionLost();
        throw SConnectionLostError(*GetConnection());
    }
    MarkCorrupted();
    // Only the error code differs: SQLITE_NOTADB gives kDbErrorNotADatabase, anything else
    // kDbErrorCorrupt, both with the same text.
    const bool notADatabase = error == zorvant::database::makeErrorCode(SQLITE_NOTADB);
    throw IDatabase::TDatabaseException(notADatabase ? kDbErrorNotADatabase : kDbErrorCorrupt,
                                        SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseCorrupt).Text());
}

void TFileDatabase::OnDatabaseClosing() {
    // The lookup holds the database too.
    mKeywordLookup = nullptr;
    // Moving first empties the member, so the object already counts as closed while the wrapper is
    // being released. Copies handed out by GetDatabase keep the wrapper alive longer.
    std::shared_ptr<zorvant::database::Database> released = std::move(mDatabase);
    released.reset();
}

// With no wrapper the begin is skipped and the preset error is raised, so a caller does not
// receive the empty transaction.
zorvant::database::Transaction TFileDatabase::BeginTransaction(bool exclusive) {
    std::error_code error;
    if (!mDatabase)
        error = zorvant::database::makeErrorCode(zorvant::database::kDatabaseNotOpen);
    zorvant::database::Transaction transaction;
    if (mDatabase)
        transaction = mDatabase->beginTransaction(exclusive, error);
    ThrowIfError(error);
    return transaction;
}

void TFileDatabase::ThrowIfError(const std::error_code &error) {
    if (error)
        SThrowDatabaseError(error);
}

void TFileDatabase::CleanupIfEnabled() {
    if (!mRunCleanups || IsMarkedCorrupted())
        return;
    // Deleting comes before Analyze so that the statistics describe the rows that remain.
    CleanupUnusedData();
    Analyze();
}

// The corruption mark is not tested here, so a direct caller has to consider it.
void TFileDatabase::CleanupUnusedData() {
    CleanupMetadataValues();
    CleanupSearchAggregation();
    // The left join leaves a null for devices without a reference: with devices 1, 2 and 3 and
    // file_devices naming 1 and 3, only 2 is deleted. An empty file_devices table empties devices
    // too.
    Execute("DELETE FROM devices   WHERE id IN (SELECT d.id                  FROM devices AS d                       "
            "LEFT JOIN file_devices AS fdv                            ON fdv.devices_id = d.id                 WHERE "
            "fdv.devices_id IS NULL); ");
}

// Unlike BeginTransaction, a closed database is reported through the error argument and an empty
// keyword, without an exception from this check.
zorvant::oxil_library::Keyword TFileDatabase::KeywordForFileId(std::int32_t fileId, std::error_code &error) {
    if (!mKeywordLookup) {
        error = zorvant::database::makeErrorCode(zorvant::database::kDatabaseNotOpen);
        return {};
    }
    return mKeywordLookup(fileId, error);
}

// Has no WHERE clause, so every row of files is rewritten from its file_type. The SQL function
// must already be registered on this connection, or SQLite rejects the statement.
void TFileDatabase::RecomputeFileKinds() {
    Execute("UPDATE files SET file_kind = map_filetype_to_filekind(file_type) ");
}
