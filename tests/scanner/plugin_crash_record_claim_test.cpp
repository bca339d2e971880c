#include "scanner/plugin_crash_record_claim.h"

#include "scanner/plugin_crash_record_file.h"

#include "crash_record_files.h"
#include "support/dead_process.h"
#include "support/lock_holder.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using NPlugins::TModuleCrash;
namespace fs = std::filesystem;

namespace {

const std::string kRecord = "lib.db-plugin-crash.txt";

std::string lines(const std::vector<TModuleCrash> &crashes) {
    std::string text;
    for (const TModuleCrash &crash : crashes) {
        char line[NPlugins::kPluginCrashRecordLineSize];
        text.append(line, NPlugins::SFormatPluginCrashRecord(crash, line));
    }
    return text;
}

struct PluginCrashRecordClaim : ::testing::Test {
    zorvant::testing::TempFolder mFolder;

    PluginCrashRecordClaim() { NPlugins::SSetPluginCrashRecordFile(mFolder.path("lib.db")); }
    ~PluginCrashRecordClaim() override { NPlugins::SSetPluginCrashRecordFile({}); }

    std::vector<TModuleCrash> claimAndRelease(const std::vector<TModuleCrash> &unsettled = {}) {
        NPlugins::TPluginCrashRecordClaim claim;
        EXPECT_TRUE(claim.Release(unsettled));
        return claim.Crashes();
    }
    void aged(const std::string &name, int minutes) {
        const fs::path file(mFolder.file(name));
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::minutes(minutes));
    }
    std::string records() const { return zrv_test::crashRecordsBeside(fs::path(mFolder.file("lib.db"))); }
};

// The records of a run are claimed once it has ended, and go once they are settled; the file of a
// run that is still going, its own or another's, is left alone.
TEST_F(PluginCrashRecordClaim, ARunsRecordsAreClaimedOnceItEnded) {
    EXPECT_TRUE(claimAndRelease().empty());
    NPlugins::SOpenPluginCrashRecordFile();
    ASSERT_TRUE(NPlugins::SAppendPluginCrashRecord({12, 15, 0}));
    ASSERT_TRUE(NPlugins::SAppendPluginCrashRecord({15, 15, 4}));
    EXPECT_TRUE(claimAndRelease().empty());
    EXPECT_EQ(mFolder.read(kRecord), "12 15 0\n15 15 4\n");

    // The run ended.
    NPlugins::SSetPluginCrashRecordFile(mFolder.path("lib.db"));
    EXPECT_EQ(claimAndRelease(), (std::vector<TModuleCrash>{{12, 15, 0}, {15, 15, 4}}));
    EXPECT_EQ(mFolder.names(), std::vector<std::string>{});
    EXPECT_TRUE(claimAndRelease().empty());
}

// A settling that fails, or a run killed before its commit, leaves the files it claimed as they were;
// the next settling claims them again.
TEST_F(PluginCrashRecordClaim, AClaimNotReleasedLosesNoRecord) {
    mFolder.write(kRecord, "12 15 0\n");
    {
        NPlugins::TPluginCrashRecordClaim claim;
        EXPECT_EQ(claim.Crashes(), (std::vector<TModuleCrash>{{12, 15, 0}}));
        // Claimed: no other settling takes it meanwhile.
        NPlugins::TPluginCrashRecordClaim other;
        EXPECT_TRUE(other.Crashes().empty());
    }
    EXPECT_EQ(mFolder.read(kRecord), "12 15 0\n");
    EXPECT_EQ(claimAndRelease(), (std::vector<TModuleCrash>{{12, 15, 0}}));
    EXPECT_EQ(mFolder.names(), std::vector<std::string>{});
}

// The files of runs that ended are taken up, oldest first, whatever process ids their names have: the id
// of a live process (ids come back, and in a PID namespace the same small ones stand for other
// processes at every start) hides nothing. Only a file that a live run holds is left, until that run
// ends. An older scanner's write-back that did not end is in the files it claimed already, and an empty
// file of an ended run holds nothing.
TEST_F(PluginCrashRecordClaim, TheFilesOfEndedRunsAreTakenUpWhateverTheirIds) {
    const std::string dead = std::to_string(zorvant::testing::DeadProcessId());
    const std::string live = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    mFolder.write(kRecord + "." + dead, "4 4 0\n");
    mFolder.write(kRecord + "." + dead + ".2", "5 5 4\n");
    mFolder.write(kRecord + "." + dead + ".tmp", "4 4 0\n");
    mFolder.write(kRecord + "." + live + ".0", "6 6 0\n");
    mFolder.write(kRecord + "." + own + ".7", "");
    mFolder.write(kRecord + "." + dead + ".3", "7 7 0\n");
    mFolder.write(kRecord + ".x", "9 9 0\n");
    mFolder.write(kRecord, "8 8 0\n");
    aged(kRecord + "." + dead, 120);
    aged(kRecord + "." + dead + ".2", 60);
    aged(kRecord + "." + live + ".0", 30);
    zorvant::testing::LockHolder holder(mFolder.file(kRecord + "." + dead + ".3"));

    EXPECT_EQ(claimAndRelease(), (std::vector<TModuleCrash>{{4, 4, 0}, {5, 5, 4}, {6, 6, 0}, {8, 8, 0}}));
    EXPECT_EQ(mFolder.names(), (std::vector<std::string>{kRecord + "." + dead + ".3", kRecord + ".x"}));
    holder.end();
    EXPECT_EQ(claimAndRelease(), (std::vector<TModuleCrash>{{7, 7, 0}}));
    EXPECT_EQ(mFolder.names(), std::vector<std::string>{kRecord + ".x"});
}

