#pragma once
// The loop that the VST3 and the VST2 scan share: walk every folder item and group the candidates
// by domain, settle what an interrupted run left behind of the modules the walks found (each scan
// its own: SettleUnfinishedScansOfReachedModules), reset the domains when asked, then per
// domain in ascending order of its id remove the modules its folders no longer hold, skip the
// modules that are unchanged and settled, and hand every other candidate to the format's check.
// What differs between the two formats comes in a TScanFormat.
//
// Nothing is caught here: a TException of the database ends the scan.

#include "library/IFileSystemPlugins.h"
#include "scanner/IScannerAdapter.h"
#include "scanner/TPluginFolder.h"
#include "scanner/candidate_list.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace NPlugins {

using TCandidatePaths =
    std::unordered_set<zorvant::filesystem::path, zorvant::filesystem::path_hasher, zorvant::filesystem::path_equal_to>;

// What the walk of one folder item found.
struct TFolderCandidates {
    TCandidateList mCandidates;
    // False when a folder on the walk, the item's own or one at any depth below it, could not be
    // listed or entered (not there, not a folder, not readable, not searchable, a listing that failed
    // half way): a module the walk did not find may then be in that folder, so its domain's stored
    // modules must not be taken for gone.
    bool mWalkComplete = true;
};

struct TScanFormat {
    // "VST3" or "VST2": the start of every log line.
    std::string_view mName;
    std::int32_t mArch = 0;
    // Where a fingerprint that cannot be computed for a known module is logged, at warn.
    std::string_view mFingerprintFailureCategory;
    std::function<TFolderCandidates(const zorvant::filesystem::path &folder)> mCollectCandidates;
    std::function<std::string(const zorvant::filesystem::path &module, std::error_code &ec)> mFingerprint;
    std::function<void(const TString &domainId, const zorvant::filesystem::path &candidate,
                       const zorvant::filesystem::path &relativePath)>
        mCheckPlugin;
};

// Two guards keep the user's stored modules (their rows and enabled switches): a domain one of whose
// walks was not complete has no stale modules, and once the host has stopped the run
// (IScannerAdapter::StopWasRequested) neither the reset nor any removal of stale modules runs, in
// this scan or a later one. Each skip is logged at warn.
void ScanPluginFolders(IFileSystemPlugins &plugins, bool reset, const std::vector<TPluginFolder> &folders,
                       IScannerAdapter &scanner, const TScanFormat &format);

// The edge of one format's scan. A standard exception is logged on "cerr" at error as "Scanning " +
// the format name + " failed: " + its what() and goes no further, so that the next scan and the
// final "done" still follow; a TException (not a standard exception) passes to the entry point.
void RunScanCatchingStandardExceptions(std::string_view formatName, const std::function<void()> &scan);

} // namespace NPlugins
