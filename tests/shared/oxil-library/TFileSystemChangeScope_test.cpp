/*
 * Checks a scope that looks up the database entry of one path and then removes, moves or copies it
 * while a front end's observers are told. The fixture opens an in-memory library, Add and MakeRoot
 * fill it, and Observe attaches a recorder whose log is compared as a whole. Observe comes after
 * the setup calls, so the log covers the scope's own work. An id of 0 stands for a path without an
 * entry.
 */
#include "shared/oxil-library/TFileSystemChangeScope.h"

#include "library/TFileDatabase.h"
#include "shared/oxil-library/FolderProperties.h"

#include "shared/oxil-library/LFileSystem.h"
#include "support/temp_folder.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;

using TLog = std::vector<std::string>;

// Turns each notice into one line of text, so a test compares kind, id and order in one go. The
// log is borrowed and must outlive the notices.
class TRecordingObserver : public TFileSystemObserver {
public:
    TRecordingObserver(TLog *log, bool suspended) : mLog(log), mSuspended(suspended) {}

    bool IsSuspended() override { return mSuspended; }
    void OnFileRemoved(const TFileRemovedNotice &notice) override {
        mLog->push_back("removed " + std::to_string(notice.mFileId) + " " + notice.mPath.ToStdString() +
                        (notice.mIsFolder ? " folder" : " file"));
    }
    void OnFileChanged(const TFileChangedNotice &notice) override {
        mLog->push_back("changed " + std::to_string(notice.mFileId));
    }

private:
    TLog *mLog;
    bool mSuspended;
};

class TChangeScope : public ::testing::Test {
protected:
    void SetUp() override {
        mFrontEnd = new LFileSystem();
        mFrontEnd->OpenInMemoryDatabase();
        mDatabase = mFrontEnd->GetOpenDatabase();
        ASSERT_NE(mDatabase, nullptr);
    }
    void TearDown() override {
        // The last test empties mFrontEnd but never calls Observe, so this check also keeps
        // TearDown from going through a null front end.
        if (mObserver)
            mFrontEnd->RemoveObserver(mObserver.Get());
    }

    void Observe(bool suspended) {
        // One observer per test: a second call would replace this pointer, and TearDown would
        // detach just the newer one.
        mObserver = new TRecordingObserver(&mLog, suspended);
        mFrontEnd->AddObserver(mObserver.Get());
    }
    std::int32_t Add(const char16_t *path) {
        TFileDatabase::TFileNameResourceIdentityStrategy strategy(mDatabase);
        return mDatabase->AddOrUpdateResource(TLibraryLocation::FromPath(fs::path(path), 0), std::nullopt, strategy);
    }
    // Makes the folder a library root, a place of level 0.
    void MakeRoot(const char16_t *folder) {
        // The folder needs an entry first, which Add makes for the folders above a file. For an
        // unknown path the lookup gives 0, and the place would point at no file.
        mDatabase->Execute(("INSERT INTO places (file_id, folder_kind, level, name) VALUES (" +
                            std::to_string(mDatabase->FindFileIdByPath(fs::path(folder))) + ", 1, 0, 'Root')")
                               .c_str());
    }
    std::int32_t CountFiles() {
        TDbStatementRef query = mDatabase->GetConnection()->CreateStatement(TString("SELECT count(*) FROM files"));
        std::int32_t count = 0;
        if (query->Next())
            query->GetColumnInt(0, count);
        return count;
    }

    TPtr<LFileSystem> mFrontEnd;
    TFileDatabase *mDatabase = nullptr;
    TPtr<TRecordingObserver> mObserver;
    TLog mLog;
};

