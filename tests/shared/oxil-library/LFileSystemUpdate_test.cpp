/*
 * Drives the front end's file operations (add, move, copy, delete, asynchronous updates) against
 * an in-memory library and checks the results on disk, in the database and in what observers hear.
 * Test files live either under "//<mem>" or in a real temporary folder, so a move between the two
 * crosses volumes while a move inside one does not. Add puts a file into the library and empties
 * the shared mLog, so later log checks cover just the operation under test. A linked recording
 * register takes over the asynchronous calls, and its mCalls then shows what was handed on instead
 * of stored.
 */
#include "shared/oxil-library/LFileSystem.h"

#include "fake_async_file_register.h"
#include "front_end_test_support.h"
#include "library/MetadataKeySqlLookup.h"
#include "library/TFileDatabase.h"
#include "library/metadata_keys.h"
#include "shared/base/TException.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/memory_vfs.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/filesystem/scoped_environment.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

// The constructor flag comes back unchanged from IsSuspended. An observer that answers true there
// still hears metadata changes of files below a library root, but not those of files elsewhere.
class TRecordingObserver : public TFileSystemObserver {
public:
    // The log is borrowed, so it has to outlive the observer. Tests declare the vector before the
    // pointer that holds the observer for this reason.
    TRecordingObserver(std::vector<std::string> *log, bool libraryFilesOnly)
        : mLog(log), mLibraryFilesOnly(libraryFilesOnly) {}
    bool IsSuspended() override { return mLibraryFilesOnly; }
    void OnFileRemoved(const TFileRemovedNotice &notice) override {
        mLog->push_back("removed " + std::to_string(notice.mFileId) + " " + notice.mPath.ToStdString());
    }
    void OnFileChanged(const TFileChangedNotice &notice) override {
        mLog->push_back("added " + std::to_string(notice.mFileId));
    }
    void OnFileUpdated(const TFileUpdatedNotice &notice) override {
        mLog->push_back("metadata " + std::to_string(notice.mFileId));
    }

private:
    std::vector<std::string> *mLog;
    bool mLibraryFilesOnly;
};

// Records each handed-over update as one line.
class TRecordingRegister : public TForgetable, public TAsyncFileRegisterStub {
public:
    // The completion callback is dropped on purpose: a test can then tell a read that was handed
    // over from one that was completed on the spot.
    void ReadMetadataForFile(const fs::path &path, const std::function<void(const fs::path &)> &) override {
        mCalls.push_back("read " + path.u8string());
    }
    void AddOrUpdateFile(const fs::path &path, const ol::MetadataChanges &changes) override {
        // The suffix tells whether metadata came along, so an update handed on with its changes
        // lost would give a different line.
        mCalls.push_back("add " + path.u8string() + (changes.empty() ? "" : " with changes"));
    }
    void FileRemoved(const fs::path &path, std::int32_t fileId) override {
        mCalls.push_back("removed " + path.u8string() + " " + std::to_string(fileId));
    }
    void StoreFileMetadataChanges(const TFileMetadataChanges &changes) override {
        mCalls.push_back("store " + changes.mPath.u8string());
    }
    std::vector<std::string> mCalls;
};

// Adds a value and does not replace the ones already stored: a file added with "Techno" and then
// given "House" holds both genres afterwards.
ol::MetadataChanges GenreChange(const char *genre) {
    ol::MetadataChanges changes;
    changes.addStringValue(ol::keyId("genr"), genre);
    return changes;
}

