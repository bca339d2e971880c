/*
 * Looks up the system's folders through the filesystem library's error-code calls, so a failed
 * lookup reaches the caller as an empty path to test for. Folders of the user's own go through one
 * helper that also asks for a missing folder to be created; program data and the temporary folder
 * are asked for directly, without that flag.
 */
#include "appenv/PcSystemPathProvider.h"

#include "diagnostics/log_line.h"
#include "shared/filesystem/known_folders.h"

namespace fs = zorvant::filesystem;

namespace NAppEnv {

namespace {

path knownFolder(fs::known_folder id) {
    std::error_code ec;
    path folder = fs::known_folder_path(id, ec, fs::known_folder_flags::create);
    return ec ? path() : folder;
}

} // namespace

path TPcSystemPathProvider::GetLocalAppDataFolder() { return knownFolder(fs::known_folder::local_app_data); }

path TPcSystemPathProvider::GetRoamingAppDataFolder() { return knownFolder(fs::known_folder::roaming_app_data); }

path TPcSystemPathProvider::GetProgramDataFolder() {
    // Only looked at, never made: a system folder the user may not create.
    std::error_code ec;
    path folder = fs::known_folder_path(fs::known_folder::program_data, ec);
    if (ec)
        folder.clear();
    // Written after a failed lookup as well; the path in the line is then empty.
    zorvant::logging::openLine(zorvant::logging::kInfo, zorvant::logging::defaultCategory())
        << "PcEnvInit: Looking for global app dir at location " << folder;
    return folder;
}

path TPcSystemPathProvider::GetDocumentsFolder() { return knownFolder(fs::known_folder::documents); }

path TPcSystemPathProvider::GetTempFolder() {
    std::error_code ec;
    path folder = fs::temp_directory_path(ec);
    return ec ? path() : folder;
}

path TPcSystemPathProvider::GetCacheDataFolder() { return knownFolder(fs::known_folder::cache); }

} // namespace NAppEnv
