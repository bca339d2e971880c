#include "scanner/vst3_scan.h"

#include "diagnostics/log_line.h"
#include "scanner/TScannerAdapter.h"
#include "scanner/vst3_check_plugin.h"
#include "shared/filesystem/canonical.h"
#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/path_utilities.h"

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
        for (const fs::path &candidate : CollectCandidates({folder}, found.mFolderOpened)) {
            found.mCandidates.emplace(candidate, fs::path());
        }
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

NPlugins::TCandidatePaths CollectCandidates(const std::vector<fs::path> &folders, bool &foldersOpened) {
    static const fs::path kBundleExtension(u".vst3");
    constexpr fs::directory_options kOptions =
        fs::directory_options::follow_directory_symlink | fs::directory_options::follow_shortcuts;

    NPlugins::TCandidatePaths result;
    for (const fs::path &folder : folders) {
        std::error_code ec;
        NPlugins::TCandidatePaths seenFolders;
        fs::recursive_directory_iterator it(folder, kOptions, ec);
        if (ec) {
            foldersOpened = false;
        }
        for (; !it.at_end(); it.increment(ec)) {
            const fs::directory_entry &entry = *it;
            const fs::path resolved = fs::native_form(fs::canonical(entry.path(), ec));
            if (ec) {
                openLine(kWarn) << "Can't resolve path: " << entry.path() << " (" << ec.message() << ")";
                ec.clear();
                continue;
            }
            std::error_code statusError;
            const fs::file_type type = entry.status(statusError).type;
            const bool isFolder = type == fs::file_type::directory;
            if (isFolder && !seenFolders.insert(resolved).second) {
                it.disable_recursion_pending();
            }
            if (resolved.extension().compare(kBundleExtension) == 0) {
                // A bundle is never searched for further bundles.
                if (isFolder) {
                    it.disable_recursion_pending();
                }
                if (statusError) {
                    continue;
                }
                // Loading opens the file: a FIFO there would block the scan before any plug-in
                // code runs, and a device is no module either.
                if (!isFolder && type != fs::file_type::regular) {
                    openLine(kWarn) << "VST3: passing over " << resolved << ": neither a folder nor a regular file";
                    continue;
                }
                result.insert(resolved);
            }
        }
        if (ec) {
            openLine(kError) << "Reading directory failed: " << ec.message();
        }
    }
    return result;
}

} // namespace NVst3
