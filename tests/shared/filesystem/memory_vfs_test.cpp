/*
 * Drives an in-memory filesystem through the same free operations, File objects, iterators and
 * trash functions that take ordinary paths. The fixture registers a new MemoryFilesystem under the
 * root "//<mem>" before a test and unregisters it afterwards, so a path built with mem() is
 * dispatched to it by its root. Calls made directly on mMemory take the inner path instead, such
 * as u"/x". One std::error_code is usually reused through a test, so a check of it concerns the
 * latest call that received it, and the order of the lines matters.
 */
#include "shared/filesystem/memory_vfs.h"

#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/trash.h"
#include "shared/filesystem/vfs_dispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace zorvant::filesystem {
namespace {

// Every test gets a fresh in-memory filesystem at "//<mem>" and reaches it through the operations,
// as the rest of the program does.
class MemoryVfs : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration takes over the unique_ptr and leaves made null, so the raw pointer has to
        // be fetched before the move.
        auto made = std::make_unique<MemoryFilesystem>();
        mMemory = made.get();
        ASSERT_TRUE(register_filesystem(path(u"//<mem>"), std::move(made)));
    }
    // The next SetUp registers the same root name and asserts that this works, so the name is
    // given back here. mMemory must not be used after this point.
    void TearDown() override { unregister_filesystem(path(u"//<mem>")); }

    // Inner paths start with a slash, yet the join keeps the root in front: "/x" becomes
    // "//<mem>/x". std::filesystem would let the absolute right side replace the left one.
    static path mem(const char *inner) { return path(u"//<mem>") / u8path(inner); }

    // Creates a file with the given content. A failing ASSERT leaves this helper but not the
    // calling test, which then goes on without the file.
    void write(const char *inner, const std::string &content) {
        File file(mem(inner));
        std::error_code ec;
        std::iostream &stream = file.open(std::ios_base::out, ec);
        ASSERT_FALSE(ec) << inner << ": " << ec.message();
        stream << content;
        // Closing is what hands the content to the node, so its error code is checked as well as
        // that of open.
        file.close(ec);
        ASSERT_FALSE(ec);
    }

    // Returns the tree as text, with name, time and size for files. Comparing two dumps shows
    // whether a refused call changed the tree, but file contents are not part of the text.
    std::string dump() const {
        std::ostringstream text;
        mMemory->dump(text);
        return text.str();
    }

    // Points into the object handed over to the registration and does not own it.
    MemoryFilesystem *mMemory = nullptr;
};

// A default error_code has value 0 and the system category. Comparing with it checks the category
// too, which is stricter than testing that ec is false.
const std::error_code kCleared;

// Gives a code of the generic category. Two error_codes are equal only if both value and category
// match, so a system code with the same number would fail these tests.
std::error_code code(std::errc value) { return std::make_error_code(value); }

