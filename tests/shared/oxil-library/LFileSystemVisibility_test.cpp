/*
 * Checks how the front end sets the two lowest bits of a file's flags, its visibility bits, for
 * single paths, folder trees, devices and the whole library. The tests create folder rows, write
 * known flags straight into the database, call the visibility interface and read the flags back.
 * The value 128 stands in for the other flags and has to survive. Without an asynchronous register
 * the device reset takes effect at once; with one it is just handed over.
 */
#include "shared/oxil-library/LFileSystem.h"

#include "fake_async_file_register.h"
#include "front_end_test_support.h"
#include "library/MetadataKeySqlLookup.h"
#include "library/TFileDatabase.h"
#include "library/device_id.h"
#include "library/metadata_keys.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

// A front end on an in-memory library; entries are folders of "/zrv-vis/" unless they are real files.
class TVisibilityTest : public TInMemoryFrontEndTest {
protected:
    // The pair is a temporary, but the reference stays good because the fixture's mFileSystem
    // keeps the object alive.
    IFileSystemVisibility &Visibility() { return *mFileSystem->GetVisibilityInterface(); }
    // Finds the folder or makes it, so the same name gives the same id each time. The tests use it
    // both to set up a row and to look it up again; nothing has to exist on disk.
    std::int32_t Folder(const std::string &relative) {
        return mFileSystem->GetOpenDatabase()
            ->FindOrCreateFolders(TLibraryLocation::FromFolderPath(fs::u8path("/zrv-vis/" + relative)), std::nullopt)
            .mFileId;
    }
    // Overwrites the whole column by SQL, bypassing the interface under test, so the starting
    // value is exactly the number given.
    void SetFlags(std::int32_t fileId, std::int32_t flags) {
        mFileSystem->GetOpenDatabase()->Execute(
            ("UPDATE files SET flags = " + std::to_string(flags) + " WHERE file_id = " + std::to_string(fileId))
                .c_str());
    }
    std::int32_t Flags(std::int32_t fileId) {
        return std::stoi(
            SQueryText(*mFileSystem, ("SELECT flags FROM files WHERE file_id = " + std::to_string(fileId)).c_str()));
    }
    void SetMetadata(std::int32_t fileId, const ol::MetadataChanges &changes) {
        mFileSystem->ApplyMetadataChanges(fileId, changes);
    }
};

// Both files start at 128 | 3 and are asked to take 2. The one on disk ends at 128 | 2, the
// deleted one keeps 128 | 3: having an entry is not enough, the path must exist too.
TEST_F(TVisibilityTest, APathGoneFromDiskKeepsItsBitsAlthoughTheLibraryHasItsEntry) {
    zorvant::testing::TempFolder folder;
    const struct {
        const char *mName;
        bool mGoneFromDisk;
        std::int32_t mFlagsAfter;
    } cases[] = {
        {"kept.wav", false, 128 | 2},
        {"gone.wav", true, 128 | 3},
    };
    for (const auto &entry : cases) {
        const std::string file = folder.file(entry.mName);
        std::ofstream(file) << "RIFF";
        const fs::path path = fs::u8path(file);
        const std::int32_t fileId = mFileSystem->AddOrUpdateFile(path, {});
        ASSERT_GT(fileId, 0) << entry.mName;
        SetFlags(fileId, 128 | 3);
        // Deleted after the add, since a file missing from the start would have no entry whose
        // bits could be checked.
        if (entry.mGoneFromDisk)
            std::filesystem::remove(file);
        Visibility().SetVisibilityFlagsForPath(path, 2);
        EXPECT_EQ(Flags(fileId), entry.mFlagsAfter) << entry.mName;
    }
    // On disk but not in the library: nothing to change, nothing thrown.
    std::ofstream(folder.file("new.wav")) << "RIFF";
    EXPECT_NO_THROW(Visibility().SetVisibilityFlagsForPath(fs::u8path(folder.file("new.wav")), 0));
    EXPECT_EQ(mFileSystem->FindFileIdByPath(fs::u8path(folder.file("new.wav"))), 0);
}

// The named folder and whatever lies below it drop to 128, while its parent and siblings keep
// their bits. The name is compared with case, so the lower-case folder is left alone.
TEST_F(TVisibilityTest, FolderInfoFoldersAndTheirContentsLoseBothBits) {
    const struct {
        const char *mFolder;
        std::int32_t mFlagsAfter;
    } cases[] = {
        {"Pack", 128 | 3},
        {"Pack/Zorvant Folder Info", 128},
        {"Pack/Zorvant Folder Info/Sub", 128},
        {"Pack/Zorvant Folder Info/Sub/Deeper", 128},
        {"Pack/Other", 128 | 3},
        {"Other/Zorvant Folder Info", 128},
        {"Other/zorvant folder info", 128 | 3},
    };
    for (const auto &entry : cases)
        SetFlags(Folder(entry.mFolder), 128 | 3);
    Visibility().ResetFolderInfoVisibility();
    for (const auto &entry : cases)
        EXPECT_EQ(Flags(Folder(entry.mFolder)), entry.mFlagsAfter) << entry.mFolder;
}

