/*
 * Keeps one file's extracted feature values in fe_values consistent with two columns of its files
 * row: fe_version, and bit 1024 of flags, which says that values exist. Statement texts are
 * registered first, then fetched by the same text whenever an operation runs. Each write method
 * opens a transaction, changes the values before the flag that depends on them, and commits as its
 * last step.
 */
#include "library/TSoundAnalysisDbComponent.h"

#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/TFileDatabase.h"

// clang-format off
const char KRemoveFeatureValuesByVersionStmt[] =
    "DELETE FROM fe_values  WHERE file_id IN (    SELECT file_id FROM files     WHERE fe_version <> :fe_version) ";
const char KRemoveAllFeatureValuesStmt[] = "DELETE FROM fe_values ";
const char KRemoveFeatureValuesStmt[] = "DELETE FROM fe_values  WHERE file_id = :fileid";
const char KRemoveOrphanFeatureValuesStmt[] =
    "DELETE FROM fe_values  WHERE file_id NOT IN (    SELECT file_id from files ) ";
const char KResetAllFeVersionsStmt[] = "UPDATE files    SET fe_version = 0 ";
const char KResetFeValuesUpdateCount[] =
    "INSERT OR REPLACE INTO fe_values_record (key, value)   VALUES ('update_count', 0)";
// Clears only bit 1024 and leaves the others: flags 1027 becomes 3.
const char KResetHasFeaturesFlagStmt[] = "UPDATE files    SET flags = flags & ~1024  WHERE file_id = :fileid";
const char KSetFeatureExtractionValuesStmt[] =
    "INSERT INTO fe_values (file_id, data, hash) VALUES (    :fileid,   :values,   :hash)";
const char KSetFeatureExtractionVersionStmt[] = "UPDATE files    SET fe_version = :version  WHERE file_id = :fileid";
const char KSetHasFeaturesFlagStmt[] = "UPDATE files    SET flags = flags | 1024  WHERE file_id = :fileid";
// Recomputes bit 1024 for every files row from what fe_values holds at that moment, so it has to
// run after the deletions. Flags 3 with stored values becomes 1027, and 1027 without them becomes
// 3.
const char KUpdateHasFeaturesFlagStmt[] =
    "UPDATE files    SET flags = CASE                  WHEN EXISTS (                    SELECT file_id         "
    "             FROM fe_values                     WHERE files.file_id = fe_values.file_id)                  THEN "
    "flags | 1024                  ELSE flags & ~ 1024                END ";
// clang-format on

namespace {

// A statement used below needs its entry here, because the methods fetch by text constant only
// what RegisterStatements has filed.
constexpr TStatementDef kStatements[] = {
    {"KRemoveFeatureValuesByVersionStmt", KRemoveFeatureValuesByVersionStmt},
    {"KRemoveAllFeatureValuesStmt", KRemoveAllFeatureValuesStmt},
    {"KRemoveFeatureValuesStmt", KRemoveFeatureValuesStmt},
    {"KRemoveOrphanFeatureValuesStmt", KRemoveOrphanFeatureValuesStmt},
    {"KResetAllFeVersionsStmt", KResetAllFeVersionsStmt},
    {"KResetFeValuesUpdateCount", KResetFeValuesUpdateCount},
    {"KResetHasFeaturesFlagStmt", KResetHasFeaturesFlagStmt},
    {"KSetFeatureExtractionValuesStmt", KSetFeatureExtractionValuesStmt},
    {"KSetFeatureExtractionVersionStmt", KSetFeatureExtractionVersionStmt},
    {"KSetHasFeaturesFlagStmt", KSetHasFeaturesFlagStmt},
    {"KUpdateHasFeaturesFlagStmt", KUpdateHasFeaturesFlagStmt},
};

void SExecute(TFileDatabase &database, const char *sql) { SRegisteredStatement(database, sql)->Execute(); }

// Fits only statements whose sole parameter is :fileid; one with further parameters has to be
// bound by the caller, as SetFeatureValues does.
void SExecuteForFile(TFileDatabase &database, const char *sql, std::int32_t fileId) {
    TDbStatementRef statement = SRegisteredStatement(database, sql);
    statement->BindInt(":fileid", fileId);
    statement->Execute();
}

} // namespace

std::span<const TStatementDef> TSoundAnalysisDbComponent::StatementDefinitions() { return kStatements; }

void TSoundAnalysisDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

// Replaces whatever was stored for the file. When the vector cannot be encoded, the old values are
// still gone and the version is still recorded, but the flag is cleared.
void TSoundAnalysisDbComponent::SetFeatureValues(std::int32_t fileId,
                                                 const zorvant::oxil_library::FloatVector &values) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    // The later insert is a plain INSERT that replaces nothing, so the old row has to go first.
    SExecuteForFile(*mDatabase, KRemoveFeatureValuesStmt, fileId);
    TDbStatementRef version = SRegisteredStatement(*mDatabase, KSetFeatureExtractionVersionStmt);
    // The version comes from the vector, not from kCurrentFeatureVersion; if they differ, the next
    // RemoveOutdatedFeatureValues deletes these values.
    version->BindInt(":version", values.mVersion).BindInt(":fileid", fileId);
    version->Execute();
    if (const auto blob = zorvant::oxil_library::encodeFloatVector(values)) {
        // The column takes a signed 64-bit integer, so a hash with its top bit set is stored as a
        // negative number; all bits set becomes -1.
        const std::uint64_t hash = zorvant::oxil_library::hashFloatVector(values);
        TDbStatementRef insert = SRegisteredStatement(*mDatabase, KSetFeatureExtractionValuesStmt);
        insert->BindInt(":fileid", fileId)
            .BindBlob(":values", blob->data(), static_cast<std::int32_t>(blob->size()))
            .BindInt64(":hash", static_cast<std::int64_t>(hash));
        insert->Execute();
        SExecuteForFile(*mDatabase, KSetHasFeaturesFlagStmt, fileId);
    } else {
        SExecuteForFile(*mDatabase, KResetHasFeaturesFlagStmt, fileId);
    }
    mDatabase->IncrementFeValuesUpdateCount();
    SCommitTransaction(transaction);
}

void TSoundAnalysisDbComponent::RemoveAllFeatureValues() {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    SExecute(*mDatabase, KRemoveAllFeatureValuesStmt);
    // Without this, files would still claim a version for values that no longer exist.
    SExecute(*mDatabase, KResetAllFeVersionsStmt);
    SExecute(*mDatabase, KUpdateHasFeaturesFlagStmt);
    SCommitTransaction(transaction);
}

void TSoundAnalysisDbComponent::RemoveOutdatedFeatureValues() {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    // The version check below selects its ids from files, so it cannot reach values whose files
    // row is gone.
    SExecute(*mDatabase, KRemoveOrphanFeatureValuesStmt);
    TDbStatementRef outdated = SRegisteredStatement(*mDatabase, KRemoveFeatureValuesByVersionStmt);
    outdated->BindInt(":fe_version", kCurrentFeatureVersion);
    outdated->Execute();
    // The deletion by version leaves the files rows in place with their flag still set, so the
    // flag is recomputed here.
    SExecute(*mDatabase, KUpdateHasFeaturesFlagStmt);
    // Restarts at 0 the count that SetFeatureValues advances, in the same transaction as the
    // cleanup.
    SExecute(*mDatabase, KResetFeValuesUpdateCount);
    SCommitTransaction(transaction);
}
