#include "scanner/plugin_crash_record_file.h"

#include "support/lock_holder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const std::string kRecord = "lib.db-plugin-crash.txt";

struct PluginCrashRecordFile : ::testing::Test {
    zorvant::testing::TempFolder mFolder;

    // A run of the library: the record file is set as the library opens.
    void startRun() { NPlugins::SSetPluginCrashRecordFile(mFolder.path("lib.db")); }
    ~PluginCrashRecordFile() override { NPlugins::SSetPluginCrashRecordFile({}); }
};

// A run makes nothing beside the library before its first call into plug-in code; then its record
// file is opened once, and takes the records of its crashes.
TEST_F(PluginCrashRecordFile, NothingIsMadeBeforePluginCodeRuns) {
    NPlugins::SSetPluginCrashRecordFile({});
    NPlugins::SOpenPluginCrashRecordFile();
    EXPECT_EQ(NPlugins::SPluginCrashRecordDescriptor(), -1);
    EXPECT_FALSE(NPlugins::SAppendPluginCrashRecord({1, 0, 0}));

    startRun();
    EXPECT_EQ(mFolder.names(), std::vector<std::string>{});
    EXPECT_EQ(NPlugins::SPluginCrashRecordDescriptor(), -1);
    EXPECT_FALSE(NPlugins::SAppendPluginCrashRecord({1, 0, 0}));
    EXPECT_EQ(mFolder.names(), std::vector<std::string>{});

    NPlugins::SOpenPluginCrashRecordFile();
    const int descriptor = NPlugins::SPluginCrashRecordDescriptor();
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(mFolder.names(), std::vector<std::string>{kRecord});
    NPlugins::SOpenPluginCrashRecordFile();
    EXPECT_EQ(NPlugins::SPluginCrashRecordDescriptor(), descriptor);
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({12, 15, 0}));
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({15, 15, 4}));
    EXPECT_EQ(mFolder.read(kRecord), "12 15 0\n15 15 4\n");

    // The next run takes over the empty file another run left.
    mFolder.write(kRecord, "");
    startRun();
    NPlugins::SOpenPluginCrashRecordFile();
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({3, 3, 0}));
    EXPECT_EQ(mFolder.names(), std::vector<std::string>{kRecord});
    EXPECT_EQ(mFolder.read(kRecord), "3 3 0\n");
}

// Another live run holds the record file, or it holds records still to be settled: the run records
// into a numbered file of its own beside it, and leaves the other as it is.
TEST_F(PluginCrashRecordFile, ARunFindingTheRecordFileTakenRecordsBesideIt) {
    const std::string numbered = kRecord + "." + std::to_string(::getpid()) + ".";
    const auto recordedBeside = [&] {
        startRun();
        NPlugins::SOpenPluginCrashRecordFile();
        EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({5, 5, 0}));
        std::vector<std::string> names = mFolder.names();
        std::string own;
        for (const std::string &name : names)
            if (name.rfind(numbered, 0) == 0)
                own = name;
        EXPECT_EQ(names.size(), 2u);
        EXPECT_EQ(mFolder.read(own), "5 5 0\n");
        NPlugins::SSetPluginCrashRecordFile({});
        std::filesystem::remove(mFolder.file(own));
    };

    mFolder.write(kRecord, "1 1 0\n");
    recordedBeside();
    EXPECT_EQ(mFolder.read(kRecord), "1 1 0\n");

    mFolder.write(kRecord, "");
    const zorvant::testing::LockHolder holder(mFolder.file(kRecord));
    recordedBeside();
    EXPECT_EQ(mFolder.read(kRecord), "");
}

// The fault handler writes through the descriptor opened before plug-in code ran: a process that gave up
// root still records, and a record goes into the file opened whatever has the name now. One that plug-in
// code closed or replaced is not written into, and nothing is made by path in its place.
TEST_F(PluginCrashRecordFile, TheFaultHandlerWritesOnlyThroughTheFileOpenedBefore) {
    startRun();
    NPlugins::SOpenPluginCrashRecordFile();
    ASSERT_EQ(::seteuid(65534), 0);
    const bool written = NPlugins::SAppendPluginCrashRecord({12, 15, 0});
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(mFolder.read(kRecord), "12 15 0\n");

    // A decoy under the name: the record still goes into the file opened.
    std::filesystem::rename(mFolder.file(kRecord), mFolder.file("opened.txt"));
    mFolder.write(kRecord, "");
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({2, 2, 0}));
    EXPECT_EQ(mFolder.read("opened.txt"), "12 15 0\n2 2 0\n");
    EXPECT_EQ(mFolder.read(kRecord), "");
    std::filesystem::remove(mFolder.file(kRecord));

    const struct {
        const char *mName;
        bool mReplaced;
    } cases[] = {{"closed", false}, {"another file in its place", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        startRun();
        NPlugins::SOpenPluginCrashRecordFile();
        const int descriptor = NPlugins::SPluginCrashRecordDescriptor();
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
        if (c.mReplaced) {
            const int other = ::open(mFolder.file("plugin.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ASSERT_EQ(::dup2(other, descriptor), descriptor);
            ::close(other);
        }
        std::filesystem::remove(mFolder.file(kRecord));
        EXPECT_FALSE(NPlugins::SAppendPluginCrashRecord({3, 0, 0}));
        EXPECT_FALSE(mFolder.exists(kRecord));
        if (c.mReplaced) {
            EXPECT_EQ(mFolder.read("plugin.txt"), "");
            ::close(descriptor);
        }
    }
}

// Something other than a regular file under the record's name is no record: nothing is opened beside
// it or written into it, and it stays as it is.
TEST_F(PluginCrashRecordFile, NothingIsRecordedBesideWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo(mFolder.file(kRecord).c_str(), 0644), 0);
    startRun();
    NPlugins::SOpenPluginCrashRecordFile();
    EXPECT_EQ(NPlugins::SPluginCrashRecordDescriptor(), -1);
    EXPECT_FALSE(NPlugins::SAppendPluginCrashRecord({12, 15, 0}));
    EXPECT_EQ(mFolder.names(), std::vector<std::string>{kRecord});
    EXPECT_EQ(std::filesystem::symlink_status(mFolder.file(kRecord)).type(), std::filesystem::file_type::fifo);
}

} // namespace
