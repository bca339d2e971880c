/*
 * Turns a folder path into the metadata changes to be stored for it, and registers one reader
 * object for six folder file types. ReadMetadata takes the folder's properties from the file
 * system singleton, converts them to changes, lets the list of controller script folders override
 * the "FoBt" key, and stamps the reader's version last. That order matters, because the converted
 * properties replace the whole change set.
 */
#include "shared/oxil-library/TFolderMetadataReader.h"

#include "appenv/AppEnv.h"
#include "diagnostics/log_line.h"
#include "library/metadata_keys.h"
#include "shared/base/TException.h"
#include "shared/filesystem/operations.h"
#include "shared/oxil-library/LFileSystem.h"

#include <system_error>
#include <vector>

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

namespace {

// Fetched once and kept; while no environment is current (or it names none) it is asked again, so
// that a reader used before the environment set-up does not miss the folders for good.
const std::vector<fs::path> &ControllerScriptFolders() {
    static std::vector<fs::path> folders;
    if (folders.empty()) {
        const NAppEnv::TAppEnvRef environment = NAppEnv::SGetAppEnv();
        if (auto *base = dynamic_cast<NAppEnv::TBaseAppEnv *>(environment.mObject.Get()))
            folders = base->GetControllerScriptFolders();
    }
    return folders;
}

bool IsControllerScriptFolder(const fs::path &path) {
    for (const fs::path &folder : ControllerScriptFolders())
        if (folder == path)
            return true;
    return false;
}

} // namespace

ol::MetadataChanges TFolderMetadataReader::ReadMetadata(const fs::path &path) {
    ol::MetadataChanges changes;
    // Survives only when the path is no directory or reading its properties throws; otherwise the
    // assignment below replaces it.
    changes.deleteAllTransientKeys();
    try {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            const TInterfacePair<IFolderProperties> properties =
                LFileSystem::Instance()->GetFolderPropertiesInterface2();
            TFolderProperties folderProperties;
            properties->ReadFolderProperties(path, folderProperties);
            changes = properties->FolderInfoToMetadataChanges(path, folderProperties);
        }
        if (IsControllerScriptFolder(path)) {
            // Deletes first, so that the 1 replaces whatever the folder's own properties put under
            // this key.
            changes.deleteAllFor(ol::keyId("FoBt"));
            changes.addIntValue(ol::keyId("FoBt"), 1);
        }
    } catch (const TException &exception) {
        zorvant::logging::openLine(zorvant::logging::kError)
            << "Exception while extracting metadata for folder " << path << ": " << exception.GetMessage();
    }
    // Set after the try block, so that a folder whose reading failed with a TException still
    // carries the version.
    changes.mMdVersion = GetVersion();
    return changes;
}

void SRegisterFolderMetadataReader() {
    // Keeps the reader alive until the registry entries hold it; they share it afterwards.
    const TPtr<TFolderMetadataReader> reader(new TFolderMetadataReader());
    for (const std::int32_t fileType : {kFolderFileType, kDeviceFolderFileType, kProjectFolderFileType,
                                        kTemplatesFolderFileType, kProjectBackupFolderFileType, kPackFolderFileType})
        SRegisterMetadataReader(reader.Get(), fileType);
}