TEST_F(MemoryVfs, StatusSizeAndTimesOfFilesFoldersAndMissingPaths) {
    write("/file.txt", "12345");
    std::error_code ec;
    ASSERT_TRUE(create_directory(mem("/sub"), ec));

    EXPECT_EQ(status(mem("/file.txt"), ec).type, file_type::regular);
    EXPECT_EQ(ec, kCleared);
    EXPECT_EQ(status(mem("/sub"), ec).type, file_type::directory);
    EXPECT_EQ(file_size(mem("/file.txt"), ec), 5u);
    EXPECT_EQ(file_size(mem("/sub"), ec), 0u);
    EXPECT_EQ(hard_link_count(mem("/file.txt"), ec), 1u);

    // Not found answers with a cleared code, also through a file; the size query says why.
    for (const char *missing : {"/nothing", "/file.txt/x"}) {
        // A stale error is planted first, so the check below proves that status clears the code
        // and does not merely leave it alone.
        ec = code(std::errc::io_error);
        EXPECT_EQ(status(mem(missing), ec), file_status(file_type::not_found, perms::unknown)) << missing;
        EXPECT_EQ(ec, kCleared) << missing;
    }
    // The size of a missing path is 0, the same as for a folder or an empty file, so the error
    // code is needed to tell them apart.
    EXPECT_EQ(file_size(mem("/nothing"), ec), 0u);
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
    // Here the parent exists but is a file, which gives a different error from a name that is
    // simply missing.
    file_size(mem("/file.txt/x"), ec);
    EXPECT_EQ(ec, code(std::errc::not_a_directory));

    last_write_time(mem("/file.txt"), 123 * kTicksPerSecond, ec);
    EXPECT_EQ(ec, kCleared);
    EXPECT_EQ(last_write_time(mem("/file.txt"), ec), 123 * kTicksPerSecond);
    EXPECT_EQ(last_write_time(mem("/nothing"), ec), 0);
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));

    // Both spellings lead to one node. If one of the two paths is missing, the answer is false
    // with an error, whereas the disk paths in operations_test.cpp give no error then.
    EXPECT_TRUE(equivalent(mem("/sub/../file.txt"), mem("/file.txt"), ec));
    EXPECT_FALSE(equivalent(mem("/file.txt"), mem("/nothing"), ec));
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
}

TEST_F(MemoryVfs, CreateDirectoryAndDirectories) {
    write("/file", "x");
    std::error_code ec;
    struct Case {
        const char *path;
        bool result;
        std::error_code error;
    };
    // The cases share one tree and run in order: the first creates "/a", so the second finds it
    // and returns false without an error. A missing parent is reported as not_a_directory, just
    // like a parent that is a file.
    const Case cases[] = {
        {"/a", true, kCleared},
        {"/a", false, kCleared},
        {"/missing/b", false, code(std::errc::not_a_directory)},
        {"/file/b", false, code(std::errc::not_a_directory)},
        {"/file", false, code(std::errc::file_exists)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(create_directory(mem(c.path), ec), c.result) << c.path;
        EXPECT_EQ(ec, c.error) << c.path;
    }

    EXPECT_TRUE(create_directories(mem("/x/y/z"), ec));
    EXPECT_EQ(status(mem("/x/y/z"), ec).type, file_type::directory);
    // Repeating the call still returns true although there is nothing left to create; the equal
    // dumps show that the existing folders were kept as they were.
    const std::string before = dump();
    EXPECT_TRUE(create_directories(mem("/x/y/z"), ec));
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(create_directories(mem("/file/q"), ec));
    EXPECT_EQ(ec, code(std::errc::not_a_directory));
}

TEST_F(MemoryVfs, RemoveAndRemoveAll) {
    std::error_code ec;
    create_directories(mem("/d/e"), ec);
    write("/d/e/f", "1");
    EXPECT_FALSE(remove(mem("/d/e"), ec));
    EXPECT_EQ(ec, code(std::errc::directory_not_empty));
    // Removing a missing path is an error for remove, while remove_all treats it as done and
    // counts 0.
    EXPECT_FALSE(remove(mem("/nothing"), ec));
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(remove_all(mem("/nothing"), ec), 0u);
    EXPECT_EQ(ec, kCleared);

    // The count includes the starting folder: "/d/e" and the file "f" in it make 2. The parent
    // "/d" stays and is empty now, so the plain remove below succeeds.
    EXPECT_EQ(remove_all(mem("/d/e"), ec), 2u);
    EXPECT_EQ(ec, kCleared);
    EXPECT_EQ(status(mem("/d/e"), ec).type, file_type::not_found);
    EXPECT_TRUE(remove(mem("/d"), ec));
    EXPECT_EQ(status(mem("/d"), ec).type, file_type::not_found);
}

TEST_F(MemoryVfs, RenameFilesAndFolders) {
    std::error_code ec;
    create_directories(mem("/full/inner"), ec);
    create_directories(mem("/empty"), ec);
    write("/a.txt", "aaa");
    write("/b.txt", "b");

    // These four renames must fail, because the later steps still need the sources. An existing
    // folder is not replaced even when it is empty, and the error depends on the kinds of both
    // sides.
    rename(mem("/full"), mem("/empty"), ec);
    EXPECT_EQ(ec, code(std::errc::directory_not_empty));
    rename(mem("/a.txt"), mem("/empty"), ec);
    EXPECT_EQ(ec, code(std::errc::not_supported));
    rename(mem("/full"), mem("/a.txt"), ec);
    EXPECT_EQ(ec, code(std::errc::not_a_directory));
    rename(mem("/nothing"), mem("/x"), ec);
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));

    // A file may replace a file: "/b.txt" grows from 1 byte to the 3 bytes of "aaa".
    rename(mem("/a.txt"), mem("/b.txt"), ec);
    EXPECT_EQ(ec, kCleared);
    EXPECT_EQ(status(mem("/a.txt"), ec).type, file_type::not_found);
    EXPECT_EQ(file_size(mem("/b.txt"), ec), 3u);
    // Source and target are the same node here. Dropping the target before the move would lose the
    // file, so the size is checked again.
    rename(mem("/b.txt"), mem("/b.txt"), ec);
    EXPECT_EQ(ec, kCleared);
    EXPECT_EQ(file_size(mem("/b.txt"), ec), 3u);

    // The folder moves with its contents, so "inner" has to be reachable under the new path.
    rename(mem("/full"), mem("/empty/moved"), ec);
    EXPECT_EQ(ec, kCleared);
    EXPECT_EQ(status(mem("/empty/moved/inner"), ec).type, file_type::directory);

    // Moving a folder below itself would cut the whole subtree off the tree.
    const std::string before = dump();
    rename(mem("/empty"), mem("/empty/moved/inner/again"), ec);
    EXPECT_EQ(ec, code(std::errc::invalid_argument));
    EXPECT_EQ(dump(), before);
}