TEST_F(TChangeScope, EmptyPathHasNoEntryAndRemovesNothing) {
    Add(u"/zrv-none/a/x.wav");
    Observe(false);
    // Counted before the scope exists, so a row added or dropped by its constructor or by
    // RemoveFile would show.
    const std::int32_t before = CountFiles();
    TFileSystemChangeScope scope(mDatabase, fs::path(), mFrontEnd.Get());
    EXPECT_EQ(scope.GetFileId(), 0);
    scope.RemoveFile();
    EXPECT_EQ(CountFiles(), before);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(TChangeScope, RemovalTellsTheObserversWhatWasRemoved) {
    const std::int32_t inside = Add(u"/zrv-none/lib/x.wav");
    const std::int32_t outside = Add(u"/zrv-none/other/y.wav");
    MakeRoot(u"/zrv-none/lib");
    // A suspended observer hears only of files below a library root.
    Observe(true);

    TFileSystemChangeScope insideScope(mDatabase, fs::path(u"/zrv-none/lib/x.wav"), mFrontEnd.Get());
    EXPECT_EQ(insideScope.GetFileId(), inside);
    EXPECT_TRUE(insideScope.IsUnderRoot());
    EXPECT_FALSE(insideScope.IsFolder());
    insideScope.RemoveFile();
    EXPECT_EQ(mDatabase->FindFileIdByPath(fs::path(u"/zrv-none/lib/x.wav")), 0);

    TFileSystemChangeScope outsideScope(mDatabase, fs::path(u"/zrv-none/other/y.wav"), mFrontEnd.Get());
    EXPECT_EQ(outsideScope.GetFileId(), outside);
    EXPECT_FALSE(outsideScope.IsUnderRoot());
    outsideScope.RemoveFile();
    EXPECT_EQ(mDatabase->FindFileIdByPath(fs::path(u"/zrv-none/other/y.wav")), 0);

    // Both files left the database, but one line is expected: the second file lies outside the
    // root, so the suspended observer is not told of it.
    EXPECT_EQ(mLog, TLog{"removed " + std::to_string(inside) + " /zrv-none/lib/x.wav file"});
}

TEST_F(TChangeScope, RemovingAFolderSaysItIsAFolder) {
    Add(u"/zrv-none/lib/sub/x.wav");
    const std::int32_t folder = mDatabase->FindFileIdByPath(fs::path(u"/zrv-none/lib/sub"));
    Observe(false);
    TFileSystemChangeScope scope(mDatabase, fs::path(u"/zrv-none/lib/sub"), mFrontEnd.Get());
    EXPECT_TRUE(scope.IsFolder());
    scope.RemoveFile();
    // The file below the folder goes too, yet there is a single notice, with the folder's id and
    // path.
    EXPECT_EQ(mLog, TLog{"removed " + std::to_string(folder) + " /zrv-none/lib/sub folder"});
    EXPECT_EQ(mDatabase->FindFileIdByPath(fs::path(u"/zrv-none/lib/sub/x.wav")), 0);
}

TEST_F(TChangeScope, MovingAFileThatIsNotInTheLibraryAddsIt) {
    Observe(false);
    TFileSystemChangeScope scope(mDatabase, fs::path(u"/zrv-none/new/x.wav"), mFrontEnd.Get());
    ASSERT_EQ(scope.GetFileId(), 0);
    // With no entry to move, the target is added as a new one, and the observers get a changed
    // notice with the new id.
    const std::int32_t added = scope.MoveTo(fs::path(u"/zrv-none/moved/x.wav"));
    ASSERT_GT(added, 0);
    EXPECT_EQ(mDatabase->FindFileIdByPath(fs::path(u"/zrv-none/moved/x.wav")), added);
    EXPECT_EQ(mLog, TLog{"changed " + std::to_string(added)});
}

TEST_F(TChangeScope, AFolderIsAddedWithItsFolderType) {
    zorvant::testing::TempFolder disk;
    // The folder is real and holds nothing but the info folder; its new entry is expected to carry
    // the project folder type.
    std::filesystem::create_directories(disk.file("Demo Project/Zorvant Project Info"));
    TFileSystemChangeScope scope(mDatabase, disk / "elsewhere", mFrontEnd.Get());
    const std::int32_t added = scope.MoveTo(disk / "Demo Project");
    ASSERT_GT(added, 0);
    EXPECT_EQ(mDatabase->FindFileIdByPath(disk / "Demo Project"), added);
    TDbStatementRef query = mDatabase->GetConnection()->CreateStatement(
        TString::FromUtf8("SELECT file_type FROM files WHERE file_id = " + std::to_string(added)));
    std::int32_t type = 0;
    ASSERT_TRUE(query->Next());
    query->GetColumnInt(0, type);
    EXPECT_EQ(static_cast<std::uint32_t>(type), AFileTypes::GetTypeId(kProjectFolderFileType));
}

TEST_F(TChangeScope, MovingToANewNameKeepsTheIdAndCopyingMakesANewOne) {
    const std::int32_t file = Add(u"/zrv-none/lib/x.wav");
    Observe(false);

    TFileSystemChangeScope move(mDatabase, fs::path(u"/zrv-none/lib/x.wav"), mFrontEnd.Get());
    // The entry keeps its id under the new name, so whatever refers to the file by id still finds
    // it, while the old path no longer resolves.
    EXPECT_EQ(move.MoveTo(fs::path(u"/zrv-none/lib/renamed.wav")), file);
    EXPECT_EQ(mDatabase->FindFileIdByPath(fs::path(u"/zrv-none/lib/renamed.wav")), file);
    EXPECT_EQ(mDatabase->FindFileIdByPath(fs::path(u"/zrv-none/lib/x.wav")), 0);

    TFileSystemChangeScope copy(mDatabase, fs::path(u"/zrv-none/lib/renamed.wav"), mFrontEnd.Get());
    const std::int32_t copied = copy.CopyTo(fs::path(u"/zrv-none/lib/copy.wav"), false);
    ASSERT_GT(copied, 0);
    EXPECT_NE(copied, file);
    EXPECT_EQ(mDatabase->FindFileIdByPath(fs::path(u"/zrv-none/lib/renamed.wav")), file);
    EXPECT_EQ(mDatabase->FindFileIdByPath(fs::path(u"/zrv-none/lib/copy.wav")), copied);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the lists with one entry do without them.
    EXPECT_EQ(mLog, (TLog{"changed " + std::to_string(file), "changed " + std::to_string(copied)}));
}

TEST_F(TChangeScope, AScopeWithoutItsFrontEndStillUpdatesTheDatabase) {
    const std::int32_t file = Add(u"/zrv-none/lib/x.wav");
    // mDatabase holds no count of its own, so this pointer keeps the database alive once the front
    // end is let go.
    TPtr<TFileDatabase> database(mDatabase);
    TFileSystemChangeScope scope(mDatabase, fs::path(u"/zrv-none/lib/x.wav"), mFrontEnd.Get());
    // The scope was built with this front end, and its move must still reach the database after
    // the fixture has dropped it.
    mFrontEnd = nullptr;
    EXPECT_EQ(scope.MoveTo(fs::path(u"/zrv-none/lib/y.wav")), file);
    EXPECT_EQ(database->FindFileIdByPath(fs::path(u"/zrv-none/lib/y.wav")), file);
}

} // namespace
