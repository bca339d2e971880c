/*
 * Runs the one-level and the recursive directory iterator over real temporary folders with links,
 * loops, closed folders and undecodable names. Many of the recursive tests build a small tree and
 * pass an iterator to walk(), which turns the entries into paths relative to the temporary root.
 * The order among siblings is up to the system, so expected lists are either computed from a real
 * listing, as the Tree fixture does, or compared after sorting. Errors arrive through the error
 * code given to the constructor or to increment(), and an iterator that failed to start is already
 * at its end. The closing tests cover directory_entry objects that did not come from an iterator.
 */
#include "shared/filesystem/directory_iterator.h"

#include "shared/filesystem/filesystem_error.h"
#include "shared/filesystem/operations.h"
#include "test_support.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = zorvant::filesystem;
using fs::testing::LogCapture;
using fs::testing::TempFolder;

namespace {

// Makes one level, so parents must be created first. A failed ASSERT leaves just this helper: the
// failure is recorded, but the calling test runs on.
void makeFolder(const TempFolder &temp, const std::string &name) {
    ASSERT_EQ(::mkdir((temp.utf8() + "/" + name).c_str(), 0755), 0);
}

// The target is stored as given and need not exist, which is how dangling links are made. A
// relative target is resolved from the folder that holds the link, not from the temporary root.
void makeLink(const TempFolder &temp, const std::string &target, const std::string &name) {
    ASSERT_EQ(::symlink(target.c_str(), (temp.utf8() + "/" + name).c_str()), 0);
}

// The names of one folder in the order the system lists them.
std::vector<std::string> listingOrder(const std::string &folder) {
    std::vector<std::string> names;
    // Boost does the listing here, so the expected order does not come from the iterator being
    // tested.
    for (boost::filesystem::directory_iterator it(folder), end; it != end; ++it) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

// The walk as paths relative to the started folder.
std::vector<std::string> walk(const TempFolder &temp, fs::recursive_directory_iterator it,
                              const std::string &noRecursionInto = "") {
    std::vector<std::string> seen;
    // One more than the root's length, to drop the slash as well: with the root "/tmp/t" the
    // prefix is 7, and "/tmp/t/y/1" becomes "y/1".
    const size_t prefix = temp.utf8().size() + 1;
    std::error_code ec;
    // Although the iterator was passed by value, copies share one walk, so the caller's iterator
    // moves along. The check at the top of the body sees the error of the increment that led to
    // this entry.
    for (; !it.at_end(); it.increment(ec)) {
        EXPECT_FALSE(ec) << ec.message();
        const std::string relative = (*it).path().u8string().substr(prefix);
        seen.push_back(relative);
        if (relative == noRecursionInto) {
            // Has to happen while the iterator stands on the folder, because the following
            // increment is what would enter it.
            it.disable_recursion_pending();
        }
        // Turns an endless walk, such as one through a link loop, into a failure instead of a
        // hang. The trees here hold far fewer than 100 entries.
        if (seen.size() > 100) {
            ADD_FAILURE() << "the walk does not end";
            break;
        }
    }
    return seen;
}

// t holds the files b and a and the folders y (holding 1) and x (holding 2).
class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        mTemp.write("b", "");
        mTemp.write("a", "");
        makeFolder(mTemp, "y");
        makeFolder(mTemp, "x");
        mTemp.write("y/1", "");
        mTemp.write("x/2", "");
        // The files first, in listing order; then each folder in listing order, each followed at
        // once by its contents.
        std::vector<std::string> files;
        std::vector<std::string> folders;
        // If the system lists x, b, y, a, then files is b, a and folders is x, y, and the expected
        // walk is b, a, x, x/2, y, y/1. Each folder holds a single file, so the order inside it
        // needs no listing.
        for (const std::string &name : listingOrder(mTemp.utf8())) {
            (name == "x" || name == "y" ? folders : files).push_back(name);
        }
        mExpected = files;
        for (const std::string &folder : folders) {
            mExpected.push_back(folder);
            mExpected.push_back(folder + (folder == "y" ? "/1" : "/2"));
        }
    }

    TempFolder mTemp;
    std::vector<std::string> mExpected;
};

} // namespace

TEST_F(Tree, FilesComeBeforeFoldersAndEachFolderIsFollowedByItsContents) {
    std::error_code ec;
    fs::recursive_directory_iterator it(mTemp.root(), ec);
    ASSERT_FALSE(ec);
    EXPECT_EQ(walk(mTemp, it), mExpected);
}