TEST_F(MemoryVfs, MoveToTrashNumbersRepeatedNames) {
    std::error_code ec;
    // The two contents differ in length, 3 and 4 bytes, so the sizes below tell which file got the
    // plain name and which the suffix.
    write("/x.txt", "one");
    EXPECT_TRUE(move_to_trash(mem("/x.txt"), ec));
    EXPECT_EQ(ec, kCleared);
    write("/x.txt", "two!");
    EXPECT_TRUE(move_to_trash(mem("/x.txt"), ec));
    EXPECT_EQ(file_size(mem("/.trash/x.txt"), ec), 3u);
    EXPECT_EQ(file_size(mem("/.trash/x.txt-1"), ec), 4u);
    EXPECT_EQ(status(mem("/x.txt"), ec).type, file_type::not_found);

    // The plain name and the suffixes 1 to 32 are tried; the 34th file of a name finds no place.
    for (int i = 3; i <= 33; ++i) {
        write("/x.txt", "n");
        ASSERT_TRUE(move_to_trash(mem("/x.txt"), ec)) << i;
    }
    write("/x.txt", "last");
    // A refused move must leave the file where it was, still with the 4 bytes of "last".
    EXPECT_FALSE(move_to_trash(mem("/x.txt"), ec));
    EXPECT_EQ(ec, code(std::errc::operation_would_block));
    EXPECT_EQ(file_size(mem("/x.txt"), ec), 4u);
}

