// The tree of library entries: resolving a location to its file id level by level, creating the
// missing root and folders on the way, inserting or updating one entry with its ancestor rows, search
// row, metadata rows and device references, and the single-row reads the other record operations
// build on.

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "shared/base/TText.h"
#include "shared/database/FileTypeCategories.h"

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

namespace {

// Both visibility bits set, so an entry inserted without given flags starts out visible.
constexpr std::int32_t kNewEntryFlags = 3;
// Cleared from the flags of each newly inserted entry; see InsertFile.
constexpr std::int32_t kOutdatedFlag = 128;
// The bits that decide visibility: an entry with neither of them set is hidden. Flags of 128, for
// example, give 128 & 3 = 0 and count as hidden.
constexpr std::int32_t kVisibilityFlags = 3;

// The kind column is computed from the type code at each write, so the two columns cannot drift
// apart.
std::int32_t SFileKind(std::int32_t fileTypeCode) {
    return static_cast<std::int32_t>(AFileTypes::GetCategoryFlags(static_cast<std::uint32_t>(fileTypeCode)));
}

} // namespace

// Returns false without touching fileId when no root has this name, so callers have to initialise
// it.
bool TFileDatabase::FindRootFileId(const TLibraryLocation &location, std::int32_t &fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KFindRootQuery);
    query->BindText(":name", location.mRoot);
    if (!query->Next())
        return false;
    query->CheckColumnCount(1);
    query->GetColumnInt(0, fileId);
    return true;
}

// Returns 0 when the parent has no child of that name. Callers read any value below 1 as "not
// found" and pass it on as the existing id to InsertFile, which then inserts.
std::int32_t TFileDatabase::FindChildFileId(std::int32_t parentId, const TString &name) {
    TDbStatementRef query = SRegisteredStatement(*this, KFindChildFileQuery);
    query->BindInt(":parentid", parentId).BindText(":name", name);
    return SNextRowInt(query, 0);
}

// Walks down from the root with one lookup per component and gives up at the first missing level.
// For the components a, b, c with b not stored, it looks up a, then b, and returns 0 without
// asking for c. A location without components yields the root's id.
std::int32_t TFileDatabase::FindFolderIdByLocation(const TLibraryLocation &location) {
    std::int32_t id = 0;
    if (!FindRootFileId(location, id) || id <= 0)
        return 0;
    for (const TString &component : location.mComponents) {
        id = FindChildFileId(id, component);
        if (id <= 0)
            return 0;
    }
    return id;
}

// For a folder location the components already name the entry; for a file the leaf is looked up
// below the folder found. A missing folder gives 0 and skips the leaf lookup.
std::int32_t TFileDatabase::FindFileIdByLocation(const TLibraryLocation &location) {
    std::int32_t id = FindFolderIdByLocation(location);
    if (id > 0 && !location.mIsFolder)
        id = FindChildFileId(id, location.mLeaf);
    return id;
}

std::int32_t TFileDatabase::FindFileIdByPath(const fs::path &path) {
    const TLibraryLocation location = TLibraryLocation::FromPath(path, 0);
    // A location without root (an empty path) names no entry.
    if (location.mRoot.IsEmpty())
        return 0;
    // By the leaf rather than the folder flag: a root that is no folder here (a network root not
    // mounted) has no leaf and names the root entry.
    std::int32_t id = FindFolderIdByLocation(location);
    if (id > 0 && !location.mLeaf.IsEmpty())
        id = FindChildFileId(id, location.mLeaf);
    return id;
}

std::int32_t TFileDatabase::FindKeywordFileId(const TString &keywordPath) {
    return FindFileIdByLocation(TLibraryLocation::FromKeywordPath(keywordPath));
}

// The root is inserted with parent 0, the value that marks an entry without parent; InsertFile
// then writes no ancestor relation for it.
std::int32_t TFileDatabase::FindOrCreateRoot(const TLibraryLocation &location) {
    std::int32_t id = 0;
    if (FindRootFileId(location, id))
        return id;
    return InsertFile(0, 0, location.mRoot, 0, 0, static_cast<std::int32_t>(KFolderTypeId), kNewEntryFlags,
                      std::nullopt);
}

