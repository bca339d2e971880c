// Entries that have no file of their own: packs below "<packs>", plug-ins below "<plugins>" and keyword
// nodes below "<keywords>". They are stored like files but found by identity strategies of their own
// (a pack by name and type, a plug-in by name and device id, a keyword by name). Also the keyword
// links of entries (keywords table) and the working set of user keywords.

#include "library/FileRecordStatements.h"
#include "library/KeywordPaths.h"
#include "library/TFileDatabase.h"
#include "library/TPluginEntry.h"

#include <set>

namespace ol = zorvant::oxil_library;

namespace {

// The scanner version of plug-in entries; the plug-in label re-adds an entry stored with another.
constexpr std::int32_t kPluginScannerVersion = 8;

// The entry of the location's leaf in its folder, by the query's extra condition; 0 when the folder
// part is missing.
template <class Bind>
std::int32_t SFindInFolder(TFileDatabase &database, const TLibraryLocation &location, const char *sql,
                           const char *parentParameter, Bind bind) {
    // The folder is resolved by its path first, because a name, device id or pack type is looked
    // up only among the entries of one folder.
    const std::int32_t folderId = database.FindFolderIdByLocation(location);
    if (folderId <= 0)
        return 0;
    TDbStatementRef query = SRegisteredStatement(database, sql);
    // The parent parameter is passed in because the queries name it differently: ":parent_id" for
    // packs, ":parentid" for keywords and plug-ins.
    query->BindInt(parentParameter, folderId).BindText(":name", location.mLeaf);
    // The caller's function binds what the query needs beyond folder and name; for keywords it
    // binds nothing.
    bind(*query);
    return SNextRowInt(query, 0);
}

// An empty text leaves the key out of the metadata instead of storing an empty value under it.
void SSetTextUnlessEmpty(ol::Metadata &metadata, ol::MetadataKeyId key, const TString &text) {
    if (!text.IsEmpty())
        metadata.setStringValue(key, text.ToStdString());
}

} // namespace

std::int32_t TFileDatabase::TFileNameResourceIdentityStrategy::FindResourceId(const TLibraryLocation &location) {
    return mDatabase->FindFileIdByLocation(location);
}

std::int32_t TFileDatabase::TKeywordResourceIdentityStrategy::FindResourceId(const TLibraryLocation &location) {
    return SFindInFolder(*mDatabase, location, KFindKeywordInFolderQuery, ":parentid", [](TDbStatement &) {});
}

// The file type is part of the identity, so two packs of the same name but different types in one
// folder are separate entries.
std::int32_t TFileDatabase::TPackResourceIdentityStrategy::FindResourceId(const TLibraryLocation &location) {
    return SFindInFolder(*mDatabase, location, KFindPackInFolderQuery, ":parent_id",
                         [this](TDbStatement &query) { query.BindInt(":filetype", mFileTypeCode); });
}

// The device id is part of the identity, so plug-ins that share a name in one folder stay apart as
// long as their ids differ.
std::int32_t TFileDatabase::TPluginResourceIdentityStrategy::FindResourceId(const TLibraryLocation &location) {
    return SFindInFolder(*mDatabase, location, KFindPluginInFolderQuery, ":parentid",
                         [this](TDbStatement &query) { query.BindText(":deviceid", mDeviceId); });
}

