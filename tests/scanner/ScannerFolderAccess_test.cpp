// Whole scans through the scanner executable, run as a user who may not enter some of the plug-in
// folders: what the walk cannot see into is never taken for gone. Real test modules, a real library
// database read back through SQL.

#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

constexpr const char *kSetpriv = "/usr/bin/setpriv";

// Permissions do not bite for root, so a test run as root runs the scanner as nobody.
bool runningAsRoot() { return ::geteuid() == 0; }

class ScannerFolderAccess : public ScannerFolderTest {
protected:
    void SetUp() override {
        if (runningAsRoot() && (::access(kSetpriv, X_OK) != 0 || !::getpwnam("nobody") || !::getgrnam("nogroup")))
            GTEST_SKIP() << "running as root without setpriv, or without the user nobody";
        ScannerFolderTest::SetUp();
        fs::create_directories(T() / "home");
    }

    // The whole tree belongs to the user the scanner runs as, so that only the modes set below bite.
    void handOver() const {
        if (!runningAsRoot())
            return;
        const uid_t user = ::getpwnam("nobody")->pw_uid;
        const gid_t group = ::getgrnam("nogroup")->gr_gid;
        ASSERT_EQ(::lchown(T().c_str(), user, group), 0);
        for (const auto &entry : fs::recursive_directory_iterator(T()))
            ASSERT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
    }

