/*
 * Builds the fixed file and folder names as path objects, each converted from a UTF-8 literal
 * during static initialisation. The order of that initialisation across source files is not fixed,
 * so static initialisers elsewhere must not read them.
 */
#include "shared/filesystem/path_constants.h"

#include "shared/string/utf_conversion.h"

namespace {

zorvant::filesystem::path FromUtf8(const char *text) {
    return zorvant::filesystem::path(zorvant::string::utf8_to_utf16(text));
}

} // namespace

// These are single names without a root, to be joined to a folder with operator/. Comparison is
// exact, so a change of case or spacing names a different file.
const zorvant::filesystem::path kDesktopIniPath = FromUtf8("Desktop.ini");
const zorvant::filesystem::path kPropertiesCfgPath = FromUtf8("Properties.cfg");
const zorvant::filesystem::path kFolderInfoPath = FromUtf8("Zorvant Folder Info");
const zorvant::filesystem::path kLegacyPackDataPath = FromUtf8("Legacy Pack Data");
// The only dot comes first, so extension() returns this whole name and stem() is empty.
const zorvant::filesystem::path kPresetInfoPath = FromUtf8(".ZorvantPresetInfo");
const zorvant::filesystem::path kPreviewsPath = FromUtf8("Previews");
const zorvant::filesystem::path kProjectInfoPath = FromUtf8("Zorvant Project Info");
const zorvant::filesystem::path kDefaultAppcPath = FromUtf8("Default.appc");
const zorvant::filesystem::path kDefaultsPath = FromUtf8("Defaults");
const zorvant::filesystem::path kGuidesPath = FromUtf8("Guides");
const zorvant::filesystem::path kMetadataCfgPath = FromUtf8("Metadata.cfg");
const zorvant::filesystem::path kBackupPath = FromUtf8("Backup");
const zorvant::filesystem::path kTemplatesPath = FromUtf8("Templates");
const zorvant::filesystem::path kTuningsPath = FromUtf8("Tunings");
const zorvant::filesystem::path kVirtualFoldersCfgPath = FromUtf8("VirtualFolders.cfg");
const zorvant::filesystem::path kProjectInfoCfgPath = FromUtf8("Zorvant Project Info.cfg");
const zorvant::filesystem::path kCacheCfgPath = FromUtf8("Cache.cfg");
const zorvant::filesystem::path kFeaturesJsonPath = FromUtf8("Features.json");