// A front end on an in-memory library, the in-memory filesystem under "//<mem>" and a real temporary
// folder; observers log what they hear.
class TFileUpdateTest : public TInMemoryFrontEndTest {
protected:
    void SetUp() override {
        TInMemoryFrontEndTest::SetUp();
        // Registration is global to the process, so this fails if an earlier test left the prefix
        // registered. TearDown has to undo it for the next test to start with an empty in-memory
        // filesystem.
        ASSERT_TRUE(fs::register_filesystem(fs::path(u"//<mem>"), std::make_unique<fs::MemoryFilesystem>()));
        // The flag is false here, so mLog also receives metadata changes of files outside the
        // library roots.
        mObserver = new TRecordingObserver(&mLog, false);
        mFileSystem->AddObserver(mObserver.Get());
    }
    void TearDown() override {
        // The base is taken down first, while paths under "//<mem>" can still be resolved;
        // unregistering first would pull the filesystem away from a front end that still exists.
        TInMemoryFrontEndTest::TearDown();
        fs::unregister_filesystem(fs::path(u"//<mem>"));
    }

    fs::path Real(const std::string &name) const { return fs::u8path(mFolder.file(name)); }
    static fs::path Mem(const std::string &name) { return fs::u8path("//<mem>/" + name); }
    // Creates the parent folders as well, which MoveFile does not do for its target. Tests that
    // need a target folder in memory therefore write some file into it first.
    static void Write(const fs::path &path, const std::string &content) {
        std::error_code error;
        fs::create_directories(fs::parent_of(path), error);
        fs::File file(path);
        file.open(std::ios::out | std::ios::binary, error) << content;
        file.close(error);
        EXPECT_FALSE(error) << path.u8string();
    }
    // Returns the first line without its line break, which is enough for the one-line contents
    // used here. A file that cannot be opened gives "<missing>", so it can be told from an empty
    // file, which gives "".
    static std::string Read(const fs::path &path) {
        std::error_code error;
        fs::File file(path);
        std::string content;
        std::getline(file.open(std::ios::in | std::ios::binary, error), content);
        return error ? "<missing>" : content;
    }
    // Uses the overload with an error code, so a failing lookup counts as absent and does not end
    // the test with an exception.
    static bool Exists(const fs::path &path) {
        std::error_code error;
        return fs::exists(path, error);
    }
    // Column 0 of the first row as text.
    std::string Query(const std::string &sql) {
        // An empty result means that the statement could not be made, that there was no row or
        // that the value was empty. A count query gives "0" instead, so the two cases stay apart
        // in comparisons.
        TDbStatementRef query = mFileSystem->GetOpenDatabase()->GetConnection()->CreateStatement(sql.c_str());
        std::string value;
        if (query && query->Next())
            query->GetColumnText(0, value);
        return value;
    }
    // A library root folder (a place of level 0) at the path.
    void Root(const fs::path &folder) {
        TFileDatabase *database = mFileSystem->GetOpenDatabase();
        // The folder's own row has to exist first, because the library folder entry refers to it
        // by id.
        const std::int32_t id =
            database->FindOrCreateFolders(TLibraryLocation::FromFolderPath(folder), std::nullopt).mFileId;
        database->InsertLibraryFolder({id, 1, TString("root")});
    }
    // Stores the file with the genre "Techno", which is why later genre checks expect that value
    // beside the new one. Clearing mLog hides the notice of this add; logs owned by a test itself
    // are not cleared here.
    std::int32_t Add(const fs::path &path) {
        const std::int32_t id = mFileSystem->AddOrUpdateFile(path, GenreChange("Techno"));
        EXPECT_GT(id, 0) << path.u8string();
        mLog.clear();
        return id;
    }

    zorvant::testing::TempFolder mFolder;
    // Declared before mObserver: members are destroyed in reverse order, so the log is still there
    // when the fixture lets go of the observer that writes to it.
    std::vector<std::string> mLog;
    TPtr<TRecordingObserver> mObserver;
};