// The common path for packs, plug-ins, keywords and plain files. A folder is found or created by
// its path and the strategy is not asked; for any other entry the strategy decides whether an
// existing row is updated or a new one is made. The result is the entry's id, or 0 for a location
// without root.
std::int32_t TFileDatabase::AddOrUpdateResource(const TLibraryLocation &location,
                                                const std::optional<ol::Metadata> &metadata,
                                                IResourceIdentityStrategy &strategy) {
    // A location without root (an empty or unusable path) has no place in the tree.
    if (location.mRoot.IsEmpty())
        return 0;
    zorvant::database::Transaction transaction = BeginTransaction(true);
    std::int32_t id = 0;
    if (location.mIsFolder) {
        id = FindOrCreateFolders(location, metadata).mFileId;
        // Metadata is optional: without it the stored metadata is not touched here, while devices
        // and search text are still brought up to date.
        if (metadata)
            StoreMetadata(id, *metadata);
        UpdateFileDevices(id);
        UpdateSearchAggregation(id, location.GetName(),
                                GetFileTypeShortName(static_cast<std::uint32_t>(location.mFileType)), metadata);
    } else {
        // The lookup comes before the folders are created. If the parent folder does not exist
        // yet, it yields 0, which InsertFile gets as the existing id.
        const std::int32_t existingId = strategy.FindResourceId(location);
        const std::int32_t folderId = FindOrCreateFolders(location, std::nullopt).mFileId;
        // The flags are those of the containing folder, so the entry takes them over from its
        // parent.
        id = InsertFile(existingId, folderId, location.mLeaf, static_cast<std::uint32_t>(location.mModTime),
                        static_cast<std::uint64_t>(location.mSize), location.mFileType, GetFileFlags(folderId),
                        metadata);
    }
    SCommitTransaction(transaction);
    return id;
}

std::int32_t TFileDatabase::AddOrUpdateFileResource(const TLibraryLocation &location,
                                                    const std::optional<ol::Metadata> &metadata) {
    TFileNameResourceIdentityStrategy strategy(this);
    return AddOrUpdateResource(location, metadata, strategy);
}

// Sizes, name, id and version are written in every case; the two addresses, the annotation and the
// vendor only when they have a text. The entry is then matched by name and pack.mFileType through
// the strategy.
std::int32_t TFileDatabase::AddOrUpdatePack(const TPackRecord &pack) {
    ol::Metadata metadata;
    metadata.setIntValue(ol::keyId("PaDS"), pack.mDownloadSize);
    metadata.setIntValue(ol::keyId("PaIS"), pack.mInstallationSize);
    SSetTextUnlessEmpty(metadata, ol::keyId("PaDU"), pack.mDownloadUrl.ToString());
    SSetTextUnlessEmpty(metadata, ol::keyId("PaPU"), pack.mPageUrl.ToString());
    SSetTextUnlessEmpty(metadata, ol::keyId("Anno"), pack.mAnnotation);
    SSetTextUnlessEmpty(metadata, ol::keyId("PaVn"), pack.mSourceVendor);
    // One name goes under two keys, PaSr and PaNm, so both have to change together.
    const std::string name = pack.mName.ToStdString();
    metadata.setStringValue(ol::keyId("PaSr"), name);
    metadata.setStringValue(ol::keyId("PaNm"), name);
    metadata.setStringValue(ol::keyId("PaId"), pack.mPackUniqueId.ToStdString());
    metadata.setStringValue(ol::keyId("PaVr"), pack.mPackVersion.ToStdString());
    TPackResourceIdentityStrategy strategy(this, pack.mFileType);
    return AddOrUpdateResource(TLibraryLocation::FromPack(pack), metadata, strategy);
}

std::int32_t TFileDatabase::AddOrUpdatePlugin(const TPluginEntry &plugin) {
    ol::Metadata metadata;
    metadata.mMdVersion = kPluginScannerVersion;
    metadata.setStringValue(ol::keyId("DvId"), plugin.mDeviceId.ToStdString());
    metadata.setStringValue(ol::keyId("DvTy"), plugin.CategoryName().ToStdString());
    metadata.setStringValue(ol::keyId("DvVP"), plugin.mPath.ToStdString());
    // The creator becomes a two-level keyword path below "Creator", stored under Keyw, one of the
    // keys that UpdateKeywordMappings turns into links.
    if (!plugin.mCreator.IsEmpty())
        metadata.setStringValue(ol::keyId("Keyw"),
                                SMakeKeywordPath({TString(u"Creator"), plugin.mCreator}).ToStdString());
    TPluginResourceIdentityStrategy strategy(this, plugin.mDeviceId);
    return AddOrUpdateResource(TLibraryLocation::FromPlugin(plugin), metadata, strategy);
}

