/*
 * Checks how the filesystem functions hand paths with a virtual root name, such as "//<rec>", to a
 * registered IFilesystem. The root name of the first path decides: a real path is reported as not
 * handled, an unregistered virtual root fails with no_such_device, and a registered one receives
 * the call with the root name cut off. RecordingFilesystem notes such calls and gives fixed
 * answers, so both directions can be compared. The registry outlives a single test, so the fixture
 * registers before and unregisters after each one, and the tests with "//<mem>" need that name to
 * be unregistered.
 */
#include "shared/filesystem/vfs_dispatch.h"

#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/filesystem_error.h"
#include "shared/filesystem/operations.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace fs = zorvant::filesystem;
using fs::testing::LogCapture;

namespace {

fs::path P(const char *text) { return fs::u8path(text); }

// Records the paths it is given and answers with fixed values, so that a test sees what the
// dispatch handed over.
class RecordingFilesystem final : public fs::IFilesystem {
public:
    // Refers to a list owned by the test. The registry owns this object, so the list has to live
    // until the filesystem is unregistered.
    std::vector<std::string> &calls;
    explicit RecordingFilesystem(std::vector<std::string> &record) : calls(record) {}

    // The second path is left out when empty, but the space after the name is written regardless.
    // An empty first path therefore leaves a trailing space, as in "open_file " and "status ".
    void note(const std::string &what, const fs::path &a, const fs::path &b = fs::path()) {
        calls.push_back(what + " " + a.u8string() + (b.empty() ? "" : " " + b.u8string()));
    }

    // The interface passes no path here, so an empty one is noted. The null result is enough for a
    // test that constructs a File without opening it.
    std::unique_ptr<fs::detail::IFileImpl> open_file() override {
        note("open_file", fs::path());
        return nullptr;
    }
    // Overrides that do not call note() leave no trace in the record, so a test cannot tell from
    // it whether they were reached.
    fs::path current_path(std::error_code &) override { return {}; }
    void current_path(const fs::path &, std::error_code &) override {}
    fs::path canonical(const fs::path &, const fs::path &, std::error_code &) override { return {}; }
    bool copy_file(const fs::path &from, const fs::path &to, fs::copy_options, std::error_code &ec) override {
        note("copy_file", from, to);
        ec.clear();
        return true;
    }
    void copy_symlink(const fs::path &from, const fs::path &to, std::error_code &) override {
        note("copy_symlink", from, to);
    }
    bool create_directory(const fs::path &p, const fs::path &t, std::error_code &) override {
        note("create_directory", p, t);
        return true;
    }
    bool create_directory(const fs::path &, std::error_code &) override { return false; }
    bool create_directories(const fs::path &p, std::error_code &) override {
        note("create_directories", p);
        return true;
    }
    void create_directory_symlink(const fs::path &, const fs::path &, std::error_code &) override {}
    void create_hard_link(const fs::path &, const fs::path &, std::error_code &) override {}
    void create_symlink(const fs::path &, const fs::path &, std::error_code &) override {}
    bool equivalent(const fs::path &a, const fs::path &b, std::error_code &) override {
        note("equivalent", a, b);
        return true;
    }
    // Returns a size and an error together, which no ordinary filesystem would do, to show that
    // the dispatch passes both on unchanged.
    uint64_t file_size(const fs::path &p, std::error_code &ec) override {
        note("file_size", p);
        ec = std::make_error_code(std::errc::is_a_directory);
        return 42;
    }
    uint64_t hard_link_count(const fs::path &p, std::error_code &) override {
        note("hard_link_count", p);
        return 1;
    }
    // Noted under a name of its own, since the getter is an overload of the same function and the
    // two could not be told apart in the record.
    void last_write_time(const fs::path &p, fs::file_time_type, std::error_code &) override {
        note("set_last_write_time", p);
    }
    fs::file_time_type last_write_time(const fs::path &p, std::error_code &) override {
        note("last_write_time", p);
        return 7;
    }
    void permissions(const fs::path &p, fs::perms, std::error_code &) override { note("permissions", p); }
    fs::path read_symlink(const fs::path &p, std::error_code &) override {
        note("read_symlink", p);
        return P("/target");
    }
    bool remove(const fs::path &p, std::error_code &) override {
        note("remove", p);
        return true;
    }
    uint64_t remove_all(const fs::path &p, std::error_code &) override {
        note("remove_all", p);
        return 3;
    }
    bool move_to_trash(const fs::path &p, std::error_code &) override {
        note("move_to_trash", p);
        return true;
    }
    void rename(const fs::path &from, const fs::path &to, std::error_code &) override { note("rename", from, to); }
    void resize_file(const fs::path &, uint64_t, std::error_code &) override {}
    fs::space_info space(const fs::path &, std::error_code &) override { return {}; }
    fs::file_status status(const fs::path &p, std::error_code &ec) override {
        note("status", p);
        ec.clear();
        return fs::file_status(fs::file_type::directory);
    }
    fs::file_status symlink_status(const fs::path &p, std::error_code &) override {
        note("symlink_status", p);
        return fs::file_status(fs::file_type::regular);
    }
    bool is_hidden(const fs::path &, std::error_code &) override { return false; }
    fs::path trash_folder() override { return fs::detail::trash_folder_suffix(); }
    bool set_hidden(const fs::path &, bool, std::error_code &) override { return false; }
    bool hidden_attribute(const fs::path &, std::error_code &) override { return false; }
};

// Keeps a RecordingFilesystem registered as "//<rec>" for the length of a test. TearDown() runs
// before mCalls is destroyed, so the registered object does not outlive the list it writes to.
class RegisteredFilesystem : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::register_filesystem(P("//<rec>"), std::make_unique<RecordingFilesystem>(mCalls)));
    }
    void TearDown() override { fs::unregister_filesystem(P("//<rec>")); }
    std::vector<std::string> mCalls;
};

} // namespace

