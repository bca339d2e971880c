#pragma once
// TPluginsLabelDbComponent: the plug-ins label of the browser and the plug-in entries of the library.
// Every plug-in the host knows is a 'plug' row below "<plugins>", so that the browser lists, searches,
// colours and counts plug-ins like any other entry. A plug-in that leaves the host's list is disabled
// (flag 16, no place) and comes back enabled, with the same file id, when it is listed again under the
// same key; only DeleteAllPlugins removes rows.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/THotSwapFilter.h"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class TFileDatabase;
struct TPluginEntry;

extern const char KLoadAllEnabledPluginsQuery[];
extern const char KLoadAllEnabledPlugins_FilterSearchQuery[];
extern const char KLoadAllEnabledPlugins_HotswapQuery[];
extern const char KLoadAllEnabledPlugins_SearchHotswapQuery[];
extern const char KLoadAllPluginsQuery[];
extern const char KLoadPluginsStmt[];
extern const char KPluginPresetsQuery[];
extern const char KPluginPresetsWithSearchQuery[];
extern const char KSetDisabledPluginStmt[];
extern const char KUnsetDisabledPluginStmt[];

// A plug-in row as stored.
struct TStoredPluginEntry {
    std::int32_t mFileId = 0;
    std::int32_t mFlags = 0;
    TString mName;
    // The "device-path" value split at every "::", empty pieces kept.
    std::vector<TString> mPath;
    std::int32_t mScannerVersion = 0;
};

// The stored plug-in rows by their key; of two rows with one key the first read stays.
using TStoredPluginMap = std::unordered_map<TString, TStoredPluginEntry>;

class TPluginsLabelDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TPluginsLabelDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // Search patterns are UTF-8 full-text expressions; one of at most two columns does not search.
    // A search also finds the plug-ins that have matching presets.
    std::vector<TFileData> LoadAllEnabledPlugins(const std::string &pattern, const THotSwapFilter &filter);
    // A search that matches the plug-in itself lists all its presets.
    std::vector<TFileData> PluginPresets(const TString &deviceId, const std::string &pattern);

    // Each writes in one exclusive transaction, which joins one already open.
    void SetPluginEnabled(std::int32_t fileId, bool enabled);
    void DeleteAllPlugins();
    // Afterwards the enabled plug-in rows are those of the list.
    void UpdatePlugins(const std::vector<TPluginEntry> &plugins);

private:
    TFileDatabase *mDatabase;
};

// Each binds the statement its arguments choose and hands it over without running it.
TDbStatementRef SBindLoadAllEnabledPluginsQuery(TFileDatabase &database, const std::string &pattern,
                                                const THotSwapFilter &filter);
TDbStatementRef SBindPluginPresetsQuery(TFileDatabase &database, const TString &deviceId, const std::string &pattern);
TStoredPluginMap SLoadAllPluginFiles(TFileDatabase &database);
// Identifies a plug-in across updates: device id, path and name joined by "/".
TString SPluginEntryKey(const TString &deviceId, const TString &path, const TString &name);