TFileDatabase::TFindOrCreateFoldersResult
TFileDatabase::FindOrCreateFolders(const TLibraryLocation &location, const std::optional<ol::Metadata> &metadata) {
    // mCreated speaks only of the levels below the root: it stays false when just the root had to
    // be inserted.
    TFindOrCreateFoldersResult result{FindOrCreateRoot(location), false};
    const std::int32_t keywordCode = static_cast<std::int32_t>(KKeywordTypeId);
    const std::int32_t folderCode = static_cast<std::int32_t>(KFolderTypeId);
    const bool keyword = location.mFileType == keywordCode;
    // The deepest level takes the location's own type only for keywords and folders. For a file
    // location the components are the folders above the file, so the deepest one is a plain folder
    // and not of the file's type.
    const std::int32_t lastCode = keyword || location.mIsFolder ? location.mFileType : folderCode;
    // In a keyword path the levels in between are keywords too, not folders.
    const std::int32_t levelCode = keyword ? keywordCode : folderCode;

    const std::size_t count = location.mComponents.size();
    // Each round makes the entry found or inserted the parent of the next level. With a, b, c of
    // which only a is stored, a is found, b is inserted below it with levelCode, and c, being
    // last, is inserted below b with lastCode. Levels already stored are left as they are, even
    // the last one.
    for (std::size_t index = 0; index < count; ++index) {
        const TString &component = location.mComponents[index];
        const std::int32_t parentId = result.mFileId;
        std::int32_t child = FindChildFileId(parentId, component);
        // A new level takes over its parent's flags, so a folder created below a hidden one is
        // hidden as well.
        if (child <= 0) {
            const bool last = index + 1 == count;
            // Only the deepest level is the location's own folder, with its time, type and metadata.
            child = InsertFile(0, parentId, component, last ? static_cast<std::uint32_t>(location.mModTime) : 0, 0,
                               last ? lastCode : levelCode, GetFileFlags(parentId), last ? metadata : std::nullopt);
            result.mCreated = true;
        }
        result.mFileId = child;
    }
    return result;
}

