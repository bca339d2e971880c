/*
 * Exercises files on disk, above all the safe save. Opening for writing sends the bytes to a
 * numbered temporary file beside the target, and only a successful Close puts it in the target's
 * place; opening for reading and writing works on the file itself. The tests inspect the folder
 * between these steps and provoke failures with permissions, a file-size limit and files that
 * vanish or turn into folders. In each failed save the old target has to survive, and the error is
 * recognized by the key of its TException.
 */
#include "streams/LFile.h"

#include "shared/base/AFileTypes.h"
#include "shared/base/TException.h"
#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using streams_testing::LogCapture;
using streams_testing::Pattern;
using streams_testing::TempFolder;

namespace {

std::string KeyOf(const TException &exception) { return exception.GetKey().ToStdString(); }

// The key of the TException the call throws, or "" when it throws none.
template <class F> std::string ThrownKey(F &&call) {
    try {
        call();
    } catch (const TException &exception) {
        return KeyOf(exception);
    }
    return "";
}

// Lists what the safe save left behind, found by the prefix of its temporary names. An empty
// result means the folder was tidied.
std::vector<std::string> TempNames(const TempFolder &temp) {
    std::vector<std::string> names;
    for (const std::string &name : temp.names()) {
        if (name.rfind("ZorvantTmp-", 0) == 0)
            names.push_back(name);
    }
    return names;
}

mode_t ModeOf(const std::string &file) {
    struct stat info {};
    // This cannot be an ASSERT, because that returns without a value and the function has to
    // return a mode.
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    // The mask removes the file type and keeps the permission bits, so the result compares with
    // plain octal modes.
    return info.st_mode & 07777;
}

void Save(LFile &file, const std::string &bytes) {
    file.Open(AStreamDevice::kOpenWrite);
    file.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // The target changes only here, so an error of the commit comes out of Close and not out of
    // Write.
    file.Close();
}

} // namespace

TEST(LFile, SafeSaveReplacesTheTargetAndLeavesNoTemporaryFile) {
    TempFolder temp;
    temp.write("doc", "old");
    ::chmod(temp.file("doc").c_str(), 0640);
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(temp / "doc");
    file->Open(AStreamDevice::kOpenWrite);
    EXPECT_EQ(file->GetTempName(), u"ZorvantTmp-0000");
    EXPECT_TRUE(temp.exists("ZorvantTmp-0000"));
    file->Write("new bytes", 9);
    // Until Close the new bytes are in the temporary file alone, and a reader of the target still
    // sees the old contents.
    EXPECT_EQ(temp.read("doc"), "old");
    file->Close();
    EXPECT_EQ(temp.read("doc"), "new bytes");
    EXPECT_EQ(temp.names(), std::vector<std::string>{"doc"});
    // The replaced file keeps its permissions, although the data comes from a newly created file.
    EXPECT_EQ(ModeOf(temp.file("doc")), 0640u);
    EXPECT_FALSE(file->IsOpen());

    // A save of a missing target moves the temporary file to its name.
    TOwnerPtr<LFile> fresh = SNewOwnedFile();
    fresh->SetPath(temp / "fresh");
    // Even a save without any bytes has to create the target.
    Save(*fresh, "");
    EXPECT_TRUE(temp.exists("fresh"));
    EXPECT_EQ(temp.read("fresh"), "");
    EXPECT_TRUE(TempNames(temp).empty());
}

TEST(LFile, TemporaryNamesInUseAreSkipped) {
    TempFolder temp;
    // The first two numbers are taken by foreign files, so the search must go on to 0002 without
    // opening or emptying them.
    temp.write("ZorvantTmp-0000", "someone else's");
    temp.write("ZorvantTmp-0001", "and another");
    temp.write("doc", "old");
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(temp / "doc");
    file->Open(AStreamDevice::kOpenWrite);
    EXPECT_EQ(file->GetTempName(), u"ZorvantTmp-0002");

    // A second writer in the same folder takes the next name and never touches the first one's.
    TOwnerPtr<LFile> other = SNewOwnedFile();
    other->SetPath(temp / "doc");
    other->Open(AStreamDevice::kOpenWrite);
    EXPECT_EQ(other->GetTempName(), u"ZorvantTmp-0003");
    other->Write("second", 6);
    file->Write("first", 5);
    // Each writer commits its own temporary file when it closes, so the target holds the text of
    // whichever closed last.
    file->Close();
    EXPECT_EQ(temp.read("doc"), "first");
    other->Close();
    EXPECT_EQ(temp.read("doc"), "second");
    EXPECT_EQ(temp.read("ZorvantTmp-0000"), "someone else's");
    EXPECT_EQ(temp.read("ZorvantTmp-0001"), "and another");
    // The two files left are the foreign ones; both writers' own files are gone.
    EXPECT_EQ(TempNames(temp).size(), 2u);

    // A target that bears the first temporary name itself does not get it as its temporary file.
    TempFolder empty;
    TOwnerPtr<LFile> named = SNewOwnedFile();
    named->SetPath(empty / "ZorvantTmp-0000");
    named->Open(AStreamDevice::kOpenWrite);
    EXPECT_EQ(named->GetTempName(), u"ZorvantTmp-0001");
    named->Close();
    EXPECT_EQ(empty.names(), std::vector<std::string>{"ZorvantTmp-0000"});
    // Numbers are padded to four digits but not cut, so larger ones just grow longer.
    EXPECT_EQ(LFile::TempFileName(10000), u"ZorvantTmp-10000");
}