TEST_F(MemoryVfs, CopyFileKeepsTheSourceTime) {
    std::error_code ec;
    write("/new.txt", "newer");
    write("/old.txt", "old");
    // The times are set after both files are written, since writing stamps a time of its own.
    // "/new.txt" gets 200 seconds and "/old.txt" 100, which the update checks below depend on.
    last_write_time(mem("/new.txt"), 200 * kTicksPerSecond, ec);
    last_write_time(mem("/old.txt"), 100 * kTicksPerSecond, ec);

    EXPECT_TRUE(copy_file(mem("/new.txt"), mem("/copy.txt"), copy_options::none, ec));
    EXPECT_EQ(last_write_time(mem("/copy.txt"), ec), 200 * kTicksPerSecond);
    EXPECT_FALSE(copy_file(mem("/new.txt"), mem("/old.txt"), copy_options::none, ec));
    EXPECT_EQ(ec, code(std::errc::file_exists));
    EXPECT_FALSE(copy_file(mem("/nothing"), mem("/x"), copy_options::none, ec));
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
    EXPECT_FALSE(copy_file(mem("/new.txt"), mem("/nothing/x"), copy_options::none, ec));
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));

    // update_existing is refused by the operation's own check, so it is tried on the filesystem.
    EXPECT_FALSE(mMemory->copy_file(u"/old.txt", u"/new.txt", copy_options::update_existing, ec));
    EXPECT_EQ(ec, kCleared);
    EXPECT_EQ(file_size(mem("/new.txt"), ec), 5u);
    EXPECT_TRUE(mMemory->copy_file(u"/new.txt", u"/old.txt", copy_options::update_existing, ec));
    EXPECT_EQ(file_size(mem("/old.txt"), ec), 5u);
    EXPECT_TRUE(copy_file(mem("/copy.txt"), mem("/old.txt"), copy_options::overwrite_existing, ec));
    EXPECT_EQ(ec, kCleared);
}

TEST_F(MemoryVfs, FileStreamsThroughTheFileObject) {
    std::error_code ec;
    File created(mem("/made.txt"));
    std::iostream &out = created.open(std::ios_base::out, ec);
    ASSERT_EQ(ec, kCleared);
    out << "hello";
    // Written bytes reach the node only when the file is closed.
    EXPECT_EQ(file_size(mem("/made.txt"), ec), 0u);
    created.close(ec);
    EXPECT_EQ(ec, kCleared);
    EXPECT_EQ(file_size(mem("/made.txt"), ec), 5u);
    EXPECT_GT(last_write_time(mem("/made.txt"), ec), 0);
    EXPECT_EQ(read_file(mem("/made.txt")), "hello");

    File appended(mem("/made.txt"));
    // Append mode keeps the 5 bytes already there. The error code of this open is overwritten by
    // close, so the content check has to reveal a failure.
    appended.open(std::ios_base::app, ec) << " world";
    appended.close(ec);
    EXPECT_EQ(read_file(mem("/made.txt")), "hello world");

    create_directory(mem("/folder"), ec);
    struct Case {
        const char *path;
        std::ios_base::openmode mode;
        std::error_code error;
    };
    // Opening for reading and writing does not create a missing file, unlike out alone. Append
    // together with truncate is a contradictory mode and is refused even for an existing file.
    const Case failures[] = {
        {"/missing.txt", std::ios_base::in | std::ios_base::out, code(std::errc::no_such_file_or_directory)},
        {"/missing.txt", std::ios_base::in, code(std::errc::no_such_file_or_directory)},
        {"/made.txt", std::ios_base::app | std::ios_base::trunc, code(std::errc::io_error)},
        {"/folder", std::ios_base::in, code(std::errc::is_a_directory)},
        {"/nofolder/x.txt", std::ios_base::out, code(std::errc::no_such_file_or_directory)},
    };
    for (const Case &c : failures) {
        File file(mem(c.path));
        file.open(c.mode, ec);
        EXPECT_EQ(ec, c.error) << c.path;
        EXPECT_FALSE(file.isOpen()) << c.path;
        // A failed open leaves the object closed, so closing it is an error of its own and not a
        // silent success.
        file.close(ec);
        EXPECT_EQ(ec, code(std::errc::bad_file_descriptor)) << c.path;
    }
    // None of the failed opens may have left an empty node behind.
    EXPECT_EQ(status(mem("/missing.txt"), ec).type, file_type::not_found);
}

