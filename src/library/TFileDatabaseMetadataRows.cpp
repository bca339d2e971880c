// What hangs on an entry besides its files row: its metadata rows (integers in value_id, texts shared
// through metadata_values), its device references (devices, file_devices) and its full-text search row,
// and the refresh of the search row and subtype from what is stored.

#include "diagnostics/log_line.h"
#include "library/FileRecordStatements.h"
#include "library/SearchTexts.h"
#include "library/TFileDatabase.h"

namespace ol = zorvant::oxil_library;

namespace {

// The version of the search row and metadata that UpdateSearchAggregation writes.
constexpr std::int32_t kMetadataVersion = 11;

} // namespace

// Replaces the entry's metadata rows: the old ones are deleted, then one row is inserted per
// value, so a key with three values gives three rows. The delete and the inserts are separate
// statements and no transaction is begun around them, so a caller that needs all or nothing must
// hold one.
void TFileDatabase::StoreMetadata(std::int32_t fileId, const ol::Metadata &metadata) {
    UpdateKeywordMappings(fileId, metadata);
    {
        TDbStatementRef remove = SRegisteredStatement(*this, KDeleteMetadataRefStmt);
        remove->BindInt(":fileid", fileId);
        remove->Execute();
    }
    const ol::MetadataKeyRegistry &registry = ol::metadataKeyRegistry();
    for (const auto &[keyId, values] : metadata.mValues) {
        // A key the registry does not know costs only its own values; the loop goes on with the
        // next key.
        if (!registry.findById(keyId)) {
            zorvant::logging::openLine(zorvant::logging::kInfo) << "Database: Unknown metadata key: " << keyId;
            continue;
        }
        // An empty variant throws the variant's bad access.
        if (ol::metadataValueType(values) == ol::kIntValueType) {
            for (const std::int64_t value : zorvant::estd::get<ol::MetadataIntValues>(values))
                InsertIntMetadata(fileId, keyId, value);
        } else {
            // A text is first turned into the id of its shared row, and that id takes the place an
            // integer value would have. Nothing in the row tells the two apart, so ReadMetadata
            // depends on the key's type to choose.
            for (const std::string &value : zorvant::estd::get<ol::MetadataStringValues>(values))
                InsertIntMetadata(fileId, keyId, InsertStringMetadata(value));
        }
    }
}

// The value is either the number itself or an id from InsertStringMetadata. It is bound with 64
// bits because integer metadata can exceed 32.
void TFileDatabase::InsertIntMetadata(std::int32_t fileId, ol::MetadataKeyId key, std::int64_t value) {
    TDbStatementRef insert = SRegisteredStatement(*this, KInsertMetadataRefValueStmt);
    insert->BindInt(":fileid", fileId).BindInt(":key", static_cast<std::int32_t>(key)).BindInt64(":valueid", value);
    insert->Execute();
}

// Finds the row that holds this text or adds it, so two files with the same text refer to one id.
std::int32_t TFileDatabase::InsertStringMetadata(const std::string &value) {
    {
        TDbStatementRef query = SRegisteredStatement(*this, KFindMetadataValueQuery);
        query->BindText(":value", value);
        // The 0 stands for no match, which works because only ids above 0 are accepted as found.
        const std::int32_t id = SNextRowInt(query, 0);
        if (id > 0)
            return id;
    }
    TDbStatementRef insert = SRegisteredStatement(*this, KInsertMetadataValueStmt);
    insert->BindText(":value", value);
    insert->Execute();
    // This has to follow the insert directly, since a later insert on the same connection would
    // replace the id.
    return static_cast<std::int32_t>(GetConnection()->GetLastInsertRowId());
}

// Rebuilds the device references from the metadata rows in the database, so new metadata must be
// stored before this is called. The statements run in the order listed: old references go, missing
// devices are added, and only then are the references to them written.
void TFileDatabase::UpdateFileDevices(std::int32_t fileId) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    for (const char *sql : {KDeleteAllFileDevicesForFileStmt, KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt,
                            KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt}) {
        TDbStatementRef statement = SRegisteredStatement(*this, sql);
        statement->BindInt(":fileid", fileId);
        statement->Execute();
    }
    SCommitTransaction(transaction);
}

void TFileDatabase::UpdateSearchAggregation(std::int32_t fileId, const TString &name, const char *shortName,
                                            const std::optional<ol::Metadata> &metadata) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    {
        TDbStatementRef insert = SRegisteredStatement(*this, KSqlInsertSearchAggregationStmt);
        insert->BindText(":sys", SSearchSysText(name, shortName, metadata))
            .BindText(":tags", SSearchTagsText(metadata));
        insert->Execute();
    }
    // Read before anything else is inserted on the connection; the files row is linked to the
    // search row through this id.
    const std::int64_t aggregationId = GetConnection()->GetLastInsertRowId();
    TDbStatementRef link = SRegisteredStatement(*this, KSqlSetAggrIdOnFileStmt);
    link->BindInt64(":aggrid", aggregationId).BindInt(":mdversion", kMetadataVersion).BindInt(":fileid", fileId);
    link->Execute();
    SCommitTransaction(transaction);
}

// UpdateSearchAggregation begins a level of its own, which joins the one begun here, so both
// levels need their commit.
void TFileDatabase::UpdateSearchAggregationInTransaction(std::int32_t fileId, const TString &name,
                                                         const char *shortName,
                                                         const std::optional<ol::Metadata> &metadata) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    UpdateSearchAggregation(fileId, name, shortName, metadata);
    SCommitTransaction(transaction);
}

// Metadata and file type are read from sourceId, while the search row and subtype are written to
// targetId; for a plain refresh both are the same entry. The name is passed in, so a rename can
// hand over the new one.
void TFileDatabase::UpdateSubtype(std::int32_t targetId, std::int32_t sourceId, const TString &name) {
    const std::optional<ol::Metadata> metadata = ReadMetadata(sourceId, false);
    const char *shortName = GetFileTypeShortName(static_cast<std::uint32_t>(GetFileType(sourceId)));
    UpdateSearchAggregationInTransaction(targetId, name, shortName, metadata);
    // The search row's transaction level has already ended here. A caller that wants search row
    // and subtype to change together holds an outer transaction, as RefreshDerivedFileData does.
    TDbStatementRef update = SRegisteredStatement(*this, KUpdateSubtypeStmt);
    update->BindInt(":fileid", targetId).BindInt(":subtype", DeviceIdForPreset(metadata).mSubtype);
    update->Execute();
}

void TFileDatabase::RefreshDerivedFileData(std::int32_t fileId) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    if (const std::optional<TString> name = ReadFileName(fileId)) {
        UpdateSubtype(fileId, fileId, *name);
        UpdateFileDevices(fileId);
    }
    // Also reached when the entry has no row and nothing was written, because a level left without
    // its commit would undo the work of a caller's transaction.
    SCommitTransaction(transaction);
}

// No value means there is no such row, which differs from a stored empty name; RenameFile uses
// this to test that its source exists.
std::optional<TString> TFileDatabase::ReadFileName(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlGetFileNameByIdQuery);
    query->BindInt(":fileid", fileId);
    if (!query->Next())
        return std::nullopt;
    query->CheckColumnCount(1);
    TString name;
    query->GetColumnText(0, name);
    return name;
}