TEST(LFile, ReleasedWithoutCloseLeavesTheTargetUnchanged) {
    TempFolder temp;
    temp.write("doc", "old");
    {
        TOwnerPtr<LFile> file = SNewOwnedFile();
        file->SetPath(temp / "doc");
        file->Open(AStreamDevice::kOpenWrite);
        // The object is destroyed without Close, which must not count as a commit, since the save
        // may be incomplete.
        file->Write("half a save", 11);
    }
    EXPECT_EQ(temp.read("doc"), "old");
    // The temporary file stays in the folder. Later saves skip its number, as they do with any
    // name in use.
    EXPECT_EQ(TempNames(temp), std::vector<std::string>{"ZorvantTmp-0000"});
}

TEST(LFile, CloseWritesOutAPendingWriteBuffer) {
    TempFolder temp;
    const std::string bytes = Pattern(3000000);
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(temp / "doc");
    file->Open(AStreamDevice::kOpenWrite);
    // The buffer is not ended here, so Close has to write out the remaining bytes before it moves
    // the file into place. The other order would commit a truncated file.
    file->BeginWriteBuffer(0);
    file->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    file->Close();
    EXPECT_TRUE(temp.read("doc") == bytes);
}

TEST(LFile, ReadOnlyTargetIsRefusedWithoutATemporaryFile) {
    TempFolder temp;
    temp.write("doc", "old");
    // No owner write bit is what read-only means, also for root.
    ::chmod(temp.file("doc").c_str(), 0444);
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(temp / "doc");
    // The target is checked before the temporary file is created, so the refusal leaves the folder
    // as it was.
    EXPECT_EQ(ThrownKey([&] { file->Open(AStreamDevice::kOpenWrite); }), "sErrorFileIsReadOnly");
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(temp.names(), std::vector<std::string>{"doc"});

    // A folder that is missing lets the open go on, and the creation of the temporary file fails.
    file->SetPath(temp / "missing/doc");
    // The key differs from the read-only case, and no temporary name remains after the failure.
    EXPECT_EQ(ThrownKey([&] { file->Open(AStreamDevice::kOpenWrite); }), "sErrorCantOpen");
    EXPECT_TRUE(file->GetTempName().empty());
}

