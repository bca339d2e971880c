/*
 * Checks the path operations on the real disk, mostly in a TempFolder, and prepares or verifies
 * state with POSIX calls such as chmod, stat and utimensat so that the operations are not judged
 * by themselves alone. Many operations come in two forms: one reports through a std::error_code,
 * the other throws filesystem_error or, for questions such as exists, just answers. Copying and
 * renaming are also tried from a file on another device, where the system cannot simply relink the
 * file. Several answers differ from those of the in-memory filesystem, for example for sizes that
 * cannot be read and for removing a missing path.
 */
#include "shared/filesystem/operations.h"

#include "shared/filesystem/filesystem_error.h"
#include "support/shared_memory_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <boost/filesystem/file_status.hpp>
#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = zorvant::filesystem;
using fs::testing::TempFolder;

namespace {
// Test paths are written as UTF-8 text, while fs::path holds UTF-16, so they pass through the
// conversion.
fs::path P(const std::string &text) { return fs::u8path(text); }
} // namespace

TEST(Operations, StatusOfAMissingPathIsNotFoundWithENOENT) {
    // On the disk a missing path leaves ENOENT in the code next to the not_found type, and exists
    // passes it on. A caller that treats a set code as a failure has to allow for that.
    std::error_code ec;
    const fs::file_status status = fs::status(P("/nonexistent"), ec);
    EXPECT_EQ(status.type, fs::file_type::not_found);
    EXPECT_EQ(status.permissions, fs::perms::none);
    EXPECT_EQ(ec.value(), ENOENT);
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(P("/nonexistent"), ec));
    EXPECT_TRUE(ec);

    // The throwing form returns not_found rather than throwing.
    EXPECT_EQ(fs::status(P("/nonexistent")).type, fs::file_type::not_found);
    EXPECT_EQ(fs::symlink_status(P("/nonexistent")).type, fs::file_type::not_found);
}

TEST(Operations, StatusOfFilesFoldersAndLinks) {
    TempFolder temp;
    temp.write("f", "abc");
    // The link target is written as a full path, which is why read_symlink below returns the full
    // path of "f" and not just its name.
    ASSERT_EQ(::symlink((temp.utf8() + "/f").c_str(), (temp.utf8() + "/link").c_str()), 0);
    std::error_code ec;
    EXPECT_EQ(fs::status(temp / "f", ec).type, fs::file_type::regular);
    EXPECT_FALSE(ec);
    EXPECT_EQ(ec.category(), std::system_category());
    EXPECT_EQ(fs::status(temp.root(), ec).type, fs::file_type::directory);
    // status follows the link and reports the file behind it, whereas symlink_status reports the
    // link itself.
    EXPECT_EQ(fs::status(temp / "link", ec).type, fs::file_type::regular);
    EXPECT_EQ(fs::symlink_status(temp / "link", ec).type, fs::file_type::symlink);
    EXPECT_TRUE(fs::is_symlink(temp / "link", ec));
    EXPECT_TRUE(fs::is_regular_file(temp / "f", ec));
    EXPECT_TRUE(fs::is_directory(temp.root(), ec));
    EXPECT_EQ(fs::read_symlink(temp / "link", ec).u8string(), temp.utf8() + "/f");
    EXPECT_FALSE(ec);
    // Reading a link from something that is not one gives an empty path together with an error.
    EXPECT_TRUE(fs::read_symlink(temp / "f", ec).empty());
    EXPECT_TRUE(ec);
    // The swallowing forms.
    EXPECT_TRUE(fs::exists(temp / "f"));
    EXPECT_FALSE(fs::exists(temp / "nothing"));
    EXPECT_TRUE(fs::is_directory(temp.root()));
    EXPECT_FALSE(fs::is_regular_file(temp.root()));
}

