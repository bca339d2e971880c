#include "scanner/vst2_scan.h"

#include "diagnostics/log_line.h"
#include "scanner/TScannerAdapter.h"
#include "scanner/folder_walk.h"
#include "scanner/vst2_check_plugin.h"
#include "shared/filesystem/canonical.h"
#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/known_folders.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/string/case_mapping.h"

namespace fs = zorvant::filesystem;
using namespace zorvant::logging;

int SScanVst2(IRunContext &runContext, IFileSystemPlugins &plugins, bool reset, const TString &language,
              const std::vector<TPluginFolder> &folders) {
    NPlugins::RunScanCatchingStandardExceptions("VST2", [&] {
        NVst2::TModuleLoadAdapter loader(language);
        TScannerAdapter scanner(u"VST2", runContext);
        NVst2::ScanPlugins(plugins, reset, folders, loader, scanner);
    });
    return 0;
}

namespace NVst2 {

namespace {

// Module files end in ".so" on this platform (".dll" on Windows). The extension is lower-cased
// first, so ".SO" counts too.
constexpr const char *kModuleExtension = ".so";

bool isModuleFile(const fs::path &p, const fs::file_status &status) {
    if (status.type != fs::file_type::regular) {
        return false;
    }
    return zorvant::string::to_lower_utf8(fs::to_utf8(p.extension())) == kModuleExtension;
}

// On this platform both formats' modules end in ".so": the module inside a ".vst3" bundle is the
// VST3 scan's, never a VST2 module, so the walk does not enter bundles (named as the VST3 walk
// names them, that exact extension).
bool isVst3Bundle(const fs::path &folder) {
    static const fs::path kBundleExtension(u".vst3");
    return folder.extension().compare(kBundleExtension) == 0;
}

} // namespace

void ScanPlugins(IFileSystemPlugins &plugins, bool reset, const std::vector<TPluginFolder> &folders,
                 IModuleLoadAdapter &loader, NPlugins::IScannerAdapter &scanner) {
    NPlugins::TScanFormat format;
    format.mName = "VST2";
    format.mArch = kPluginFormatVst2;
    format.mFingerprintFailureCategory = "plugscan";
    format.mCollectCandidates = [](const fs::path &folder) {
        NPlugins::TFolderCandidates found;
        found.mCandidates = CollectCandidates({folder}, found.mWalkComplete);
        return found;
    };
    format.mFingerprint = [&loader](const fs::path &module, std::error_code &ec) {
        return loader.Fingerprint(module, ec);
    };
    format.mCheckPlugin = [&](const TString &domainId, const fs::path &candidate, const fs::path &relativePath) {
        CheckPlugin(plugins, domainId, candidate, relativePath, loader, scanner);
    };
    NPlugins::ScanPluginFolders(plugins, reset, folders, scanner, format);
}

NPlugins::TCandidateList CollectCandidates(const std::vector<fs::path> &folders, bool &walkComplete) {
    NPlugins::TCandidateList result;
    TFolderWorkList workList;
    for (const fs::path &folder : folders) {
        // Every folder of the work list is canonical, so that the canonical path of a plain entry is
        // its folder's and its name; sub-folders are queued so.
        std::error_code ec;
        const fs::path canonicalFolder = fs::native_form(fs::canonical(folder, ec));
        if (ec) {
            openLine(kWarn) << "VST2: Failed to scan folder: " << folder << " (" << ec.message() << ")";
            walkComplete = false;
            continue;
        }
        workList.emplace_back(canonicalFolder, fs::path());
    }
    NPlugins::TCandidatePaths walked;
    while (!workList.empty()) {
        const auto [folder, relativePath] = std::move(workList.front());
        workList.pop_front();
        if (!walked.insert(folder).second) {
            continue;
        }
        if (!ScanFolder(folder, relativePath, result, workList)) {
            walkComplete = false;
        }
    }
    return result;
}

bool ScanFolder(const fs::path &folder, const fs::path &relativePath, NPlugins::TCandidateList &result,
                TFolderWorkList &workList) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    bool first = true;
    for (; !it.at_end(); it.increment(ec)) {
        const fs::directory_entry &entry = *it;
        if (ec) {
            openLine(kWarn) << "Failed to scan folder: " << entry.path() << " (" << ec.message() << ")";
            return false;
        }
        if (first) {
            first = false;
            if (!NPlugins::EntriesAreReachable(entry, ec)) {
                break;
            }
        }
        const fs::path resolved = NPlugins::CanonicalEntryPath(entry, folder, ec);
        if (ec) {
            openLine(kWarn) << "Can't resolve path: " << entry.path() << " (" << ec.message() << ")";
            continue; // the next step of the listing clears the code when it succeeds
        }
        // A plain entry's status is the one its entry holds; only a link's target needs a read of
        // its own.
        fs::file_status status;
        if (NPlugins::IsPlainEntry(entry)) {
            std::error_code ignored;
            status = entry.symlink_status(ignored);
        } else {
            std::error_code statusError;
            status = fs::status(resolved, statusError);
            if (statusError) {
                continue;
            }
        }
        if (status.type == fs::file_type::directory && !isVst3Bundle(resolved)) {
            workList.emplace_back(resolved, relativePath / fs::without_lnk_extension(fs::filename_of(entry.path())));
        }
        if (isModuleFile(resolved, status)) {
            result.Add(resolved, relativePath);
        }
    }
    if (ec) {
        openLine(kWarn) << "VST2: Failed to scan folder: " << folder << " (" << ec.message() << ")";
        return false;
    }
    return true;
}

} // namespace NVst2
