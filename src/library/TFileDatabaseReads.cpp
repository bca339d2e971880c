// The read side of the library's entries: an entry's stored metadata, its row as a file on disk or as
// a browser row, the places above it and name searches. The write operations and the front end build
// on these; none of them begins a transaction.

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "library/metadata_keys.h"

#include <utility>

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

namespace {

// The folder file types: the plain folder and the five special folders.
constexpr AFileTypes::TFileType kFirstFolderFileType = 71;
constexpr AFileTypes::TFileType kLastFolderFileType = 76;

// The stored code is converted to a TFileType first; the bounds apply to that value, not to the
// code. Both ends count, so 71 and 76 are folders and 77 is not.
bool SIsFolderTypeCode(std::int32_t fileTypeCode) {
    const AFileTypes::TFileType type = AFileTypes::FileTypeFromTypeId(static_cast<std::uint32_t>(fileTypeCode));
    return type >= kFirstFolderFileType && type <= kLastFolderFileType;
}

} // namespace

// Answers -1 when the entry has no row, which ReadFileRecordByPath treats as having no version.
std::int32_t TFileDatabase::GetScannerVersion(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlGetScannerVersionForFileQuery);
    query->BindInt(":fileid", fileId);
    return SNextRowInt(query, -1);
}

// Turns the current row into a location; the caller must have stepped to it with Next. The query
// has to deliver id, parent id, type, modification time, size and name in this order. The location
// should be a fresh one, since folder names are added to the components it already holds.
bool TFileDatabase::ReadLocationRow(TDbStatement &row, TLibraryLocation &location, std::int32_t *fileId) {
    row.CheckColumnCount(6);
    std::int32_t id = 0;
    std::int32_t parentId = 0;
    std::int32_t fileType = 0;
    std::int32_t modTime = 0;
    std::int64_t size = 0;
    TString name;
    row.GetColumnInt(0, id);
    row.GetColumnInt(1, parentId);
    row.GetColumnInt(2, fileType);
    row.GetColumnInt(3, modTime);
    row.GetColumnInt64(4, size);
    row.GetColumnText(5, name);

    if (fileId != nullptr)
        *fileId = id;
    location.mKind = KPathLocation;
    location.mFileType = fileType;
    location.mModTime = modTime;
    location.mSize = size;
    location.mIsFolder = SIsFolderTypeCode(fileType);
    // The name goes to a different field by kind of entry: a file's becomes the leaf, a folder's
    // without a parent becomes the root, and another folder's becomes a component.
    if (!location.mIsFolder) {
        location.mLeaf = std::move(name);
        FillLocationFromParents(parentId, location);
    } else if (parentId < 1) {
        location.mRoot = std::move(name);
    } else {
        // Inserted before the parents are walked, since each parent is then put in front of it and
        // this name ends up last.
        location.mComponents.insert(location.mComponents.begin(), std::move(name));
        FillLocationFromParents(parentId, location);
    }
    return true;
}

// Climbs from the given entry to its root and returns the root's id. For a parent "Loops" in
// "Music" under the root "Disk", the components grow from [Loops] to [Music, Loops], then mRoot
// becomes "Disk" and the loop ends. If a row is missing on the way, the result is 0, mRoot stays
// unset and the components found so far remain.
std::int32_t TFileDatabase::FillLocationFromParents(std::int32_t fileId, TLibraryLocation &location) {
    std::int32_t id = fileId;
    while (id >= 1) {
        TDbStatementRef query = SRegisteredStatement(*this, KGetParentIdQuery);
        query->BindInt(":fileid", id);
        if (!query->Next())
            return 0;
        query->CheckColumnCount(2);
        std::int32_t parentId = 0;
        TString name;
        query->GetColumnInt(0, parentId);
        query->GetColumnText(1, name);
        if (parentId < 1) {
            location.mRoot = std::move(name);
            return id;
        }
        location.mComponents.insert(location.mComponents.begin(), std::move(name));
        id = parentId;
    }
    // Reached only when the start id is below 1, for example for a file without a parent; the
    // location is then unchanged.
    return 0;
}