// Two observers watch the same changes to one file below a root and one outside. The unrestricted
// one logs both ids, the restricted one just the id below the root.
TEST_F(TFileUpdateTest, LibraryFilesOnlyObserversHearMetadataChangesBelowTheRootsOnly) {
    std::vector<std::string> rootsLog;
    TPtr<TRecordingObserver> rootsOnly(new TRecordingObserver(&rootsLog, true));
    mFileSystem->AddObserver(rootsOnly.Get());
    Root(Mem("lib"));
    Write(Mem("lib/in.wav"), "in");
    Write(Mem("other/out.wav"), "out");
    const std::int32_t in = Add(Mem("lib/in.wav"));
    const std::int32_t out = Add(Mem("other/out.wav"));
    // Add clears the fixture's log but not this one, which could still hold notices from adding
    // the files.
    rootsLog.clear();

    mFileSystem->ApplyMetadataChanges(in, GenreChange("House"));
    mFileSystem->ApplyMetadataChanges(out, GenreChange("House"));
    // Changes that alter nothing are told to nobody.
    mFileSystem->ApplyMetadataChanges(out, GenreChange("House"));
    EXPECT_EQ(rootsLog, std::vector<std::string>{"metadata " + std::to_string(in)});
    EXPECT_EQ(mLog, (std::vector<std::string>{"metadata " + std::to_string(in), "metadata " + std::to_string(out)}));
}

// Without a register the asynchronous call does its work before it returns, so the id and the
// genre can be read on the next line. Once a register is linked the same call is handed over and
// the library itself stays as it was.
TEST_F(TFileUpdateTest, AsynchronousAddGoesToTheRegisterOrIsStoredAtOnce) {
    Write(Mem("a.wav"), "a");
    mFileSystem->GetUpdateInterface2()->UpdateAsyncA(Mem("a.wav"), GenreChange("Techno"));
    const std::int32_t id = mFileSystem->FindFileIdByPath(Mem("a.wav"));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(mFileSystem->ReadMetadata(id));
    EXPECT_EQ(mFileSystem->ReadMetadata(id)->stringValues(ol::keyId("genr")), std::set<std::string>{"Techno"});

    TPtr<TRecordingRegister> fileRegister(new TRecordingRegister());
    // The pair names the owner and the interface, here the same object seen through its two base
    // classes.
    mFileSystem->SetAsyncFileRegister({fileRegister.Get(), fileRegister.Get()});
    mFileSystem->UpdateAsyncA(Mem("b.wav"), GenreChange("House"));
    mFileSystem->StoreFileMetadataChangesAsync({Mem("b.wav"), 0, 0, {}});
    // A change set with an empty path is not handed on: three calls are made after linking, yet
    // two lines are expected.
    mFileSystem->StoreFileMetadataChangesAsync({fs::path(), 0, 0, {}});
    EXPECT_EQ(fileRegister->mCalls,
              (std::vector<std::string>{"add //<mem>/b.wav with changes", "store //<mem>/b.wav"}));
    // The front end did not store b.wav beside handing it over; that is left to the register.
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Mem("b.wav")), 0);
}

// The fake register flattens the whole call into one line, so a dropped or swapped argument shows
// up as a text difference. The id lookup afterwards proves that the front end kept no entry of its
// own.
TEST_F(TFileUpdateTest, CloudManagerDataGoesToTheRegisterWithEveryArgument) {
    TPtr<TFakeAsyncFileRegister> fileRegister(new TFakeAsyncFileRegister());
    mFileSystem->SetAsyncFileRegister({fileRegister.Get(), fileRegister.Get()});
    mFileSystem->UpdateCloudManagerDataAsync(Mem("a.xos"), TString("web"), 5, TString("song"), TString("hash"), true,
                                             {{Mem("s.wav"), ol::keyId("genr")}});
    EXPECT_EQ(fileRegister->mCalls,
              std::vector<std::string>{"UpdateCloudManagerData //<mem>/a.xos web 5 song hash 1 1"});
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Mem("a.xos")), 0);
}