// The records left unsettled go into a file of their own, whole, with the time of the newest of them, so
// that they stay ahead of a crash recorded later; the settled ones go. A settling that settles nothing
// changes nothing.
TEST_F(PluginCrashRecordClaim, UnsettledRecordsStayAheadOfLaterOnes) {
    mFolder.write(kRecord, lines({{1, 0, 0}, {2, 2, 0}, {3, 5, 4}}));
    aged(kRecord, 10);
    const fs::file_time_type newest = fs::last_write_time(mFolder.file(kRecord));
    EXPECT_EQ(claimAndRelease({{1, 0, 0}, {3, 0, 0}}), (std::vector<TModuleCrash>{{1, 0, 0}, {2, 2, 0}, {3, 5, 4}}));
    const std::vector<fs::path> files = zrv_test::crashRecordFiles(fs::path(mFolder.file("lib.db")));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(zorvant::testing::readFile(files.front()), "1 0 0\n3 0 0\n");
    EXPECT_EQ(fs::last_write_time(files.front()), newest);

    // A later crash, and a settling that settles none of them.
    NPlugins::SOpenPluginCrashRecordFile();
    ASSERT_TRUE(NPlugins::SAppendPluginCrashRecord({9, 9, 0}));
    NPlugins::SSetPluginCrashRecordFile(mFolder.path("lib.db"));
    EXPECT_EQ(records(), "1 0 0\n3 0 0\n9 9 0\n");
    struct stat before {};
    ASSERT_EQ(::stat(mFolder.utf8().c_str(), &before), 0);
    const std::vector<TModuleCrash> all{{1, 0, 0}, {3, 0, 0}, {9, 9, 0}};
    EXPECT_EQ(claimAndRelease(all), all);
    struct stat after {};
    ASSERT_EQ(::stat(mFolder.utf8().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(records(), "1 0 0\n3 0 0\n9 9 0\n");
    EXPECT_EQ(claimAndRelease(), all);
    EXPECT_EQ(mFolder.names(), std::vector<std::string>{});
}

// Runs that record, and other scanners' settlings that claim, settle and write back again and again at
// the same time, lose no record and bring back none that was settled: each run's records are read once
// it has ended. Every run records two crashes, of which the settlings settle the retried one.
TEST_F(PluginCrashRecordClaim, ConcurrentRunsAndSettlingsLoseNoRecord) {
    constexpr int kRuns = 200;
    const std::string stop = mFolder.file("stop");
    const pid_t runs = ::fork();
    if (runs == 0) {
        for (int id = 1; id <= kRuns; ++id) {
            NPlugins::SSetPluginCrashRecordFile(mFolder.path("lib.db"));
            NPlugins::SOpenPluginCrashRecordFile();
            if (!NPlugins::SAppendPluginCrashRecord({id, 0, 0}) || !NPlugins::SAppendPluginCrashRecord({id, id, 4}))
                ::_exit(1);
        }
        ::_exit(0);
    }
    const auto settle = [&] {
        NPlugins::TPluginCrashRecordClaim claim;
        std::vector<TModuleCrash> unsettled;
        for (const TModuleCrash &crash : claim.Crashes())
            if (crash.mCheckedModuleState == 0)
                unsettled.push_back(crash);
        claim.Release(unsettled);
    };
    const pid_t settler = ::fork();
    if (settler == 0) {
        while (::access(stop.c_str(), F_OK) != 0)
            settle();
        ::_exit(0);
    }
    int status = 1;
    while (::waitpid(runs, &status, WNOHANG) == 0)
        settle();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    mFolder.write("stop", "");
    ASSERT_EQ(::waitpid(settler, &status, 0), settler);
    // A settling takes a bounded number of files; each writes what it leaves into one.
    for (int round = 0; round < kRuns && zrv_test::crashRecordFiles(fs::path(mFolder.file("lib.db"))).size() > 1;
         ++round)
        settle();
    std::set<std::int32_t> ids;
    for (const TModuleCrash &crash : claimAndRelease()) {
        EXPECT_EQ(crash.mCheckedModuleState, 0) << crash.mCrashedModuleId;
        ids.insert(crash.mCrashedModuleId);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kRuns));
}

// With 1,024 and more lines ahead of it, the live record at the end of a large file is read.
TEST_F(PluginCrashRecordClaim, TheNewestRecordsOfALargeFileAreKept) {
    std::string stale;
    while (stale.size() < 200 * 1024)
        stale += "999 0 0\n";
    mFolder.write(kRecord, stale + "12 15 0\n");
    EXPECT_EQ(claimAndRelease(), (std::vector<TModuleCrash>{{999, 0, 0}, {12, 15, 0}}));
}

// Something other than a regular file under the record's name is no record: it is neither read (a
// FIFO would hold the run) nor written nor taken, and nothing is left beside it.
TEST_F(PluginCrashRecordClaim, WhatIsNotARegularFileIsLeftAlone) {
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
        const fs::path record = fs::path(folder.file(kRecord));
        c.mPlace(record, fs::path(folder.utf8()));
        const std::vector<std::string> before = folder.names();
        const fs::file_type placed = fs::symlink_status(record).type();
        NPlugins::SSetPluginCrashRecordFile(folder.path("lib.db"));
        NPlugins::SOpenPluginCrashRecordFile();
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