std::int32_t TFileDatabase::AddKeyword(const TString &keywordPath) {
    // A text with an empty level would make keyword entries without a name.
    if (!SIsValidKeywordPath(keywordPath))
        return 0;
    // The strategy finds a keyword by its name below its parent, so adding an existing path
    // updates that node and returns its id instead of making a second one.
    TKeywordResourceIdentityStrategy strategy(this);
    return AddOrUpdateResource(TLibraryLocation::FromKeywordPath(keywordPath), std::nullopt, strategy);
}

std::int32_t TFileDatabase::AssignKeywordToFile(std::int32_t fileId, const TString &keywordPath) {
    if (fileId <= 0 || keywordPath.IsEmpty())
        return 0;
    zorvant::database::Transaction transaction = BeginTransaction(true);
    // Creating the keyword and linking it share the outer transaction. An invalid path gives 0
    // here: no link is made, the transaction is still committed and the caller gets 0.
    const std::int32_t keywordId = AddKeyword(keywordPath);
    if (keywordId > 0) {
        TDbStatementRef assign = SRegisteredStatement(*this, KAssignKeywordToFileStmt);
        assign->BindInt(":fileid", fileId).BindInt(":keywid", keywordId);
        assign->Execute();
    }
    SCommitTransaction(transaction);
    return keywordId;
}

// Brings the links of an entry in line with its metadata by first treating each link as stale and
// then striking off those still named. With links to 4 and 7 and metadata naming 7 and a new
// keyword 9, 7 stays, 9 is added and 4 is removed.
void TFileDatabase::UpdateKeywordMappings(std::int32_t fileId, const ol::Metadata &metadata) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    std::set<std::int32_t> stale;
    {
        // The block lets go of the query before the loops below change the links it reads.
        TDbStatementRef query = SRegisteredStatement(*this, KKeywordIdsForFileQuery);
        query->BindInt(":fileid", fileId);
        while (query->Next()) {
            query->CheckColumnCount(1);
            std::int32_t keywordId = 0;
            stale.insert(query->GetColumnInt(0, keywordId));
        }
    }
    for (const ol::MetadataKeyId key : {ol::keyId("Keyw"), ol::keyId("UKey"), ol::keyId("AKey")}) {
        // AssignKeywordToFile returns the keyword's id whether or not the link existed. For an
        // invalid path it returns 0, which is never in the set, so the erase does nothing.
        for (const std::string &path : metadata.stringValues(key))
            stale.erase(AssignKeywordToFile(fileId, TString::FromUtf8(path)));
    }
    for (const std::int32_t keywordId : stale) {
        TDbStatementRef remove = SRegisteredStatement(*this, KDeleteKeywordMappingStmt);
        remove->BindInt(":fileid", fileId).BindInt(":keywid", keywordId);
        remove->Execute();
    }
    SCommitTransaction(transaction);
}

// Replaces the whole working set rather than adding to it; an empty list leaves it empty. The
// result tells whether a keyword entry had to be created, not whether the set changed.
bool TFileDatabase::SetUserKeywords(const std::vector<TString> &keywordPaths) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    TDbStatementRef drop = SRegisteredStatement(*this, KDropAllUserKeywordsStmt);
    drop->Execute();
    bool created = false;
    for (const TString &path : keywordPaths) {
        // Existing keywords are looked up first, so AddKeyword runs, and created becomes true,
        // only for paths that have no entry yet.
        std::int32_t id = FindKeywordFileId(path);
        if (id < 1) {
            id = AddKeyword(path);
            // A text that is no keyword path names no entry: nothing to protect, nothing created.
            if (id < 1)
                continue;
            created = true;
        }
        TDbStatementRef insert = SRegisteredStatement(*this, KInsertUserKeywordsStmt);
        insert->BindInt(":fileid", id);
        insert->Execute();
    }
    SCommitTransaction(transaction);
    return created;
}