// Reverses StoreMetadata: each row carries a number, a text and a key code, and the key's type
// decides which of the two is used. Rows with the same key are added to that key one after the
// other.
std::optional<ol::Metadata> TFileDatabase::ReadMetadata(std::int32_t fileId, bool withoutTransient) {
    TDbStatementRef query = SRegisteredStatement(*this, withoutTransient ? KGetNonTransientMetadataValuesForFileQuery
                                                                         : KGetMetadataValuesForFileQuery);
    query->BindInt(":fileid", fileId);
    const ol::MetadataKeyRegistry &registry = ol::metadataKeyRegistry();
    ol::Metadata metadata;
    while (query->Next()) {
        query->CheckColumnCount(3);
        std::int64_t intValue = 0;
        std::string text;
        std::int32_t keyCode = 0;
        query->GetColumnInt64(0, intValue);
        query->GetColumnText(1, text);
        query->GetColumnInt(2, keyCode);
        // A row of a key the registry does not know is skipped like one of an unusable type: its
        // values could not be told apart from those of another unknown key.
        const ol::MetadataKey &key = registry.findById(static_cast<ol::MetadataKeyId>(keyCode));
        if (!key)
            continue;
        if (key.mType == ol::kIntValueType)
            metadata.addIntValue(key.mId, intValue);
        else if (key.mType == ol::kStringValueType)
            metadata.addStringValue(key.mId, std::move(text));
    }
    // An entry without rows and one whose rows were all skipped give the same answer: no metadata.
    if (metadata.mValues.empty())
        return std::nullopt;
    return metadata;
}

// Gives no record when the path has no entry, when its row is missing, or when the location yields
// an empty file system item.
std::optional<TStoredFileRecord> TFileDatabase::ReadFileRecordByPath(const fs::path &path) {
    const std::int32_t id = FindFileIdByPath(path);
    if (id < 1)
        return std::nullopt;
    TStoredFileRecord record;
    {
        TDbStatementRef query = SRegisteredStatement(*this, KGetFileQuery);
        query->BindInt(":fileid", id);
        if (!query->Next())
            return std::nullopt;
        TLibraryLocation location;
        ReadLocationRow(*query, location, nullptr);
        const TFileSystemItem item = location.ToFileSystemItem(true);
        if (item.IsEmpty())
            return std::nullopt;
        record.mPath = item.mPath;
        record.mModTime = item.mModificationTime;
        record.mSize = item.mSize;
        record.mFileType = location.mFileType;
        record.mFileId = id;
    }
    record.mMetadata = ReadMetadata(id, false);
    const std::int32_t scannerVersion = GetScannerVersion(id);
    // An entry with a version but no usable metadata rows gets an empty metadata object to carry
    // that version. Version 3 without rows gives empty metadata with mMdVersion 3, while version
    // -1 without rows leaves the record without metadata.
    if (!record.mMetadata && scannerVersion >= 0)
        record.mMetadata.emplace();
    if (record.mMetadata) {
        // Version and file type are not part of the metadata rows, so ReadMetadata cannot supply
        // them; they are filled in here.
        record.mMetadata->mMdVersion = scannerVersion;
        record.mMetadata->mFileType = static_cast<std::uint32_t>(record.mFileType);
    }
    return record;
}

// An empty item is the answer for an id below 1 and for an id without a row, so callers test
// IsEmpty instead of catching an error.
TFileSystemItem TFileDatabase::GetFile(std::int32_t fileId, bool checkExistence) {
    if (fileId < 1)
        return {};
    TDbStatementRef query = SRegisteredStatement(*this, KGetFileQuery);
    query->BindInt(":fileid", fileId);
    if (!query->Next())
        return {};
    TLibraryLocation location;
    if (!ReadLocationRow(*query, location, nullptr))
        return {};
    return location.ToFileSystemItem(checkExistence);
}

// A path without an entry gives an id below 1, which GetFile answers with an empty item.
TFileSystemItem TFileDatabase::GetFileByPath(const fs::path &path) { return GetFile(FindFileIdByPath(path), true); }

