/*
 * Checks the copying of files, links and folder trees, together with touch and the logged removal
 * of folders, on real temporary folders and for one tree in a memory filesystem. The fixture
 * builds a small source tree, and a recording callback notes each pair of paths that copy reports.
 * The tests then compare those pairs or a sorted listing of the destination with what the options
 * allow. Pairs pile up in one list, so it must be cleared between copies whose reports are
 * compared.
 */
#include "shared/filesystem/copy.h"

#include "shared/filesystem/memory_vfs.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "test_support.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace zorvant::filesystem {
namespace {

using testing::LogCapture;
using testing::TempFolder;

namespace bfs = boost::filesystem;

// Gives a code of the generic category. The check for an existing target compares with the system
// category instead, since equality needs the same category.
std::error_code code(std::errc value) { return std::make_error_code(value); }

// Every path below the folder, relative to it, sorted.
std::vector<std::string> tree(const std::string &folder) {
    std::vector<std::string> found;
    for (bfs::recursive_directory_iterator it(folder), end; it != end; ++it) {
        // A link is marked with "@". symlink_status looks at the link itself, so a link that was
        // copied as the file it points to would lose the mark and fail the comparison.
        found.push_back(it->path().lexically_relative(folder).string() +
                        (bfs::is_symlink(it->symlink_status()) ? "@" : ""));
    }
    // A folder is listed in no fixed order, so only a sorted list can be compared.
    std::sort(found.begin(), found.end());
    return found;
}

// Provides the source tree: a.txt and a link to it at the top, b.txt in sub and c.txt in sub/deep.
// The link's target is relative, so a copy of the link points at the a.txt beside it.
class Copy : public ::testing::Test {
protected:
    void SetUp() override {
        bfs::create_directories(mTemp.utf8() + "/src/sub/deep");
        mTemp.write("src/a.txt", "a");
        mTemp.write("src/sub/b.txt", "b");
        mTemp.write("src/sub/deep/c.txt", "c");
        bfs::create_symlink("a.txt", mTemp.utf8() + "/src/link");
    }

    std::vector<std::pair<std::string, std::string>> mCopied;
    // The callback holds a pointer to the fixture and must not outlive it. Paths are stored
    // relative to the temporary folder, so the expected pairs do not depend on where that lies.
    CopiedCallback recorder() {
        return [this](const path &from, const path &to) {
            mCopied.emplace_back(from.lexically_relative(mTemp.root()).u8string(),
                                 to.lexically_relative(mTemp.root()).u8string());
        };
    }
    // The overload that takes a callback needs a filter as well, and an empty one throws when it
    // is called; this one lets everything through.
    static bool all(const path &) { return true; }