TEST_F(MemoryVfs, HiddenEntriesAndIteration) {
    std::error_code ec;
    create_directories(mem("/.config"), ec);
    write("/x", "1");
    write("/y", "22");
    // is_hidden is true for a leading dot or a stored flag, while hidden_attribute reports the
    // flag alone. ".config" is therefore hidden without having the attribute, and "/x" becomes
    // hidden through set_hidden.
    EXPECT_TRUE(mMemory->is_hidden(u"/.config", ec));
    EXPECT_FALSE(mMemory->hidden_attribute(u"/.config", ec));
    EXPECT_FALSE(mMemory->is_hidden(u"/x", ec));
    EXPECT_TRUE(mMemory->set_hidden(u"/x", true, ec));
    EXPECT_TRUE(mMemory->is_hidden(u"/x", ec));
    EXPECT_FALSE(mMemory->set_hidden(u"/nothing", true, ec));
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));

    // Entries arrive in no fixed order, so they are collected in a map by full path and compared
    // as a whole.
    std::map<std::u16string, std::pair<file_type, bool>> seen;
    for (directory_iterator it(mem("/"), ec); !it.at_end(); it.increment(ec)) {
        ASSERT_EQ(ec, kCleared);
        seen[it->path().native()] = {it->status(ec).type, it->is_hidden()};
        if (it->path().filename().native() == u"y") {
            EXPECT_EQ(it->file_size(), 2u);
        }
    }
    const std::map<std::u16string, std::pair<file_type, bool>> expected = {
        {u"//<mem>/.config", {file_type::directory, true}},
        {u"//<mem>/x", {file_type::regular, true}},
        {u"//<mem>/y", {file_type::regular, false}},
    };
    EXPECT_EQ(seen, expected);

    // An iterator that fails to open is at its end at once, so a loop over it does not run.
    directory_iterator notFolder(mem("/x"), ec);
    EXPECT_EQ(ec, code(std::errc::not_a_directory));
    EXPECT_TRUE(notFolder.at_end());

    std::set<std::u16string> walked;
    create_directories(mem("/.config/deep"), ec);
    // The recursive walk also enters hidden folders, which is why "deep" below ".config" has to
    // turn up.
    for (recursive_directory_iterator it(mem("/"), ec); !it.at_end(); it.increment(ec)) {
        walked.insert(it->path().native());
    }
    EXPECT_EQ(walked.count(u"//<mem>/.config/deep"), 1u);
}

TEST_F(MemoryVfs, DotDotStopsOneAboveTheRootFolder) {
    std::error_code ec;
    // Two steps up from the root folder still give the root folder; the third gives null and an
    // error.
    EXPECT_EQ(detail::resolve(mMemory->root(), path(u"/.."), ec, false), mMemory->root());
    EXPECT_EQ(detail::resolve(mMemory->root(), path(u"/../.."), ec, false), mMemory->root());
    EXPECT_EQ(detail::resolve(mMemory->root(), path(u"/../../.."), ec, false), nullptr);
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
}

TEST_F(MemoryVfs, ResizeFile) {
    std::error_code ec;
    write("/r", "abc");
    // The time is set to a known 5 so that the resize to the same length, 3, can be seen to leave
    // it untouched.
    last_write_time(mem("/r"), 5, ec);
    mMemory->resize_file(u"/r", 3, ec);
    EXPECT_EQ(last_write_time(mem("/r"), ec), 5);
    mMemory->resize_file(u"/r", 5, ec);
    // The length is passed explicitly because a plain C string would end at the first of the two
    // zero bytes added by growing from 3 to 5.
    EXPECT_EQ(read_file(mem("/r")), std::string("abc\0\0", 5));
    mMemory->resize_file(u"/r", 1, ec);
    EXPECT_EQ(read_file(mem("/r")), "a");
    mMemory->resize_file(u"/", 1, ec);
    EXPECT_EQ(ec, code(std::errc::not_supported));
}

