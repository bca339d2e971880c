// Whole scans through the scanner executable with plug-in modules that change what the scanner sees of
// the machine (its mount and user namespaces, its root folder), what it may do there (its file-system
// ids, supplementary groups and capabilities), and the descriptors through which its guard reads the
// process. What can be put back is put back before the next module; what cannot ends the run as that
// module's crash before anything more is walked, read or written.

#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

constexpr uid_t kNobody = 65534;

// Whether a child of the test may do what the case needs; the child ends at once, with whatever it
// changed of its own process.
bool machineLets(const std::function<bool()> &act) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(act() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool mountsInANamespaceOfItsOwn(int flags) {
    return ::unshare(flags) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("zrv-probe", "/tmp", "tmpfs", 0, nullptr) == 0;
}

class ScannerProcessView : public ScannerFolderTest {
protected:
    static bool root() { return ::geteuid() == 0; }

    // Gives the folder and everything in it to the user, so that a scanner that runs as that user may
    // write its library and log there.
    static void giveTo(const fs::path &folder, uid_t user, gid_t group) {
        ASSERT_EQ(::lchown(folder.c_str(), user, group), 0);
        for (const auto &entry : fs::recursive_directory_iterator(folder))
            ASSERT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
    }

    static std::string log(const fs::path &home) { return ipctest::readFile(logFileBelow(home)); }

    RunResult scanIn(const fs::path &folder, const fs::path &db, const std::vector<std::string> &arguments,
                     const std::vector<std::string> &environment = {}, const std::vector<std::string> &before = {}) {
        std::vector<std::string> all = before;
        for (const std::string &word : {scannerPath(), std::string("--db"), db.string(), std::string("--verbose")})
            all.push_back(word);
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(all, folder, std::chrono::seconds(60), environment);
    }

    // The effect's plug-in switch, which the user turned off.
    static std::string effectSwitch(const fs::path &db) {
        return queryOne(db, "SELECT p.enabled FROM plugins AS p JOIN plugin_modules AS m USING (module_id) "
                            "WHERE m.path LIKE '%zrv-vst2-effect.so'");
    }

    // A trace file that the modules may append to whatever credentials they give the scanner, in place of
    // the test's own: "ZRV_FIXTURE_TRACE=<file>".
    static std::string openTrace(const fs::path &file) {
        std::ofstream{file};
        fs::permissions(file, fs::perms(0666));
        return "ZRV_FIXTURE_TRACE=" + file.string();
    }
    static bool traced(const fs::path &file, const std::string &line) {
        return ("\n" + ipctest::readFile(file)).find("\n" + line + "\n") != std::string::npos;
    }
};

} // namespace