TEST(Operations, FileSize) {
    TempFolder temp;
    temp.write("f", "12345");
    std::error_code ec;
    EXPECT_EQ(fs::file_size(temp / "f", ec), 5u);
    EXPECT_FALSE(ec);
    EXPECT_EQ(fs::file_size(temp / "f"), 5u);

    // A size that cannot be read is reported as the largest 64-bit value, so it cannot be mistaken
    // for an empty file. Folders count as such a case.
    EXPECT_EQ(fs::file_size(temp.root(), ec), ~uint64_t(0));
    EXPECT_EQ(ec, std::error_code(ENOTSUP, std::system_category()));

    EXPECT_EQ(fs::file_size(temp / "missing", ec), ~uint64_t(0));
    EXPECT_EQ(ec.value(), ENOENT);
    try {
        fs::file_size(temp / "missing");
        // FAIL records the failure and returns from the test; by default it throws nothing, so the
        // handler below does not swallow it.
        FAIL() << "no exception";
    } catch (const fs::filesystem_error &error) {
        // The message is built from the operation, the path and the system's own text, and the
        // exception also carries the code and the path separately.
        EXPECT_EQ(std::string(error.what()),
                  "file_size() failed: " + temp.utf8() + "/missing: No such file or directory");
        EXPECT_EQ(error.code().value(), ENOENT);
        EXPECT_EQ(error.path1().u8string(), temp.utf8() + "/missing");
    }
}

TEST(Operations, ThrowingFormsNameTheirOperation) {
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"last_write_time() failed", [] { fs::last_write_time(P("/nonexistent")); }},
        {"hard_link_count() failed", [] { fs::hard_link_count(P("/nonexistent")); }},
    };
    for (const auto &[message, call] : cases) {
        try {
            call();
            ADD_FAILURE() << message << ": no exception";
        } catch (const fs::filesystem_error &error) {
            // rfind with position 0 can match only at the start, so this tests for a prefix and
            // leaves the system's wording open.
            EXPECT_EQ(std::string(error.what()).rfind(message + ": /nonexistent: ", 0), 0u) << error.what();
        }
    }
}

