/*
 * Runs the file helpers against real files, with a fresh folder for each test. A test puts its
 * files in place with writeFile, calls a helper by path, then looks at the disk again to see what
 * the call changed or left alone. The helpers report failure in different ways and the tests pin
 * each one: -1 with errno from opening and creating, the error number itself from the rename, an
 * empty optional from the time query.
 */
#include "platform/file_access.h"
#include "platform/safe_replace.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace platform = zorvant::platform;

namespace {

void writeFile(const std::filesystem::path &path, const std::string &content) {
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

TEST(FileAccess, AFolderOpensAsNoFile) {
    const auto folder = zorvant::testing::FreshTestFolder();
    for (const auto open : {&platform::open_for_reading, &platform::open_for_update}) {
        // Cleared on each pass, so the EISDIR of the first function cannot satisfy the check on
        // the second.
        errno = 0;
        EXPECT_EQ(open(folder.string()), -1);
        EXPECT_EQ(errno, EISDIR);
    }
}

TEST(FileAccess, ANewFileNeverTakesAnExistingName) {
    const auto folder = zorvant::testing::FreshTestFolder();
    const std::string taken = (folder / "taken").string();
    writeFile(taken, "old");
    errno = 0;
    EXPECT_EQ(platform::create_new_file(taken, 0600, true), -1);
    EXPECT_EQ(errno, EEXIST);
    // The refused call must not have truncated the file on its way to the error.
    EXPECT_EQ(zorvant::testing::readFile(taken), "old");

    // The exact mode is kept whatever the umask.
    const mode_t previous = ::umask(077);
    const int fd = platform::create_new_file((folder / "new").string(), 0644, true);
    ::umask(previous);
    // The umask belongs to the whole process, so it is back in place before this check, which
    // leaves the test when it fails.
    ASSERT_GE(fd, 0);
    platform::close_descriptor(fd);
    // Creation alone under umask 077 would leave 0644 & ~077 = 0600.
    EXPECT_EQ(platform::file_mode((folder / "new").string()), 0644u);
}

TEST(FileAccess, SaveTargetStates) {
    const auto folder = zorvant::testing::FreshTestFolder();
    writeFile(folder / "plain", "x");
    writeFile(folder / "locked", "x");
    ::chmod((folder / "locked").c_str(), 0444);
    const struct {
        std::string name;
        platform::SaveTarget expected;
    } cases[] = {
        {"plain", platform::SaveTarget::writable},
        {"locked", platform::SaveTarget::read_only},
        {"absent", platform::SaveTarget::missing},
        {"absent-folder/file", platform::SaveTarget::missing},
        // A file in the way of a folder: the target cannot be examined, and it is not missing.
        {"plain/file", platform::SaveTarget::unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::save_target_state((folder / c.name).string()), c.expected) << c.name;
}

TEST(FileAccess, RenameNeverReplaces) {
    const auto folder = zorvant::testing::FreshTestFolder();
    writeFile(folder / "from", "new");
    writeFile(folder / "to", "old");
    // The error comes back as the return value here, not through errno.
    EXPECT_EQ(platform::rename_no_replace((folder / "from").string(), (folder / "to").string()), EEXIST);
    EXPECT_EQ(zorvant::testing::readFile(folder / "to"), "old");
    EXPECT_EQ(platform::rename_no_replace((folder / "from").string(), (folder / "free").string()), 0);
    EXPECT_EQ(zorvant::testing::readFile(folder / "free"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder / "from"));
}

TEST(FileAccess, ModificationSecondsTruncateTowardZero) {
    const auto folder = zorvant::testing::FreshTestFolder();
    const std::string file = (folder / "file").string();
    writeFile(file, "x");
    const struct {
        time_t seconds;
        long nanoseconds;
        std::int64_t expected;
    } cases[] = {{100, 500000000, 100}, {-2, 500000000, -1}, {-2, 0, -2}, {0, 0, 0}};
    // The second case is the telling one: -2 s plus 500000000 ns is -1.5 s, which truncates to -1,
    // while the seconds field alone would give -2.
    for (const auto &c : cases) {
        // The first entry is the access time, left as it is by UTIME_OMIT; the second is the
        // modification time.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {c.seconds, c.nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        for (const bool flush : {false, true})
            EXPECT_EQ(platform::modification_seconds(file, flush), c.expected) << c.seconds << " " << flush;
    }
    platform::set_modification_seconds(file, 1234);
    EXPECT_EQ(platform::modification_seconds(file, false), 1234);
    EXPECT_EQ(platform::modification_seconds((folder / "absent").string(), false), std::nullopt);
}
