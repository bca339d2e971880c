/*
 * Runs move_to_trash() against real folders and checks what ends up in a freedesktop-style trash.
 * The fixture points XDG_DATA_HOME at one temporary folder and creates the items in another, so
 * the user's own trash is not touched. A successful move has two results, the item under
 * Trash/files and a .trashinfo text under Trash/info, and the tests look at both sides. Failures
 * are expected as io_error whatever the cause.
 */
#include "shared/filesystem/trash.h"

#include "scoped_environment.h"
#include "shared/filesystem/canonical.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/operations.h"
#include "test_support.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

namespace zorvant::filesystem {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

class Trash : public ::testing::Test {
protected:
    void SetUp() override {
        mEnvironment.set("XDG_DATA_HOME", mData.utf8());
        std::error_code ec;
        // Links in the temporary folder's path are resolved, because the current directory is
        // reported in resolved form and the expected Path= lines are built from this value.
        mFolder = canonical(mItems.root(), ec);
    }
    std::string info(const std::string &name) const {
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() stays valid for the read.
        return read_file(mData / ("Trash/info/" + name + ".trashinfo").c_str());
    }

    ScopedEnvironment mEnvironment;
    TempFolder mData;
    TempFolder mItems;
    path mFolder;
};

TEST_F(Trash, MovesIntoTheFreedesktopTrashWithInfoFiles) {
    mItems.write("x.txt", "first");
    std::error_code ec;
    EXPECT_TRUE(move_to_trash(mFolder / u"x.txt", ec));
    EXPECT_FALSE(ec);
    // The same name is trashed twice. The counter goes after the whole name, extension included,
    // giving "x.txt-1" and "x.txt-1.trashinfo", and the first item is not overwritten.
    mItems.write("x.txt", "second");
    EXPECT_TRUE(move_to_trash(mFolder / u"x.txt", ec));

    EXPECT_FALSE(exists(mFolder / u"x.txt"));
    EXPECT_EQ(read_file(mData / "Trash/files/x.txt"), "first");
    EXPECT_EQ(read_file(mData / "Trash/files/x.txt-1"), "second");
    const std::string text = info("x.txt-1");
    const std::string head =
        "[Trash Info]\nPath=" + detail::trash_info_path_text(mFolder / u"x.txt") + "\nDeletionDate=";
    // rfind() from position 0 asks whether the text starts with head. This must hold before going
    // on, since substr() throws when the text is shorter than head.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    // A local time without zone: 2024-01-31T12:34:56.
    const std::string date = text.substr(head.size());
    // Ten characters of date, the 'T' at index 10, eight of time and the line end make 20, so
    // nothing may follow the date.
    EXPECT_EQ(date.size(), 20u) << date;
    EXPECT_EQ(date[10], 'T');
    EXPECT_EQ(date.back(), '\n');
}

TEST_F(Trash, MovesFoldersAndRelativePaths) {
    boost::filesystem::create_directories(mItems.utf8() + "/folder/inside");
    const boost::filesystem::path previous = boost::filesystem::current_path();
    // The current directory belongs to the whole process, so it is put back right after the call.
    boost::filesystem::current_path(mItems.utf8());
    std::error_code ec;
    const bool moved = move_to_trash(path(u"folder"), ec);
    boost::filesystem::current_path(previous);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(is_directory(mData / "Trash/files/folder/inside"));
    EXPECT_NE(info("folder").find("Path=" + detail::trash_info_path_text(mFolder / u"folder") + "\n"),
              std::string::npos);
}

TEST_F(Trash, MovesFoldersFromAnotherDevice) {
    // /dev/shm is a memory filesystem of its own where it exists; the trash here lies below /tmp.
    boost::system::error_code bec;
    if (!boost::filesystem::is_directory("/dev/shm", bec)) {
        GTEST_SKIP() << "no /dev/shm";
    }
    const std::string folder = "/dev/shm/zrv-trash-test-" + std::to_string(::getpid());
    // Only folders and a link: Boost's copy_file cannot cross devices on every kernel (it gives
    // EXDEV from copy_file_range), which the copy of files in the operations does not handle yet.
    boost::filesystem::create_directories(folder + "/tree/below");
    // The link target is relative and must arrive as the same text, not as a copy of the folder it
    // names.
    boost::filesystem::create_symlink("below", folder + "/tree/link");
    std::error_code ec;
    const bool moved = move_to_trash(u8path(folder + "/tree"), ec);
    // This has to be read before the cleanup below, which removes the tree in either case.
    const bool gone = !exists(u8path(folder + "/tree"));
    boost::filesystem::remove_all(folder, bec);
    EXPECT_TRUE(moved) << ec.message();
    EXPECT_TRUE(is_directory(mData / "Trash/files/tree/below"));
    EXPECT_EQ(read_symlink(mData / "Trash/files/tree/link", ec).native(), u"below");
    EXPECT_TRUE(gone);
}

TEST_F(Trash, FailuresAreIoErrors) {
    std::error_code ec;
    EXPECT_FALSE(move_to_trash(mFolder / u"missing", ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::io_error));

    EXPECT_FALSE(move_to_trash(path(u"/"), ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::io_error));

    mItems.write("y", "1");
    // The variable was already saved in SetUp(), so two entries now exist for it. The old values
    // go back in reverse order, the folder set by SetUp() first and the value from before the test
    // last.
    mEnvironment.unset("XDG_DATA_HOME");
    mEnvironment.unset("HOME");
    EXPECT_FALSE(move_to_trash(mFolder / u"y", ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::io_error));
    EXPECT_TRUE(exists(mFolder / u"y"));
}

TEST(TrashInfo, PathTextIsPercentEncodedUtf8) {
    // The unit U+00E9 is encoded as its two UTF-8 bytes, %C3%A9, and the '%' itself as %25.
    // Slashes stay, so the text still reads as a path.
    EXPECT_EQ(detail::trash_info_path_text(path(u"/a b/\u00e9%_x-1.~txt")), "/a%20b/%C3%A9%25_x-1.~txt");
}

} // namespace
} // namespace zorvant::filesystem