    TempFolder mTemp;
};

TEST_F(Copy, FileIntoFolderAndOntoExistingFile) {
    bfs::create_directory(mTemp.utf8() + "/dest");
    std::error_code ec;
    // The target is an existing folder, so the file goes into it under its own name, and the
    // callback is given that full path, dest/a.txt.
    copy(mTemp / "src/a.txt", mTemp / "dest", copy_options::none, all, recorder(), ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(mCopied, (std::vector<std::pair<std::string, std::string>>{{"src/a.txt", "dest/a.txt"}}));

    mCopied.clear();
    // The target is now an existing file. Without overwrite_existing the copy fails and the
    // callback is not called.
    copy(mTemp / "src/sub/b.txt", mTemp / "dest/a.txt", copy_options::none, all, recorder(), ec);
    EXPECT_EQ(ec, std::error_code(EEXIST, std::system_category()));
    EXPECT_TRUE(mCopied.empty());
    copy(mTemp / "src/sub/b.txt", mTemp / "dest/a.txt", copy_options::overwrite_existing, all, recorder(), ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(read_file(mTemp / "dest/a.txt"), "b");
}

TEST_F(Copy, FolderWithAndWithoutRecursion) {
    struct Case {
        copy_options options;
        std::vector<std::string> expected;
    };
    // Without recursion the files and links of the top folder are copied but sub is not even
    // created. With directories_only the folders are made and both files and links are left out.
    const Case cases[] = {
        {copy_options::none, {"a.txt", "link@"}},
        {copy_options::recursive, {"a.txt", "link@", "sub", "sub/b.txt", "sub/deep", "sub/deep/c.txt"}},
        {copy_options::recursive | copy_options::directories_only, {"sub", "sub/deep"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets a folder of its own, dest0 to dest2, so what an earlier case copied
        // cannot appear in a later listing.
        const std::string dest = "dest" + std::to_string(n++);
        std::error_code ec;
        copy(mTemp / "src", mTemp / dest.c_str(), c.options, ec);
        EXPECT_FALSE(ec) << ec.message();
        EXPECT_EQ(tree(mTemp.utf8() + "/" + dest), c.expected) << dest;
    }
}

TEST_F(Copy, CallbackForCreatedFolderOnlyAndFilterSkipsSubtrees) {
    std::error_code ec;
    // Refusing the folder sub also keeps out everything below it, so its files need no test of
    // their own.
    const auto noSub = [](const path &p) { return p.filename().native() != u"sub"; };
    copy(mTemp / "src", mTemp / "dest", copy_options::recursive, noSub, recorder(), ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(tree(mTemp.utf8() + "/dest"), (std::vector<std::string>{"a.txt", "link@"}));
    ASSERT_FALSE(mCopied.empty());
    // The pair for the folder itself is counted rather than looked for at a fixed position; it is
    // reported because this copy created dest.
    EXPECT_EQ(std::count(mCopied.begin(), mCopied.end(), std::make_pair(std::string("src"), std::string("dest"))), 1);

    mCopied.clear();
    // dest exists by now, so no pair is reported for the folder. Without recursion deep is passed
    // over, which leaves only b.txt.
    copy(mTemp / "src/sub", mTemp / "dest", copy_options::none, all, recorder(), ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(mCopied, (std::vector<std::pair<std::string, std::string>>{{"src/sub/b.txt", "dest/b.txt"}}));

    // A created folder takes the source folder's permissions.
    ::chmod((mTemp.utf8() + "/src/sub/deep").c_str(), 0750);
    copy(mTemp / "src/sub/deep", mTemp / "deepcopy", ec);
    EXPECT_EQ(bfs::status(mTemp.utf8() + "/deepcopy").permissions(), bfs::perms(0750));
}

TEST_F(Copy, SourceErrors) {
    ::mkfifo((mTemp.utf8() + "/fifo").c_str(), 0600);
    std::error_code ec;
    copy(mTemp / "missing", mTemp / "x", ec);
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
    // A named pipe is neither a file, a folder nor a link, so it is refused.
    copy(mTemp / "fifo", mTemp / "x", ec);
    EXPECT_EQ(ec, code(std::errc::not_supported));
    // Even for a single file the filter is called, so an empty one ends in an exception and not in
    // an error code.
    EXPECT_THROW(copy(mTemp / "src/a.txt", mTemp / "x", copy_options::none, PathFilter(), ec), std::bad_function_call);
    // The callback may be empty.
    copy(mTemp / "src/a.txt", mTemp / "x", copy_options::none, all, CopiedCallback(), ec);
    EXPECT_FALSE(ec);
}

TEST_F(Copy, RefusedOptionsEndTheProgram) {
    std::error_code ec;
    // The death test runs the call in a child process, so the failed check ends only that one. The
    // text must match what the child writes to its error output.
    EXPECT_DEATH(copy(mTemp / "src", mTemp / "x", copy_options::skip_existing, ec), "options & copy_options");
    EXPECT_DEATH(copy(mTemp / "src", mTemp / "x", copy_options::create_symlinks, ec), "options & copy_options");
}

TEST(CopyVirtual, TreeCopyInsideTheMemoryFilesystem) {
    ASSERT_TRUE(register_filesystem(path(u"//<mem>"), std::make_unique<MemoryFilesystem>()));
    std::error_code ec;
    create_directories(path(u"//<mem>/s/t"), ec);
    // touch creates the files, so the tree has one at the top and one a level down; finding both
    // in the copy shows that the recursion reached t.
    touch(path(u"//<mem>/s/t/f"), ec);
    touch(path(u"//<mem>/s/g"), ec);
    copy(path(u"//<mem>/s"), path(u"//<mem>/d"), copy_options::recursive, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_TRUE(is_regular_file(path(u"//<mem>/d/t/f")));
    EXPECT_TRUE(is_regular_file(path(u"//<mem>/d/g")));
    unregister_filesystem(path(u"//<mem>"));
}

TEST(Touch, CreatesMissingFilesAndRefreshesTimes) {
    TempFolder temp;
    std::error_code ec;
    touch(temp / "new.txt", ec);
    EXPECT_FALSE(ec);
    EXPECT_TRUE(is_regular_file(temp / "new.txt"));

    temp.write("old.txt", "keep");
    // A time far in the past lets the test see the refresh at once, without waiting for the clock
    // to move on.
    bfs::last_write_time(temp.utf8() + "/old.txt", 1000);
    touch(temp / "old.txt", ec);
    EXPECT_FALSE(ec);
    EXPECT_GT(bfs::last_write_time(temp.utf8() + "/old.txt"), 1000);
    EXPECT_EQ(read_file(temp / "old.txt"), "keep");

    // touch creates the file but not the folder it should lie in, so a missing parent is an error
    // and stays missing.
    touch(temp / "missing/x.txt", ec);
    EXPECT_TRUE(ec);
    EXPECT_FALSE(exists(temp / "missing"));
}

TEST(RemoveFolderLogged, RemovesFilesAndFoldersQuietly) {
    TempFolder temp;
    temp.write("file", "x");
    bfs::create_directories(temp.utf8() + "/tree/below");
    LogCapture log;
    remove_folder_logged(temp / "file");
    remove_folder_logged(temp / "tree");
    // A path that does not exist and an empty path leave nothing to remove, and neither may log a
    // line.
    remove_folder_logged(temp / "missing");
    remove_folder_logged(path());
    EXPECT_FALSE(exists(temp / "file"));
    EXPECT_FALSE(exists(temp / "tree"));
    EXPECT_EQ(log.lines(), "");
}

TEST(RemoveFolderLogged, WarnsWhenNothingCouldBeRemoved) {
    // The kernel's own files cannot be removed, not even by root.
    if (!exists(path(u"/proc/version"))) {
        GTEST_SKIP() << "no /proc";
    }
    LogCapture log;
    remove_folder_logged(path(u"/proc/version"));
    // The path is logged in double quotes inside the single quotes of the message, so the expected
    // text has both.
    EXPECT_NE(log.lines().find("|3|could not delete folder '\"/proc/version\"'"), std::string::npos) << log.lines();
}

} // namespace
} // namespace zorvant::filesystem
