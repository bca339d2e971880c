/*
 * Turns the rows of prepared library queries into file, pack, export, usage and id records. The
 * SQueryTo functions step a statement to its end and return a vector, SReadFileData and
 * SReadFileUsageRow step once per call, and SReadExportRow reads the row the caller has already
 * stepped to. Pack and export queries spread one entry over several rows, so their readers keep a
 * map from file id to vector index and fold each further row into the record already there. Colour
 * columns pass through ColorsColumn, which clears bit 0.
 */
#include "library/FileDataReaders.h"

#include "diagnostics/TTraceEventRecorder.h"
#include "library/PluginScanColumns.h"

#include <unordered_map>
#include <utility>

namespace {

// Each count is the highest column position its reader uses plus one: the file row is read up to
// position 19, hence 20. A query that gains or loses a column needs its count and positions
// changed together.
constexpr std::int32_t kFileDataColumnCount = 20;
constexpr std::int32_t kPluginFileDataColumnCount = 11;
constexpr std::int32_t kPackColumnCount = 7;
constexpr std::int32_t kExportColumnCount = 7;
constexpr std::int32_t kExportMetadataColumnCount = 2;
constexpr std::int32_t kIdColorColumnCount = 3;
constexpr std::int32_t kFileUsageColumnCount = 3;

// Bits of files.flags that the statements maintain: KUpdateCloudManagerDataStmt rewrites 256 and
// KUpdateHasFeaturesFlagForFileStmt sets or clears 1024. A flags value of 1280 therefore yields a
// row that is synced and has features.
constexpr std::int32_t kSyncedFlag = 256;
constexpr std::int32_t kHasFeaturesFlag = 1024;

// The pack keys serve as case labels in ApplyPackValue, so they have to stay compile-time
// constants with distinct values; two equal ids would stop the switch from compiling.
constexpr std::int32_t kPackUniqueIdKey = AFileTypes::MakeTypeId("PaId");
constexpr std::int32_t kPackDisplayNameKey = AFileTypes::MakeTypeId("PaNm");
constexpr std::int32_t kSourceVendorKey = AFileTypes::MakeTypeId("PaVn");
constexpr std::int32_t kAnnotationKey = AFileTypes::MakeTypeId("Anno");
constexpr std::int32_t kPackVersionKey = AFileTypes::MakeTypeId("PaVr");
constexpr std::int32_t kDownloadSizeKey = AFileTypes::MakeTypeId("PaDS");
constexpr std::int32_t kInstallationSizeKey = AFileTypes::MakeTypeId("PaIS");
constexpr std::int32_t kDownloadUrlKey = AFileTypes::MakeTypeId("PaDU");
constexpr std::int32_t kPageUrlKey = AFileTypes::MakeTypeId("PaPU");
constexpr std::int32_t kKeywordKey = AFileTypes::MakeTypeId("Keyw");
constexpr std::int32_t kUserKeywordKey = AFileTypes::MakeTypeId("UKey");

// Colour sets are stored with bit 0 set; no record shows it.
std::int32_t ColorsColumn(TDbStatement &statement, std::int32_t column) { return SColumnInt(statement, column) & ~1; }

std::string Utf8Column(TDbStatement &statement, std::int32_t column) {
    std::string text;
    statement.GetColumnText(column, text);
    return text;
}

// Ends the probe in its destructor, so a query that throws halfway still closes its trace. Just
// the pointers are kept, which means both strings must outlive the scope, as literals do. A copy
// would end the same probe twice, hence the deleted copy operations.
class TTraceScope {
public:
    TTraceScope(const char *category, const char *name) : mCategory(category), mName(name) {
        STraceBeginProbe(mCategory, mName);
    }
    ~TTraceScope() { STraceEndProbe(mCategory, mName); }
    TTraceScope(const TTraceScope &) = delete;
    TTraceScope &operator=(const TTraceScope &) = delete;

private:
    const char *mCategory;
    const char *mName;
};

// The empty test comes first because the export query returns each file once with an empty value:
// that row creates the record but must add no keyword. Keys other than the two keyword kinds are
// passed over.
void AddExportValue(TExportData &record, const TString &value, std::int32_t key) {
    if (value.IsEmpty())
        return;
    if (key == kKeywordKey)
        record.mKeywords.insert(value);
    else if (key == kUserKeywordKey)
        record.mUserKeywords.insert(value);
}

// Merges one metadata row into the pack: column 2 picks the field, column 3 holds sizes and column
// 4 texts. A later row with the same key overwrites the earlier one, and an unknown key changes
// nothing.
void ApplyPackValue(TPackRecord &pack, TDbStatement &statement) {
    switch (SColumnInt(statement, 2)) {
    case kPackUniqueIdKey:
        pack.mPackUniqueId = SColumnText(statement, 4);
        break;
    case kPackDisplayNameKey:
        pack.mName = SColumnText(statement, 4);
        break;
    case kSourceVendorKey:
        pack.mSourceVendor = SColumnText(statement, 4);
        break;
    case kAnnotationKey:
        pack.mAnnotation = SColumnText(statement, 4);
        break;
    case kPackVersionKey:
        pack.mPackVersion = SColumnText(statement, 4);
        break;
    case kDownloadSizeKey:
        pack.mDownloadSize = SColumnInt64(statement, 3);
        break;
    case kInstallationSizeKey:
        pack.mInstallationSize = SColumnInt64(statement, 3);
        break;
    case kDownloadUrlKey:
        pack.mDownloadUrl = TUrl(SColumnText(statement, 4));
        break;
    case kPageUrlKey:
        pack.mPageUrl = TUrl(SColumnText(statement, 4));
        break;
    default:
        break;
    }
}

} // namespace