TEST_F(TFileUpdateTest, AddOrUpdateOfAKnownFileWritesOnlyWhatChanged) {
    Write(Mem("a.wav"), "abc");
    const std::int32_t id = Add(Mem("a.wav"));
    // Taken after the first add, so the comparison below shows whether a repeated add writes a
    // second search row for the same file.
    const std::string searchRows = Query("SELECT count(*) FROM search_aggregation");

    EXPECT_EQ(mFileSystem->AddOrUpdateFile(Mem("a.wav"), ol::MetadataChanges()), id);
    EXPECT_EQ(Query("SELECT count(*) FROM search_aggregation"), searchRows);
    EXPECT_TRUE(mLog.empty());

    // The content grows from 3 to 6 bytes with no metadata change. The stored size must follow,
    // the id must stay, and observers are not told about a mere size change.
    Write(Mem("a.wav"), "abcdef");
    EXPECT_EQ(mFileSystem->AddOrUpdateFile(Mem("a.wav"), ol::MetadataChanges()), id);
    EXPECT_EQ(Query("SELECT file_size FROM files WHERE file_id = " + std::to_string(id)), "6");
    EXPECT_TRUE(mLog.empty());
}

// Refused paths are answered with id 0 and not with an exception: one inside a ".git" folder, an
// empty one, and one that is not on disk.
TEST_F(TFileUpdateTest, PathsTheLibraryDoesNotKeepOrThatDoNotExistAddNothing) {
    Write(Mem("repo/.git/a.wav"), "a");
    // Folders have rows in this table too, so the count would also reveal a parent folder row left
    // behind by a refused path.
    const std::string files = Query("SELECT count(*) FROM files");
    EXPECT_EQ(mFileSystem->AddOrUpdateFile(Mem("repo/.git/a.wav"), GenreChange("Techno")), 0);
    EXPECT_EQ(mFileSystem->AddOrUpdateFile(fs::path(), GenreChange("Techno")), 0);
    EXPECT_EQ(mFileSystem->FindOrAddFile(Mem("missing.wav")), 0);
    EXPECT_EQ(Query("SELECT count(*) FROM files"), files);
    // The counterpart to the missing file above: the same call adds a file as soon as it exists on
    // disk.
    Write(Mem("found.wav"), "f");
    EXPECT_GT(mFileSystem->FindOrAddFile(Mem("found.wav")), 0);
}

// A move that cleared its target before renaming would destroy the file here. Content, id and log
// must all be untouched, and the path is still returned as the result.
TEST_F(TFileUpdateTest, MovingOntoItselfChangesNothing) {
    Write(Mem("a.wav"), "a");
    const std::int32_t id = Add(Mem("a.wav"));
    EXPECT_EQ(mFileSystem->MoveFile(Mem("a.wav"), Mem("a.wav")).u8string(), "//<mem>/a.wav");
    EXPECT_EQ(Read(Mem("a.wav")), "a");
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Mem("a.wav")), id);
    EXPECT_TRUE(mLog.empty());
}

// A rename cannot cross from the real disk into the in-memory filesystem, so the move has to copy
// and then delete. The ".xsn" companion travels along, and the library entry keeps its id under
// the new path.
TEST_F(TFileUpdateTest, AMoveToAnotherVolumeCopiesWithTheCompanionAndDeletesTheSourcesForGood) {
    zorvant::filesystem::testing::ScopedEnvironment environment;
    // Puts the trash below the test folder. The check that "data/Trash" does not exist then proves
    // that the sources were deleted outright and not moved to the trash.
    environment.set("XDG_DATA_HOME", mFolder.file("data"));
    Write(Real("a.wav"), "audio");
    Write(Real("a.wav.xsn"), "analysis");
    // Written just to make the folder "lib" exist; without it the copy would fail as in the
    // failed-copy test below.
    Write(Mem("lib/keep.txt"), "");
    const std::int32_t id = Add(Real("a.wav"));
    TPtr<TRecordingRegister> fileRegister(new TRecordingRegister());
    mFileSystem->SetAsyncFileRegister({fileRegister.Get(), fileRegister.Get()});

    EXPECT_EQ(mFileSystem->MoveFile(Real("a.wav"), Mem("lib/a.wav")).u8string(), "//<mem>/lib/a.wav");
    EXPECT_EQ(Read(Mem("lib/a.wav")), "audio");
    EXPECT_EQ(Read(Mem("lib/a.wav.xsn")), "analysis");
    EXPECT_FALSE(Exists(Real("a.wav")));
    EXPECT_FALSE(Exists(Real("a.wav.xsn")));
    EXPECT_FALSE(Exists(Real("data/Trash")));
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Mem("lib/a.wav")), id);
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Real("a.wav")), 0);
    // Observers hear the move as a removal under the old path followed by an add, both with the
    // same id. One that keeps data by id must therefore be ready for the id to come back.
    EXPECT_EQ(mLog, (std::vector<std::string>{"removed " + std::to_string(id) + " " + mFolder.file("a.wav"),
                                              "added " + std::to_string(id)}));
    // The register is told of the source path with 0 in place of the file id, unlike the
    // observers, and gets no separate call for the companion.
    EXPECT_EQ(fileRegister->mCalls, std::vector<std::string>{"removed " + mFolder.file("a.wav") + " 0"});
}

