#pragma once
// The steps that the VST3 and the VST2 candidate check share: finding or adding the module's row with
// the decision whether its stored plug-ins stay ("Retry") or go ("Rescan"), and writing one plug-in
// row for a class of the module.

#include "library/IFileSystemPlugins.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace NPlugins {

// The plug-ins stored for a module by device id; of two with one id the first returned wins.
using TStoredPlugins = std::map<TString, TPluginData>;

struct TCheckedModule {
    TFindModuleResult mModule;
    TStoredPlugins mStored;
    // What the module's row holds while the module is loaded: 0, or 4 for a module marked for retry.
    std::int32_t mStateWhileChecked = kScanStateUnfinished;
};

// States whose scan had not ended: the scan of such a module or plug-in is taken up again, with its
// stored rows.
bool IsRetryState(std::int32_t scanState);

// The module's row, added in state 0 when the domain does not know it. A known module takes the
// fingerprint and state 0; its stored plug-ins are returned when it is retried and deleted otherwise.
// A module marked for retry (4) keeps 4 while it is loaded: should the retry bring the process down
// too, the next run's settling fails it instead of marking it for another retry.
TCheckedModule FindCheckedModule(IFileSystemPlugins &plugins, std::string_view formatName, std::int32_t arch,
                                 const TString &domainId, const zorvant::filesystem::path &modulePath,
                                 const std::string &fingerprint, const zorvant::filesystem::path &relativePath);

// The module's row and its stored plug-ins once more, as they are inside the transaction that writes
// the module's plug-ins (called after BeginPluginTablesTransaction). Another scanner on the same
// library may have written this module's plug-ins while this one loaded it, or removed the module (a
// reset); matching the classes against what is stored now, in the transaction that inserts, gives each
// plug-in one row, and a module that is gone is added again (its load has just shown it is there), so
// that no plug-in row is left without its module. Nothing stored is deleted here.
TCheckedModule RefindCheckedModule(IFileSystemPlugins &plugins, std::int32_t arch, const TString &domainId,
                                   const zorvant::filesystem::path &modulePath, const std::string &fingerprint,
                                   const zorvant::filesystem::path &relativePath);

// A module that could not be loaded is not a plug-in (3), and is loaded again only when its file
// changes; one whose load failed for a reason of this machine (fromTheMachine: it could not be read,
// a library it needs is missing, the process ran out of descriptors or memory) is loaded again by the
// next run, whose fingerprint of it differs from the empty one stored now. Its stored plug-ins stay
// as they are either way.
void RecordLoadFailure(IFileSystemPlugins &plugins, std::string_view formatName, std::int32_t moduleId,
                       bool fromTheMachine);

// What becomes of one class (or VST2 plug-in) of the module, by its device id.
struct TPluginMatch {
    // The normalised form, the one stored.
    TString mDeviceId;
    // The stored plug-in of an unfinished scan, whose row is written again.
    const TPluginData *mRetried = nullptr;
    // Stored and settled (state 1, 2 or 3): neither reported nor written.
    bool mKeepStored = false;
};

TPluginMatch MatchStoredPlugin(const TStoredPlugins &stored, const std::string &rawDeviceId);

struct TPluginRecord {
    TString mName;
    TString mVendor;
    TString mVersion;
    TString mSdkVersion;
    std::int32_t mFlags = 0;
};

// Reuses the row of a retried plug-in, else adds one; then confirms it (state 1) and enables it.
void WritePlugin(IFileSystemPlugins &plugins, std::int32_t moduleId, const TPluginMatch &match,
                 const TPluginRecord &record);

// The file name without its last extension: "Echo" for ".../Echo.vst3".
TString ModuleDisplayName(const zorvant::filesystem::path &modulePath);

} // namespace NPlugins