// The attribute operations reach the in-memory filesystem instead of looking the inner path up on
// the disk: "/tmp" exists on the disk but not here.
TEST_F(MemoryVfs, AttributeOperationsGoThroughTheDispatch) {
    std::error_code ec;
    create_directories(mem("/.config"), ec);
    write("/x", "1");
    EXPECT_TRUE(is_hidden(mem("/.config"), ec));
    EXPECT_EQ(ec, kCleared);
    EXPECT_FALSE(is_hidden(mem("/x"), ec));
    EXPECT_TRUE(set_hidden(mem("/x"), true, ec));
    EXPECT_EQ(ec, kCleared);
    EXPECT_TRUE(mMemory->hidden_attribute(u"/x", ec));
    EXPECT_TRUE(is_hidden(mem("/x"), ec));
    EXPECT_TRUE(directory_entry(detail::make_out_of_iterator_entry(mem("/x"))).is_hidden());
    // A lookup on the disk would find "/tmp" and could not give this error, so the code shows
    // which filesystem answered.
    EXPECT_FALSE(set_hidden(mem("/tmp"), true, ec));
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));

    // Nodes keep no permissions, so nothing here is read-only and there is nothing to clear.
    EXPECT_FALSE(is_read_only(mem("/x"), ec));
    EXPECT_EQ(ec, kCleared);
    EXPECT_TRUE(clear_read_only(mem("/x"), ec));
    EXPECT_EQ(ec, kCleared);
    // False comes with an error here, so it means that the question could not be answered, not
    // that the file is writable.
    EXPECT_FALSE(is_read_only(mem("/tmp"), ec));
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
    EXPECT_FALSE(clear_read_only(mem("/tmp"), ec));
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));

    resize_file(mem("/x"), 3, ec);
    EXPECT_EQ(ec, kCleared);
    EXPECT_EQ(read_file(mem("/x")), std::string("1\0\0", 3));
    resize_file(mem("/tmp"), 3, ec);
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
}

TEST_F(MemoryVfs, DumpShowsTheTree) {
    // An empty filesystem prints a rule of 65 dashes, the root as "/", and the rule again.
    const std::string dashes(65, '-');
    EXPECT_EQ(dump(), dashes + "\n/\n" + dashes + "\n");

    write("/a.txt", "12345");
    std::error_code ec;
    create_directory(mem("/sub"), ec);
    write("/sub/b", "");
    // Writing stamps the files with a time, so both are set to 0 after the last write to make the
    // text predictable.
    last_write_time(mem("/a.txt"), 0, ec);
    last_write_time(mem("/sub/b"), 0, ec);
    const std::string text = dump();
    // The two entries of the root come in the order of its table, which follows no sort.
    const std::string fileLine = "  a.txt [0, 5by]\n";
    // Each level is indented by two more spaces. Folders end in a slash and show neither time nor
    // size.
    const std::string folderLines = "  sub/\n    b [0, 0by]\n";
    const std::string head = dashes + "\n/\n";
    const std::string tail = dashes + "\n";
    EXPECT_TRUE(text == head + fileLine + folderLines + tail || text == head + folderLines + fileLine + tail) << text;
}

TEST_F(MemoryVfs, UnsupportedOperations) {
    std::error_code ec;
    write("/f", "1");
    permissions(mem("/f"), perms::owner_write, ec);
    EXPECT_EQ(ec, code(std::errc::function_not_supported));
    EXPECT_TRUE(read_symlink(mem("/f"), ec).empty());
    EXPECT_EQ(ec, code(std::errc::function_not_supported));
    copy_symlink(mem("/f"), mem("/g"), ec);
    EXPECT_EQ(ec, code(std::errc::function_not_supported));
    // The current path is kept as given and read back unchanged, even though "/f" is a file.
    mMemory->current_path(path(u"/f"), ec);
    EXPECT_EQ(mMemory->current_path(ec), path(u"/f"));
    EXPECT_EQ(ec, kCleared);
}

} // namespace
} // namespace zorvant::filesystem
