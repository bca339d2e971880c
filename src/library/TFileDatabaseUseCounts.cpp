// The use count of an entry and the renaming of a device identifier wherever the library stores it.

#include "library/FileDatabaseStatements.h"
#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"

// The upper bound sits in the WHERE clause, so an entry whose count has reached :limit matches no
// row and keeps its count without an error. An entry one below the limit still rises to it and
// then stays there.
const char KIncreaseUseCountQuery[] =
    "UPDATE files    SET use_count = use_count + 1  WHERE file_id = :fileid   AND use_count < :limit";
const char KMaxUseCountQuery[] = "SELECT MAX(use_count) FROM files";
const char KSetUseCountQuery[] = "UPDATE files    SET use_count = :newusecount  WHERE file_id = :fileid ";
const char KUpdateDeviceIdInDevicesStmt[] =
    "UPDATE devices    SET dev_identifier = :newdeviceid  WHERE dev_identifier = :olddeviceid";
const char KUpdateDeviceIdInFilesStmt[] =
    "UPDATE files    SET device_id = :newdeviceid  WHERE device_id = :olddeviceid";
// The two keys are named because metadata rows refer to a text by the id of its value, and the
// same text can also serve other keys. Rows of those other keys keep the old value id.
const char KUpdateDeviceIdValueIdInMetadataStmt[] =
    "UPDATE metadata    SET value_id = :newvalueid  WHERE value_id = :oldvalueid    AND key IN "
    "(metadatakeyid('device-id'), metadatakeyid('cont-device-id'))";
const char KUseCountQuery[] = "SELECT use_count   FROM files  WHERE file_id = :fileid";

namespace {

// When the new identifier has a device row already, the references move to it and the old row
// goes: renaming the old row would meet the unique index on dev_identifier and fail the rename.
constexpr const char *kMergeDeviceRowsSql[] = {
    "UPDATE OR IGNORE file_devices    SET devices_id = (SELECT id FROM devices WHERE dev_identifier = :newdeviceid)  "
    "WHERE devices_id = (SELECT id FROM devices WHERE dev_identifier = :olddeviceid)    AND EXISTS (SELECT 1 FROM "
    "devices WHERE dev_identifier = :newdeviceid)",
    "DELETE FROM file_devices  WHERE devices_id = (SELECT id FROM devices WHERE dev_identifier = :olddeviceid)    AND "
    "EXISTS (SELECT 1 FROM devices WHERE dev_identifier = :newdeviceid)",
    "DELETE FROM devices  WHERE dev_identifier = :olddeviceid    AND EXISTS (SELECT 1 FROM devices WHERE "
    "dev_identifier = :newdeviceid)",
};

} // namespace

// Stores the count as given, without comparing it with kHighestUseCount. After a count at or above
// that limit, IncrementUseCount leaves the entry as it is. An id without a row updates nothing.
void TFileDatabase::SetUseCount(std::int32_t fileId, std::int32_t count) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    TDbStatementRef update = SRegisteredStatement(*this, KSetUseCountQuery);
    update->BindInt(":fileid", fileId).BindInt(":newusecount", count);
    update->Execute();
    SCommitTransaction(transaction);
}

// The update and the read share one transaction, so the count returned belongs to this increase
// and not to a later one. At the limit the update changes nothing and the read returns the count
// already stored.
std::int32_t TFileDatabase::IncrementUseCount(std::int32_t fileId, std::int32_t) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    {
        TDbStatementRef increase = SRegisteredStatement(*this, KIncreaseUseCountQuery);
        increase->BindInt(":fileid", fileId).BindInt(":limit", kHighestUseCount);
        increase->Execute();
    }
    TDbStatementRef query = SRegisteredStatement(*this, KUseCountQuery);
    query->BindInt(":fileid", fileId);
    const std::int32_t count = SNextRowInt(query, kHighestUseCount);
    SCommitTransaction(transaction);
    return count;
}

std::int32_t TFileDatabase::GetHighestUseCount() {
    TDbStatementRef query = SRegisteredStatement(*this, KMaxUseCountQuery);
    return SNextRowInt(query, 0);
}

// One transaction spans all the tables that hold the identifier, so files, devices and metadata
// change together at the commit.
void TFileDatabase::RenameDeviceId(const TString &oldDeviceId, const TString &newDeviceId) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    // With equal identifiers the EXISTS tests would find the device's own row, and the DELETE
    // statements would remove that row and its file links. Skipping the merge leaves only updates
    // that write the same value back.
    if (oldDeviceId != newDeviceId) {
        // The order matters, as each statement finds the old row by its identifier. With old row 5
        // and new row 9, links to 5 become links to 9, links that OR IGNORE had to leave on 5 are
        // deleted, and row 5 goes last. Without a row for the new identifier, all three do
        // nothing.
        for (const char *sql : kMergeDeviceRowsSql) {
            TDbStatementRef merge = PrepareStatement(GetRegistry(), sql);
            merge->BindText(":olddeviceid", oldDeviceId).BindText(":newdeviceid", newDeviceId);
            merge->Execute();
        }
    }
    // After a merge the old devices row is gone and the devices update matches nothing; otherwise
    // this update renames the row in place.
    for (const char *sql : {KUpdateDeviceIdInFilesStmt, KUpdateDeviceIdInDevicesStmt}) {
        TDbStatementRef update = SRegisteredStatement(*this, sql);
        update->BindText(":olddeviceid", oldDeviceId).BindText(":newdeviceid", newDeviceId);
        update->Execute();
    }
    // Metadata holds the identifier through a value id, so the references are moved and the text
    // row of the old value stays. If the old text was never stored, there is nothing to move.
    TDbStatementRef find = SRegisteredStatement(*this, KFindMetadataValueQuery);
    find->BindText(":value", oldDeviceId);
    const std::int32_t oldValueId = SNextRowInt(find, 0);
    if (oldValueId > 0) {
        find = SRegisteredStatement(*this, KFindMetadataValueQuery);
        find->BindText(":value", newDeviceId);
        std::int32_t newValueId = SNextRowInt(find, 0);
        // The insert does not hand back an id, so the value is looked up a second time to get the
        // one it was given.
        if (newValueId <= 0) {
            TDbStatementRef insert = SRegisteredStatement(*this, KInsertMetadataValueStmt);
            insert->BindText(":value", newDeviceId);
            insert->Execute();
            find = SRegisteredStatement(*this, KFindMetadataValueQuery);
            find->BindText(":value", newDeviceId);
            newValueId = SNextRowInt(find, 0);
        }
        TDbStatementRef update = SRegisteredStatement(*this, KUpdateDeviceIdValueIdInMetadataStmt);
        update->BindInt(":oldvalueid", oldValueId).BindInt(":newvalueid", newValueId);
        update->Execute();
    }
    SCommitTransaction(transaction);
}
