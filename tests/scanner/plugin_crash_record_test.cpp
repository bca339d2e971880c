#include "scanner/plugin_crash_record.h"

#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using NPlugins::TModuleCrash;

namespace {

std::string line(const TModuleCrash &crash) {
    char buffer[NPlugins::kPluginCrashRecordLineSize];
    return std::string(buffer, NPlugins::SFormatPluginCrashRecord(crash, buffer));
}

TEST(PluginCrashRecord, ALineIsThreeNumbers) {
    EXPECT_EQ(line({12, 15, 0}), "12 15 0\n");
    EXPECT_EQ(line({INT_MAX, INT_MIN, 4}), "2147483647 -2147483648 4\n");
    for (const TModuleCrash crash : {TModuleCrash{1, 0, 0}, TModuleCrash{7, 7, 4}, TModuleCrash{INT_MAX, INT_MAX, 0}})
        EXPECT_EQ(NPlugins::SParsePluginCrashRecords(line(crash)), std::vector{crash});
}

// The file is outside bytes: what is not a record is passed over.
TEST(PluginCrashRecord, LinesThatAreNotRecordsArePassedOver) {
    struct Case {
        const char *text;
        std::vector<TModuleCrash> crashes;
    };
    const Case cases[] = {
        {"", {}},
        {"3 0 0", {{3, 0, 0}}},
        {"3 5 4\n4 4 0\n", {{3, 5, 4}, {4, 4, 0}}},
        {"  3  5  0\n", {{3, 5, 0}}},
        {"3 5\n3 5 0 1\n3 5 0x\n3 5 0 \n", {}},
        {"0 5 0\n-3 5 0\n3 -1 0\n3 5 1\n3 5 2\n", {}},
        {"99999999999 5 0\n+3 5 0\n3 5 0\r\n", {}},
        {"x\n\n7 8 4\n\xff\xfe", {{7, 8, 4}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NPlugins::SParsePluginCrashRecords(c.text), c.crashes) << c.text;

    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += "1 2 0\n";
    EXPECT_EQ(NPlugins::SParsePluginCrashRecords(many).size(), NPlugins::kMaxPluginCrashRecords);
}

TEST(PluginCrashRecord, RecordsGoBesideTheLibraryAndAreTakenOnce) {
    zorvant::testing::TempFolder folder;
    NPlugins::SSetPluginCrashRecordFile({});
    EXPECT_FALSE(NPlugins::SAppendPluginCrashRecord({1, 0, 0}));
    EXPECT_TRUE(NPlugins::STakePluginCrashRecords().empty());

    NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
    EXPECT_TRUE(NPlugins::STakePluginCrashRecords().empty());
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({12, 15, 0}));
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({15, 15, 4}));
    EXPECT_EQ(folder.read("lib.db-plugin-crash.txt"), "12 15 0\n15 15 4\n");
    EXPECT_EQ(NPlugins::STakePluginCrashRecords(), (std::vector<TModuleCrash>{{12, 15, 0}, {15, 15, 4}}));
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
    EXPECT_TRUE(NPlugins::STakePluginCrashRecords().empty());
    NPlugins::SSetPluginCrashRecordFile({});
}

// Something other than a regular file under the record's name is no record: it is neither read
// (a FIFO would hold the run) nor written (the fault handler would wait for a reader of a FIFO), nor
// renamed, and no claimed copy is left beside it.
TEST(PluginCrashRecord, WhatIsNotARegularFileIsLeftAlone) {
    namespace fs = std::filesystem;
    const struct {
        const char *mName;
        std::function<void(const fs::path &record, const fs::path &folder)> mPlace;
    } cases[] = {
        {"fifo", [](const fs::path &record, const fs::path &) { ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0); }},
        {"empty folder", [](const fs::path &record, const fs::path &) { fs::create_directory(record); }},
        {"folder",
         [](const fs::path &record, const fs::path &) {
             fs::create_directory(record);
             std::ofstream(record / "inside") << "12 15 0\n";
         }},
        {"link to a record",
         [](const fs::path &record, const fs::path &folder) {
             std::ofstream(folder / "elsewhere.txt") << "12 15 0\n";
             fs::create_symlink(folder / "elsewhere.txt", record);
         }},
        {"dangling link",
         [](const fs::path &record, const fs::path &folder) { fs::create_symlink(folder / "nowhere.txt", record); }},
        {"device",
         [](const fs::path &record, const fs::path &) {
             // The device of /dev/null under the record's own name; only a privileged test can make
             // one, a FIFO stands in elsewhere.
             if (::mknod(record.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
                 ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0);
             }
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        zorvant::testing::TempFolder folder;
        const fs::path record = fs::path(folder.file("lib.db-plugin-crash.txt"));
        c.mPlace(record, fs::path(folder.utf8()));
        const std::vector<std::string> before = folder.names();
        const fs::file_type placed = fs::symlink_status(record).type();
        NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
        EXPECT_FALSE(NPlugins::SAppendPluginCrashRecord({12, 15, 0}));
        zorvant::testing::LogCapture log;
        EXPECT_TRUE(NPlugins::STakePluginCrashRecords().empty());
        EXPECT_EQ(log.count("default|3|Scanner: the plug-in crash record \"" + record.string() +
                            "\" is not a regular file; it is ignored"),
                  1)
            << log.lines();
        NPlugins::SSetPluginCrashRecordFile({});
        EXPECT_EQ(folder.names(), before);
        EXPECT_EQ(fs::symlink_status(record).type(), placed);
        if (placed == fs::file_type::directory) {
            EXPECT_EQ(fs::exists(record / "inside"), std::string(c.mName) == "folder");
        }
        // What a link points at is neither read away nor written.
        if (folder.exists("elsewhere.txt")) {
            EXPECT_EQ(folder.read("elsewhere.txt"), "12 15 0\n");
        }
    }
}

} // namespace