TEST(LFile, FailedWriteIsNeverCommitted) {
    TempFolder temp;
    temp.write("doc", "the user's file");
    // A file-size limit makes writes past 1000 bytes fail, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, since a process without privileges may raise that one again
    // up to the hard limit.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string bytes = Pattern(5000);
    // The keys are collected now and checked after the limit is lifted, because a failure report
    // written to a file would run into the limit as well.
    std::string writeKey, closeKey, bufferedKey;
    {
        TOwnerPtr<LFile> file = SNewOwnedFile();
        file->SetPath(temp / "doc");
        // Without stream buffering the 5000 bytes reach the system during Write, so the error
        // appears there and not at Close.
        file->SetBufferSize(0);
        file->Open(AStreamDevice::kOpenWrite);
        writeKey = ThrownKey([&] { file->Write(bytes.data(), 5000); });
        // The file remembers the failed write, and Close refuses to commit what did arrive.
        closeKey = ThrownKey([&] { file->Close(); });
    }
    {
        // Buffered bytes that cannot be written out at Close stop the commit as well.
        TOwnerPtr<LFile> file = SNewOwnedFile();
        file->SetPath(temp / "doc");
        file->Open(AStreamDevice::kOpenWrite);
        file->BeginWriteBuffer(0);
        file->Write(bytes.data(), 5000);
        // The write buffer takes the 5000 bytes without an error, so the limit is first met here.
        // The key is therefore the one for writing, not the one for closing.
        bufferedKey = ThrownKey([&] { file->Close(); });
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The default action is restored, so a later test that exceeds a limit is not silently
    // shielded from the signal.
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(writeKey, "sErrorWrite");
    EXPECT_EQ(closeKey, "sErrorClose");
    EXPECT_EQ(bufferedKey, "sErrorWrite");
    EXPECT_EQ(temp.read("doc"), "the user's file");
}

TEST(LFile, ReadingPastTheEnd) {
    TempFolder temp;
    temp.write("four", "1234");
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(temp / "four");
    file->Open(AStreamDevice::kOpenRead);
    EXPECT_EQ(file->GetSize(), 4);
    char buffer[10];
    // Without a count argument a short read is an error, since the caller could not tell how much
    // arrived.
    EXPECT_EQ(ThrownKey([&] { file->Read(buffer, 10); }), "sErrorEOF");
    // The failed read may have moved the position, so the next one starts from the beginning
    // again.
    file->SetPosition(0);
    std::int32_t count = -1;
    // With a count argument the same request succeeds and reports the 4 bytes that exist.
    EXPECT_TRUE(file->Read(buffer, 10, &count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(buffer, 4), "1234");
    file->Close();

    file->SetPath(temp / "missing");
    EXPECT_EQ(ThrownKey([&] { file->Open(AStreamDevice::kOpenRead); }), "sErrorCantOpen");
    // Linux lets a folder be opened for reading and fails only when it is read, so Open itself has
    // to turn it down.
    file->SetPath(temp.root());
    EXPECT_EQ(ThrownKey([&] { file->Open(AStreamDevice::kOpenRead); }), "sErrorCantOpen");
}

TEST(LFile, ReadWriteOpenCreatesOnlyWhatIsMissing) {
    TempFolder temp;
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(temp / "new");
    file->Open(AStreamDevice::kOpenReadWrite);
    EXPECT_TRUE(file->IsReadable() && file->IsWritable());
    // No temporary name means that writes go straight into the file, and nothing has to be
    // committed at Close.
    EXPECT_TRUE(file->GetTempName().empty());
    // Write, then read: the stream is flushed in between; read, then write: repositioned.
    file->Write("abcdef", 6);
    file->SetPosition(2);
    char two[2];
    file->Read(two, 2);
    EXPECT_EQ(std::string(two, 2), "cd");
    // Reading 2 bytes from position 2 ends at 4, so these two letters overwrite "ef" and give
    // "abcdXY".
    file->Write("XY", 2);
    file->Close();
    EXPECT_EQ(temp.read("new"), "abcdXY");

    // Opening an existing file this way must not empty it, even when nothing is written.
    file->Open(AStreamDevice::kOpenReadWrite);
    file->Close();
    EXPECT_EQ(temp.read("new"), "abcdXY");

    file->Open(AStreamDevice::kOpenReadWrite);
    file->SetPosition(3);
    // The file is cut at the current position, 3, which leaves "abc".
    file->Truncate();
    file->Close();
    EXPECT_EQ(temp.read("new"), "abc");
}

TEST(LFile, ReadWriteOpenThatIsRefusedDoesNotTruncate) {
    TempFolder temp;
    temp.write("writeonly", "precious");
    ::chmod(temp.file("writeonly").c_str(), 0222);
    // Root reads everything: the refusal is checked as an ordinary user, in a child process.
    const bool root = ::geteuid() == 0;
    if (root) {
        ::chmod(temp.utf8().c_str(), 0711);
        // The child runs as this user, so the file has to belong to it for the owner's missing
        // read permission to apply.
        ASSERT_EQ(::chown(temp.file("writeonly").c_str(), 65534, 65534), 0);
    }
    // The statement runs in a child process, so giving up root does not affect the other tests.
    // The group is changed first, because afterwards the right to do so is gone. Exit code 2 means
    // the identity could not be changed, 1 a wrong key and 0 the expected refusal. _Exit skips the
    // destructors, so the child does not run that of the folder the parent still uses.
    EXPECT_EXIT(
        {
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(2);
            TOwnerPtr<LFile> file = SNewOwnedFile();
            file->SetPath(temp / "writeonly");
            std::_Exit(ThrownKey([&] { file->Open(AStreamDevice::kOpenReadWrite); }) == "sErrorCantOpen" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::chmod(temp.file("writeonly").c_str(), 0644);
    // Reading and writing was refused, so the file must not have been emptied on the way by a
    // fallback that creates it.
    EXPECT_EQ(temp.read("writeonly"), "precious");
}

TEST(LFile, FileOperationsBesideTheStream) {
    TempFolder temp;
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(temp / "missing");
    // With true as the first argument a missing file has the time 0; with false it is an error.
    EXPECT_EQ(file->GetModificationTime(true, false), 0);
    EXPECT_EQ(ThrownKey([&] { file->GetModificationTime(false, false); }), "sErrorCantOpen");
    // Setting the time of a missing file is silently ignored and does not create it.
    file->SetModificationTime(1000);
    EXPECT_FALSE(temp.exists("missing"));
    EXPECT_FALSE(file->Exists());

    // A writable folder: the probe leaves an empty file.
    EXPECT_TRUE(file->CanWrite());
    EXPECT_EQ(temp.read("missing"), "");
    EXPECT_TRUE(file->Exists());

    // Seconds are 64-bit: a time after 2038 survives.
    const std::int64_t year2100 = 4102444800;
    file->SetModificationTime(year2100);
    EXPECT_EQ(file->GetModificationTime(false, true), year2100);
    EXPECT_EQ(file->GetSizeOnDisk(), 0);

    // A negative buffer size must not keep the file from opening.
    file->SetBufferSize(-5);
    file->Open(AStreamDevice::kOpenReadWrite);
    EXPECT_GE(file->GetFileNo(), 0);
    EXPECT_TRUE(file->TryLock());
    file->Unlock();
    file->Close();
    // The descriptor exists only while the file is open. Afterwards it and the position both read
    // -1.
    EXPECT_EQ(file->GetFileNo(), -1);
    EXPECT_EQ(file->GetPosition(), -1);
}

TEST(LFile, PathsAndFileTypeExtensions) {
    namespace fs = zorvant::filesystem;
    // The extension is added to the whole name, so "notes.json" becomes "notes.json.txt". A name
    // that has it already is left alone, whatever its case, and type 0 adds nothing.
    struct Case {
        const char16_t *path;
        std::int32_t type;
        const char16_t *expected;
    } cases[] = {
        {u"/d/notes.json", AFileTypes::kTextFileType, u"/d/notes.json.txt"},
        {u"/d/A.TXT", AFileTypes::kTextFileType, u"/d/A.TXT"},
        {u"/d/keywords", AFileTypes::kTextFileType, u"/d/keywords.txt"},
        {u"/d/notes.json", 0, u"/d/notes.json"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SWithFileTypeExtension(fs::path(c.path), c.type).native(), c.expected) << fs::to_utf8(c.path);

    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(fs::path(u"/a/./b//c/"));
    // The path is stored in normal form, without ".", double slashes or a slash at the end.
    EXPECT_EQ(file->GetPath().native(), u"/a/b/c");

    TempFolder temp;
    SWriteTextFile(temp / "notes.json", TString(u"caf\u00e9"), true);
    // The text lands under the extended name, so a caller must not look for it under the one it
    // passed. The bytes are UTF-8 without a byte order mark.
    EXPECT_EQ(temp.names(), std::vector<std::string>{"notes.json.txt"});
    EXPECT_EQ(temp.read("notes.json.txt"), "caf\xc3\xa9");
}

TEST(LFile, FailedReplaceKeepsTheTargetAndLogs) {
    TempFolder temp;
    temp.write("doc", "old");
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(temp / "doc");
    file->Open(AStreamDevice::kOpenWrite);
    file->Write("new", 3);
    // The temporary file vanishes meanwhile: the rename cannot replace the target with it.
    ::unlink(temp.file("ZorvantTmp-0000").c_str());
    LogCapture capture;
    EXPECT_EQ(ThrownKey([&] { file->Close(); }), "sErrorClose");
    // The failed Close leaves no new files, so the backup named in the log does not exist in this
    // case.
    EXPECT_EQ(temp.names(), std::vector<std::string>{"doc"});
    EXPECT_EQ(temp.read("doc"), "old");
    const std::string lines = capture.lines();
    // Code 2 is ENOENT: the source of the rename is gone.
    EXPECT_NE(lines.find("uncond-default|2|SReplaceFile: SReplaceFile failed with error code 2\n"), std::string::npos)
        << lines;
    // The backup name is the next free number after the temporary file's own, hence 0001.
    EXPECT_NE(lines.find("default|4|ReplaceFile: Failed to replace \n  \"" + temp.file("doc") + "\" with \n  \"" +
                         temp.file("ZorvantTmp-0000") + "\". A backup may be available at \n  \"" +
                         temp.file("ZorvantTmp-0001") + "\"."),
              std::string::npos)
        << lines;

    // A target that turned into a folder is not replaced either; the new data stays in the
    // temporary file.
    file->Open(AStreamDevice::kOpenWrite);
    // The same object can be opened again after the failed Close, and number 0000 is free once
    // more because that file was deleted.
    file->Write("newer", 5);
    ::unlink(temp.file("doc").c_str());
    ::mkdir(temp.file("doc").c_str(), 0755);
    EXPECT_EQ(ThrownKey([&] { file->Close(); }), "sErrorClose");
    // A file cannot be renamed over a folder. The temporary file now holds the only copy of the
    // new data, so it must not be deleted after the failure.
    EXPECT_EQ(temp.read("ZorvantTmp-0000"), "newer");
}