TEST(VfsDispatch, VirtualRootNames) {
    // The beginning "//<" is what counts; a closing '>' is not required, as "//<x" shows. With one
    // slash or without the '<' the name belongs to a real path.
    const std::vector<std::pair<const char16_t *, bool>> cases = {
        {u"//<mem>", true}, {u"//<x", true}, {u"//x", false},       {u"//", false},
        {u"/<x", false},    {u"", false},    {u"\\\\<mem>", false}, // a backslash is no separator here
    };
    for (const auto &[name, expected] : cases) {
        EXPECT_EQ(fs::detail::is_vfs_root_name(name), expected) << fs::path(name).u8string();
    }
}

TEST(VfsDispatch, InnerPaths) {
    // The inner path keeps its root directory, and extra separators after the root name collapse
    // into one. A bare root name leaves an empty path, not "/".
    EXPECT_EQ(fs::detail::vfs_inner_path(P("//<mem>/a/b")).u8string(), "/a/b");
    EXPECT_EQ(fs::detail::vfs_inner_path(P("//<mem>/")).u8string(), "/");
    EXPECT_EQ(fs::detail::vfs_inner_path(P("//<mem>")).u8string(), "");
    EXPECT_EQ(fs::detail::vfs_inner_path(P("//<mem>//a")).u8string(), "/a");
}

TEST(VfsDispatch, RealPathsAreNotHandled) {
    LogCapture capture;
    // Starts with an error set, so that both clearing and replacing it would show up in the check
    // after the loop.
    std::error_code ec = std::make_error_code(std::errc::io_error);
    for (const char *real : {"/a", "//server/share/x", "//x", "a/b", "/<mem>/a"}) {
        // An empty optional means "not handled here" and leaves the operation to the real
        // filesystem. It is different from a result that says false.
        EXPECT_FALSE(fs::detail::vfs_status(P(real), ec).has_value()) << real;
        EXPECT_FALSE(fs::detail::vfs_remove(P(real), ec).has_value()) << real;
        EXPECT_FALSE(fs::detail::vfs_open_file(P(real)).has_value()) << real;
    }
    EXPECT_EQ(ec, std::errc::io_error); // untouched
    EXPECT_EQ(capture.lines(), "");
}

