// The inputs of a rescan: whether one is due, what the library remembers of a folder's children or
// of one entry, entries whose references are broken, XMP side files and outdated subtrees; and the
// batch operations with which a rescan drops or refreshes entries.

#include "appenv/AppEnv.h"
#include "appenv/DebugOptions.h"
#include "library/FileRecordStatements.h"
#include "library/LibraryMaintenanceStatements.h"
#include "library/TFileDatabase.h"
#include "shared/base/AFileTypes.h"

namespace {

// The metadata version that UpdateSearchAggregation writes.
constexpr std::int32_t kCurrentMetadataVersion = 11;

// Expects a query with exactly one integer column and keeps its row order; a query without rows
// gives an empty vector.
std::vector<std::int32_t> SReadIds(TDbStatementRef &query) {
    std::vector<std::int32_t> ids;
    while (query->Next()) {
        query->CheckColumnCount(1);
        std::int32_t id = 0;
        ids.push_back(query->GetColumnInt(0, id));
    }
    return ids;
}

// The columns from file_type on, which both rescan queries list in the same order.
void SReadRescanColumns(TDbStatement &row, std::int32_t first, TRescanFileData &data) {
    std::int32_t typeId = 0;
    row.GetColumnInt(first, typeId);
    data.mFileType = AFileTypes::FileTypeFromTypeId(static_cast<std::uint32_t>(typeId));
    row.GetColumnInt64(first + 1, data.mModTime);
    row.GetColumnInt64(first + 2, data.mSize);
    std::int32_t metadataVersion = 0;
    // Only an exact match counts as current: a row stored with version 10 and a row stored with 12
    // both read as not current.
    data.mMetadataCurrent = row.GetColumnInt(first + 3, metadataVersion) == kCurrentMetadataVersion;
    row.GetColumnInt(first + 4, data.mScannerVersion);
    row.GetColumnInt(first + 5, data.mFeatureVersion);
    row.GetColumnInt64(first + 6, data.mFolderInfoTime);
    std::int32_t flags = 0;
    data.mFlags = row.GetColumnInt(first + 7, flags);
    std::int32_t colors = 0;
    // Bit 0 is the column's default of 1 and marks no colour, so it is masked off: a stored 1
    // reads as 0 and a stored 9 as 8.
    data.mColors = row.GetColumnInt(first + 8, colors) & ~1;
}

} // namespace

// The answer is worked out once and then remembered, so later calls run no query. An mRescan that
// is already true skips the check altogether.
bool TFileDatabase::NeedsRescan() {
    if (mRescan || mRescanComputed)
        return mRescan;
    // Set before the check, so that a negative result is remembered too.
    mRescanComputed = true;
    bool check = true;
    // Without an environment the check runs. With one of kind 4 it runs only if the debug option
    // is found; otherwise mRescan stays false.
    const NAppEnv::TAppEnvRef environment = NAppEnv::SGetAppEnv();
    if (environment && environment->IsKind4())
        check = SFindCurrentDebugOption("_CheckForRescanOnStart") != nullptr;
    if (check)
        mRescan = HasOutdatedScannerVersions();
    return mRescan;
}

std::vector<TRescanFileData> TFileDatabase::GetFilesInFolderForRescan(std::int32_t folderId) {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlFilesInFolderForRescanQuery);
    query->BindInt(":parentid", folderId);
    std::vector<TRescanFileData> files;
    while (query->Next()) {
        // Three leading columns plus the nine that SReadRescanColumns takes, here 3 to 11. A
        // change to the shared list has to change this count and the one in
        // GetFileDataForRescanning.
        query->CheckColumnCount(12);
        TRescanFileData &data = files.emplace_back();
        query->GetColumnInt(0, data.mFileId);
        query->GetColumnInt(1, data.mPlaceId);
        query->GetColumnText(2, data.mName);
        SReadRescanColumns(*query, 3, data);
    }
    return files;
}

TRescanFileData TFileDatabase::GetFileDataForRescanning(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlFileDataForRescanningQuery);
    query->BindInt(":fileid", fileId);
    // An id without a row gets this default record back; mFileId is assigned only after a row has
    // been read.
    TRescanFileData data;
    if (!query->Next())
        return data;
    // Two leading columns plus the nine shared ones, here 2 to 10.
    query->CheckColumnCount(11);
    query->GetColumnText(0, data.mName);
    query->GetColumnInt(1, data.mPlaceId);
    SReadRescanColumns(*query, 2, data);
    data.mFileId = fileId;
    return data;
}

std::vector<std::int32_t> TFileDatabase::FindFilesWithBrokenPatchRef() {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlFilesWithBrokenPatchRefQuery);
    query->BindInt(":xprfiletypeid", static_cast<std::int32_t>(AFileTypes::MakeTypeId("xpr-")));
    return SReadIds(query);
}

std::vector<std::int32_t> TFileDatabase::FindDescendantXmpFiles(std::int32_t rootId) {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlDescendantXmpFilesQuery);
    query->BindInt(":rootid", rootId);
    return SReadIds(query);
}

bool TFileDatabase::HasOutdatedFiles(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KHasOutdatedFilesQuery);
    query->BindInt(":fileid", fileId);
    return SNextRowInt(query, 0) > 0;
}

void TFileDatabase::DeleteDescendantTrees(const std::vector<std::int32_t> &fileIds) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    // The transaction spans the whole list, so its commit comes once, after the last tree.
    for (const std::int32_t fileId : fileIds)
        DeleteDescendantTree(fileId);
    SCommitTransaction(transaction);
}

void TFileDatabase::RefreshDerivedFileDataForIds(const std::vector<std::int32_t> &fileIds) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    for (const std::int32_t fileId : fileIds) {
        // The lookups of this class report a missing entry as 0, so an id below 1 names no row. It
        // is passed over and the rest of the batch goes on.
        if (fileId >= 1)
            RefreshDerivedFileData(fileId);
    }
    SCommitTransaction(transaction);
}