    // A verbose run on the test's library as the user that owns the tree, with extra environment
    // entries ("NAME=value").
    RunResult scanAsUser(const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment = {}) const {
        std::vector<std::string> all{scannerPath(), "--db", mDb.string(), "--verbose"};
        if (runningAsRoot())
            all.insert(all.begin(), {kSetpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(all, T(), zorvant::testing::kPatience, environment);
    }

    std::string logFile() const {
        for (const auto &entry : fs::recursive_directory_iterator(T() / "home"))
            if (entry.path().filename() == "VudivaVadezaz.txt")
                return ipctest::readFile(entry.path());
        return {};
    }
    // The next run's log file starts empty.
    void clearLogFile() const {
        for (const auto &entry : fs::recursive_directory_iterator(T() / "home"))
            if (entry.path().filename() == "VudivaVadezaz.txt")
                fs::remove(entry.path());
    }

    // Each module with its state, fingerprint and domains, and each of its plug-ins with its state and
    // enabled switch.
    Rows stored() const {
        return query(mDb, "SELECT m.path, m.arch, m.scanstate, m.fingerprint, d.id, d.relpath, d.enabled, "
                          "(SELECT group_concat(p.plugin_id || ':' || p.dev_identifier || ':' || p.scanstate || ':' "
                          "|| p.enabled, ' ') FROM plugins AS p WHERE p.module_id = m.module_id) "
                          "FROM plugin_modules AS m JOIN plugin_domains AS d USING (module_id) ORDER BY m.path, d.id");
    }
};

} // namespace

// Sub-folders that may not be entered (mode 000), one further down, a sub-folder and a plug-in folder
// that may be read but not searched (mode 0644), for both formats: the rescan keeps every stored
// module with its rows, states and switches, and names each such folder in a warning.
TEST_F(ScannerFolderAccess, ModulesBehindFoldersTheScannerCannotEnterKeepTheirRows) {
    const fs::path v3 = folderWith("vst3", {vst3("ZrvFactory2")});
    folderWith("vst3/closed", {vst3("ZrvFactory3")});
    folderWith("vst3/a/b/locked", {vst3("ZrvNoFactory")});
    folderWith("vst3/nosearch", {vst3("ZrvEntryFails")});
    const fs::path v3Flat = folderWith("vst3-flat", {vst3("ZrvNegativeCount")});
    const fs::path v2 = folderWith("vst2", {vst2("effect")});
    folderWith("vst2/closed", {vst2("synth")});
    folderWith("vst2/a/b/locked", {vst2("shell")});
    folderWith("vst2/nosearch", {vst2("synth")});
    const fs::path v2Flat = folderWith("vst2-flat", {vst2("noentry")});
    folderWith("vst2-flat/sub", {vst2("effect")});
    const std::vector<std::string> arguments{"--vst3", "v3=" + v3.string() + ",flat3=" + v3Flat.string(), "--vst2",
                                             "v2=" + v2.string() + ",flat2=" + v2Flat.string()};
    handOver();

    const RunResult first = scanAsUser(arguments);
    ASSERT_EQ(first.mExitCode, 0) << first.mErr;
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules"), "11");
    // Not plug-ins: no factory, a failing entry, no entry.
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules WHERE scanstate = 3"), "3");
    // A switch of the user's, which the rescan must keep too.
    execute(mDb, "UPDATE plugins SET enabled = 0 WHERE name = 'Glacier Reverb'");
    const Rows before = stored();
    ASSERT_EQ(before.size(), 11u);

    const struct {
        std::string mFormat;
        fs::path mFolder;
        fs::perms mMode;
    } barred[] = {
        {"VST3", v3 / "closed", fs::perms::none},   {"VST3", v3 / "a" / "b" / "locked", fs::perms::none},
        {"VST3", v3 / "nosearch", fs::perms(0644)}, {"VST3", v3Flat, fs::perms(0644)},
        {"VST2", v2 / "closed", fs::perms::none},   {"VST2", v2 / "a" / "b" / "locked", fs::perms::none},
        {"VST2", v2 / "nosearch", fs::perms(0644)}, {"VST2", v2Flat, fs::perms(0644)},
    };
    for (const auto &folder : barred)
        fs::permissions(folder.mFolder, folder.mMode);
    const RunResult rescan = scanAsUser(arguments);
    for (const auto &folder : barred)
        fs::permissions(folder.mFolder, fs::perms(0755));
    EXPECT_EQ(rescan.mExitCode, 0) << rescan.mErr;
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(rescan.OutHas("check plugin at path")) << rescan.mOut;
    const std::string log = logFile();
    for (const auto &folder : barred)
        EXPECT_NE(log.find("warning: " + folder.mFormat + ": Failed to scan folder: \"" + folder.mFolder.string() +
                           "\" (Permission denied)"),
                  std::string::npos)
            << folder.mFolder << "\n"
            << log;
    for (const char *domain : {"v3", "flat3", "v2", "flat2"})
        EXPECT_NE(log.find("keeping the stored modules of domain " + std::string(domain)), std::string::npos) << domain;

    // Readable again: nothing was lost, so nothing is loaded again.
    const RunResult after = scanAsUser(arguments);
    EXPECT_EQ(after.mExitCode, 0) << after.mErr;
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(after.OutHas("check plugin at path")) << after.mOut;
}

// A bundle whose own folders on the way to its module may not be entered or listed (the bundle, its
// Contents, Contents/x86_64-linux) is named in a warning as any such folder, and it and the other
// modules of its domain keep their rows, states and switches; readable again, nothing is loaded.
TEST_F(ScannerFolderAccess, ABundleWhoseFoldersCannotBeReadKeepsItsRowsAndSwitches) {
    const fs::path v3 = folderWith("vst3", {vst3("ZrvFactory2"), vst3("ZrvFactory3")});
    const std::vector<std::string> arguments{"--vst3", "d=" + v3.string()};
    handOver();
    ASSERT_EQ(scanAsUser(arguments).mExitCode, 0);
    execute(mDb, "UPDATE plugins SET enabled = 0 WHERE module_id IN (SELECT module_id FROM plugin_modules "
                 "WHERE path LIKE '%ZrvFactory3.vst3')");
    const Rows before = stored();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_NE(before[1][7].find(":1:0"), std::string::npos) << before[1][7];

    const fs::path bundle = v3 / "ZrvFactory3.vst3";
    const struct {
        fs::path mFolder;
        fs::perms mMode;
    } barred[] = {
        {bundle / "Contents", fs::perms::none},
        {bundle / "Contents" / "x86_64-linux", fs::perms::none},
        {bundle, fs::perms::none},
        {bundle / "Contents", fs::perms(0644)},
        {bundle / "Contents" / "x86_64-linux", fs::perms(0644)},
    };
    for (const auto &folder : barred) {
        SCOPED_TRACE(folder.mFolder.string());
        clearLogFile();
        fs::permissions(folder.mFolder, folder.mMode);
        const RunResult rescan = scanAsUser(arguments);
        fs::permissions(folder.mFolder, fs::perms(0755));
        EXPECT_EQ(rescan.mExitCode, 0) << rescan.mErr;
        EXPECT_EQ(stored(), before);
        EXPECT_FALSE(rescan.OutHas("check plugin at path")) << rescan.mOut;
        const std::string log = logFile();
        EXPECT_NE(
            log.find("warning: VST3: Failed to scan folder: \"" + folder.mFolder.string() + "\" (Permission denied)"),
            std::string::npos)
            << log;
        EXPECT_NE(log.find("keeping the stored modules of domain d"), std::string::npos) << log;
    }

    const RunResult after = scanAsUser(arguments);
    EXPECT_EQ(after.mExitCode, 0) << after.mErr;
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(after.OutHas("check plugin at path")) << after.mOut;
}

// A module that crashed and sits behind a folder the scanner cannot enter keeps its state while the
// folder stays closed: unfinished (0) before its retry, and 4 after a retry that crashed too. Only the
// runs that can load it spend its retry and fail it.
TEST_F(ScannerFolderAccess, AnInterruptedModuleBehindAClosedFolderKeepsItsState) {
    const fs::path v2 = folderWith("vst2", {vst2("effect")});
    const fs::path closed = folderWith("vst2/closed", {vst2("crash")});
    const std::vector<std::string> arguments{"--vst2", "d=" + v2.string()};
    handOver();
    const auto crashState = [&] { return moduleStates(mDb).at("zrv-vst2-crash.so"); };
    const auto whileClosed = [&](int expected) {
        fs::permissions(closed, fs::perms::none);
        for (int run = 0; run < 2; ++run) {
            const RunResult barred = scanAsUser(arguments);
            EXPECT_EQ(barred.mExitCode, 0) << barred.mErr;
            EXPECT_EQ(crashState(), expected);
        }
        fs::permissions(closed, fs::perms(0755));
    };

    EXPECT_NE(scanAsUser(arguments).mExitCode, 0);
    ASSERT_EQ(crashState(), 0);
    whileClosed(0);
    const RunResult retry = scanAsUser(arguments);
    EXPECT_NE(retry.mExitCode, 0);
    EXPECT_TRUE(retry.OutHas("VST2: plugin already scanned. Retry")) << retry.mOut;
    EXPECT_EQ(crashState(), 4);
    whileClosed(4);
    const RunResult failed = scanAsUser(arguments);
    EXPECT_EQ(failed.mExitCode, 0) << failed.mErr;
    EXPECT_FALSE(failed.OutHas("check plugin at path")) << failed.mOut;
    EXPECT_EQ(moduleStates(mDb), (std::map<std::string, int>{{"zrv-vst2-effect.so", 1}, {"zrv-vst2-crash.so", 2}}));
}

// A module file the scanner may not read fails to load and is loaded again by each run until it
// loads; a library that loads and is no plug-in keeps its state and is not loaded again.
TEST_F(ScannerFolderAccess, AModuleTheScannerMayNotReadIsLoadedAgainOnceItMay) {
    const fs::path v3 = folderWith("vst3", {vst3("ZrvFactory2")});
    const fs::path v2 = folderWith("vst2", {vst2("effect"), vst2("noentry")});
    const fs::path unreadable[] = {v3 / "ZrvFactory2.vst3" / "Contents" / "x86_64-linux" / "ZrvFactory2.so",
                                   v2 / "zrv-vst2-effect.so"};
    const std::vector<std::string> arguments{"--vst3", "d=" + v3.string(), "--vst2", "d=" + v2.string()};
    handOver();
    for (const fs::path &module : unreadable)
        fs::permissions(module, fs::perms::none);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const RunResult failing = scanAsUser(arguments);
        EXPECT_EQ(failing.mExitCode, 0) << failing.mErr;
        EXPECT_EQ(moduleStates(mDb),
                  (std::map<std::string, int>{
                      {"ZrvFactory2.vst3", 3}, {"zrv-vst2-effect.so", 3}, {"zrv-vst2-noentry.so", 3}}));
        EXPECT_EQ(countLines(failing.mErr, "cannot open shared object file: Permission denied"), 2) << failing.mErr;
        EXPECT_EQ(countLines(failing.mOut, "check plugin at path"), run == 0 ? 3 : 2) << failing.mOut;
    }

    for (const fs::path &module : unreadable)
        fs::permissions(module, fs::perms(0755));
    const RunResult loaded = scanAsUser(arguments);
    EXPECT_EQ(loaded.mExitCode, 0) << loaded.mErr;
    EXPECT_EQ(moduleStates(mDb), (std::map<std::string, int>{
                                     {"ZrvFactory2.vst3", 1}, {"zrv-vst2-effect.so", 1}, {"zrv-vst2-noentry.so", 3}}));
    for (const char *module : {"ZrvFactory2.vst3", "zrv-vst2-effect.so"})
        EXPECT_NE(queryOne(mDb, std::string("SELECT count(*) FROM plugins AS p JOIN plugin_modules AS m USING "
                                            "(module_id) WHERE p.scanstate = 1 AND p.enabled = 1 AND m.path LIKE '%") +
                                    module + "'"),
                  "0")
            << module;
    const RunResult rescan = scanAsUser(arguments);
    EXPECT_FALSE(rescan.OutHas("check plugin at path")) << rescan.mOut;
}
