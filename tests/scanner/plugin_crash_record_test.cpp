#include "scanner/plugin_crash_record.h"

#include "support/dead_process.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <fcntl.h>
#include <sched.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // The newest count: stale lines ahead of the live record do not push it out.
    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += "1 2 0\n";
    const std::vector<TModuleCrash> kept = NPlugins::SParsePluginCrashRecords(many + "9 9 4\n");
    ASSERT_EQ(kept.size(), NPlugins::kMaxPluginCrashRecords);
    EXPECT_EQ(kept.back(), (TModuleCrash{9, 9, 4}));
}

std::vector<TModuleCrash> claimAndRelease(const std::vector<TModuleCrash> &unsettled = {}) {
    NPlugins::TPluginCrashRecordClaim claim;
    claim.Release(unsettled);
    return claim.Crashes();
}

TEST(PluginCrashRecord, RecordsGoBesideTheLibraryAndAreTakenOnce) {
    zorvant::testing::TempFolder folder;
    NPlugins::SSetPluginCrashRecordFile({});
    EXPECT_FALSE(NPlugins::SAppendPluginCrashRecord({1, 0, 0}));
    EXPECT_TRUE(claimAndRelease().empty());
    EXPECT_EQ(NPlugins::SPluginCrashRecordDescriptor(), -1);

    // Opened when set, before any plug-in code runs.
    NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
    EXPECT_GE(NPlugins::SPluginCrashRecordDescriptor(), 0);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"lib.db-plugin-crash.txt"});
    EXPECT_TRUE(claimAndRelease().empty());
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({12, 15, 0}));
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({15, 15, 4}));
    EXPECT_EQ(folder.read("lib.db-plugin-crash.txt"), "12 15 0\n15 15 4\n");
    EXPECT_EQ(claimAndRelease(), (std::vector<TModuleCrash>{{12, 15, 0}, {15, 15, 4}}));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"lib.db-plugin-crash.txt"});
    EXPECT_TRUE(claimAndRelease().empty());
    // The end of the run takes the empty file away.
    NPlugins::SRemoveEmptyPluginCrashRecordFile();
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({7, 0, 0}));
    NPlugins::SRemoveEmptyPluginCrashRecordFile();
    EXPECT_EQ(folder.read("lib.db-plugin-crash.txt"), "7 0 0\n");
    NPlugins::SSetPluginCrashRecordFile({});
    EXPECT_EQ(NPlugins::SPluginCrashRecordDescriptor(), -1);
}

// A settling that fails, or a run killed before its commit, leaves the claimed file; the next
// settling claims it again, with what was recorded meanwhile after it.
TEST(PluginCrashRecord, AClaimNotReleasedLosesNoRecord) {
    zorvant::testing::TempFolder folder;
    NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
    ASSERT_TRUE(NPlugins::SAppendPluginCrashRecord({12, 15, 0}));
    {
        NPlugins::TPluginCrashRecordClaim claim;
        EXPECT_EQ(claim.Crashes(), (std::vector<TModuleCrash>{{12, 15, 0}}));
    }
    EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({3, 3, 0}));
    EXPECT_EQ(claimAndRelease(), (std::vector<TModuleCrash>{{12, 15, 0}, {3, 3, 0}}));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"lib.db-plugin-crash.txt"});
    NPlugins::SSetPluginCrashRecordFile({});
}

// A run killed during its settling leaves its claim under its process id (an older scanner named it
// without a number after it); the next run takes it up, oldest first. The claim of a live process
// is its own, and a write-back that did not end is in the claims already.
TEST(PluginCrashRecord, TheClaimsOfKilledRunsAreTakenUp) {
    zorvant::testing::TempFolder folder;
    const std::string dead = std::to_string(zorvant::testing::DeadProcessId());
    const std::string live = std::to_string(::getppid());
    folder.write("lib.db-plugin-crash.txt." + dead, "4 4 0\n");
    folder.write("lib.db-plugin-crash.txt." + dead + ".2", "5 5 4\n");
    folder.write("lib.db-plugin-crash.txt." + dead + ".tmp", "4 4 0\n");
    folder.write("lib.db-plugin-crash.txt." + live + ".0", "6 6 0\n");
    folder.write("lib.db-plugin-crash.txt.x", "7 7 0\n");
    namespace fs = std::filesystem;
    const auto aged = [&](const std::string &name, int hours) {
        const fs::path file(folder.file(name));
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(hours));
    };
    aged("lib.db-plugin-crash.txt." + dead + ".2", 1);
    aged("lib.db-plugin-crash.txt." + dead, 2);
    NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
    ASSERT_TRUE(NPlugins::SAppendPluginCrashRecord({8, 8, 0}));

    EXPECT_EQ(claimAndRelease(), (std::vector<TModuleCrash>{{4, 4, 0}, {5, 5, 4}, {8, 8, 0}}));
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"lib.db-plugin-crash.txt", "lib.db-plugin-crash.txt." + live + ".0",
                                        "lib.db-plugin-crash.txt.x"}));
    NPlugins::SSetPluginCrashRecordFile({});
}

