/*
 * Checks which entries list_directory returns and in what order. Sorting is tested on an in-memory
 * filesystem, where sizes and times can be set exactly, while hidden files, recursion, filters and
 * links are tested on real temporary folders. Those results are sorted by the test itself, because
 * a listing without a sort option has no fixed order. Entries are compared by file name alone, so
 * the names within one tree must differ to be told apart.
 */
#include "shared/filesystem/list_directory.h"

#include "shared/filesystem/canonical.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/memory_vfs.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "test_support.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace zorvant::filesystem {
namespace {

using testing::TempFolder;

std::vector<std::string> names(const std::vector<directory_entry> &entries) {
    std::vector<std::string> result;
    for (const directory_entry &entry : entries) {
        result.push_back(entry.path().filename().u8string());
    }
    return result;
}

std::vector<std::string> sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
}

// Sorting works on entries of any filesystem; the in-memory one lets sizes and times be set exactly.
class ListingOrder : public ::testing::Test {
protected:
    // Registered anew for every test and removed in TearDown, so files of one test are not seen by
    // the next.
    void SetUp() override { ASSERT_TRUE(register_filesystem(path(u"//<mem>"), std::make_unique<MemoryFilesystem>())); }
    void TearDown() override { unregister_filesystem(path(u"//<mem>")); }

    void file(const char *name, size_t size, file_time_type time) {
        const path p = path(u"//<mem>/") / u8path(name);
        std::error_code ec;
        File f(p);
        f.open(std::ios_base::out, ec) << std::string(size, 'x');
        f.close(ec);
        // The time is set after closing, since writing the content could otherwise replace it.
        last_write_time(p, time, ec);
    }

    std::vector<std::string> list(list_options flags) {
        std::error_code ec;
        auto entries = list_directory(path(u"//<mem>/"), flags, ListFilter(), ec);
        EXPECT_FALSE(ec) << ec.message();
        return names(entries);
    }
};

