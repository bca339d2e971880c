/*
 * Checks what the installed hooks add to a library database: SQL functions that map metadata key
 * names to numeric ids and back, and an exit step that clears front-end state. The hooks go in
 * before the file is opened, and the last checks read what Exit left behind.
 */
#include "shared/oxil-library/LibraryFrontEndHooks.h"

#include "appenv/ApplicationSetup.h"
#include "front_end_test_support.h"
#include "library/TFileDatabase.h"
#include "library/library_test_support.h"
#include "library/metadata_keys.h"
#include "shared/oxil-library/LFileSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ol = zorvant::oxil_library;

TEST(SInstallLibraryFrontEndHooks, TheLibrarySqlKnowsTheKeysAndTheExitPreparesTheFrontEnd) {
    SInstallLibraryFrontEndHooks();
    TTempFolder folder;
    LFileSystem &fileSystem = *LFileSystem::Instance();
    fileSystem.OpenDatabase(folder.FileU16("lib.db"), KDbOptionMayCreate | KDbOptionWalJournal, 1, 1);
    fileSystem.OpenDatabase(folder.FileU16("lib.db"), KDbOptionWalJournal | KDbOptionRunCleanups, 1000, 10);

    EXPECT_EQ(SQueryText(fileSystem, "SELECT metadatakeyid('builtin-content')"), std::to_string(ol::keyId("FoBt")));
    // The id packs the four characters with the first in the highest byte: 0x44 0x76 0x41 0x4E is
    // 1148600654.
    EXPECT_EQ(SQueryText(fileSystem, "SELECT metadatakeyname(1148600654)"), "type-alias"); // 'DvAN'
    EXPECT_EQ(SQueryText(fileSystem, "SELECT metadatakeyid('no-such-key') IS NULL"), "1");

    // This row gives Exit something to delete; without it the final count of 0 would prove
    // nothing.
    fileSystem.GetOpenDatabase()->Execute("INSERT INTO devices (dev_identifier) VALUES ('device:vst3:instr:a')");
    ASSERT_NE(fileSystem.GetStatsTrigger(), nullptr);
    Exit();
    EXPECT_EQ(fileSystem.GetStatsTrigger(), nullptr);
    EXPECT_EQ(fileSystem.GetNotifications()->EntryCount(), 0);
    EXPECT_EQ(SQueryText(fileSystem, "SELECT count(*) FROM devices"), "0");
}

} // namespace