TEST_F(Tree, DisablingRecursionSkipsTheFoldersContents) {
    std::error_code ec;
    fs::recursive_directory_iterator it(mTemp.root(), ec);
    std::vector<std::string> expected = mExpected;
    // The folder y itself stays in the list: disabling recursion drops its contents, not the
    // entry.
    expected.erase(std::find(expected.begin(), expected.end(), "y/1"));
    EXPECT_EQ(walk(mTemp, it, "y"), expected);
}

// Depth counts from zero in the started folder and so equals the number of slashes in the relative
// path: "x" has 0, "x/2" has 1 and "x/z/3" has 2.
TEST_F(Tree, TheDepthOfAnEntryIsThatOfItsFolder) {
    makeFolder(mTemp, "x/z");
    mTemp.write("x/z/3", "");
    mTemp.write("x/z/4", "");
    std::error_code ec;
    fs::recursive_directory_iterator it(mTemp.root(), ec);
    const size_t prefix = mTemp.utf8().size() + 1;
    size_t entries = 0;
    for (; !it.at_end(); it.increment(ec), ++entries) {
        const std::string relative = (*it).path().u8string().substr(prefix);
        EXPECT_EQ(it.depth(), size_t(std::count(relative.begin(), relative.end(), '/'))) << relative;
    }
    // SetUp computed mExpected with six entries before z, z/3 and z/4 were added, hence nine in
    // all. The count also proves that the loop above did not end early.
    EXPECT_EQ(entries, mExpected.size() + 3);
}

TEST_F(Tree, CopiesShareTheWalkAndTheEndEqualsAFinishedWalk) {
    std::error_code ec;
    fs::recursive_directory_iterator it(mTemp.root(), ec);
    fs::recursive_directory_iterator copy = it;
    fs::recursive_directory_iterator other(mTemp.root(), ec);
    EXPECT_TRUE(it == other); // same entry, different walks
    // Advancing the copy moves "it" as well, while "other" has a walk of its own and remains on
    // the first entry. The comparison below therefore needs a tree with at least two entries.
    copy.increment(ec);
    EXPECT_TRUE(it == copy);
    EXPECT_FALSE(it == other);
    const fs::recursive_directory_iterator end;
    EXPECT_FALSE(it == end);
    while (!it.at_end()) {
        it.increment(ec);
    }
    EXPECT_TRUE(it == end);
    EXPECT_TRUE(end == it);
    // "other" was never advanced, so it still stands on an entry and differs from the finished
    // walk.
    EXPECT_FALSE(other == it);
}

TEST(RecursiveDirectoryIterator, MissingAndEmptyFolders) {
    TempFolder temp;
    std::error_code ec;
    // Construction on a missing folder does not throw when given an error code: the iterator
    // starts at its end, equal to a default-constructed one, and the code tells why.
    fs::recursive_directory_iterator missing(temp / "missing", ec);
    EXPECT_TRUE(missing.at_end());
    EXPECT_EQ(ec.value(), ENOENT);
    EXPECT_TRUE(missing == fs::recursive_directory_iterator());

    makeFolder(temp, "empty");
    fs::recursive_directory_iterator empty(temp / "empty", ec);
    EXPECT_TRUE(empty.at_end());
    EXPECT_FALSE(ec);

    // Empty sub-folders are yielded and passed.
    makeFolder(temp, "empty/a");
    makeFolder(temp, "empty/b");
    fs::recursive_directory_iterator nested(temp / "empty", ec);
    std::vector<std::string> seen = walk(temp, nested);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"empty/a", "empty/b"}));
}

TEST(RecursiveDirectoryIterator, LinksToFoldersAreEnteredOnlyWhenAsked) {
    TempFolder temp;
    makeFolder(temp, "real");
    temp.write("real/f", "");
    makeFolder(temp, "top");
    // "link" leads to a folder outside the walked "top", so following it cannot be taken for a
    // loop.
    makeLink(temp, temp.utf8() + "/real", "top/link");
    makeLink(temp, temp.utf8() + "/nowhere", "top/dangling");
    std::error_code ec;

    // Without a follow option both links are yielded as plain entries, and real/f does not show up
    // below "top/link".
    fs::recursive_directory_iterator plain(temp / "top", ec);
    std::vector<std::string> seen = walk(temp, plain);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"top/dangling", "top/link"}));

    // Either option alone is enough to have the link entered. The result can be compared unsorted,
    // since there is just one non-folder and one folder.
    for (const auto options :
         {fs::directory_options::follow_directory_symlink, fs::directory_options::follow_shortcuts}) {
        fs::recursive_directory_iterator following(temp / "top", options, ec);
        // The dangling link is no folder, so it comes first.
        EXPECT_EQ(walk(temp, following), (std::vector<std::string>{"top/dangling", "top/link", "top/link/f"}));
    }
}