// A VST3 module that makes its own mount namespace and mounts an empty file system over a VST2 domain's
// folder, the same as an ordinary user through a user namespace of its own, that bind-mounts a decoy
// over the library's folder, or that moves the root: the VST2 walk would find an empty folder and forget
// the domain's modules with the user's switches, or the library would not be at its path any more. The
// run ends as that module's crash before the VST2 walk, saying what changed; the domain's module keeps
// its row and switch, and the next run retries the module.
TEST_F(ScannerProcessView, AChangedMountNamespaceOrRootEndsTheRunBeforeTheNextWalk) {
    const struct {
        std::string mHow;
        std::string mChanged;
        bool mAsRoot; // else as an ordinary user
    } cases[] = {
        {"tmpfs", "mount namespace", true},
        {"userns-tmpfs", "mount namespace, user namespace", false},
        {"bind", "mount namespace", true},
        {"chroot", "root folder", true},
    };
    if (root())
        giveTo(T(), kNobody, kNobody);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mHow);
        if (c.mAsRoot && !root()) {
            std::cout << "[ SKIPPED  ] " << c.mHow << ": needs root\n";
            continue;
        }
        if (!c.mAsRoot && root() && asNobody({}).empty()) {
            std::cout << "[ SKIPPED  ] " << c.mHow << ": running as root without setpriv\n";
            continue;
        }
        const bool allowed = machineLets([&] {
            if (!c.mAsRoot && root() &&
                (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setgroups(0, nullptr) != 0 ||
                 ::setresuid(kNobody, kNobody, kNobody) != 0))
                return false;
            return c.mHow == "chroot"
                       ? ::chroot("/tmp") == 0
                       : mountsInANamespaceOfItsOwn(c.mAsRoot ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS);
        });
        if (!allowed) {
            std::cout << "[ SKIPPED  ] " << c.mHow << ": the machine lets no process do it\n";
            continue;
        }
        const fs::path run = T() / c.mHow;
        const fs::path library = run / "library";
        fs::create_directories(library);
        const fs::path db = createDatabase(library);
        const fs::path v3 = run / "vst3";
        const fs::path v2 = run / "vst2";
        fs::create_directories(v3);
        fs::create_directories(v2);
        fs::copy(vst2("effect"), v2);
        fs::create_directories(run / "decoy");
        fs::create_directories(run / "jail");
        if (root())
            giveTo(run, kNobody, kNobody);
        const auto scanAs = [&](const std::vector<std::string> &environment) {
            std::vector<std::string> all{scannerPath(),      "--db",   db.string(),       "--verbose", "--vst3",
                                         "a=" + v3.string(), "--vst2", "b=" + v2.string()};
            return runProgram(!c.mAsRoot && root() ? asNobody(all) : all, run, std::chrono::seconds(60), environment);
        };

        const RunResult first = scanAs({});
        ASSERT_EQ(first.mExitCode, 0) << first.mErr;
        execute(db, "UPDATE plugins SET enabled = 0");
        ASSERT_EQ(effectSwitch(db), "0");

        fs::copy(vst3("ZrvView"), v3 / "ZrvView.vst3", fs::copy_options::recursive);
        if (root())
            giveTo(v3, kNobody, kNobody);
        const fs::path path = c.mHow == "bind" ? library : c.mHow == "chroot" ? run / "jail" : v2;
        const fs::path trace = run / "trace.txt";
        const RunResult changed =
            scanAs({openTrace(trace), "ZRV_FIXTURE_VIEW=" + c.mHow, "ZRV_FIXTURE_VIEW_PATH=" + path.string(),
                    "ZRV_FIXTURE_VIEW_SOURCE=" + (run / "decoy").string()});
        ASSERT_TRUE(traced(trace, "view " + c.mHow)) << ipctest::readFile(trace);
        if (!c.mAsRoot && ipctest::readFile(trace).find("refused 22") != std::string::npos) {
            // The kernel moves only a process of one thread into a user namespace of its own, and the
            // scanner has threads of its own (the hang guard's) before plug-in code runs: nothing changed.
            EXPECT_EQ(changed.mExitCode, 0) << changed.mErr;
            EXPECT_EQ(moduleStates(db), (States{{"zrv-vst2-effect.so", 1}, {"ZrvView.vst3", 1}}));
            EXPECT_EQ(effectSwitch(db), "0");
            continue;
        }
        ASSERT_EQ(ipctest::readFile(trace).find("refused"), std::string::npos) << ipctest::readFile(trace);
        EXPECT_EQ(changed.mExitCode, 1) << changed.mErr;
        EXPECT_TRUE(changed.ErrHas("error: Plugins: plugin code of module 2 changed the scanner's " + c.mChanged +
                                   " beyond what can be put back; the scan ends here as that module's crash"))
            << changed.mErr;
        EXPECT_EQ(moduleStates(db), (States{{"zrv-vst2-effect.so", 1}, {"ZrvView.vst3", 0}}));
        EXPECT_EQ(effectSwitch(db), "0");

        const RunResult next = scanAs({});
        EXPECT_EQ(next.mExitCode, 0) << next.mErr;
        EXPECT_TRUE(next.OutHas("VST3: plugin already scanned. Retry")) << next.mOut;
        EXPECT_EQ(moduleStates(db), (States{{"zrv-vst2-effect.so", 1}, {"ZrvView.vst3", 1}}));
        EXPECT_EQ(effectSwitch(db), "0");
    }
}