TEST(Operations, LastWriteTimeIsWholeSeconds) {
    TempFolder temp;
    temp.write("f", "x");
    const std::string native = temp.utf8() + "/f";
    // The first entry is the access time and the second the modification time. Both lie 0.7
    // seconds past a whole second, so rounding to the nearest would give 1,600,000,001; the
    // expected value shows that the fraction is cut off.
    const struct timespec times[2] = {{1'600'000'000, 700'000'000}, {1'600'000'000, 700'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
    std::error_code ec;
    EXPECT_EQ(fs::last_write_time(temp / "f", ec), 1'600'000'000LL * fs::kTicksPerSecond);
    EXPECT_FALSE(ec);

    // The added 9,000,000 ticks are less than a second and do not survive the round trip.
    fs::last_write_time(temp / "f", 1'700'000'000LL * fs::kTicksPerSecond + 9'000'000, ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(fs::last_write_time(temp / "f", ec), 1'700'000'000LL * fs::kTicksPerSecond);

    // A failed query returns 0, which is also a valid time, so the error code has to be looked at.
    EXPECT_EQ(fs::last_write_time(temp / "missing", ec), 0);
    EXPECT_TRUE(ec);
}

TEST(Operations, CreateDirectory) {
    TempFolder temp;
    std::error_code ec;
    EXPECT_TRUE(fs::create_directory(temp / "a", ec));
    EXPECT_FALSE(ec);
    // False without an error means that the folder exists already, so the result alone does not
    // tell success from failure.
    EXPECT_FALSE(fs::create_directory(temp / "a", ec)); // there already
    EXPECT_FALSE(ec);
    EXPECT_FALSE(fs::create_directory(temp / "missing/b", ec));
    EXPECT_EQ(ec.value(), ENOENT);

    // chmod sets the mode exactly, while a mode given at creation is reduced by the umask. 0750
    // also differs from the usual 0755, so a folder made with default permissions would be
    // noticed.
    ASSERT_EQ(::chmod((temp.utf8() + "/a").c_str(), 0750), 0);
    EXPECT_TRUE(fs::create_directory(temp / "copy", temp / "a", ec));
    EXPECT_FALSE(ec);
    struct stat info {};
    ASSERT_EQ(::stat((temp.utf8() + "/copy").c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0750u); // the template's permissions

    EXPECT_TRUE(fs::create_directories(temp / "x/y/z", ec));
    EXPECT_FALSE(ec);
    // When the whole chain exists the answer is false without an error, whereas the in-memory
    // filesystem returns true.
    EXPECT_FALSE(fs::create_directories(temp / "x/y/z", ec));
    EXPECT_FALSE(ec);
}

TEST(Operations, RenameReplacesAndRemoveReportsWhatItDid) {
    TempFolder temp;
    temp.write("a", "new");
    temp.write("b", "old");
    std::error_code ec;
    fs::rename(temp / "a", temp / "b", ec);
    EXPECT_FALSE(ec);
    EXPECT_FALSE(fs::exists(temp / "a"));
    EXPECT_EQ(fs::file_size(temp / "b", ec), 3u);

    EXPECT_TRUE(fs::remove(temp / "b", ec));
    EXPECT_FALSE(ec);
    // Removing what is already gone is no error on the disk; false merely says that nothing was
    // removed.
    EXPECT_FALSE(fs::remove(temp / "b", ec));
    EXPECT_FALSE(ec);

    fs::rename(temp / "nothing", temp / "c", ec);
    EXPECT_EQ(ec.value(), ENOENT);
}

TEST(Operations, CopyFile) {
    TempFolder temp;
    temp.write("a", "source");
    temp.write("b", "x");
    std::error_code ec;
    EXPECT_FALSE(fs::copy_file(temp / "a", temp / "b", fs::copy_options::none, ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_TRUE(fs::copy_file(temp / "a", temp / "b", fs::copy_options::overwrite_existing, ec));
    EXPECT_FALSE(ec);
    // Six bytes are the length of "source", so the one-byte target was replaced.
    EXPECT_EQ(fs::file_size(temp / "b", ec), 6u);
    EXPECT_TRUE(fs::copy_file(temp / "a", temp / "c", fs::copy_options::recursive, ec)); // other bits ignored
}

namespace {

// A file on another device than the temporary folder, named as a filesystem path.
class SharedMemoryFile : public zorvant::testing::SharedMemoryFile {
public:
    // The base class has the same name in another namespace, so it is written out in full; the
    // short name would mean this class itself.
    SharedMemoryFile(const TempFolder &temp, const std::string &content)
        : zorvant::testing::SharedMemoryFile(temp.utf8(), content) {}
    fs::path path() const { return fs::u8path(utf8()); }
};

// Reads the whole file with a plain stream, independent of the operations under test. A file that
// cannot be opened gives an empty string.
std::string readAll(const fs::path &p) {
    std::ifstream file(p.u8string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Counts the direct entries of the folder without descending. Names with a leading dot are
// included, so a leftover temporary copy would raise the count.
size_t entryCount(const TempFolder &temp) {
    size_t count = 0;
    for (boost::filesystem::directory_iterator it(temp.utf8()), end; it != end; ++it) {
        ++count;
    }
    return count;
}

} // namespace

TEST(Operations, CopyFileAcrossDevices) {
    TempFolder temp;
    SharedMemoryFile source(temp, "across devices");
    // The test makes sense only if the source really lies on another device; otherwise it is
    // skipped and not counted as passed.
    if (!source.available()) {
        GTEST_SKIP() << "/dev/shm is not a device of its own here";
    }
    // An unusual mode on the source lets the check below show that the new file takes over its
    // permissions.
    ASSERT_EQ(::chmod(source.utf8().c_str(), 0640), 0);
    std::error_code ec;
    EXPECT_TRUE(fs::copy_file(source.path(), temp / "new", fs::copy_options::none, ec));
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(readAll(temp / "new"), "across devices");
    struct stat info {};
    ASSERT_EQ(::stat((temp.utf8() + "/new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // An existing target is refused untouched, or replaced whole with overwrite_existing.
    temp.write("old", "old content");
    // The target starts with 0600, so finding 0640 after the overwrite proves that the source's
    // permissions came along with the content.
    ASSERT_EQ(::chmod((temp.utf8() + "/old").c_str(), 0600), 0);
    EXPECT_FALSE(fs::copy_file(source.path(), temp / "old", fs::copy_options::none, ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(readAll(temp / "old"), "old content");
    EXPECT_TRUE(fs::copy_file(source.path(), temp / "old", fs::copy_options::overwrite_existing, ec));
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(readAll(temp / "old"), "across devices");
    ASSERT_EQ(::stat((temp.utf8() + "/old").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // Failures leave nothing behind: a folder in the way and a missing target folder.
    ASSERT_TRUE(fs::create_directory(temp / "folder", ec));
    // overwrite_existing applies to files: a folder of that name makes the copy fail and has to
    // survive it.
    EXPECT_FALSE(fs::copy_file(source.path(), temp / "folder", fs::copy_options::overwrite_existing, ec));
    EXPECT_TRUE(ec);
    EXPECT_TRUE(fs::is_directory(temp / "folder"));
    EXPECT_FALSE(fs::copy_file(source.path(), temp / "missing/new", fs::copy_options::none, ec));
    EXPECT_EQ(ec.value(), ENOENT);
    EXPECT_EQ(entryCount(temp), 3u); // new, old, folder: no temporary copy is left
}

TEST(Operations, RenameAcrossDevicesMovesTheFileWithItsTime) {
    TempFolder temp;
    SharedMemoryFile source(temp, "moved");
    if (!source.available()) {
        GTEST_SKIP() << "/dev/shm is not a device of its own here";
    }
    // The system's rename refuses to cross devices, so the file has to be copied and the source
    // removed. This old time would be lost if the copy kept its time of creation, which the last
    // check would show.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.utf8().c_str(), times, 0), 0);
    temp.write("target", "replaced");
    std::error_code ec;
    fs::rename(source.path(), temp / "target", ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_FALSE(fs::exists(source.path()));
    EXPECT_EQ(readAll(temp / "target"), "moved");
    EXPECT_EQ(fs::last_write_time(temp / "target", ec), 1000000000 * fs::kTicksPerSecond);
}

TEST(OperationsDeathTest, CopyFileRefusesSkipAndUpdate) {
    // EXPECT_DEATH runs the call in a child process and looks for the text in its error output.
    // These options end the program instead of setting ec, which is why the in-memory test passes
    // update_existing to the filesystem directly.
    std::error_code ec;
    EXPECT_DEATH(fs::copy_file(P("/a"), P("/b"), fs::copy_options::skip_existing, ec), "skip_existing");
    EXPECT_DEATH(fs::copy_file(P("/a"), P("/b"), fs::copy_options::update_existing, ec), "update_existing");
}

TEST(Operations, Equivalent) {
    TempFolder temp;
    temp.write("a", "x");
    // A hard link is a second name for the same file, so it must compare as equivalent. "b" has
    // the same content but is a file of its own, and content does not count.
    ASSERT_EQ(::link((temp.utf8() + "/a").c_str(), (temp.utf8() + "/hard").c_str()), 0);
    temp.write("b", "x");
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(temp / "a", temp / "hard", ec));
    EXPECT_TRUE(fs::equivalent(temp / "a", temp / "./a", ec));
    EXPECT_FALSE(fs::equivalent(temp / "a", temp / "b", ec));
    EXPECT_FALSE(ec);
    EXPECT_FALSE(fs::equivalent(temp / "a", temp / "missing", ec)); // one missing: no error
    EXPECT_FALSE(ec);
    EXPECT_FALSE(fs::equivalent(temp / "missing", temp / "gone", ec)); // both: error
    EXPECT_TRUE(ec);
    // The two links are "a" and "hard".
    EXPECT_EQ(fs::hard_link_count(temp / "a", ec), 2u);
}

TEST(Operations, PermissionsKeepOnlyTheReadOnlyMeaning) {
    TempFolder temp;
    temp.write("f", "x");
    const std::string native = temp.utf8() + "/f";
    // The group gets write permission as well, so the steps below can show what happens to it.
    ASSERT_EQ(::chmod(native.c_str(), 0664), 0);
    std::error_code ec;
    // Whether a write bit is given is what counts; the other bits are not applied literally.
    // Taking the write bits from 0664 leaves 0444, so group and others can still read.
    fs::permissions(temp / "f", fs::perms::owner_read, ec); // no write bit: read-only
    EXPECT_FALSE(ec);
    struct stat info {};
    ASSERT_EQ(::stat(native.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_TRUE(fs::is_read_only(temp / "f", ec));

    // Adding owner write to 0444 gives 0644. The group's earlier write permission does not come
    // back, so the two calls do not undo each other.
    fs::permissions(temp / "f", fs::perms::owner_write, ec); // grants owner write, keeps reading
    ASSERT_EQ(::stat(native.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_FALSE(fs::is_read_only(temp / "f", ec));

    ASSERT_EQ(::chmod(native.c_str(), 0444), 0);
    EXPECT_TRUE(fs::clear_read_only(temp / "f", ec));
    EXPECT_FALSE(fs::is_read_only(temp / "f", ec));
    // False with an error here: there must be a file whose flag can be cleared.
    EXPECT_FALSE(fs::clear_read_only(temp / "missing", ec));
    EXPECT_TRUE(ec);
}

TEST(Operations, HiddenMeansALeadingDot) {
    TempFolder temp;
    temp.write(".hidden", "");
    temp.write("shown", "");
    std::error_code ec;
    EXPECT_TRUE(fs::is_hidden(temp / ".hidden", ec));
    EXPECT_FALSE(ec);
    EXPECT_FALSE(fs::is_hidden(temp / "shown", ec));
    // The name "." starts with a dot but stands for the folder itself, so it does not count as
    // hidden.
    EXPECT_FALSE(fs::is_hidden(temp / ".", ec));
    // The file has to exist before its name is judged, so even a dotted name gives false and
    // ENOENT.
    EXPECT_FALSE(fs::is_hidden(temp / ".missing", ec));
    EXPECT_EQ(ec.value(), ENOENT);

    // Only the name hides a file here: asking for what the name already says succeeds.
    EXPECT_TRUE(fs::set_hidden(temp / ".hidden", true, ec));
    EXPECT_FALSE(ec);
    EXPECT_TRUE(fs::set_hidden(temp / "shown", false, ec));
    // Hiding "shown" would need another name, and set_hidden does not rename, so the request is
    // refused.
    EXPECT_FALSE(fs::set_hidden(temp / "shown", true, ec));
    EXPECT_EQ(ec, std::errc::operation_not_supported);
    // Even a request that the name already satisfies fails when the file is missing.
    EXPECT_FALSE(fs::set_hidden(temp / "missing", false, ec));
    EXPECT_EQ(ec.value(), ENOENT);
}

TEST(Operations, ResizeFile) {
    TempFolder temp;
    temp.write("f", "abcdef");
    std::error_code ec;
    fs::resize_file(temp / "f", 2, ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(readAll(temp / "f"), "ab");
    // Growing from 2 to 4 fills the new space with zero bytes. The explicit length keeps them in
    // the expected string.
    fs::resize_file(temp / "f", 4, ec);
    EXPECT_EQ(readAll(temp / "f"), std::string("ab\0\0", 4));
    fs::resize_file(temp / "missing", 1, ec);
    EXPECT_EQ(ec.value(), ENOENT);
}

TEST(Operations, AbsolutePaths) {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    ASSERT_FALSE(ec);
    EXPECT_TRUE(current.is_absolute());
    // A path that is already absolute comes back as it is, including its "..".
    EXPECT_EQ(fs::absolute(P("/x/../y"), ec).u8string(), "/x/../y"); // unchanged
    EXPECT_EQ(fs::absolute(P("a/b"), ec), current / P("a/b"));
    EXPECT_EQ(fs::absolute(P("a"), P("/base"), ec).u8string(), "/base/a");
    // With an empty base the current folder is used and the dots are worked out: "a/./b/../c"
    // loses "." and "b/..", leaving "a/c".
    EXPECT_EQ(fs::absolute(P("a/./b/../c"), fs::path(), ec), current / P("a/c")); // the full path name
    // A relative base is itself placed below the current folder first.
    EXPECT_EQ(fs::detail::absolute_from(P("a"), P("rel"), ec), current / P("rel/a"));
}

TEST(Operations, SameRootAndShortcuts) {
    std::error_code ec;
    EXPECT_TRUE(fs::has_same_root(P("/a/b"), P("/c"), ec));
    // Both paths begin with a slash, but "//<m>" is a root name of its own and differs from the
    // plain root.
    EXPECT_FALSE(fs::has_same_root(P("/a"), P("//<m>/a"), ec));
    // The doubled slash after "//srv" does not make a different root.
    EXPECT_TRUE(fs::has_same_root(P("//srv/a"), P("//srv//b"), ec));
    EXPECT_TRUE(fs::detail::resolve_shortcut(P("/x.lnk"), ec).empty());
    EXPECT_EQ(ec, std::errc::not_supported);
}

TEST(Operations, APathThatIsNotUtf16NamesNoFile) {
    // 0xD800 is the first half of a surrogate pair without its second half, so it has no valid
    // UTF-8 form to pass to the system. The type is none and not not_found, because the disk could
    // not be asked.
    const fs::path bad(u"/tmp/\xD800");
    std::error_code ec;
    EXPECT_EQ(fs::status(bad, ec).type, fs::file_type::none);
    EXPECT_EQ(ec, std::errc::illegal_byte_sequence);
    EXPECT_EQ(fs::file_size(bad, ec), ~uint64_t(0));
    EXPECT_EQ(ec, std::errc::illegal_byte_sequence);
    EXPECT_FALSE(fs::remove(bad, ec));
    EXPECT_EQ(ec, std::errc::illegal_byte_sequence);
}

TEST(Operations, BoostStatusConversionTable) {
    // The right column holds the numeric values of Boost's file types, checked in both directions.
    // 10 follows 8 because 9 is the reparse point, which has no type of its own here.
    const std::vector<std::pair<fs::file_type, int>> table = {
        {fs::file_type::none, 0},      {fs::file_type::not_found, 1}, {fs::file_type::regular, 2},
        {fs::file_type::directory, 3}, {fs::file_type::symlink, 4},   {fs::file_type::block, 5},
        {fs::file_type::character, 6}, {fs::file_type::fifo, 7},      {fs::file_type::socket, 8},
        {fs::file_type::unknown, 10},
    };
    for (const auto &[mine, theirs] : table) {
        EXPECT_EQ(fs::detail::to_boost_file_type(mine), theirs);
        EXPECT_EQ(fs::detail::from_boost_file_type(theirs), mine);
    }
    EXPECT_EQ(fs::detail::from_boost_file_type(9), fs::file_type::unknown); // reparse point
    // A number outside the table becomes unknown as well, so the conversion has an answer for
    // values it does not list.
    EXPECT_EQ(fs::detail::from_boost_file_type(42), fs::file_type::unknown);
    // A round trip has to keep both the type and the permissions.
    const fs::file_status status(fs::file_type::regular, fs::perms(0640));
    EXPECT_EQ(fs::detail::from_boost_file_status(fs::detail::to_boost_file_status(status)), status);
}

TEST(Operations, RemoveAllTakesReadOnlyFoldersToo) {
    TempFolder temp;
    ASSERT_EQ(::mkdir((temp.utf8() + "/tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((temp.utf8() + "/tree/sub").c_str(), 0755), 0);
    temp.write("tree/sub/f", "x");
    temp.write("tree/g", "y");
    // The folder is made read-only after its file is written, since nothing can be created in it
    // afterwards. Deleting "f" needs write permission on "sub", so remove_all has to restore it
    // first, unless the test runs as root.
    ASSERT_EQ(::chmod((temp.utf8() + "/tree/sub").c_str(), 0555), 0);
    std::error_code ec;
    // Four entries are counted: "tree", "sub", "f" and "g".
    EXPECT_EQ(fs::remove_all(temp / "tree", ec), 4u);
    EXPECT_FALSE(ec);
    EXPECT_FALSE(fs::exists(temp / "tree"));
    // A second call finds nothing, which counts as 0 and is no error.
    EXPECT_EQ(fs::remove_all(temp / "tree", ec), 0u);
    EXPECT_FALSE(ec);
    temp.write("file", "z");
    // The path may also name a single file, which counts as 1.
    EXPECT_EQ(fs::remove_all(temp / "file", ec), 1u);
}
