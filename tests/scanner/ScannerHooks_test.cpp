#include "scanner/ScannerHooks.h"

#include "appenv/ApplicationSetup.h"
#include "scanner/TVst3PresetMetadataReader.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"

#include <gtest/gtest.h>

#include <typeinfo>

// The preset reader that the entry point registers at start-up is released by the orderly exit.
TEST(ScannerHooks, ExitReleasesThePresetReaderRegisteredAtStartUp) {
    SInstallScannerHooks();
    SRegisterVst3PresetMetadataReader();
    TMetadataReader *reader = SFindMetadataReader(kVst3PresetFileType);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(typeid(*reader), typeid(TVst3PresetMetadataReader));
    Exit();
    EXPECT_EQ(SFindMetadataReader(kVst3PresetFileType), nullptr);
}