// The sizes are c 1, B 2, a 3 and the times B -20, a 10, c 30, so size and time give different
// orders. Names are compared by code unit, which puts "B" before "a". When two sort options are
// combined, one key alone decides: path with size gives B, a, c, as path does, and descending size
// with time gives a, B, c, as descending size does.
TEST_F(ListingOrder, FirstSortBitChoosesTheKey) {
    file("c", 1, 30);
    file("a", 3, 10);
    file("B", 2, -20);
    struct Case {
        list_options flags;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {list_options::sort_by_path, {"B", "a", "c"}},
        {list_options::sort_by_path_descending, {"c", "a", "B"}},
        {list_options::sort_by_size, {"c", "B", "a"}},
        {list_options::sort_by_size_descending, {"a", "B", "c"}},
        {list_options::sort_by_time, {"B", "a", "c"}},
        {list_options::sort_by_time_descending, {"c", "a", "B"}},
        {list_options::sort_by_path | list_options::sort_by_size, {"B", "a", "c"}},
        {list_options::sort_by_size_descending | list_options::sort_by_time, {"a", "B", "c"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(list(c.flags), c.expected) << uint32_t(c.flags);
    }
}

TEST_F(ListingOrder, EntriesWithoutImplementationCountAsZero) {
    file("a", 3, 10);
    std::error_code ec;
    std::vector<directory_entry> entries = list_directory(path(u"//<mem>/"), ec);
    // A default-constructed entry has neither path nor size. It sorts as size 0, before the 3
    // bytes of "a", and as an empty path, which comes last in descending order.
    entries.emplace_back();
    sort_entries(list_options::sort_by_size, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].path().empty());
    sort_entries(list_options::sort_by_path_descending, entries);
    EXPECT_TRUE(entries[1].path().empty());
}

// A folder ranks above any file size, so "sub" follows the 100 bytes of "big" when ascending and
// leads when descending.
TEST(ListDirectory, RealFoldersSortAsTheLargestSize) {
    TempFolder temp;
    temp.write("big", std::string(100, 'x'));
    temp.write("small", "x");
    boost::filesystem::create_directory(temp.utf8() + "/sub");
    std::error_code ec;
    EXPECT_EQ(names(list_directory(temp.root(), list_options::sort_by_size, ListFilter(), ec)),
              (std::vector<std::string>{"small", "big", "sub"}));
    EXPECT_EQ(names(list_directory(temp.root(), list_options::sort_by_size_descending, ListFilter(), ec)),
              (std::vector<std::string>{"sub", "big", "small"}));
}

TEST(ListDirectory, HiddenFoldersRecursionAndFilter) {
    TempFolder temp;
    temp.write("top.txt", "1");
    temp.write(".hidden", "1");
    boost::filesystem::create_directories(temp.utf8() + "/sub/deeper");
    boost::filesystem::create_directories(temp.utf8() + "/.secret");
    temp.write("sub/inner.txt", "1");
    temp.write("sub/deeper/deep.txt", "1");
    temp.write(".secret/in-secret.txt", "1");
    std::error_code ec;

    EXPECT_EQ(sorted(names(list_directory(temp.root(), ec))), (std::vector<std::string>{"sub", "top.txt"}));
    EXPECT_EQ(sorted(names(list_directory(temp.root(), list_options::include_hidden, ListFilter(), ec))),
              (std::vector<std::string>{".hidden", ".secret", "sub", "top.txt"}));
    // The file inside ".secret" is absent because a hidden folder that is left out of the result
    // is not walked into either.
    EXPECT_EQ(sorted(names(list_directory(temp.root(), list_options::recurse, ListFilter(), ec))),
              (std::vector<std::string>{"deep.txt", "deeper", "inner.txt", "sub", "top.txt"}));
    // Skipped folders are not tested for being hidden, so a hidden folder is walked into then.
    EXPECT_EQ(sorted(names(
                  list_directory(temp.root(), list_options::recurse | list_options::skip_folders, ListFilter(), ec))),
              (std::vector<std::string>{"deep.txt", "in-secret.txt", "inner.txt", "top.txt"}));

    // The filter sees the native canonical path.
    const path expectedParent = canonical(temp.root(), ec);
    std::vector<path> filtered;
    const auto onlyText = [&](const path &p) {
        filtered.push_back(p);
        return p.extension().native() == u".txt";
    };
    // The filter turns down "sub" and "deeper", yet the files inside them are found: a rejected
    // folder is left out of the result but still walked.
    EXPECT_EQ(sorted(names(list_directory(temp.root(), list_options::recurse, onlyText, ec))),
              (std::vector<std::string>{"deep.txt", "inner.txt", "top.txt"}));
    for (const path &p : filtered) {
        EXPECT_EQ(p.native().rfind(expectedParent.native(), 0), 0u) << p.u8string();
    }
}

TEST(ListDirectory, FolderReachedTwiceThroughLinksIsEnteredOnce) {
    TempFolder temp;
    boost::filesystem::create_directories(temp.utf8() + "/real");
    temp.write("real/f.txt", "1");
    // "link" and "real" lead to the same folder. Which one is listed first is up to the system, so
    // the test does not say through which of them f.txt is found.
    boost::filesystem::create_directory_symlink(temp.utf8() + "/real", temp.utf8() + "/link");
    std::error_code ec;
    const auto found = names(list_directory(temp.root(), list_options::recurse, ListFilter(), ec));
    EXPECT_FALSE(ec);
    EXPECT_EQ(std::count(found.begin(), found.end(), "f.txt"), 1) << found.size();
    // The three entries are real, link and a single f.txt: the second way in is still listed, just
    // not entered.
    EXPECT_EQ(found.size(), 3u);
}

TEST(ListDirectory, MissingFolderGivesTheWalkError) {
    TempFolder temp;
    std::error_code ec;
    // A walk that cannot start gives an empty list, so the error code is what tells it from an
    // empty folder.
    EXPECT_TRUE(list_directory(temp / "missing", ec).empty());
    EXPECT_TRUE(ec);
}

} // namespace
} // namespace zorvant::filesystem