// The target's companion must be replaced together with the target, or the new audio would end up
// beside the old analysis. The entry of a.wav then points to b.wav with its id unchanged.
TEST_F(TFileUpdateTest, AMoveInsideOneFolderReplacesTheTargetAndItsCompanion) {
    Write(Real("a.wav"), "new");
    Write(Real("a.wav.xsn"), "new analysis");
    Write(Real("b.wav"), "old");
    Write(Real("b.wav.xsn"), "old analysis");
    const std::int32_t id = Add(Real("a.wav"));
    EXPECT_EQ(mFileSystem->MoveFile(Real("a.wav"), Real("b.wav")), Real("b.wav"));
    EXPECT_EQ(Read(Real("b.wav")), "new");
    EXPECT_EQ(Read(Real("b.wav.xsn")), "new analysis");
    EXPECT_FALSE(Exists(Real("a.wav")));
    EXPECT_FALSE(Exists(Real("a.wav.xsn")));
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Real("b.wav")), id);
}

// Here the moved file is itself of the companion kind. Handling of companions at the target must
// not remove it, so its content is read back under the new name.
TEST_F(TFileUpdateTest, MovingACompanionFileKeepsIt) {
    Write(Real("a.xsn"), "analysis");
    mFileSystem->MoveFile(Real("a.xsn"), Real("b.xsn"));
    EXPECT_EQ(Read(Real("b.xsn")), "analysis");
}

// The copy has to succeed before the source is deleted or the entry changed. When it throws, the
// file, its id and the observers are left as if no move had been asked for.
TEST_F(TFileUpdateTest, AFailedCopyToAnotherVolumeLeavesSourceAndEntry) {
    Write(Real("a.wav"), "audio");
    const std::int32_t id = Add(Real("a.wav"));
    // The target folder does not exist in the in-memory filesystem.
    EXPECT_THROW(mFileSystem->MoveFile(Real("a.wav"), Mem("nowhere/a.wav")), TException);
    EXPECT_EQ(Read(Real("a.wav")), "audio");
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Real("a.wav")), id);
    EXPECT_TRUE(mLog.empty());
}

// The file lands under "files" in the trash with a matching ".trashinfo" under "info", the usual
// layout on Linux desktops. The library entry goes as well, although the content still exists in
// the trash.
TEST_F(TFileUpdateTest, DeletingToTheTrashMovesTheFileThereAndRemovesTheEntry) {
    zorvant::filesystem::testing::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", mFolder.file("data"));
    Write(Real("a.wav"), "audio");
    const std::int32_t id = Add(Real("a.wav"));
    mFileSystem->DeleteFile(Real("a.wav"), true, false);
    EXPECT_FALSE(Exists(Real("a.wav")));
    EXPECT_EQ(Read(Real("data/Trash/files/a.wav")), "audio");
    EXPECT_TRUE(Exists(Real("data/Trash/info/a.wav.trashinfo")));
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Real("a.wav")), 0);
    EXPECT_EQ(mLog, std::vector<std::string>{"removed " + std::to_string(id) + " " + mFolder.file("a.wav")});
}

