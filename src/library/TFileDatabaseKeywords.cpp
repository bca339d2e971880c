// Keyword assignment of a file, and the removal and renaming of a user keyword with its subtree,
// composed from the keyword operations of the metadata component.

#include "library/KeywordPaths.h"
#include "library/TFileDatabase.h"
#include "library/TFileDbMetadata.h"

#include <algorithm>

void TFileDatabase::SetFileKeywords(std::int32_t fileId, const std::vector<TString> &newPaths,
                                    const std::vector<TString> &oldPaths) {
    if (fileId < 1)
        return;
    GetMetadataComponent().SetKeywordMetadata(fileId, std::set<TString>(newPaths.begin(), newPaths.end()),
                                              std::set<TString>(oldPaths.begin(), oldPaths.end()), true, false);
}

TUserKeywordsByFile TFileDatabase::SetPendingExportForKeywordFiles(std::int32_t keywordId) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    TUserKeywordsByFile before = GetMetadataComponent().UserKeywordsByFileId(keywordId);
    const std::vector<std::int32_t> keys = GetMetadataComponent().MetadataKeysForKeywTree(keywordId);
    GetMetadataComponent().SetPendingExportFlagByKeyword(keywordId);
    GetMetadataComponent().RemoveUserKeywFileMappings(keywordId);
    GetMetadataComponent().RemoveUserKeywMetadataMappings(keywordId);
    // The entries go only when no other kind of keyword still uses a path of the subtree.
    const bool onlyUserKeywords =
        keys.empty() ||
        (keys.size() == 1 && keys.front() == static_cast<std::int32_t>(zorvant::oxil_library::keyId("UKey")));
    if (onlyUserKeywords) {
        zorvant::database::Transaction removal = BeginTransaction(true);
        DeleteFileTree(keywordId);
        SCommitTransaction(removal);
    }
    SCommitTransaction(transaction);
    return before;
}

TKeywordRenames TFileDatabase::ApplyKeywordChanges(std::int32_t keywordId, const TString &oldPath,
                                                   const TString &newName) {
    // A name that is empty or holds "|" would make no path, and removing the old keyword afterwards
    // would lose the user's keywords: such a rename is refused like one to a taken name.
    if (newName.IsEmpty() || newName.View().find(u'|') != std::u16string_view::npos)
        return {};
    const TString newPath = SReplaceKeywordPathLeaf(oldPath, newName);
    if (!SIsValidKeywordPath(newPath))
        return {};

    zorvant::database::Transaction transaction = BeginTransaction(true);
    const std::vector<TFileData> siblings = GetSiblings(keywordId);
    if (std::any_of(siblings.begin(), siblings.end(), [&](const TFileData &s) { return s.mName == newName; }))
        return {};

    TKeywordRenames renames;
    for (auto &[fileId, oldPaths] : GetMetadataComponent().UserKeywordsByFileId(keywordId)) {
        std::vector<TString> newPaths;
        for (const TString &path : oldPaths)
            newPaths.push_back(SReplaceKeywordPathPrefix(path, oldPath, newPath));
        SetFileKeywords(fileId, newPaths, {});
        renames[fileId] = {std::move(oldPaths), std::move(newPaths)};
    }
    for (const TString &path : GetMetadataComponent().KeywordTree(keywordId))
        AddKeyword(SReplaceKeywordPathPrefix(path, oldPath, newPath));
    SetPendingExportForKeywordFiles(keywordId);
    SCommitTransaction(transaction);
    return renames;
}
