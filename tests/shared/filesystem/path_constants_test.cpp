/*
 * Compares the native UTF-16 text of the listed path constants with literals, so that an
 * accidental change to a file or folder name fails here.
 */
#include "shared/filesystem/path_constants.h"

#include <gtest/gtest.h>

TEST(PathConstants, HoldTheirNames) {
    // The table holds addresses, so the loop reads the constants themselves and not copies of
    // them.
    const std::pair<const zorvant::filesystem::path *, const char16_t *> cases[] = {
        {&kDesktopIniPath, u"Desktop.ini"},
        {&kPropertiesCfgPath, u"Properties.cfg"},
        {&kFolderInfoPath, u"Zorvant Folder Info"},
        {&kLegacyPackDataPath, u"Legacy Pack Data"},
        {&kPresetInfoPath, u".ZorvantPresetInfo"},
        {&kPreviewsPath, u"Previews"},
        {&kProjectInfoPath, u"Zorvant Project Info"},
        {&kDefaultAppcPath, u"Default.appc"},
        {&kDefaultsPath, u"Defaults"},
        {&kGuidesPath, u"Guides"},
        {&kMetadataCfgPath, u"Metadata.cfg"},
        {&kBackupPath, u"Backup"},
        {&kTemplatesPath, u"Templates"},
        {&kTuningsPath, u"Tunings"},
        {&kVirtualFoldersCfgPath, u"VirtualFolders.cfg"},
        {&kProjectInfoCfgPath, u"Zorvant Project Info.cfg"},
        {&kCacheCfgPath, u"Cache.cfg"},
        {&kFeaturesJsonPath, u"Features.json"},
    };
    // A mismatch does not end the loop, so one run reports all the wrong constants in the table.
    for (const auto &[constant, expected] : cases)
        EXPECT_EQ(constant->native(), std::u16string(expected));
}