TEST_F(TFileUpdateTest, RemoveFileLeavesTheFileOnDisk) {
    Write(Mem("a.wav"), "audio");
    Add(Mem("a.wav"));
    mFileSystem->RemoveFile(Mem("a.wav"));
    EXPECT_EQ(Read(Mem("a.wav")), "audio");
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Mem("a.wav")), 0);
    // This notice carries 0 and not the former id, whereas DeleteFile reports the real one. A
    // receiver has to go by the path here.
    EXPECT_EQ(mLog, std::vector<std::string>{"removed 0 //<mem>/a.wav"});
}

TEST_F(TFileUpdateTest, FeatureValuesGoToTheFileOfThePathAndOutdatedOnesAreRemoved) {
    Write(Mem("a.wav"), "audio");
    const std::int32_t id = Add(Mem("a.wav"));
    mFileSystem->SetFeatureValues(Mem("a.wav"), {14, {1.0f}});
    // No entry belongs to this path, so the values are dropped without an error and the table
    // keeps its single row.
    mFileSystem->SetFeatureValues(Mem("missing.wav"), {15, {1.0f}});
    EXPECT_EQ(Query("SELECT count(*) FROM fe_values"), "1");
    mFileSystem->RemoveOutdatedFeatureValues();
    EXPECT_EQ(Query("SELECT count(*) FROM fe_values"), "0");
    // Removing the outdated values deletes their row but leaves the version number recorded in the
    // file's own row.
    EXPECT_EQ(Query("SELECT fe_version FROM files WHERE file_id = " + std::to_string(id)), "14");
}

// A copy gets an id of its own while the source keeps its entry. Observers hear one add, for the
// audio file; the companion is copied on disk without a notice.
TEST_F(TFileUpdateTest, CopyingAFileWithItsCompanionAddsANewEntry) {
    Write(Mem("a.wav"), "audio");
    Write(Mem("a.wav.xsn"), "analysis");
    const std::int32_t id = Add(Mem("a.wav"));
    EXPECT_EQ(mFileSystem->CopyFile(Mem("a.wav"), Mem("b.wav"), false, true).u8string(), "//<mem>/b.wav");
    EXPECT_EQ(Read(Mem("a.wav")), "audio");
    EXPECT_EQ(Read(Mem("b.wav")), "audio");
    EXPECT_EQ(Read(Mem("b.wav.xsn")), "analysis");
    const std::int32_t copy = mFileSystem->FindFileIdByPath(Mem("b.wav"));
    EXPECT_GT(copy, 0);
    EXPECT_NE(copy, id);
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Mem("a.wav")), id);
    EXPECT_EQ(mLog, std::vector<std::string>{"added " + std::to_string(copy)});

    // Without the companion only the file is copied.
    mFileSystem->CopyFile(Mem("a.wav"), Mem("c.wav"), false, false);
    EXPECT_EQ(Read(Mem("c.wav")), "audio");
    EXPECT_FALSE(Exists(Mem("c.wav.xsn")));
}

// The child is given by parent id, name and values and does not have to exist on disk: c.wav is
// never written.
TEST_F(TFileUpdateTest, ChildrenAreToldOfOnlyWhenTheyAreNew) {
    Write(Mem("lib/keep.wav"), "");
    // The folder row for "lib" came into being when keep.wav was added, so asking for that file's
    // parent yields an id to hang the child on.
    const std::int32_t parent = mFileSystem->GetParentId(Add(Mem("lib/keep.wav")));
    const std::int32_t child = mFileSystem->AddOrUpdateChild(parent, TString("c.wav"), GenreChange("Techno"), 5, 100, 0,
                                                             AFileTypes::FileTypeFromPathAllTypes(u"c.wav"), {});
    EXPECT_GT(child, 0);
    // The same parent and name find the existing child, so the id is the same. The new genre joins
    // the old one, yet no second notice follows.
    EXPECT_EQ(mFileSystem->AddOrUpdateChild(parent, TString("c.wav"), GenreChange("House"), 6, 101, 0,
                                            AFileTypes::FileTypeFromPathAllTypes(u"c.wav"), {}),
              child);
    EXPECT_EQ(mLog, std::vector<std::string>{"added " + std::to_string(child)});
    EXPECT_EQ(mFileSystem->ReadMetadata(child)->stringValues(ol::keyId("genr")),
              (std::set<std::string>{"House", "Techno"}));
}

