// Clean-ups of the rows the record operations leave behind: search rows replaced by newer ones,
// string values no entry uses, closure pairs and keyword links of deleted entries, keyword entries
// no entry is tagged with. Each runs as one set-based statement and logs its duration, so that a
// slow one shows in the log; a failing one is logged and never stops its caller.

#include "diagnostics/log_line.h"
#include "library/FileRecordStatements.h"
#include "library/LibraryMaintenanceStatements.h"
#include "library/ReaderVersionLookup.h"
#include "library/TFileDatabase.h"
#include "library/UserKeywordsFile.h"
#include "shared/base/AFileTypes.h"
#include "shared/system/TMilliSecondsStamp.h"

namespace fs = zorvant::filesystem;

namespace {

void SLogDuration(const char *name, const TMilliSecondsStamp &start) {
    zorvant::logging::openInfoLine() << name << static_cast<std::int64_t>(start.GetElapsedMs()) << " ms";
}

void SLogFailure(const char *failure, const TException &exception) {
    zorvant::logging::openErrorLine() << failure << exception.GetMessage();
}

} // namespace

void TFileDatabase::ResetUnusedFilesMarkForTree(std::int32_t fileId) {
    SExecuteForFile(*this, KResetUnusedFilesMarkForTreeStmt, fileId);
}

void TFileDatabase::MarkUnusedFilesAsOutdated(std::int32_t fileId) {
    SExecuteForFile(*this, KMarkUnusedFilesAsOutdatedStmt, fileId);
}

bool TFileDatabase::HasOutdatedScannerVersions() {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlFileTypeScannerVersionsQuery);
    while (query->Next()) {
        query->CheckColumnCount(2);
        std::int32_t typeId = 0;
        std::int32_t stored = 0;
        query->GetColumnInt(0, typeId);
        query->GetColumnInt(1, stored);
        const std::int32_t current =
            SLookupReaderVersion(AFileTypes::FileTypeFromTypeId(static_cast<std::uint32_t>(typeId)));
        // A type without a reader has nothing to read again with.
        if (current != 0 && current != stored)
            return true;
    }
    return false;
}

void TFileDatabase::RunCleanupStatement(const char *sql, const char *name, const char *failure) {
    if (!IsOpen())
        return;
    const TMilliSecondsStamp start;
    try {
        zorvant::database::Transaction transaction = BeginTransaction(true);
        try {
            SRegisteredStatement(*this, sql)->Execute();
        } catch (const TException &exception) {
            SLogFailure(failure, exception);
        }
        SCommitTransaction(transaction);
    } catch (const TException &exception) {
        // The transaction could not begin or commit: nothing is kept, and the caller goes on.
        SLogFailure(failure, exception);
    }
    SLogDuration(name, start);
}

void TFileDatabase::CleanupSearchAggregation() {
    RunCleanupStatement(KSqlDeleteUnreferencedSearchAggregationValuesStmt,
                        "Database: Cleanup search aggregation: ", "Database: Cleanup of database failed: ");
}

void TFileDatabase::CleanupMetadataValues() {
    RunCleanupStatement(KDeleteUnreferencedMetadataValuesStmt,
                        "Database: Cleanup metadata: ", "Database: Cleanup of database failed: ");
}

void TFileDatabase::CleanupAncestors() {
    RunCleanupStatement(KDeleteUnreferencedAncestorEntriesStmt,
                        "Database: Cleanup ancestors: ", "Database: Cleanup of ancestors failed: ");
}

bool TFileDatabase::CleanupKeywords(const fs::path &userKeywordsFile) {
    if (!IsOpen())
        return false;
    bool created = false;
    try {
        const TMilliSecondsStamp start;
        const std::vector<TString> keywordPaths = SLoadUserKeywordsFile(userKeywordsFile);
        zorvant::database::Transaction transaction = BeginTransaction(true);
        created = SetUserKeywords(keywordPaths);
        SRegisteredStatement(*this, KDeleteDanglingKeywords)->Execute();
        SRegisteredStatement(*this, KDeleteUnreferencedKeywordsStmt)->Execute();
        SCommitTransaction(transaction);
        SLogDuration("Database: Cleanup keywords: ", start);
    } catch (const TException &exception) {
        SLogFailure("Database: Cleanup of unused keywords failed: ", exception);
    }
    return created;
}

bool TFileDatabase::CleanupKeywordsAndAncestors(const fs::path &userKeywordsFile) {
    const bool created = CleanupKeywords(userKeywordsFile);
    CleanupAncestors();
    return created;
}

void TFileDatabase::CleanupUnusedSearchAggregation() {
    SRegisteredStatement(*this, KSqlCleanupUnusedSearchAggregationStmt)->Execute();
}
