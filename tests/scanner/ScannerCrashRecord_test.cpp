// Whole runs of the scanner on the crash record beside the library: where a crash is recorded once
// plug-in code has changed what a path names, whose a record file left by another run is, and what a
// run that loads nothing leaves as it was.

#include "crash_record_files.h"
#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

class ScannerCrashRecord : public ScannerFolderTest {};

// Every entry of the folder but the library's -wal and -shm, by name, with its inode and its last change.
using Entries = std::map<std::string, std::tuple<ino_t, std::int64_t, std::int64_t>>;
Entries entriesOf(const fs::path &folder, const fs::path &library) {
    Entries entries;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == library.filename().string() + "-wal" || name == library.filename().string() + "-shm")
            continue;
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) == 0)
            entries[name] = {status.st_ino, status.st_ctim.tv_sec * 1'000'000'000LL + status.st_ctim.tv_nsec,
                             status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
    }
    return entries;
}

// The names of the folder's entries that were made, removed, renamed, written or changed meanwhile, as
// inotify told them, but the library's -wal and -shm.
class FolderChanges {
public:
    FolderChanges(const fs::path &folder, const fs::path &library)
        : mDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), mLibrary(library.filename().string()) {
        EXPECT_GE(::inotify_add_watch(mDescriptor, folder.c_str(),
                                      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB),
                  0);
    }
    ~FolderChanges() { ::close(mDescriptor); }
    FolderChanges(const FolderChanges &) = delete;
    FolderChanges &operator=(const FolderChanges &) = delete;

    std::set<std::string> names() const {
        std::set<std::string> changed;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t got; (got = ::read(mDescriptor, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                const std::string name = event->len > 0 ? event->name : "";
                if (name != mLibrary + "-wal" && name != mLibrary + "-shm")
                    changed.insert(name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return changed;
    }

private:
    int mDescriptor;
    std::string mLibrary;
};

} // namespace

// A rescan of an unchanged folder loads nothing and makes no change in the library's folder beside the
// library's own -wal and -shm: no record file made, claimed or removed, and the library not written. The
// host holds a connection open meanwhile, as it does, so that the -wal and -shm stay.
TEST_F(ScannerCrashRecord, ARescanThatLoadsNothingChangesNothingBesideTheLibrary) {
    const fs::path library = T() / "library";
    fs::create_directories(library);
    mDb = createDatabase(library);
    const fs::path a = folderWith("a", {vst2("effect"), vst2("synth")});
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string()};
    ASSERT_EQ(scan(arguments).mExitCode, 0);

    sqlite3 *host = nullptr;
    ASSERT_EQ(sqlite3_open_v2(mDb.c_str(), &host, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(host, "SELECT count(*) FROM plugin_modules", nullptr, nullptr, nullptr), SQLITE_OK);
    const Entries before = entriesOf(library, mDb);
    const FolderChanges changes(library, mDb);

    const RunResult rescan = scan(arguments);
    EXPECT_EQ(rescan.mExitCode, 0) << rescan.mErr;
    EXPECT_FALSE(rescan.OutHas("check plugin at path")) << rescan.mOut;
    EXPECT_EQ(changes.names(), std::set<std::string>{});
    EXPECT_EQ(entriesOf(library, mDb), before);
    sqlite3_close(host);
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-effect.so", 1}, {"zrv-vst2-synth.so", 1}}));
}

// A module's thread crashed while the next module loaded; the run that settled the record was killed
// after it claimed the record file, leaving it under a name with a process id that is in use now: by a
// live process, or, in a PID namespace, by the host at every start. The claim is no live run's, so the
// next run takes it up: the crasher is failed, and the module it interrupted is checked again.
TEST_F(ScannerCrashRecord, AClaimNamedAfterALiveProcessIsTakenUp) {
    const struct {
        const char *mName;
        bool mPidNamespace;
    } cases[] = {{"a live process's id", false}, {"the host's id in a PID namespace", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        const std::string tag = c.mPidNamespace ? "-namespace" : "-live";
        mDb = createDatabase(T(), "lib" + tag + ".db");
        const fs::path a = folderWith("a" + tag, {vst2("threadcrash")});
        const fs::path b = folderWith("b" + tag, {vst2("sleep")});
        const fs::path entered = T() / ("entered" + tag);
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        const RunResult first =
            scan(arguments, {"ZRV_FIXTURE_CRASH_AFTER=" + entered.string(), "ZRV_FIXTURE_ENTERED=" + entered.string(),
                             "ZRV_FIXTURE_SLEEP_MS=600000"});
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;
        ASSERT_EQ(ipctest::readFile(crashRecord()), "1 2 0\n");
        ASSERT_EQ(moduleStates(mDb), (States{{"zrv-vst2-threadcrash.so", 1}, {"zrv-vst2-sleep.so", 0}}));

        std::vector<std::string> command{scannerPath(), "--db", mDb.string(), "--verbose"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        pid_t live = -1;
        std::string claimedBy;
        if (c.mPidNamespace) {
            // The shell is the namespace's process 1 and stays while the scanner runs as its child.
            command.insert(command.begin(), {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "/bin/sh", "-c",
                                             "\"$0\" \"$@\"; exit $?"});
            claimedBy = "1";
            if (::access("/usr/bin/unshare", X_OK) != 0 ||
                runProgram({"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "/bin/true"}, T()).mExitCode != 0) {
                std::cout << "[  SKIPPED ] no PID namespace can be made here\n";
                continue;
            }
        } else {
            live = ::fork();
            if (live == 0) {
                for (;;)
                    ::pause();
            }
            claimedBy = std::to_string(live);
        }
        fs::rename(crashRecord(), crashRecord().string() + "." + claimedBy + ".0");

        const RunResult second = runProgram(command, T(), std::chrono::seconds(60), {"ZRV_FIXTURE_SLEEP_MS=0"});
        if (live > 0) {
            ::kill(live, SIGKILL);
            ::waitpid(live, nullptr, 0);
        }
        EXPECT_EQ(second.mExitCode, 0) << second.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-threadcrash.so", 2}, {"zrv-vst2-sleep.so", 1}}));
        EXPECT_EQ(zrv_test::crashRecordsBeside(mDb), "");
    }
}

// A module that puts a decoy folder in the place of the library's (bind-mounted over it in a mount
// namespace of its own) or makes a decoy the root, then crashes: the record goes through the file
// opened before plug-in code ran, beside the real library, and nothing into the decoy. The module is
// retried once, then failed, and the module after it is scanned.
TEST_F(ScannerCrashRecord, ACrashAfterTheMountsOrTheRootChangedIsRecordedBesideTheLibrary) {
    for (const std::string how : {"mount", "chroot"}) {
        SCOPED_TRACE(how);
        const fs::path run = T() / how;
        const fs::path library = run / "library";
        const fs::path decoy = run / "decoy";
        fs::create_directories(library);
        fs::create_directories(decoy);
        mDb = createDatabase(library);
        const zrv_test::FixtureTrace trace;
        const fs::path a = folderWith(how + "-a", {vst2("decoy")});
        const fs::path b = folderWith(how + "-b", {vst2("effect")});
        const std::vector<std::string> environment{"ZRV_FIXTURE_DECOY=" + decoy.string(),
                                                   "ZRV_FIXTURE_DECOY_HOW=" + how,
                                                   "ZRV_FIXTURE_DECOY_OVER=" + library.string()};
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        const RunResult first = scan(arguments, environment);
        bool refused = false;
        for (const std::string &line : trace.lines())
            refused = refused || line.rfind("decoy refused", 0) == 0;
        if (refused) {
            std::cout << "[  SKIPPED ] " << how << ": the module may not put a decoy in place here\n";
            continue;
        }
        EXPECT_NE(first.mExitCode, 0) << first.mErr;
        EXPECT_EQ(ipctest::readFile(crashRecord()), "1 1 0\n");
        std::vector<std::string> inDecoy;
        for (const auto &entry : fs::recursive_directory_iterator(decoy))
            if (entry.is_regular_file())
                inDecoy.push_back(entry.path().string());
        EXPECT_EQ(inDecoy, std::vector<std::string>{});

        const RunResult retry = scan(arguments, environment);
        EXPECT_NE(retry.mExitCode, 0) << retry.mErr;
        EXPECT_TRUE(retry.OutHas("VST2: plugin already scanned. Retry")) << retry.mOut;
        const RunResult third = scan(arguments, environment);
        EXPECT_EQ(third.mExitCode, 0) << third.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-decoy.so", 2}, {"zrv-vst2-effect.so", 1}}));
    }
}
