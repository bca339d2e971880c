#include "scanner/vst3_scan.h"

#include "diagnostics/log_line.h"
#include "platform/vst3_bundle.h"
#include "scanner/TScannerAdapter.h"
#include "scanner/folder_walk.h"
#include "scanner/vst3_check_plugin.h"
#include "shared/filesystem/canonical.h"
#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/path_utilities.h"

#include <filesystem>

namespace fs = zorvant::filesystem;
using namespace zorvant::logging;

int SScanVst3(IRunContext &runContext, IFileSystemPlugins &plugins, bool reset,
              const std::vector<TPluginFolder> &folders) {
    NPlugins::RunScanCatchingStandardExceptions("VST3", [&] {
        NVst3::TModuleLoadAdapter loader;
        TScannerAdapter scanner(u"VST3", runContext);
        NVst3::ScanPlugins(plugins, reset, folders, loader, scanner);
    });
    return 0;
}

namespace NVst3 {

void ScanPlugins(IFileSystemPlugins &plugins, bool reset, const std::vector<TPluginFolder> &folders,
                 IModuleLoadAdapter &loader, NPlugins::IScannerAdapter &scanner) {
    NPlugins::TScanFormat format;
    format.mName = "VST3";
    format.mArch = kPluginFormatVst3;
    format.mFingerprintFailureCategory = defaultCategory().mDefault;
    format.mCollectCandidates = [](const fs::path &folder) {
        NPlugins::TFolderCandidates found;
        found.mCandidates = CollectCandidates({folder}, found.mWalkComplete);
        return found;
    };
    format.mFingerprint = [&loader](const fs::path &module, std::error_code &ec) {
        return loader.Fingerprint(module, ec);
    };
    format.mCheckPlugin = [&](const TString &domainId, const fs::path &candidate, const fs::path &) {
        CheckPlugin(plugins, domainId, candidate, loader, scanner);
    };
    NPlugins::ScanPluginFolders(plugins, reset, folders, scanner, format);
}

namespace {

void warnFolderNotScanned(const fs::path &folder, const std::error_code &ec) {
    openLine(kWarn) << "VST3: Failed to scan folder: " << folder << " (" << ec.message() << ")";
}

// Whether the folders of a bundle on the way to its module can be entered and listed. One that
// cannot is named like any folder the walk cannot read: the module it may hold is not known, so the
// bundle is no candidate, and its stored rows stay as they are.
bool bundleIsReadable(const fs::path &bundle) {
    const zorvant::platform::Vst3BundleLocation location =
        zorvant::platform::locate_module_in_vst3_bundle(std::filesystem::path(bundle.u8string()));
    if (location.layout != zorvant::platform::Vst3BundleLayout::kFailed) {
        return true;
    }
    warnFolderNotScanned(fs::u8path(location.folder.string()), location.error);
    return false;
}

// Steps the walk on. A step that fails leaves the iteration where it was, with the error, and the
// next step goes on past the failure. A folder that cannot be opened is the entry the iteration
// stays on; a folder that may be read but not searched fails at each of its entries, whose own
// status cannot be read: either is named once, and the walk is not complete.
void advance(fs::recursive_directory_iterator &it, std::error_code &ec, fs::path &lastFailed, bool &walkComplete) {
    it.increment(ec);
    while (ec && !it.at_end()) {
        const fs::directory_entry &entry = *it;
        std::error_code lookupError;
        entry.symlink_status(lookupError);
        const fs::path folder = lookupError ? entry.path().parent_path() : entry.path();
        if (folder.compare(lastFailed) != 0) {
            warnFolderNotScanned(folder, ec);
            lastFailed = folder;
        }
        walkComplete = false;
        ec.clear();
        it.increment(ec);
    }
}

} // namespace

NPlugins::TCandidateList CollectCandidates(const std::vector<fs::path> &folders, bool &walkComplete) {
    static const fs::path kBundleExtension(u".vst3");
    constexpr fs::directory_options kOptions =
        fs::directory_options::follow_directory_symlink | fs::directory_options::follow_shortcuts;

    NPlugins::TCandidateList result;
    for (const fs::path &folder : folders) {
        std::error_code ec;
        NPlugins::TCandidatePaths seenFolders;
        fs::recursive_directory_iterator it(folder, kOptions, ec);
        if (ec) {
            walkComplete = false;
            warnFolderNotScanned(folder, ec);
        }
        // The canonical form of each folder the walk is inside, one per depth from the item's folder
        // down, found once per folder: the canonical path of a plain entry is its folder's and its
        // name. Empty where it is not known, and then the folder's entries are resolved one by one.
        std::vector<fs::path> inside(1);
        if (!it.at_end()) {
            std::error_code ignored;
            inside[0] = fs::native_form(fs::canonical(folder, ignored));
        }
        fs::path lastFailed;
        while (!it.at_end()) {
            const fs::directory_entry &entry = *it;
            const std::size_t depth = it.depth();
            std::error_code resolveError;
            const fs::path resolved = NPlugins::CanonicalEntryPath(entry, inside[depth], resolveError);
            std::error_code statusError;
            const fs::file_type type = entry.status(statusError).type;
            const bool isFolder = type == fs::file_type::directory;
            if (isFolder) {
                // The entries that follow at the next depth, if any, are this folder's.
                inside.resize(depth + 2);
                inside[depth + 1] = resolved;
            }
            if (resolveError) {
                openLine(kWarn) << "Can't resolve path: " << entry.path() << " (" << resolveError.message() << ")";
                advance(it, ec, lastFailed, walkComplete);
                continue;
            }
            if (isFolder && !seenFolders.insert(resolved).second) {
                it.disable_recursion_pending();
            }
            if (resolved.extension().compare(kBundleExtension) == 0) {
                // A bundle is never searched for further bundles.
                if (isFolder) {
                    it.disable_recursion_pending();
                }
                // Loading opens the file: a FIFO there would block the scan before any plug-in
                // code runs, and a device is no module either.
                if (!statusError && !isFolder && type != fs::file_type::regular) {
                    openLine(kWarn) << "VST3: passing over " << resolved << ": neither a folder nor a regular file";
                } else if (!statusError && (!isFolder || bundleIsReadable(entry.path()))) {
                    result.Add(resolved, fs::path());
                } else if (!statusError) {
                    walkComplete = false;
                }
            }
            advance(it, ec, lastFailed, walkComplete);
        }
        if (ec) {
            walkComplete = false;
            openLine(kError) << "Reading directory failed: " << ec.message();
        }
    }
    return result;
}

} // namespace NVst3
