#include "platform/record_file.h"

#include "support/in_child.h"
#include "support/lock_holder.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zorvant::platform;
using zorvant::testing::readFile;

namespace {

void writeFile(const fs::path &file, const std::string &text) { std::ofstream(file, std::ios::binary) << text; }

// A file held by a live run is not taken, by another process or by another open of this one; once it
// is given up, or its holder ends, it is.
TEST(RecordFile, AFileIsTakenOnlyWhenNoLiveRunHoldsIt) {
    const fs::path folder = zorvant::testing::FreshTestFolder();
    const fs::path record = folder / "lib.db-plugin-crash.txt";
    held_record_file own = hold_record_file_for_appending(record.c_str(), record_open::empty_or_new);
    ASSERT_TRUE(own.held());
    EXPECT_TRUE(append_record(own, "12 15 0\n"));
    EXPECT_FALSE(take_record_file(record.c_str()).held());
    give_up_record_file(own);
    held_record_file taken = take_record_file(record.c_str());
    ASSERT_TRUE(taken.held());
    std::string text;
    EXPECT_TRUE(read_record_file_end(taken, 1024, text));
    EXPECT_EQ(text, "12 15 0\n");
    give_up_record_file(taken);

    zorvant::testing::LockHolder holder(record.string());
    EXPECT_FALSE(take_record_file(record.c_str()).held());
    holder.end();
    taken = take_record_file(record.c_str());
    EXPECT_TRUE(taken.held());
    give_up_record_file(taken);
}

// The fault handler's file: an empty one under the name, or a new one; never one that holds another
// run's records, one another run holds, or anything but a regular file, which stay as they are.
TEST(RecordFile, OnlyAnEmptyOrNewFileIsHeldForAppending) {
    const struct {
        const char *mName;
        std::function<void(const fs::path &record)> mPlace;
        record_open mHow;
        bool mHeld;
    } cases[] = {
        {"no file", [](const fs::path &) {}, record_open::empty_or_new, true},
        {"an empty file", [](const fs::path &record) { writeFile(record, ""); }, record_open::empty_or_new, true},
        {"records", [](const fs::path &record) { writeFile(record, "1 1 0\n"); }, record_open::empty_or_new, false},
        {"new only, taken", [](const fs::path &record) { writeFile(record, ""); }, record_open::new_only, false},
        {"new only, free", [](const fs::path &) {}, record_open::new_only, true},
        {"fifo", [](const fs::path &record) { ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0); },
         record_open::empty_or_new, false},
        {"folder", [](const fs::path &record) { fs::create_directory(record); }, record_open::empty_or_new, false},
        {"link to an empty file",
         [](const fs::path &record) {
             writeFile(record.string() + ".target", "");
             fs::create_symlink(record.string() + ".target", record);
         },
         record_open::empty_or_new, false},
        {"dangling link", [](const fs::path &record) { fs::create_symlink(record.string() + ".nowhere", record); },
         record_open::empty_or_new, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        const fs::path folder = zorvant::testing::FreshTestFolder(c.mName);
        const fs::path record = folder / "record";
        c.mPlace(record);
        const fs::file_type placed = fs::symlink_status(record).type();
        const std::string before = placed == fs::file_type::regular ? readFile(record) : "";
        held_record_file file = hold_record_file_for_appending(record.c_str(), c.mHow);
        EXPECT_EQ(file.held(), c.mHeld);
        EXPECT_EQ(append_record(file, "3 0 0\n"), c.mHeld);
        give_up_record_file(file);
        if (c.mHeld) {
            EXPECT_EQ(readFile(record), "3 0 0\n");
        } else {
            EXPECT_EQ(fs::symlink_status(record).type(), placed);
            if (placed == fs::file_type::regular) {
                EXPECT_EQ(readFile(record), before);
            }
        }
        EXPECT_FALSE(fs::exists(record.string() + ".nowhere"));
    }
    // Another run's file.
    const fs::path folder = zorvant::testing::FreshTestFolder("held");
    const fs::path record = folder / "record";
    writeFile(record, "");
    const zorvant::testing::LockHolder holder(record.string());
    EXPECT_FALSE(hold_record_file_for_appending(record.c_str(), record_open::empty_or_new).held());
}

// Appends go through the descriptor held, into the file opened, whatever the name names now; never
// into a file that took the descriptor's number or the file's name.
TEST(RecordFile, AppendsGoOnlyIntoTheFileHeld) {
    const fs::path folder = zorvant::testing::FreshTestFolder();
    const fs::path record = folder / "record";
    held_record_file file = hold_record_file_for_appending(record.c_str(), record_open::empty_or_new);
    ASSERT_TRUE(file.held());
    // The folder's entry replaced by a decoy: the line still lands in the file opened.
    fs::rename(record, folder / "moved");
    writeFile(record, "");
    EXPECT_TRUE(append_record(file, "1 1 0\n"));
    EXPECT_EQ(readFile(folder / "moved"), "1 1 0\n");
    EXPECT_EQ(readFile(record), "");

    // Another file put in the descriptor's place, and the descriptor closed.
    const int other = ::open((folder / "plugin.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    const held_record_file replaced{other, file.identity, 0};
    EXPECT_FALSE(append_record(replaced, "2 2 0\n"));
    ::close(other);
    EXPECT_EQ(readFile(folder / "plugin.txt"), "");
    const held_record_file closed = file;
    give_up_record_file(file);
    EXPECT_FALSE(append_record(closed, "2 2 0\n"));
    EXPECT_EQ(readFile(folder / "moved"), "1 1 0\n");
}

// Plug-in code that closes every descriptor up to the limit it sees, or puts a file of its own onto a
// number, does not reach the record file's descriptor: it lies above the soft limit, which is the same
// afterwards; where the hard limit leaves no room, high below it.
TEST(RecordFile, TheAppendedFilesDescriptorIsOutOfReach) {
    const fs::path folder = zorvant::testing::FreshTestFolder();
    for (const rlim_t hard : {rlim_t{256}, rlim_t{128}}) {
        SCOPED_TRACE(hard);
        const fs::path record = folder / ("record-" + std::to_string(hard));
        zorvant::testing::InChild([&] {
            const rlimit limit{128, hard};
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
            held_record_file file = hold_record_file_for_appending(record.c_str(), record_open::empty_or_new);
            ASSERT_TRUE(file.held());
            rlimit after{};
            ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
            EXPECT_EQ(after.rlim_cur, limit.rlim_cur);
            EXPECT_EQ(after.rlim_max, limit.rlim_max);
            EXPECT_GE(file.descriptor, hard > 128 ? 128 : 64);
            if (hard > 128) {
                const int other = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
                EXPECT_EQ(::dup2(other, file.descriptor), -1);
            }
            for (int descriptor = 3; descriptor < (hard > 128 ? 128 : 64); ++descriptor)
                ::close(descriptor);
            EXPECT_TRUE(append_record(file, "1 1 0\n"));
        });
        EXPECT_EQ(readFile(record), "1 1 0\n");
    }
}

// Records written back sort by the newest record they hold, and reach the disk whole.
TEST(RecordFile, WrittenRecordsKeepTheTimeOfTheirNewest) {
    const fs::path folder = zorvant::testing::FreshTestFolder();
    const fs::path file = folder / "back";
    held_record_file back = create_record_file(file.c_str());
    ASSERT_TRUE(back.held());
    EXPECT_FALSE(create_record_file(file.c_str()).held());
    EXPECT_FALSE(take_record_file(file.c_str()).held());
    const std::int64_t newest = 1'600'000'000'123'456'789;
    EXPECT_TRUE(write_records(back, "1 0 0\n3 0 0\n", newest));
    give_up_record_file(back);
    EXPECT_EQ(readFile(file), "1 0 0\n3 0 0\n");
    held_record_file taken = take_record_file(file.c_str());
    ASSERT_TRUE(taken.held());
    EXPECT_EQ(taken.written_at, newest);
    remove_record_file(file.c_str(), taken);
    give_up_record_file(taken);
    EXPECT_FALSE(fs::exists(file));
}

// Of a large file, the last lines within the limit, without the one the limit cuts.
TEST(RecordFile, TheEndOfALargeFileIsRead) {
    const fs::path folder = zorvant::testing::FreshTestFolder();
    const fs::path file = folder / "large";
    writeFile(file, "123456 0 0\n1 1 0\n2 2 4\n");
    held_record_file taken = take_record_file(file.c_str());
    ASSERT_TRUE(taken.held());
    std::string text;
    EXPECT_TRUE(read_record_file_end(taken, 13, text));
    EXPECT_EQ(text, "1 1 0\n2 2 4\n");
    EXPECT_TRUE(read_record_file_end(taken, 1024, text));
    EXPECT_EQ(text, "123456 0 0\n1 1 0\n2 2 4\n");
    give_up_record_file(taken);
}

} // namespace
