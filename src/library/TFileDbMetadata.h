#pragma once
// TFileDbMetadata: the library's keywords (tags), the library-wide resets of colours, keywords and
// plug-in scan versions, and the entry of a device.
//
// Keywords are entries of the file tree: '<keywords>' is their root, each keyword an entry of type
// 'keyw' below it, and a keyword's path is the names from below the root down to it joined with "|".
// A file is tagged in two places that go together: the keywords table and the metadata values of
// "keyword" ('Keyw', brought by the file), "user-keyword" ('UKey', assigned by the user) and
// "vrtfldcfg-keyword" (from a virtual-folder configuration). A user keyword of a file is one among
// its 'UKey' values and not among the other two.

#include "library/TDatabaseControl.h"
#include "library/TUserKeywordsByFile.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

class TFileDatabase;

extern const char KDeviceFileIdFromCoreLibraryQuery[];
extern const char KPluginFileIdQuery[];
extern const char KRemoveAllKeywordMappingsStmt[];
extern const char KResetScannerVersionForAllPluginsStmt[];
extern const char KRemoveAllKeywordMetadataStmt[];
extern const char KUserKeywordsByFileIdQuery[];
extern const char KMetadataKeysForKeywTreeQuery[];
extern const char KKeywordTreeQuery[];
extern const char KRemoveUserKeywFileMappingsStmt[];
extern const char KRemoveUserKeywMetadataMappingsStmt[];
extern const char KResetAllColorsStmt[];
extern const char KSetPendingExportFlagStmt[];
extern const char KSetPendingExportFlagByKeywordStmt[];

// Which of a key's values give way to the new ones: all of them, or the given old values.
struct TReplaceAllKeywords {};
using TKeywordReplacement = std::variant<TReplaceAllKeywords, std::set<TString>>;

class TFileDbMetadata final : public TNoopDatabaseComponent {
public:
    explicit TFileDbMetadata(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // The queries and the three writes below join the caller's transaction. The keyword id stands for
    // the keyword with its whole subtree; one of 0 or less answers empty.
    TUserKeywordsByFile UserKeywordsByFileId(std::int32_t keywordId);
    std::vector<TString> KeywordTree(std::int32_t keywordId);
    // Which of the three keyword keys hold a path of the subtree anywhere in the library.
    std::vector<std::int32_t> MetadataKeysForKeywTree(std::int32_t keywordId);
    void SetPendingExportFlagByKeyword(std::int32_t keywordId);
    // Only the links of keywords that are user keywords of the file go.
    void RemoveUserKeywFileMappings(std::int32_t keywordId);
    void RemoveUserKeywMetadataMappings(std::int32_t keywordId);

    // Each in a transaction of its own.
    void ResetAllColors();
    // Every keyword link, every value of the three keyword keys and then every keyword entry.
    void RemoveAllKeywords();
    void ResetScannerVersionForAllPlugins();
    // The key is 'Keyw' for file keywords, else 'UKey'; only user keywords mark the file pending
    // export. Empty texts are skipped.
    void SetKeywordMetadata(std::int32_t fileId, const std::set<TString> &keywords, const TKeywordReplacement &replaced,
                            bool setPendingExport, bool fileKeywords);

    // The entry of a device: a device folder of the core library for the host's devices, the enabled
    // plug-in entry for a plug-in's; 0 for none or another vendor.
    std::int32_t FileIdForDevice(const std::string &deviceId);

private:
    void ExecuteForKeyword(const char *sql, std::int32_t keywordId);

    TFileDatabase *mDatabase;
};