// Fills a local row and moves it to the caller at the end, so `out` keeps its old content when no
// row is left or when the column check throws.
bool SReadFileData(TDbStatement &statement, TFileData &out) {
    if (!statement.Next())
        return false;
    statement.CheckColumnCount(kFileDataColumnCount);
    TFileData row;
    row.mName = SColumnText(statement, 0);
    row.mFileId = SColumnInt(statement, 1);
    row.mModDate = SColumnInt(statement, 2);
    row.mFileSize = SColumnInt64(statement, 3);
    row.mFileType = SColumnInt(statement, 4);
    row.mSubtype = SColumnInt(statement, 5);
    row.mUseCount = SColumnInt(statement, 6);
    row.mPlaceId = SColumnInt(statement, 7);
    row.mPlaceName = SColumnText(statement, 8);
    row.mColors = ColorsColumn(statement, 9);
    row.mDeviceType = SColumnInt(statement, 10);
    row.mDeviceId = SColumnText(statement, 11);
    // 12, device_arch, has no field.
    row.mEditSource = SColumnText(statement, 13);
    row.mEditDate = SColumnInt(statement, 14);
    const std::int32_t flags = SColumnInt(statement, 15);
    row.mIsSynced = (flags & kSyncedFlag) != 0;
    row.mHasFeatures = (flags & kHasFeaturesFlag) != 0;
    row.mIsCurrentFeVersion = SColumnInt(statement, 16) == KCurrentFeatureVersion;
    // 17, distance, has no field.
    row.mFileTypeShortName = SColumnText(statement, 18);
    row.mIsDirectMatch = SColumnInt(statement, 19) != 0;
    out = std::move(row);
    return true;
}

std::vector<TFileData> SQueryToFileDataVector(TDbStatementRef statement) {
    const TTraceScope trace("FileSystem", "SQueryToFileDataVector");
    std::vector<TFileData> rows;
    TFileData row;
    while (SReadFileData(*statement, row))
        rows.push_back(row);
    return rows;
}

std::vector<TFileData> SQueryToPluginFileDataVector(TDbStatementRef statement) {
    std::vector<TFileData> rows;
    while (statement->Next()) {
        statement->CheckColumnCount(kPluginFileDataColumnCount);
        TFileData &row = rows.emplace_back();
        row.mFileId = SColumnInt(*statement, 0);
        row.mName = SColumnText(*statement, 1);
        row.mPlaceId = SColumnInt(*statement, 3);
        row.mPlaceName = SColumnText(*statement, 4);
        row.mDevicePath = SColumnText(*statement, 5);
        row.mDeviceId = SColumnText(*statement, 6);
        row.mColors = ColorsColumn(*statement, 8);
        row.mUseCount = SColumnInt(*statement, 9);
        row.mFileTypeShortName = SColumnText(*statement, 10);
        row.mFileType = static_cast<std::int32_t>(KPluginTypeId);
    }
    return rows;
}