// Updates the entry when existingId is above 0, else inserts a new one, and returns the id in both
// cases. The entry's own row is written first, because the search row, metadata and device
// references are all stored under its id. No transaction is opened here; a caller that needs all
// the writes to stand or fall together has to hold one, as AddChildFile does.
std::int32_t TFileDatabase::InsertFile(std::int32_t existingId, std::int32_t parentId, const TString &name,
                                       std::uint32_t modTime, std::uint64_t size, std::int32_t fileTypeCode,
                                       std::optional<std::int32_t> flags, const std::optional<ol::Metadata> &metadata) {
    const TPresetDeviceData derived = DeviceIdForPreset(metadata);
    const char *shortName = GetFileTypeShortName(static_cast<std::uint32_t>(fileTypeCode));
    std::int32_t id = existingId;
    if (existingId > 0) {
        // -1 makes UpdateFile keep the stored scanner version, for example when the entry is
        // updated without metadata. The insert below has no older value to keep and binds 0
        // instead.
        const std::int32_t scannerVersion = metadata && metadata->mMdVersion >= 0 ? metadata->mMdVersion : -1;
        // If this stays empty, UpdateFile does not touch the entry's visibility.
        std::optional<std::int32_t> updateFlags = flags;
        // A hidden-from-browsing mask without given flags applies to the entry's stored flags, as
        // UpdateFileFromMetadata does; without them it would be lost.
        if (derived.mFlagsMask)
            updateFlags = *derived.mFlagsMask & (flags ? *flags : GetFileFlags(existingId));
        UpdateFile(existingId, fileTypeCode, modTime, size, updateFlags, scannerVersion, derived.mDeviceType,
                   derived.mDeviceVendor, derived.mDeviceId, derived.mSubtype);
        UpdateSearchAggregationInTransaction(existingId, name, shortName, metadata);
    } else {
        // Absent flags mean a visible entry. A mask from the metadata then takes bits away: 3 & -2
        // leaves 2.
        std::int32_t value = flags.value_or(kNewEntryFlags);
        if (derived.mFlagsMask)
            value &= *derived.mFlagsMask;
        // FindOrCreateFolders passes the parent's flags, which can carry the outdated bit. It is
        // cleared so that a new entry does not start as outdated: 131 becomes 3.
        value &= ~kOutdatedFlag;
        TDbStatementRef insert = SRegisteredStatement(*this, KInsertFileStmt);
        insert->BindInt(":parentid", parentId)
            .BindInt(":filetype", fileTypeCode)
            .BindInt(":filekind", SFileKind(fileTypeCode))
            .BindInt(":moddate", static_cast<std::int32_t>(modTime))
            .BindInt64(":filesize", static_cast<std::int64_t>(size))
            .BindText(":name", name)
            .BindInt(":flags", value)
            .BindInt(":scannerversion", metadata && metadata->mMdVersion >= 0 ? metadata->mMdVersion : 0)
            .BindInt(":devicetype", derived.mDeviceType)
            .BindInt(":device_arch", derived.mDeviceVendor)
            .BindText(":deviceid", derived.mDeviceId)
            .BindInt(":subtype", derived.mSubtype);
        insert->Execute();
        // The id has to be read straight after the insert, since the next insert on this
        // connection, such as the ancestor relation below, would replace the value.
        id = static_cast<std::int32_t>(GetConnection()->GetLastInsertRowId());
        if (parentId > 0) {
            TDbStatementRef relation = SRegisteredStatement(*this, KInsertAncestorRelationStmt);
            relation->BindInt(":fileid", id).BindInt(":parentid", parentId);
            relation->Execute();
        }
        UpdateSearchAggregation(id, name, shortName, metadata);
    }
    // Without metadata no metadata rows are written, so those of an existing entry stay.
    if (metadata)
        StoreMetadata(id, *metadata);
    // Comes after StoreMetadata, because it is given only the id and can see the new metadata only
    // through the database.
    UpdateFileDevices(id);
    return id;
}

std::int32_t TFileDatabase::InsertFileOfType(std::int32_t existingId, std::int32_t parentId, const TString &name,
                                             std::uint32_t modTime, std::uint64_t size, AFileTypes::TFileType fileType,
                                             std::optional<std::int32_t> flags,
                                             const std::optional<ol::Metadata> &metadata) {
    return InsertFile(existingId, parentId, name, modTime, size,
                      static_cast<std::int32_t>(AFileTypes::GetTypeId(fileType)), flags, metadata);
}

// Writes the entry's columns first and its visibility second, the latter only when flags are
// given. Name and parent are not among the values written.
void TFileDatabase::UpdateFile(std::int32_t fileId, std::int32_t fileTypeCode, std::uint32_t modTime,
                               std::uint64_t size, std::optional<std::int32_t> flags, std::int32_t scannerVersion,
                               std::int32_t deviceType, std::int32_t deviceVendorBits, const TString &deviceId,
                               std::int32_t subtype) {
    // A negative scanner version picks the statement that has no such parameter, which is why the
    // value is bound only when it is not negative.
    TDbStatementRef update =
        SRegisteredStatement(*this, scannerVersion < 0 ? KUpdateFileWithoutScannerVersionStmt : KUpdateFileStmt);
    if (scannerVersion >= 0)
        update->BindInt(":scannerversion", scannerVersion);
    update->BindInt(":filetype", fileTypeCode)
        .BindInt(":filekind", SFileKind(fileTypeCode))
        .BindInt(":moddate", static_cast<std::int32_t>(modTime))
        .BindInt64(":filesize", static_cast<std::int64_t>(size))
        .BindInt(":fileid", fileId)
        .BindInt(":devicetype", deviceType)
        .BindInt(":device_arch", deviceVendorBits)
        .BindText(":deviceid", deviceId)
        .BindInt(":subtype", subtype);
    update->Execute();
    if (!flags)
        return;
    // Only the two visibility bits decide. Flags of 2 give 2 & 3 = 2 and go to the single-entry
    // statement below; flags of 128 give 0 and hide the subtree.
    if ((*flags & kVisibilityFlags) == 0) {
        // A hidden entry hides everything below it.
        SetVisibilityFlags(fileId, *flags);
        return;
    }
    TDbStatementRef visibility = SRegisteredStatement(*this, KSetVisibilityFlagsForFileStmt);
    // The first value is the mask of bits to replace, the second their new content. Other bits of
    // the given flags, such as the outdated bit, are masked out and not passed on.
    visibility->BindInt(":vizflags", kVisibilityFlags)
        .BindInt(":newvizflags", *flags & kVisibilityFlags)
        .BindInt(":fileid", fileId);
    visibility->Execute();
}

