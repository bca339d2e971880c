/*
 * Checks the helpers for file names, paths, folders and the trash. The name and path helpers run
 * through tables of input and expected result, while the others act on real files in a temporary
 * folder and are judged by what is on disk afterwards. Errors are compared by the key of the
 * thrown TException, and for some of them also by the log line written on the way. The trash tests
 * redirect XDG_DATA_HOME, so that the trash of the user who runs them stays untouched.
 */
#include "streams/FileUtilities.h"

#include "shared/base/TException.h"
#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <utime.h>

namespace fs = zorvant::filesystem;
using streams_testing::LogCapture;
using streams_testing::TempFolder;

namespace {

// Gives "" when nothing is thrown, so a missing error shows as a difference in the comparison.
// Exceptions of other types pass through and fail the test.
template <class F> std::string ThrownKey(F &&call) {
    try {
        call();
    } catch (const TException &exception) {
        return exception.GetKey().ToStdString();
    }
    return "";
}

std::vector<std::string> Utf8(const std::vector<TString> &texts) {
    std::vector<std::string> result;
    for (const TString &text : texts)
        result.push_back(text.ToStdString());
    return result;
}

// Sets XDG_DATA_HOME while it lives, so that the trash is a test folder.
class DataHome {
public:
    explicit DataHome(const std::string &folder) {
        // The value is copied at once, because the pointer from getenv may become invalid when
        // setenv replaces the variable.
        if (const char *old = std::getenv("XDG_DATA_HOME"))
            mOld = old;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataHome() {
        // An empty mOld means the variable was unset or empty. Both end as unset, which the XDG
        // rules treat alike.
        if (mOld.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", mOld.c_str(), 1);
    }

private:
    std::string mOld;
};

} // namespace

TEST(FileUtilities, ValidFileNamesAndNumberedNames) {
    // A leading dot, control characters and the nine reserved characters each become one
    // underscore. Only the first dot is replaced, so "..x" gives "_.x", and an empty name stays
    // empty.
    struct Case {
        std::u16string name, valid;
    } cases[] = {
        {u".a:b", u"_a_b"},
        {u"a.b", u"a.b"},
        {u"a\tb", u"a_b"},
        {u"\\/:*?\"<>|", u"_________"},
        {u"..x", u"_.x"},
        {u"", u""},
        {u"\u00e9t\u00e9", u"\u00e9t\u00e9"},
    };
    for (const Case &c : cases) {
        // There is one overload for paths and one for texts, and both have to follow the same
        // rules.
        EXPECT_EQ(SMakeValidFileName(c.name).native(), c.valid);
        EXPECT_EQ(std::u16string(SMakeValidFileName(TString(c.name)).View()), c.valid);
    }
    EXPECT_EQ(SNumberedName(fs::path(u"Set"), 0).native(), u"Set");
    // Zero and negative numbers leave the name as it is; only positive ones add a suffix.
    EXPECT_EQ(SNumberedName(fs::path(u"Set"), -4).native(), u"Set");
    EXPECT_EQ(SNumberedName(fs::path(u"Set"), 3).native(), u"Set-3");
    EXPECT_EQ(SNumberedName(fs::path(u"/d/Set"), 12).native(), u"/d/Set-12");
}

// The root counts as a component of its own, while "." and a trailing slash vanish. The "//<mem>"
// prefix stays in one piece.
TEST(FileUtilities, PathComponentsAndBack) {
    struct Case {
        std::u16string path;
        std::vector<std::string> components;
    } cases[] = {
        {u"/data/x.wav", {"/", "data", "x.wav"}}, {u"/", {"/"}}, {u"dir/", {"dir"}}, {u"a/./b", {"a", "b"}},
        {u"//<mem>/a", {"//<mem>", "a"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utf8(SPathComponents(fs::path(c.path))), c.components) << fs::to_utf8(c.path);

    EXPECT_EQ(SPathFromComponents({TString("/"), TString("a"), TString("b")}).native(), u"/a/b");
    EXPECT_EQ(SPathFromComponents({TString("/")}).native(), u"/");
    // A list that does not start with a root gives an empty path, not a relative one.
    EXPECT_TRUE(SPathFromComponents({TString("dir"), TString("a")}).empty());
    EXPECT_TRUE(SPathFromComponents({}).empty());
}

TEST(FileUtilities, PathConversions) {
    // The zero in the middle tells the two conversions apart: one keeps all 3 units, the other
    // stops at the zero and keeps "a".
    const char16_t units[] = {u'a', 0, u'b'};
    const TString embedded(std::u16string(units, 3));
    EXPECT_EQ(SPathFromString(embedded).native().size(), 3u);
    EXPECT_EQ(SPathFromCString(embedded).native(), u"a");
    EXPECT_EQ(std::u16string(SPathToString(fs::path(u"/x/y")).View()), u"/x/y");
    EXPECT_EQ(std::u16string(SPathToGenericString(fs::path(u"/a/./b/")).View()), u"/a/b");
    EXPECT_EQ(std::u16string(SFileNameOf(fs::path(u"/a/b/")).View()), u"b");

    TempFolder temp;
    temp.write("f", "x");
    EXPECT_TRUE(SIsRegularFile(temp / "f"));
    EXPECT_FALSE(SIsRegularFile(temp.root()));
    // A missing file answers false and does not throw.
    EXPECT_FALSE(SIsRegularFile(temp / "missing"));
}

TEST(FileUtilities, RecycleBinFolders) {
    DataHome home("/home/someone/.data");
    // The test creates none of these folders, so the answers rest on the path and the variable.
    // The trash folder itself counts as inside. On other volumes ".Trash-" needs a number after
    // it, and a relative path is not accepted.
    struct Case {
        std::u16string path;
        bool inside;
    } cases[] = {
        {u"/home/someone/.data/Trash/files/x", true},
        {u"/home/someone/.data/Trash", true},
        {u"/media/usb/.Trash-1000/files/x", true},
        {u"/media/usb/.Trash/1000/files/x", true},
        {u"/media/usb/.Trash-x/files", false},
        {u"/home/someone/Trash/x", false},
        {u"/data/recycled/x", false},
        {u".Trash/x", false},
        {u"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SIsInRecycleBin(c.path), c.inside) << fs::to_utf8(c.path);
}

TEST(FileUtilities, TouchCreatesOrDates) {
    TempFolder temp;
    STouchFile(temp / "a.txt", 10);
    // A new file gets the requested size, filled with zero bytes.
    EXPECT_EQ(temp.read("a.txt"), std::string(10, '\0'));
    STouchFile(temp / "b.txt", 0);
    EXPECT_EQ(temp.read("b.txt"), "");

    temp.write("old", "contents");
    // One million seconds lies in January 1970, so a time that was not updated cannot pass for the
    // present.
    utimbuf past{1000000, 1000000};
    ::utime(temp.file("old").c_str(), &past);
    // The size of 5 applies only to new files: an existing one keeps its 8 bytes and just gets a
    // new date.
    STouchFile(temp / "old", 5);
    EXPECT_EQ(temp.read("old"), "contents");
    struct stat info {};
    ::stat(temp.file("old").c_str(), &info);
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(std::abs(static_cast<long long>(info.st_mtime) - now), 5);
}

TEST(FileUtilities, FolderOperationsAndTheirErrors) {
    TempFolder temp;
    {
        LogCapture capture;
        EXPECT_EQ(SCreateDirectories(temp / "a/b/c"), temp / "a/b/c");
        // Folders that already exist are no error and leave no log line.
        EXPECT_EQ(SCreateDirectories(temp / "a/b"), temp / "a/b");
        EXPECT_EQ(capture.lines(), "");
    }
    temp.write("file", "x");
    {
        LogCapture capture;
        // A regular file stands where a parent folder would have to be, so the creation fails for
        // every user, root included.
        EXPECT_EQ(ThrownKey([&] { SCreateDirectories(temp / "file/sub"); }), "sErrorCantCreateDirectory");
        // Finding the text at position 0 makes this a prefix check, which leaves out the system's
        // own error text.
        EXPECT_EQ(
            capture.lines().rfind("default|4|failed to create directories \"" + temp.file("file/sub") + "\": ", 0), 0u)
            << capture.lines();
    }

    temp.write("a/b/c/inner", "x");
    SCopyFileOrFolder(temp / "a/b/c/inner", temp / "copy");
    EXPECT_EQ(temp.read("copy"), "x");
    EXPECT_EQ(ThrownKey([&] { SCopyFileOrFolder(temp / "missing", temp / "copy2"); }), "sErrorCantCopyFile");

    ::chmod(temp.file("a/b/c/inner").c_str(), 0444);
    // The tree holds a read-only file, and that must not stop the deletion.
    SDeleteFileOrFolder(temp / "a");
    EXPECT_FALSE(temp.exists("a"));

    ::chmod(temp.file("file").c_str(), 0444);
    SClearReadOnly(temp / "file");
    struct stat info {};
    ::stat(temp.file("file").c_str(), &info);
    // The mode bit is checked because root could open the file for writing even without it.
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(ThrownKey([&] { SClearReadOnly(temp / "missing"); }), "sErrorFileNotFound");
}

TEST(FileUtilities, MoveToTrash) {
    TempFolder temp;
    // Nothing exists at this path yet, so the move has to create the trash folders itself. The
    // object is declared after the folder and restores the variable before the folder goes.
    DataHome home(temp.file("data"));
    temp.write("doomed", "x");
    SMoveToTrash(temp / "doomed");
    EXPECT_FALSE(temp.exists("doomed"));
    EXPECT_EQ(temp.read("data/Trash/files/doomed"), "x");
    // The folder the file was moved to must also be recognized as trash by the path check.
    EXPECT_TRUE(SIsInRecycleBin((temp / "data/Trash/files/doomed").native()));

    LogCapture capture;
    EXPECT_EQ(ThrownKey([&] { SMoveToTrash(temp / "missing"); }), "sErrorCantDeleteFile");
    EXPECT_EQ(capture.lines().rfind("default|4|failed to move to trash \"" + temp.file("missing") + "\": ", 0), 0u)
        << capture.lines();
}