// The records left unsettled go back whole, ahead of one that a crash appended meanwhile, and the
// settled ones go.
TEST(PluginCrashRecord, UnsettledRecordsGoBackAheadOfTheOnesRecordedMeanwhile) {
    zorvant::testing::TempFolder folder;
    NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
    for (const TModuleCrash crash : {TModuleCrash{1, 0, 0}, TModuleCrash{2, 2, 0}, TModuleCrash{3, 5, 4}})
        ASSERT_TRUE(NPlugins::SAppendPluginCrashRecord(crash));
    {
        NPlugins::TPluginCrashRecordClaim claim;
        ASSERT_EQ(claim.Crashes().size(), 3u);
        // A fault handler's line while the settling runs, through the descriptor opened before.
        ASSERT_TRUE(NPlugins::SAppendPluginCrashRecord({9, 9, 0}));
        EXPECT_TRUE(claim.Release({{1, 0, 0}, {3, 0, 0}}));
    }
    EXPECT_EQ(folder.read("lib.db-plugin-crash.txt"), "1 0 0\n3 0 0\n9 9 0\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"lib.db-plugin-crash.txt"});
    // The file written back is the one the fault handler writes into next.
    ASSERT_TRUE(NPlugins::SAppendPluginCrashRecord({4, 0, 0}));
    EXPECT_EQ(folder.read("lib.db-plugin-crash.txt"), "1 0 0\n3 0 0\n9 9 0\n4 0 0\n");
    NPlugins::SSetPluginCrashRecordFile({});
}

// A process that appends while another one claims and writes back again and again loses no line.
TEST(PluginCrashRecord, AnAppendWhileRecordsAreWrittenBackIsNotLost) {
    zorvant::testing::TempFolder folder;
    NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
    constexpr int kLines = 400;
    const pid_t appender = ::fork();
    if (appender == 0) {
        // Spread over the parent's claims.
        for (int id = 1; id <= kLines; ++id) {
            NPlugins::SAppendPluginCrashRecord({id, 0, 0});
            ::sched_yield();
        }
        ::_exit(0);
    }
    const auto claimed = [&] {
        NPlugins::TPluginCrashRecordClaim claim;
        claim.Release(claim.Crashes());
        return claim.Crashes();
    };
    for (int status = 0; ::waitpid(appender, &status, WNOHANG) == 0;)
        claimed();
    std::set<std::int32_t> ids;
    for (const TModuleCrash &crash : claimed())
        ids.insert(crash.mCrashedModuleId);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kLines));
    NPlugins::SSetPluginCrashRecordFile({});
}

// With 1,024 and more lines ahead of it, the live record at the end of a large file is read.
TEST(PluginCrashRecord, TheNewestRecordsOfALargeFileAreKept) {
    zorvant::testing::TempFolder folder;
    std::string stale;
    while (stale.size() < 200 * 1024)
        stale += "999 0 0\n";
    folder.write("lib.db-plugin-crash.txt", stale + "12 15 0\n");
    NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
    const std::vector<TModuleCrash> crashes = claimAndRelease();
    EXPECT_EQ(crashes, (std::vector<TModuleCrash>{{999, 0, 0}, {12, 15, 0}}));
    NPlugins::SSetPluginCrashRecordFile({});
}

// The fault handler writes through the descriptor opened before plug-in code ran, so that a process
// that gave up root may still record; one that plug-in code closed or replaced is not written into.
TEST(PluginCrashRecord, TheFaultHandlerWritesThroughTheFileOpenedBefore) {
    zorvant::testing::TempFolder folder;
    NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
    ASSERT_EQ(::seteuid(65534), 0);
    const bool written = NPlugins::SAppendPluginCrashRecord({12, 15, 0});
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(folder.read("lib.db-plugin-crash.txt"), "12 15 0\n");

    const struct {
        const char *mName;
        bool mReplaced;
    } cases[] = {{"closed", false}, {"another file in its place", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
        const int descriptor = NPlugins::SPluginCrashRecordDescriptor();
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
        if (c.mReplaced) {
            const int other = ::open(folder.file("plugin.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ASSERT_EQ(::dup2(other, descriptor), descriptor);
            ::close(other);
        }
        EXPECT_TRUE(NPlugins::SAppendPluginCrashRecord({3, 0, 0}));
        if (c.mReplaced) {
            EXPECT_EQ(folder.read("plugin.txt"), "");
        }
    }
    EXPECT_EQ(folder.read("lib.db-plugin-crash.txt"), "12 15 0\n3 0 0\n3 0 0\n");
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
        EXPECT_TRUE(claimAndRelease().empty());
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