// As root, a module that gives the file-system user id away, takes the capabilities of file access out of
// the effective set while the user id stays 0, drops the supplementary groups (of a scanner that runs with
// one and the right to set them), or drops a capability from the bounding set: the module after it lies in
// a folder that only the full credentials may read, and is scanned all the same. The credentials are put
// back and told; a bounding capability, which no process gets back, is told put back in part. Taken out of
// the permitted set too, the capabilities cannot come back: the run ends as the module's crash before the
// later module is loaded without them, and the next run scans both.
TEST_F(ScannerProcessView, CredentialsPluginCodeChangedArePutBackBeforeTheNextModule) {
    if (!root() || asNobody({}).empty())
        GTEST_SKIP() << "changing the credentials needs root, and setpriv";
    const gid_t users = 100;
    const struct {
        std::string mHow;
        uid_t mOwner; // of the later module's folder, which only the owner may read (and the group, when it is
        gid_t mGroup; // not the owner's own)
        bool mWithGroup;
        std::string mTold;
    } cases[] = {
        {"setfsuid", 0, 0, false, "dumpable flag, file-system ids, capabilities; put back"},
        {"capset-effective", kNobody, kNobody, false, "capabilities; put back"},
        {"setgroups", 0, users, true, "supplementary groups; put back"},
        {"bounding", 0, 0, false, "capabilities; put back in part"},
    };
    giveTo(T(), kNobody, kNobody);
    // A scanner whose capabilities of file access are gone still finds its way to its files.
    fs::permissions(T(), fs::perms(0755));
    const std::vector<std::string> withGroup{"/usr/bin/setpriv", "--reuid=nobody",     "--regid=nogroup",
                                             "--groups=100",     "--inh-caps=+setgid", "--ambient-caps=+setgid"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mHow);
        if (c.mWithGroup &&
            runProgram(
                {withGroup[0], withGroup[1], withGroup[2], withGroup[3], withGroup[4], withGroup[5], "/bin/true"}, T())
                    .mExitCode != 0) {
            std::cout << "[ SKIPPED  ] " << c.mHow << ": setpriv cannot give the scanner an ambient capability\n";
            continue;
        }
        const fs::path run = T() / c.mHow;
        fs::create_directories(run);
        const fs::path db = createDatabase(run);
        const fs::path a = folderWith(c.mHow + "/a", {vst2("credentials")});
        const fs::path b = folderWith(c.mHow + "/b", {vst2("effect")});
        giveTo(run, kNobody, kNobody);
        giveTo(b, c.mOwner, c.mGroup);
        fs::permissions(b, c.mWithGroup ? fs::perms(0750) : fs::perms::owner_all);
        fs::permissions(b / "zrv-vst2-effect.so", c.mWithGroup ? fs::perms(0640) : fs::perms::owner_all);
        const fs::path trace = run / "trace.txt";
        const RunResult scanned = scanIn(run, db, {"--vst2", "a=" + a.string() + ",b=" + b.string()},
                                         {openTrace(trace), "ZRV_FIXTURE_CREDENTIALS=" + c.mHow},
                                         c.mWithGroup ? withGroup : std::vector<std::string>{});
        ASSERT_TRUE(traced(trace, "credentials " + c.mHow + " changed")) << ipctest::readFile(trace);
        EXPECT_EQ(scanned.mExitCode, 0) << scanned.mErr;
        EXPECT_EQ(moduleStates(db), (States{{"zrv-vst2-credentials.so", 1}, {"zrv-vst2-effect.so", 1}}));
        EXPECT_NE(log(run / "home").find("Plugins: plugin code of module 1 changed the scanner's " + c.mTold + "\n"),
                  std::string::npos)
            << log(run / "home");
        EXPECT_EQ(log(run / "home").find("Permission denied"), std::string::npos) << log(run / "home");
    }

    const fs::path run = T() / "capset-permitted";
    fs::create_directories(run);
    const fs::path db = createDatabase(run);
    const fs::path a = folderWith("capset-permitted/a", {vst2("credentials")});
    const fs::path b = folderWith("capset-permitted/b", {vst2("effect")});
    giveTo(b, kNobody, kNobody);
    fs::permissions(b, fs::perms::owner_all);
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
    const RunResult dropped = scanIn(run, db, arguments, {"ZRV_FIXTURE_CREDENTIALS=capset-permitted"});
    EXPECT_EQ(dropped.mExitCode, 1) << dropped.mErr;
    EXPECT_TRUE(dropped.ErrHas("error: Plugins: plugin code of module 1 changed the scanner's capabilities beyond "
                               "what can be put back; the scan ends here as that module's crash"))
        << dropped.mErr;
    EXPECT_EQ(moduleStates(db), (States{{"zrv-vst2-credentials.so", 0}}));
    const RunResult next = scanIn(run, db, arguments);
    EXPECT_EQ(next.mExitCode, 0) << next.mErr;
    EXPECT_EQ(moduleStates(db), (States{{"zrv-vst2-credentials.so", 1}, {"zrv-vst2-effect.so", 1}}));
}