// Mended: the refusal of an unregistered root used to leave the error code as passed, which read as
// success; now every operation on such a path fails with no_such_device.
TEST(VfsDispatch, AnUnregisteredRootFailsAndIsLogged) {
    LogCapture capture;
    const fs::path p = P("//<mem>/a");
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    EXPECT_EQ(status.type, fs::file_type::none);
    EXPECT_EQ(status.permissions, fs::perms::unknown);
    EXPECT_EQ(ec, std::errc::no_such_device);
    // The line names the root name alone, without the rest of the path.
    EXPECT_EQ(capture.lines(), "default|4|unhandled virtual filesystem: \"//<mem>\"\n");

    // The code is cleared because the error of the previous call would otherwise satisfy the next
    // check by itself.
    ec.clear();
    EXPECT_EQ(fs::file_size(p, ec), 0u);
    EXPECT_EQ(ec, std::errc::no_such_device);
    ec.clear();
    EXPECT_FALSE(fs::remove(p, ec));
    EXPECT_EQ(ec, std::errc::no_such_device);
    ec.clear();
    EXPECT_TRUE(fs::read_symlink(p, ec).empty());
    EXPECT_EQ(ec, std::errc::no_such_device);
    ec.clear();
    EXPECT_EQ(fs::last_write_time(p, ec), 0);
    EXPECT_EQ(ec, std::errc::no_such_device);
    ec.clear();
    // The first path decides, so the real target does not rescue the call.
    fs::rename(p, P("/real"), ec);
    EXPECT_EQ(ec, std::errc::no_such_device);
    ec.clear();
    // value() requires the optional to be filled: the call counts as handled and failed, which
    // keeps it from falling through to the real filesystem.
    EXPECT_FALSE(fs::detail::vfs_remove_all(p, ec).value());
    EXPECT_EQ(ec, std::errc::no_such_device);
    // The list compiles because the three functions share one signature, so one loop can call them
    // alike.
    for (const auto &attributeQuery : {fs::is_hidden, fs::is_read_only, fs::clear_read_only}) {
        ec.clear();
        EXPECT_FALSE(attributeQuery(p, ec));
        EXPECT_EQ(ec, std::errc::no_such_device);
    }
    ec.clear();
    EXPECT_FALSE(fs::set_hidden(p, true, ec));
    EXPECT_EQ(ec, std::errc::no_such_device);
    ec.clear();
    fs::resize_file(p, 1, ec);
    EXPECT_EQ(ec, std::errc::no_such_device);
    // Without an error code argument file_size() reports the same failure by throwing, while
    // exists() simply answers false.
    EXPECT_THROW(fs::file_size(p), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(p));

    ec.clear();
    fs::recursive_directory_iterator walk(p, ec);
    // A failed iterator is already at its end, so a loop over it does nothing and the error code
    // is the sole sign of failure.
    EXPECT_TRUE(walk.at_end());
    EXPECT_EQ(ec, std::errc::no_such_device);
    ec.clear();
    fs::directory_iterator listing(p, ec);
    EXPECT_TRUE(listing.at_end());
    EXPECT_EQ(ec, std::errc::no_such_device);

    // Constructing a File for an unknown root succeeds; the failure appears on opening. open()
    // must return a reference even then, so it yields a stream that is not good.
    fs::File file(p);
    ec.clear();
    std::iostream &stream = file.open(std::ios_base::in, ec);
    EXPECT_EQ(ec, std::errc::no_such_device);
    EXPECT_FALSE(stream.good());
    EXPECT_FALSE(file.isOpen());
    std::string content = "kept";
    file.read_all(content, ec);
    EXPECT_EQ(ec, std::errc::no_such_device);
    // A failed read leaves the caller's string as it was, neither emptied nor partly filled.
    EXPECT_EQ(content, "kept");
    fs::detail::create_file_by_open(file, ec);
    EXPECT_EQ(ec, std::errc::no_such_device);
}