std::vector<TPackRecord> SQueryToPackVector(TDbStatementRef statement) {
    std::vector<TPackRecord> packs;
    std::unordered_map<std::int32_t, std::size_t> indexById;
    while (statement->Next()) {
        statement->CheckColumnCount(kPackColumnCount);
        const std::int32_t fileId = SColumnInt(*statement, 0);
        // The map stores an index, as growth of the vector would invalidate pointers to its
        // records. The size before the insertion is the new record's index: for file ids 7, 7, 9
        // the map puts 7 at 0, finds it again, then puts 9 at 1.
        const auto [entry, added] = indexById.try_emplace(fileId, packs.size());
        if (added) {
            TPackRecord &pack = packs.emplace_back();
            pack.mFileId = fileId;
            // The entry's own name stands until a row with kPackDisplayNameKey replaces it.
            pack.mName = SColumnText(*statement, 1);
            pack.mFileType = SColumnInt(*statement, 5);
            pack.mIsDirectMatch = SColumnInt(*statement, 6) != 0;
        }
        ApplyPackValue(packs[entry->second], *statement);
    }
    return packs;
}

std::vector<TExportData> SQueryToExportDataVector(TDbStatementRef statement) {
    std::vector<TExportData> records;
    std::unordered_map<std::int32_t, std::size_t> indexById;
    while (statement->Next()) {
        statement->CheckColumnCount(kExportColumnCount);
        const std::int32_t fileId = SColumnInt(*statement, 0);
        const auto [entry, added] = indexById.try_emplace(fileId, records.size());
        if (added) {
            TExportData &record = records.emplace_back();
            record.mFileId = fileId;
            record.mParentId = SColumnInt(*statement, 1);
            record.mFileType = SColumnInt(*statement, 2);
            record.mName = Utf8Column(*statement, 3);
            record.mColors = ColorsColumn(*statement, 4);
        }
        AddExportValue(records[entry->second], SColumnText(*statement, 5), SColumnInt(*statement, 6));
    }
    return records;
}

// Name and colours sit at 5 and 6 here, not at 3 and 4 as in SQueryToExportDataVector, because
// place and folder kind come before them. The keyword sets are left for SReadExportableMetadata to
// fill.
TExportData SReadExportRow(TDbStatement &statement) {
    TExportData record;
    record.mFileId = SColumnInt(statement, 0);
    record.mParentId = SColumnInt(statement, 1);
    record.mFileType = SColumnInt(statement, 2);
    record.mPlaceId = SColumnInt(statement, 3);
    record.mFolderKind = SColumnInt(statement, 4);
    record.mName = Utf8Column(statement, 5);
    record.mColors = ColorsColumn(statement, 6);
    return record;
}

void SReadExportableMetadata(TExportData &record, TDbStatementRef statement) {
    while (statement->Next()) {
        statement->CheckColumnCount(kExportMetadataColumnCount);
        AddExportValue(record, SColumnText(*statement, 0), SColumnInt(*statement, 1));
    }
}

std::vector<std::int32_t> SQueryToIdVector(TDbStatementRef statement) {
    std::vector<std::int32_t> ids;
    while (statement->Next()) {
        statement->CheckColumnCount(1);
        ids.push_back(SColumnInt(*statement, 0));
    }
    return ids;
}

std::vector<TString> SQueryToNameVector(TDbStatementRef statement) {
    std::vector<TString> names;
    while (statement->Next()) {
        statement->CheckColumnCount(1);
        names.push_back(SColumnText(*statement, 0));
    }
    return names;
}

std::vector<TIdColorRow> SQueryToIdColorRows(TDbStatementRef statement) {
    std::vector<TIdColorRow> rows;
    while (statement->Next()) {
        statement->CheckColumnCount(kIdColorColumnCount);
        rows.push_back({SColumnInt(*statement, 0), ColorsColumn(*statement, 1), SColumnInt(*statement, 2)});
    }
    return rows;
}

// Writes into `out` directly and touches just the use count and colours; column 0, the file id, is
// counted in the width check but not read.
bool SReadFileUsageRow(TDbStatement &statement, TFileUsage &out) {
    if (!statement.Next())
        return false;
    statement.CheckColumnCount(kFileUsageColumnCount);
    out.mUseCount = SColumnInt(statement, 1);
    out.mColors = ColorsColumn(statement, 2);
    return true;
}