TEST(RecursiveDirectoryIterator, ASymbolicLinkLoopDoesNotLoop) {
    TempFolder temp;
    makeFolder(temp, "t");
    makeFolder(temp, "t/y");
    temp.write("t/y/1", "");
    // Both links end at t, the folder where the walk starts: "back" by its full path, "up" by ".."
    // as seen from t/y. Entering either would yield t/y again and again until walk() gives up at
    // its limit.
    makeLink(temp, temp.utf8() + "/t", "t/y/back");
    makeLink(temp, "..", "t/y/up");
    std::error_code ec;
    fs::recursive_directory_iterator it(temp / "t", fs::directory_options::follow_directory_symlink, ec);
    std::vector<std::string> seen = walk(temp, it);
    std::sort(seen.begin(), seen.end());
    // The links are yielded, but lead back into the walk and are not entered.
    EXPECT_EQ(seen, (std::vector<std::string>{"t/y", "t/y/1", "t/y/back", "t/y/up"}));
}

TEST(RecursiveDirectoryIterator, AFolderThatCannotBeOpenedIsReportedAndSkipped) {
    // Root may open a folder whatever its mode, so the expected error would not occur.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bite for root";
    }
    TempFolder temp;
    makeFolder(temp, "closed");
    temp.write("closed/f", "");
    ASSERT_EQ(::chmod((temp.utf8() + "/closed").c_str(), 0), 0);
    std::error_code ec;
    fs::recursive_directory_iterator it(temp.root(), ec);
    ASSERT_FALSE(it.at_end());
    // This step tries to enter "closed" and fails, leaving the iterator on that folder. The second
    // increment passes it without another error and reaches the end.
    it.increment(ec);
    EXPECT_EQ(ec, std::errc::permission_denied);
    it.increment(ec);
    EXPECT_FALSE(ec);
    EXPECT_TRUE(it.at_end());

    fs::recursive_directory_iterator skipping(temp.root(), fs::directory_options::skip_permission_denied, ec);
    // With the skip option a single increment is enough: the closed folder is passed silently,
    // with no error and no extra stop.
    skipping.increment(ec);
    EXPECT_FALSE(ec);
    EXPECT_TRUE(skipping.at_end());
    ::chmod((temp.utf8() + "/closed").c_str(), 0755);
}

TEST(RecursiveDirectoryIterator, ANameThatIsNotUtf8IsSkippedWithAWarning) {
    TempFolder temp;
    temp.write("good", "");
    temp.write("bad\xFF", "");
    // The literal is split because "d" is a hex digit: written in one piece, the escape would run
    // on and read as \xFEd.
    makeFolder(temp, "bad\xFE"
                     "dir");
    temp.write("bad\xFE"
               "dir/inner",
               "");
    // Must exist before the walk, as the warnings are emitted while the iterator moves.
    LogCapture capture;
    std::error_code ec;
    fs::recursive_directory_iterator it(temp.root(), ec);
    // The folder with the bad name is not entered either, otherwise "inner" would lead to a second
    // entry or a failed conversion.
    EXPECT_EQ(walk(temp, it), std::vector<std::string>{"good"});
    const std::string lines = capture.lines();
    // The log shows the bad byte as the four characters \xFF, hence the doubled backslash in the
    // expected text.
    EXPECT_NE(lines.find("default|3|skipping a file name that is not valid UTF-8 in \"" + temp.utf8() + "\": bad\\xFF"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("bad\\xFEdir"), std::string::npos) << lines;
}

TEST(DirectoryIterator, ListsOneLevelWithCachedStatuses) {
    TempFolder temp;
    temp.write("f", "abc");
    makeFolder(temp, "d");
    std::error_code ec;
    std::vector<std::string> seen;
    for (fs::directory_iterator it(temp.root(), ec), end; it != end; it.increment(ec)) {
        const fs::directory_entry &entry = *it;
        // Here the slash is kept, unlike in walk(), so the names compare as "/f" and "/d".
        seen.push_back(entry.path().u8string().substr(temp.utf8().size()));
        if (seen.back() == "/f") {
            EXPECT_EQ(entry.status(ec).type, fs::file_type::regular);
            EXPECT_EQ(entry.symlink_status().type, fs::file_type::regular);
            EXPECT_EQ(entry.file_size(), 3u);
            EXPECT_FALSE(entry.is_hidden());
            EXPECT_EQ(entry.hard_link_count(), 1u);
            EXPECT_GT(entry.last_write_time(), 0);
        } else {
            EXPECT_EQ(entry.status().type, fs::file_type::directory);
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"/d", "/f"}));
}