TEST_F(RegisteredFilesystem, OperationsReachTheFilesystemWithInnerPaths) {
    LogCapture capture;
    std::error_code ec;
    EXPECT_EQ(fs::status(P("//<rec>/a/b"), ec).type, fs::file_type::directory);
    EXPECT_FALSE(ec);
    EXPECT_EQ(fs::symlink_status(P("//<rec>/a"), ec).type, fs::file_type::regular);
    EXPECT_EQ(fs::file_size(P("//<rec>/f"), ec), 42u);
    EXPECT_EQ(ec, std::errc::is_a_directory); // as the filesystem set it
    EXPECT_EQ(fs::last_write_time(P("//<rec>/f"), ec), 7);
    fs::last_write_time(P("//<rec>/f"), 1, ec);
    EXPECT_EQ(fs::hard_link_count(P("//<rec>/f"), ec), 1u);
    EXPECT_EQ(fs::read_symlink(P("//<rec>/l"), ec).u8string(), "/target");
    EXPECT_TRUE(fs::remove(P("//<rec>/f"), ec));
    EXPECT_EQ(fs::detail::vfs_remove_all(P("//<rec>/d"), ec).value(), 3u);
    EXPECT_TRUE(fs::detail::vfs_move_to_trash(P("//<rec>/d"), ec).value());
    fs::permissions(P("//<rec>/f"), fs::perms::owner_write, ec);
    EXPECT_TRUE(fs::create_directories(P("//<rec>/x/y"), ec));
    // Only the first path decides; the second is converted by the same rule whatever its root is.
    EXPECT_TRUE(fs::copy_file(P("//<rec>/a"), P("/real/b"), fs::copy_options::none, ec));
    // The second root is not registered, yet that is neither an error nor a log line:
    // "//<other>/b" is merely cut down to "/b".
    fs::rename(P("//<rec>/a"), P("//<other>/b"), ec);
    EXPECT_TRUE(fs::equivalent(P("//<rec>/a"), P("//<rec>/b"), ec));
    EXPECT_TRUE(fs::create_directory(P("//<rec>/n"), P("//<rec>/t"), ec));
    fs::copy_symlink(P("//<rec>/l"), P("//<rec>/m"), ec);
    // The constructor alone asks the filesystem for its file object, which accounts for the last
    // entry in the list below.
    fs::File file(P("//<rec>/f"));

    const std::vector<std::string> expected = {
        "status /a/b",
        "symlink_status /a",
        "file_size /f",
        "last_write_time /f",
        "set_last_write_time /f",
        "hard_link_count /f",
        "read_symlink /l",
        "remove /f",
        "remove_all /d",
        "move_to_trash /d",
        "permissions /f",
        "create_directories /x/y",
        "copy_file /a /real/b",
        "rename /a /b",
        "equivalent /a /b",
        "create_directory /n /t",
        "copy_symlink /l /m",
        "open_file ",
    };
    // The whole record is compared in order, so an extra query slipped in before an operation,
    // such as a status() ahead of a copy, fails the test as well.
    EXPECT_EQ(mCalls, expected);
    EXPECT_EQ(capture.lines(), "");
}

TEST_F(RegisteredFilesystem, ARootNameIsFoundWhateverTheSeparatorsAfterIt) {
    std::error_code ec;
    fs::status(P("//<rec>//a"), ec);
    fs::status(P("//<rec>"), ec);
    // The doubled separator and the missing one both lead to the registered entry; they differ
    // just in the inner path, "/a" against an empty one.
    EXPECT_EQ(mCalls, (std::vector<std::string>{"status /a", "status "}));
    EXPECT_NE(fs::detail::find_vfs(P("//<rec>")), nullptr);
    EXPECT_EQ(fs::detail::find_vfs(P("//<Rec>")), nullptr); // case matters
}

TEST_F(RegisteredFilesystem, AFilesystemThatCannotListSaysSo) {
    std::error_code ec;
    // RecordingFilesystem provides nothing for walking a folder. The walk must end with an error,
    // because an end without one would look like an empty folder.
    fs::recursive_directory_iterator walk(P("//<rec>/a"), ec);
    EXPECT_TRUE(walk.at_end());
    EXPECT_EQ(ec, std::errc::function_not_supported);
}

TEST(VfsDispatch, RegistrationNeedsAVirtualRootName) {
    // Declared before the filesystems that refer to it. Ownership moves into each registration
    // call even when it is refused, so the test has nothing to clean up.
    std::vector<std::string> calls;
    EXPECT_FALSE(fs::register_filesystem(P("//server"), std::make_unique<RecordingFilesystem>(calls)));
    // The name must be a root name and nothing more: "//server" lacks the '<', and "//<mem>/a" has
    // a path after the root.
    EXPECT_FALSE(fs::register_filesystem(P("//<mem>/a"), std::make_unique<RecordingFilesystem>(calls)));
    EXPECT_FALSE(fs::register_filesystem(P("//<mem>"), nullptr));
    EXPECT_FALSE(fs::unregister_filesystem(P("//<never>")));
    // A hash table may round a requested bucket count up, so a lower bound is checked and not an
    // exact number.
    EXPECT_EQ(fs::detail::vfs_registry().bucket_count() >= 8, true);
}