// A module that puts copies of the /proc texts the guard reads in place of the guard's descriptors, and
// then ignores SIGTERM, sets a umask of 0777, lowers the descriptor limit and, as root, gives its
// effective user id away: the guard reads the files anew and puts everything back, so that the module
// after it finds the process as the scanner had it.
TEST_F(ScannerProcessView, CopiesInPlaceOfTheGuardsFilesHideNothingPluginCodeChanged) {
    const fs::path probe = folderWith("b", {vst2("probeprocess")});
    std::vector<std::string> expected;
    {
        const zrv_test::FixtureTrace trace;
        const RunResult alone = scanIn(T(), mDb, {"--vst2", "b=" + probe.string()});
        ASSERT_EQ(alone.mExitCode, 0) << alone.mErr;
        expected = trace.linesStartingWith("probe ");
        ASSERT_FALSE(expected.empty());
    }
    mDb = createDatabase(T(), "copies.db");
    fs::remove(logFileBelow(T() / "home"));
    const fs::path own = T() / "own";
    fs::create_directories(own);
    const fs::path copier = folderWith("a", {vst2("guardfiles")});
    const zrv_test::FixtureTrace trace;
    const RunResult run = scanIn(T(), mDb, {"--vst2", "a=" + copier.string() + ",b=" + probe.string()},
                                 {"ZRV_FIXTURE_GUARD_FILES=copy", "ZRV_FIXTURE_OWN_FOLDER=" + own.string()});
    EXPECT_TRUE(trace.contains("guard files 2")) << ::testing::PrintToString(trace.lines());
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-guardfiles.so", 1}, {"zrv-vst2-probeprocess.so", 1}}));
    EXPECT_EQ(trace.linesStartingWith("probe "), expected);
    const std::string told = root() ? "signal dispositions, resource limits, umask, dumpable flag, user and group "
                                      "ids, file-system ids, capabilities, descriptors; put back"
                                    : "signal dispositions, resource limits, umask, descriptors; put back";
    EXPECT_NE(log(T() / "home").find("Plugins: plugin code of module 1 changed the scanner's " + told + "\n"),
              std::string::npos)
        << log(T() / "home");
}

// A copy of the scanner that plug-in code forks holds none of the descriptors the guard keeps: the /proc
// texts it reads and the working folder it goes back to.
TEST_F(ScannerProcessView, AForkedCopyHoldsNoneOfTheGuardsDescriptors) {
    const fs::path work = T() / "work";
    fs::create_directories(work);
    const fs::path forker = folderWith("a", {vst2("guardfiles")});
    const zrv_test::FixtureTrace trace;
    const RunResult run = runProgram({scannerPath(), "--db", mDb.string(), "--vst2", "a=" + forker.string()}, T(),
                                     std::chrono::seconds(60), {"ZRV_FIXTURE_GUARD_FILES=fork"}, work);
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    std::vector<std::string> held;
    for (const std::string &line : trace.lines())
        if (line.rfind("child fd ", 0) == 0)
            held.push_back(line);
    ASSERT_FALSE(held.empty());
    for (const std::string &line : held) {
        const std::string target = line.substr(line.find(' ', 9) + 1);
        EXPECT_FALSE(target.rfind("/proc/", 0) == 0 && (target.ends_with("/status") || target.ends_with("/limits")))
            << line;
        EXPECT_NE(target, work.string()) << line;
    }
}