// An unknown id also gives 0, which reads the same as a hidden entry with no flags set.
std::int32_t TFileDatabase::GetFileFlags(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KFileFlagsStmt);
    query->BindInt(":fileid", fileId);
    return SNextRowInt(query, 0);
}

bool TFileDatabase::IsFolder(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KIsFileAFolderQuery);
    query->BindInt(":fileid", fileId);
    // The query does the test itself: a row means folder, and its content is not read. An unknown
    // id therefore gives false.
    return query->Next();
}

std::int32_t TFileDatabase::GetFileType(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlGetFileTypeForFileQuery);
    query->BindInt(":fileid", fileId);
    // An unknown id gives the "no type" code, for which GetFileTypeShortName returns null.
    return SNextRowInt(query, static_cast<std::int32_t>(KNoFileTypeId));
}

// Without a vector a count query does the work. With one, the ids are appended to whatever it
// already holds, and the result counts only those added by this call.
std::int32_t TFileDatabase::CountChildren(std::int32_t fileId, std::vector<std::int32_t> *childIds) {
    if (childIds == nullptr) {
        TDbStatementRef query = SRegisteredStatement(*this, KCountChildrenQuery);
        query->BindInt(":fileid", fileId);
        return SNextRowInt(query, 0);
    }
    TDbStatementRef query = SRegisteredStatement(*this, KAllChildrenQuery);
    query->BindInt(":fileid", fileId);
    std::int32_t count = 0;
    while (query->Next()) {
        query->CheckColumnCount(1);
        std::int32_t childId = 0;
        childIds->push_back(query->GetColumnInt(0, childId));
        ++count;
    }
    return count;
}

std::vector<TFileData> TFileDatabase::GetSiblings(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KSiblingsQuery);
    query->BindInt(":fileid", fileId);
    // The statement reference is handed over to the reader, so query must not be used after this
    // line.
    return SQueryToFileDataVector(std::move(query));
}

// An entry without parent gives 0 and sets noParent to true. An unknown id also gives 0 but leaves
// noParent as the caller set it, so initialise it to false to tell the two apart.
std::int32_t TFileDatabase::GetParentId(std::int32_t fileId, bool &noParent) {
    TDbStatementRef query = SRegisteredStatement(*this, KGetParentIdQuery);
    query->BindInt(":fileid", fileId);
    if (!query->Next())
        return 0;
    query->CheckColumnCount(1);
    std::int32_t parentId = 0;
    query->GetColumnInt(0, parentId);
    noParent = parentId == 0;
    return parentId;
}

// An empty result means the id is unknown; a stored place id of 0 comes back as 0.
std::optional<std::int32_t> TFileDatabase::GetPlaceId(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KGetPlaceIdQuery);
    query->BindInt(":fileid", fileId);
    if (!query->Next())
        return std::nullopt;
    query->CheckColumnCount(1);
    std::int32_t placeId = 0;
    query->GetColumnInt(0, placeId);
    return placeId;
}

// For callers to whom an unknown id is an error and not a case to handle.
std::int32_t TFileDatabase::GetPlaceIdOrThrow(std::int32_t fileId) {
    const std::optional<std::int32_t> placeId = GetPlaceId(fileId);
    if (!placeId)
        throw TException(TText("Unknown File Id"));
    return *placeId;
}