// Without a register the completion runs before the call returns, and the file is in the library
// by then. With one, calling back is the register's job; the recorder does not do it, so the count
// stays at 1.
TEST_F(TFileUpdateTest, ReadingMetadataAsynchronouslyCompletesAtOnceWithoutARegister) {
    Write(Mem("a.wav"), "audio");
    std::vector<std::string> completed;
    const auto completion = [&](const fs::path &path) { completed.push_back(path.u8string()); };
    mFileSystem->ReadMetadataForFileAsync(Mem("a.wav"), completion);
    EXPECT_EQ(completed, std::vector<std::string>{"//<mem>/a.wav"});
    EXPECT_GT(mFileSystem->FindFileIdByPath(Mem("a.wav")), 0);

    TPtr<TRecordingRegister> fileRegister(new TRecordingRegister());
    mFileSystem->SetAsyncFileRegister({fileRegister.Get(), fileRegister.Get()});
    mFileSystem->ReadMetadataForFileAsync(Mem("b.wav"), completion);
    EXPECT_EQ(fileRegister->mCalls, std::vector<std::string>{"read //<mem>/b.wav"});
    EXPECT_EQ(completed.size(), 1u);
}

// The two numbers are the use count and the colours. They are stored together with the genre, and
// observers hear one metadata notice for the lot.
TEST_F(TFileUpdateTest, StoredUserDataSetsColoursUseCountAndMetadataInOneGo) {
    Write(Mem("a.wav"), "audio");
    const std::int32_t id = Add(Mem("a.wav"));
    mFileSystem->StoreFileMetadataChanges({Mem("a.wav"), 7, 4, GenreChange("House")});
    const std::string file = " FROM files WHERE file_id = " + std::to_string(id);
    EXPECT_EQ(Query("SELECT use_count" + file), "7");
    // The lowest bit is masked out, so the comparison covers the remaining colour bits alone.
    EXPECT_EQ(Query("SELECT colors & ~1" + file), "4");
    EXPECT_EQ(Query("SELECT flags & 32" + file), "32");
    EXPECT_EQ(mFileSystem->ReadMetadata(id)->stringValues(ol::keyId("genr")),
              (std::set<std::string>{"House", "Techno"}));
    EXPECT_EQ(mLog, std::vector<std::string>{"metadata " + std::to_string(id)});
    // A path that is not in the library changes nothing.
    mFileSystem->StoreFileMetadataChanges({Mem("b.wav"), 9, 8, GenreChange("Jazz")});
    EXPECT_EQ(mLog.size(), 1u);
}

// Uses a bare front end and not the fixture, which would open a library. A transaction object is
// still handed out, so callers can commit without first asking whether a database is open.
TEST(LFileSystemUpdate, WithoutADatabaseTransactionsCommitNothingAndDiskOperationsStillRun) {
    zorvant::testing::TempFolder folder;
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    TInterfacePair<IDatabaseTransaction> transaction = fileSystem->BeginTransaction();
    ASSERT_TRUE(transaction);
    EXPECT_NO_THROW(transaction->Commit());
    EXPECT_EQ(fileSystem->AddOrUpdateFile(fs::u8path(folder.file("a.wav")), ol::MetadataChanges()), 0);
    // This works on the disk alone and needs no library: the file is created with the requested
    // length of 4 bytes.
    fileSystem->TouchFile(fs::u8path(folder.file("t.wav")), 4);
    EXPECT_EQ(std::filesystem::file_size(folder.file("t.wav")), 4u);
}

} // namespace