std::vector<TFileData> TFileDatabase::GetFileData(std::int32_t fileId, ol::MetadataKeyId keyId) {
    bool noParent = false;
    const std::int32_t parentId = GetParentId(fileId, noParent);
    // An unknown key is the placeholder's id, which no stored row has.
    const ol::MetadataKeyId sampleKey = ol::metadataKeyRegistry().findById(keyId).mId;
    TDbStatementRef query = SRegisteredStatement(*this, KGetMetadataSampleDataForFileId);
    // The query is bound to the parent of the given entry, not to the entry itself.
    query->BindInt(":fileid", parentId).BindInt(":samplekeyid", static_cast<std::int32_t>(sampleKey));
    return SQueryToFileDataVector(std::move(query));
}

std::vector<TFileData> TFileDatabase::GetSamplesWithAncestor(std::int32_t ancestorId) {
    TDbStatementRef query = SRegisteredStatement(*this, KGetSamplesWithAncestor);
    query->BindInt(":ancestor_id", ancestorId);
    return SQueryToFileDataVector(std::move(query));
}

// An entry without a row gives a default TFileData. The device path needs a second query, which is
// run for plug-in entries only; if that finds nothing, mDevicePath stays as the first read left
// it.
TFileData TFileDatabase::GetFileDataWithDeviceVirtualPath(std::int32_t fileId) {
    TFileData row;
    {
        TDbStatementRef query = SRegisteredStatement(*this, KSqlGetFileDataQuery);
        query->BindInt(":fileid", fileId);
        if (!SReadFileData(*query, row))
            return {};
    }
    if (row.mFileType == static_cast<std::int32_t>(KPluginTypeId)) {
        TDbStatementRef query = SRegisteredStatement(*this, KGetDeviceVirtualPathQuery);
        query->BindInt(":fileid", fileId);
        if (query->Next()) {
            query->CheckColumnCount(1);
            query->GetColumnText(0, row.mDevicePath);
        }
    }
    return row;
}

std::vector<std::int32_t> TFileDatabase::GetPlaceAncestors(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KGetPlaceAncestorsStmt);
    query->BindInt(":fileid", fileId);
    std::vector<std::int32_t> places;
    while (query->Next()) {
        query->CheckColumnCount(1);
        std::int32_t placeId = 0;
        query->GetColumnInt(0, placeId);
        // Ids below 1 name no place and are left out, so the result may be shorter than the rows
        // read.
        if (placeId >= 1)
            places.push_back(placeId);
    }
    return places;
}

// A folderId below 1 searches the whole library, any other only the entries under that folder.
// Just the second statement takes :ancestorid, while both take :name.
std::vector<TFileSystemItem> TFileDatabase::FindFilesByFileName(const TString &pattern, std::int32_t folderId) {
    TDbStatementRef query;
    if (folderId < 1) {
        query = SRegisteredStatement(*this, KFindFilesByFileNameQuery);
    } else {
        query = SRegisteredStatement(*this, KFindFilesByFileNameInFolderQuery);
        query->BindInt(":ancestorid", folderId);
    }
    query->BindText(":name", pattern);
    std::vector<TFileSystemItem> items;
    while (query->Next()) {
        TLibraryLocation location;
        // This runs parent queries of its own while the outer query is still on its row, so the
        // two must stay separate statements.
        ReadLocationRow(*query, location, nullptr);
        TFileSystemItem item = location.ToFileSystemItem(true);
        // Matches that yield an empty item are dropped, so the list can be shorter than the number
        // of matching rows.
        if (!item.IsEmpty())
            items.push_back(std::move(item));
    }
    return items;
}

bool TFileDatabase::IsFileBelowLibraryRoots(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlFileBelowLibraryRoots);
    query->BindInt(":fileid", fileId);
    return SNextRowInt(query, 0) > 0;
}

// False is also the answer for a path that has no library entry, so it does not prove that the
// path can be written to.
bool TFileDatabase::IsBelowReadOnlyLibraryRoots(const fs::path &path) {
    const std::int32_t id = FindFileIdByPath(path);
    if (id < 1)
        return false;
    TDbStatementRef query = SRegisteredStatement(*this, KSqlFileBelowReadOnlyLibraryRootsQuery);
    query->BindInt(":fileid", id);
    return SNextRowInt(query, 0) > 0;
}
