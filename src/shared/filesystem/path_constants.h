#pragma once
// Names of the files and folders that the library keeps beside the user's content, as paths. Built at
// start-up from UTF-8 constants; read directly.

#include "shared/filesystem/path.h"

extern const zorvant::filesystem::path kDesktopIniPath;
extern const zorvant::filesystem::path kPropertiesCfgPath;
extern const zorvant::filesystem::path kFolderInfoPath;
extern const zorvant::filesystem::path kLegacyPackDataPath;
extern const zorvant::filesystem::path kPresetInfoPath;
extern const zorvant::filesystem::path kPreviewsPath;
extern const zorvant::filesystem::path kProjectInfoPath;
extern const zorvant::filesystem::path kDefaultAppcPath;
extern const zorvant::filesystem::path kDefaultsPath;
extern const zorvant::filesystem::path kGuidesPath;
extern const zorvant::filesystem::path kMetadataCfgPath;
extern const zorvant::filesystem::path kBackupPath;
extern const zorvant::filesystem::path kTemplatesPath;
extern const zorvant::filesystem::path kTuningsPath;
extern const zorvant::filesystem::path kVirtualFoldersCfgPath;
extern const zorvant::filesystem::path kProjectInfoCfgPath;
extern const zorvant::filesystem::path kCacheCfgPath;
extern const zorvant::filesystem::path kFeaturesJsonPath;