// The mark on "Hidden" also counts for its child: both go from 3 to 2, losing the lowest bit, and
// "Shown" stays at 3.
TEST_F(TVisibilityTest, HiddenFoldersAndEveryEntryTakeTheirBits) {
    ol::MetadataChanges hidden;
    hidden.addIntValue(ol::keyId("FoHC"), 1);
    SetMetadata(Folder("Hidden"), hidden);
    const struct {
        const char *mFolder;
        std::int32_t mAfterHiding;
    } cases[] = {
        {"Hidden", 2},
        {"Hidden/Child", 2},
        {"Shown", 3},
    };
    for (const auto &entry : cases)
        SetFlags(Folder(entry.mFolder), 3);
    Visibility().HideUnbrowsableFolders();
    for (const auto &entry : cases)
        EXPECT_EQ(Flags(Folder(entry.mFolder)), entry.mAfterHiding) << entry.mFolder;

    // Values are cut to the two visibility bits; the other flags stay.
    SetFlags(Folder("Shown"), 128 | 3);
    // 4 | 1 is 5, and its two lowest bits give 1. A folder at 128 | 3 therefore ends at 128 | 1,
    // with the 4 discarded.
    Visibility().SetVisibilityFlags(4 | 1);
    for (const auto &entry : cases)
        EXPECT_EQ(Flags(Folder(entry.mFolder)) & 3, 1) << entry.mFolder;
    EXPECT_EQ(Flags(Folder("Shown")), 128 | 1);
}

// The listed device's folder takes the given 0. The other one goes from 0 to 3, so a reset also
// makes folders of unlisted devices visible again.
TEST_F(TVisibilityTest, DeviceFoldersOfTheListedDevicesTakeTheVisibilityAtOnceWithoutARegister) {
    const std::string listed = ol::normalizeDeviceId("device:zorvant:instr:Listed");
    const std::string other = ol::normalizeDeviceId("device:zorvant:instr:Other");
    for (const auto &[folder, deviceId] : {std::pair{"Listed", listed}, std::pair{"Other", other}}) {
        ol::MetadataChanges changes;
        changes.addStringValue(ol::keyId("FoDv"), deviceId);
        SetMetadata(Folder(folder), changes);
    }
    using TReset =
        void (IFileSystemVisibility::*)(const std::vector<std::string> &, std::int32_t, std::optional<std::int32_t>);
    const struct {
        const char *mOperation;
        TReset mReset;
    } cases[] = {
        {"ResetDeviceFolderVisibilityFlags", &IFileSystemVisibility::ResetDeviceFolderVisibilityFlags},
        {"ResetDeviceFolderVisibilityFlagsAsync", &IFileSystemVisibility::ResetDeviceFolderVisibilityFlagsAsync},
    };
    for (const auto &entry : cases) {
        SetFlags(Folder("Listed"), 3);
        SetFlags(Folder("Other"), 0);
        (Visibility().*entry.mReset)({listed}, 0, std::nullopt);
        EXPECT_EQ(Flags(Folder("Listed")), 0) << entry.mOperation;
        EXPECT_EQ(Flags(Folder("Other")), 3) << entry.mOperation;
    }
}

// A missing product id must reach the register as missing, shown as "-", and not as some number.
TEST_F(TVisibilityTest, ALinkedRegisterTakesTheDeviceFolderResetWithEveryArgument) {
    ol::MetadataChanges changes;
    changes.addStringValue(ol::keyId("FoDv"), ol::normalizeDeviceId("device:zorvant:instr:Listed"));
    const std::int32_t folderId = Folder("Listed");
    SetMetadata(folderId, changes);
    SetFlags(folderId, 3);
    TPtr<TFakeAsyncFileRegister> fileRegister(new TFakeAsyncFileRegister());
    mFileSystem->SetAsyncFileRegister({fileRegister.Get(), fileRegister.Get()});
    const struct {
        std::optional<std::int32_t> mProductId;
        const char *mCall;
    } cases[] = {
        {std::nullopt, "ResetDeviceFolderVisibilityFlags [a,b] 2 -"},
        {7, "ResetDeviceFolderVisibilityFlags [a,b] 2 7"},
    };
    for (const auto &entry : cases) {
        fileRegister->mCalls.clear();
        Visibility().ResetDeviceFolderVisibilityFlagsAsync({"a", "b"}, 2, entry.mProductId);
        EXPECT_EQ(fileRegister->mCalls, std::vector<std::string>{entry.mCall});
    }
    // Handing the reset over must not also carry it out here, so the bits set at the start remain.
    EXPECT_EQ(Flags(folderId), 3);
}

} // namespace