TEST(DirectoryIterator, HolderEquality) {
    TempFolder temp;
    temp.write("f", "");
    const fs::directory_iterator nullA;
    const fs::directory_iterator nullB;
    EXPECT_TRUE(nullA == nullB);
    std::error_code ec;
    fs::directory_iterator listing(temp.root(), ec);
    EXPECT_FALSE(listing == nullA);
    // A copy refers to the same listing, so it stays equal to the original until an end is
    // involved.
    fs::directory_iterator copy = listing; // shares the listing's position
    EXPECT_TRUE(copy == listing);
    listing.increment(ec);
    // The folder holds one file, so a single increment finishes the listing, and a finished
    // listing equals a default-constructed iterator from either side.
    EXPECT_TRUE(listing == nullA); // at its end
    EXPECT_TRUE(nullA == listing);

    fs::directory_iterator missing(temp / "missing", ec);
    EXPECT_EQ(ec.value(), ENOENT);
    EXPECT_TRUE(missing == nullA); // returned, but at its end
}

TEST(DirectoryIteratorDeathTest, TheEndIteratorCannotBeRead) {
    // The statement runs in a child process that has to die, and "mBaseIt" is searched for in what
    // the child writes to its error stream.
    EXPECT_DEATH(
        {
            const fs::directory_iterator end;
            (void)*end;
        },
        "mBaseIt");
}

TEST(DirectoryEntry, WithoutImplementation) {
    const fs::directory_entry entry;
    EXPECT_TRUE(entry.path().empty());
    std::error_code ec;
    EXPECT_EQ(entry.status(ec), fs::file_status(fs::file_type::none, fs::perms::unknown));
    EXPECT_EQ(entry.symlink_status(ec), fs::file_status(fs::file_type::none, fs::perms::unknown));
    // A size that cannot be had is reported as the largest 64-bit value along with an error, so it
    // cannot be mistaken for an empty file's 0. The status queries above answer with type none
    // instead.
    EXPECT_EQ(entry.file_size(ec), ~uint64_t(0));
    EXPECT_TRUE(ec);
    const fs::directory_entry copy = entry;
    EXPECT_TRUE(copy.path().empty());
}

TEST(DirectoryEntry, OutOfIteratorEntriesQueryThePath) {
    TempFolder temp;
    temp.write(".f", "ab");
    // This entry is built from a path alone, without a listing behind it, and has to answer the
    // same questions as an entry met during iteration.
    const fs::directory_entry entry(fs::detail::make_out_of_iterator_entry(temp / ".f"));
    EXPECT_EQ(entry.status().type, fs::file_type::regular);
    EXPECT_EQ(entry.file_size(), 2u);
    EXPECT_TRUE(entry.is_hidden());
    const fs::directory_entry missing(fs::detail::make_out_of_iterator_entry(temp / "missing"));
    EXPECT_EQ(missing.status().type, fs::file_type::not_found); // not_found does not throw
    try {
        // A missing file is a valid answer for status() but not for a size, so the overload
        // without an error code throws.
        missing.file_size();
        FAIL() << "no exception";
    } catch (const fs::filesystem_error &error) {
        // rfind with start position 0 is a "begins with" test. The text after the path comes from
        // the system and is left unchecked.
        EXPECT_EQ(std::string(error.what()).rfind("file_size() failed: " + temp.utf8() + "/missing: ", 0), 0u);
    }
    EXPECT_THROW(missing.is_hidden(), fs::filesystem_error);
}

// A folder that cannot be opened when its turn comes is reported once, and the walk goes on past it.
TEST(RecursiveDirectoryIterator, AFolderThatVanishesIsReportedOnceAndPassedOver) {
    TempFolder temp;
    makeFolder(temp, "gone");
    temp.write("gone/f", "");
    makeFolder(temp, "next");
    temp.write("next/g", "");
    std::error_code ec;
    fs::recursive_directory_iterator it(temp.root(), ec);
    ASSERT_FALSE(ec);
    std::vector<std::string> seen;
    std::vector<std::error_code> errors;
    // The limit of 20 names stops a walk that keeps yielding new entries, so the test fails
    // instead of running on.
    while (!it.at_end() && seen.size() < 20) {
        const std::string relative = (*it).path().u8string().substr(temp.utf8().size() + 1);
        // The folder is deleted after it was yielded but before the increment that would enter it,
        // the very moment at which opening it must fail. On the repeated visit there is nothing
        // left to remove.
        if (relative == "gone") {
            boost::filesystem::remove_all(temp.utf8() + "/gone");
        }
        // After a failed increment the iterator still stands on the folder that failed.
        if (errors.empty() || seen.back() != relative) {
            seen.push_back(relative);
        }
        it.increment(ec);
        if (ec) {
            errors.push_back(ec);
        }
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value(), ENOENT);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"gone", "next", "next/g"}));
}
