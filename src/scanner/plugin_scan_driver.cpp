#include "scanner/plugin_scan_driver.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "scanner/module_check_scope.h"
#include "scanner/unfinished_scan_settling.h"

#include <exception>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace fs = zorvant::filesystem;
using namespace zorvant::logging;

namespace NPlugins {

namespace {

struct TDomainCandidates {
    // Checked in the order the walks found them.
    TCandidateList mCandidates;
    bool mWalksComplete = true;
};

// Ordered by TString::operator<, which decides the order in which the domains are scanned.
using TDomainMap = std::map<TString, TDomainCandidates>;

// A module of the domain that this scan's settling marked for retry, by its path.
using TRetryByPath =
    std::unordered_map<fs::path, std::int32_t, zorvant::filesystem::path_hasher, zorvant::filesystem::path_equal_to>;

LogLine scanLine() { return openLine(kInfo, "plugscan"); }

std::uint32_t countCandidates(const TDomainMap &domains) {
    std::uint32_t total = 0;
    for (const auto &[domainId, domain] : domains) {
        total += static_cast<std::uint32_t>(domain.mCandidates.size());
    }
    return total;
}

TDomainMap collectDomains(const std::vector<TPluginFolder> &folders, IScannerAdapter &scanner,
                          const TScanFormat &format) {
    TDomainMap domains;
    for (const TPluginFolder &item : folders) {
        scanLine() << format.mName << ": scanning plugins in " << item.mFolder << " (" << outsideText(item.mDomain)
                   << ")";
        TFolderCandidates found = format.mCollectCandidates(item.mFolder);
        TDomainCandidates &domain = domains[item.mDomain];
        if (domain.mCandidates.empty()) {
            domain.mCandidates = std::move(found.mCandidates);
        } else {
            // A candidate found before keeps its relative path.
            for (const auto &[candidate, relativePath] : found.mCandidates) {
                domain.mCandidates.Add(candidate, relativePath);
            }
        }
        domain.mWalksComplete = domain.mWalksComplete && found.mWalkComplete;
        scanner.ReportProgress(countCandidates(domains), 0);
    }
    return domains;
}

// The stored modules of the scan's domains that its walks found: the modules the scan reaches.
std::unordered_set<std::int32_t> reachedModules(IFileSystemPlugins &plugins, const TDomainMap &domains,
                                                const TScanFormat &format) {
    std::unordered_set<std::int32_t> reached;
    for (const auto &[domainId, domain] : domains) {
        for (const TPluginModuleRow &row : plugins.ModulesInDomain(format.mArch, kProcessorMaskNative, domainId)) {
            if (domain.mCandidates.Contains(row.mPath)) {
                reached.insert(row.mModuleId);
            }
        }
    }
    return reached;
}

void resetDomains(IFileSystemPlugins &plugins, const TDomainMap &domains, IScannerAdapter &scanner,
                  const TScanFormat &format) {
    if (scanner.StopWasRequested()) {
        openLine(kWarn) << format.mName << ": not resetting the stored plugins: the scan was stopped";
        return;
    }
    std::vector<TString> domainIds;
    domainIds.reserve(domains.size());
    for (const auto &[domainId, domain] : domains) {
        domainIds.push_back(domainId);
    }
    plugins.RemoveDomains(format.mArch, kProcessorMaskNative, domainIds);
}

void removeStaleModules(IFileSystemPlugins &plugins, const TString &domainId, const TDomainCandidates &domain,
                        const std::vector<std::int32_t> &stale, IScannerAdapter &scanner, const TScanFormat &format) {
    if (stale.empty()) {
        return;
    }
    if (!domain.mWalksComplete) {
        openLine(kWarn) << format.mName << ": keeping the stored modules of domain " << outsideText(domainId)
                        << ": its folder could not be read";
        return;
    }
    if (scanner.StopWasRequested()) {
        openLine(kWarn) << format.mName << ": keeping the stored modules of domain " << outsideText(domainId)
                        << ": the scan was stopped";
        return;
    }
    plugins.RemoveModuleDomain(stale, domainId);
}

} // namespace

void ScanPluginFolders(IFileSystemPlugins &plugins, bool reset, const std::vector<TPluginFolder> &folders,
                       IScannerAdapter &scanner, const TScanFormat &format) {
    scanLine() << format.mName << ": start scanning plugins";
    const TDomainMap domains = collectDomains(folders, scanner, format);
    const std::uint32_t total = countCandidates(domains);

    std::optional<std::unordered_set<std::int32_t>> reached;
    const TRetriedModules retried = SettleUnfinishedScansOfReachedModules(plugins, [&](std::int32_t moduleId) {
        if (!reached) {
            reached = reachedModules(plugins, domains, format);
        }
        return reached->contains(moduleId);
    });
    if (reset) {
        resetDomains(plugins, domains, scanner, format);
    }

    std::uint32_t current = 0;
    for (const auto &[domainId, domain] : domains) {
        // Every known module is judged before any candidate of the domain is checked, so a module
        // that changes during the scan is judged by its state at this moment.
        const TPluginModuleRows rows = plugins.ModulesInDomain(format.mArch, kProcessorMaskNative, domainId);
        TCandidatePaths skipped;
        skipped.reserve(rows.size());
        std::vector<std::int32_t> stale;
        TRetryByPath retries;
        for (const TPluginModuleRow &row : rows) {
            if (!domain.mCandidates.Contains(row.mPath)) {
                stale.push_back(row.mModuleId);
                continue;
            }
            if (retried.contains(row.mModuleId)) {
                retries.emplace(row.mPath, row.mModuleId);
            }
            std::error_code ec;
            const std::string fingerprint = format.mFingerprint(row.mPath, ec);
            if (ec) {
                openLine(kWarn, format.mFingerprintFailureCategory)
                    << format.mName << ": couldn't determine fingerprint for plugin candidate: " << row.mPath;
            }
            // A module whose scan has not ended is loaded again even when unchanged: one in 0, among
            // them those the settling marked for retry, and one in 4, whose retry another scanner of
            // the library has just begun.
            if (fingerprint == row.mFingerprint && row.mScanState != kScanStateUnfinished &&
                row.mScanState != kScanStateMarkedForRetry) {
                skipped.insert(row.mPath);
            }
        }
        removeStaleModules(plugins, domainId, domain, stale, scanner, format);

        for (const auto &[candidate, relativePath] : domain.mCandidates) {
            // A stop ends this domain's loop only; the next domain asks again.
            if (scanner.ShouldStop()) {
                break;
            }
            if (!skipped.contains(candidate)) {
                // From here on a crash of another module's code does not fail this one: before its row is
                // written, and while its check runs.
                const TCandidateCheckScope candidateCheck;
                // The retry is spent as it begins: should it not end either, the module fails.
                if (const auto retry = retries.find(candidate); retry != retries.end()) {
                    SNoteCandidateModule(retry->second, kScanStateMarkedForRetry);
                    plugins.SetModuleScanState(retry->second, kScanStateMarkedForRetry);
                }
                format.mCheckPlugin(domainId, candidate, relativePath);
            }
            ++current;
            scanner.ReportProgress(total, current);
        }
    }
    scanLine() << format.mName << ": finished scanning plugins";
}

void RunScanCatchingStandardExceptions(std::string_view formatName, const std::function<void()> &scan) {
    try {
        scan();
    } catch (const std::exception &exception) {
        openLine(kError, "cerr") << "Scanning " << formatName << " failed: " << outsideText(exception.what());
    }
}

} // namespace NPlugins
