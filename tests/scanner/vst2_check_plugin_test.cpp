/*
 * Runs the VST2 module check and reads back what it left behind: the stored modules and plug-ins,
 * the progress reports and the log. Most tests load real fixture libraries through the module load
 * adapter, while the one about unloading scripts a loader so that it can count unloads. The tables
 * live in memory and are fresh for each check, so every expectation belongs to a single call of
 * CheckPlugin.
 */
#include "scanner/vst2_check_plugin.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"
#include "scan_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
namespace zfs = zorvant::filesystem;
using zrv_test::FakePluginTables;
using zrv_test::FakeScannerAdapter;
using zrv_test::FakeVst2Loader;
using zrv_test::ourPath;
using zrv_test::text;

TEST(Vst2CheckPlugin, RecordsEachPluginOfAShellWithTheShellFlag) {
    // canonical throws when the file does not exist, so a fixture that was not built fails here
    // and not as a puzzling scan state later.
    const fs::path file = fs::canonical(zrv_test::vst2Fixture("shell"));
    FakePluginTables tables;
    FakeScannerAdapter scanner;
    NVst2::TModuleLoadAdapter loader(u"EN");
    zorvant::testing::LogCapture capture;
    NVst2::CheckPlugin(tables, u"user", ourPath(file), u"Shells/Big", loader, scanner);

    // This has to stop the test on failure, because the next line dereferences begin(), which an
    // empty table does not allow.
    ASSERT_EQ(tables.mModules.size(), 1u);
    const auto &[moduleId, module] = *tables.mModules.begin();
    EXPECT_EQ(module.mScanState, kScanStateScanned);
    EXPECT_EQ(module.mArch, kPluginFormatVst2);
    EXPECT_EQ(module.mDomains.at(u"user"), zfs::path(u"Shells/Big"));
    // The module is reported once under its own name before its plug-ins, so three stored plug-ins
    // give four reports.
    EXPECT_EQ(scanner.mPluginReports,
              (std::vector<std::string>{"zrv-vst2-shell", "zrv-vst2-shell [Aurora Chorus]",
                                        "zrv-vst2-shell [Boreal Delay]", "zrv-vst2-shell [Cirrus Synth]"}));
    const std::vector<TPluginData> plugins = tables.PluginsOf(moduleId);
    ASSERT_EQ(plugins.size(), 3u);
    for (const TPluginData &plugin : plugins) {
        EXPECT_EQ(plugin.mFlags, 1);
        EXPECT_EQ(plugin.mScanState, kScanStateScanned);
        EXPECT_TRUE(plugin.mEnabled);
    }
    // VST2 identifiers keep the name; the id is the decimal unique id.
    const std::int32_t chorus = zorvant::vst2::fourCharCode('S', 'h', 'A', '1');
    // The four-character code appears as a decimal number, and the space in the name is escaped as
    // %20.
    EXPECT_EQ(text(plugins[0].mDeviceId), "device:vst:audiofx:" + std::to_string(chorus) + "?n=Aurora%20Chorus");
    EXPECT_EQ(text(plugins[0].mVersion), "920");
    // The third plug-in is an instrument, so its prefix differs from the audiofx of the first; 17
    // is the length of that prefix.
    EXPECT_EQ(text(plugins[2].mDeviceId).substr(0, 17), "device:vst:instr:");

    EXPECT_TRUE(capture.contains("plugscan|2|VST2: check plugin at path: \"" + file.string() + "\" [\"Shells/Big\"]"));
    // The whole entry is one message with line breaks. Its fingerprint is taken from the stored
    // module, so the log and the table have to agree on it.
    EXPECT_TRUE(capture.contains("plugscan|2|VST2: found: Aurora Chorus\n"
                                 "   vendor: Stratus Works\n"
                                 "   device-class-id: device:vst:audiofx:" +
                                 std::to_string(chorus) +
                                 "?n=Aurora%20Chorus\n"
                                 "   version: 920\n"
                                 "   sdkVersion: 2400\n"
                                 "   path: \"" +
                                 file.string() + "\"\n   fp: " + module.mFingerprint))
        << capture.lines();
}

TEST(Vst2CheckPlugin, APlainPluginHasFlagsZeroAndItsNumbersAsDecimalTexts) {
    const fs::path file = fs::canonical(zrv_test::vst2Fixture("effect"));
    FakePluginTables tables;
    FakeScannerAdapter scanner;
    NVst2::TModuleLoadAdapter loader(u"EN");
    NVst2::CheckPlugin(tables, u"d", ourPath(file), {}, loader, scanner);
    ASSERT_EQ(tables.mPlugins.size(), 1u);
    const TPluginData &plugin = tables.mPlugins.begin()->second;
    // A module holding a single plug-in of its own gets 0 here, where each plug-in of the shell
    // gets 1.
    EXPECT_EQ(plugin.mFlags, 0);
    EXPECT_EQ(text(plugin.mName), "zrv-vst2-effect");
    EXPECT_EQ(text(plugin.mVendor), "Northwind Audio");
    // The version number is stored digit for digit, without dots: 1100 stays "1100".
    EXPECT_EQ(text(plugin.mVersion), "1100");
    EXPECT_EQ(text(plugin.mSdkVersion), "2400");
}

TEST(Vst2CheckPlugin, AModuleWithoutEntryIsNotAPlugin) {
    const fs::path file = fs::canonical(zrv_test::vst2Fixture("noentry"));
    FakePluginTables tables;
    FakeScannerAdapter scanner;
    NVst2::TModuleLoadAdapter loader(u"EN");
    zorvant::testing::LogCapture capture;
    NVst2::CheckPlugin(tables, u"d", ourPath(file), {}, loader, scanner);
    // The module still gets a row, which keeps the verdict and fingerprint, but no plug-in is
    // stored under it.
    EXPECT_EQ(tables.mModules.begin()->second.mScanState, kScanStateNotAPlugin);
    EXPECT_TRUE(tables.mPlugins.empty());
    EXPECT_TRUE(capture.contains("cerr|4|VST2: Failed to load plugin: Plugin doesn't have a main function\n"));
    EXPECT_TRUE(capture.contains("plugscan|2|VST2: not a plugin"));
}

TEST(Vst2CheckPlugin, TheModuleStaysLoadedUntilItsStateIsWritten) {
    zrv_test::TemporaryFolder folder;
    // The file only has to exist so that canonical can resolve it; what the module contains comes
    // from the scripted loader.
    zrv_test::writeFile(folder.path() / "m.so");
    const std::string path = fs::canonical(folder.path() / "m.so").string();
    FakePluginTables tables;
    FakeVst2Loader loader;
    // Both maps are keyed by the resolved path text, which must equal the path handed to
    // CheckPlugin.
    loader.mFingerprints[path] = "1:2";
    loader.mModules[path] = {"m", false, {{7, "Seven", "V", true, 0, 3, 2400}}};
    FakeScannerAdapter scanner;
    bool loadedAtTheEnd = false;
    // The hook runs during the table call and notes whether an unload has happened by then. The
    // flag starts as false, so the test also fails if the state is never written.
    tables.mOnCall = [&](const std::string &name) {
        if (name == "SetModuleScanStateOk") {
            loadedAtTheEnd = loader.mUnloads == 0;
        }
    };
    NVst2::CheckPlugin(tables, u"d", ourPath(path), u"R", loader, scanner);
    EXPECT_TRUE(loadedAtTheEnd);
    EXPECT_EQ(loader.mUnloads, 1);
    // The module is registered before any other table call, with its format 2, domain d,
    // fingerprint 1:2 and folder R.
    EXPECT_EQ(tables.mCalls.front(), "FindOrAddModule(" + path + ",2,d,1:2,R)");
    EXPECT_EQ(scanner.mPluginReports, (std::vector<std::string>{"m", "m [Seven]"}));
    // The scripted id 7 and name Seven come back in the device id.
    EXPECT_EQ(text(tables.mPlugins.begin()->second.mDeviceId), "device:vst:instr:7?n=Seven");
}

// A module that the machine kept from loading is not a plug-in for now, with an empty fingerprint, so
// that the next run loads it again; one that is no plug-in keeps its fingerprint. Stored plug-ins of a
// retried module stay either way.
TEST(Vst2CheckPlugin, AModuleTheMachineKeptFromLoadingIsStoredToBeLoadedAgain) {
    // Both cases end in the same scan state, so only the fingerprint and the extra log line tell
    // them apart.
    const struct {
        fs::path file;
        bool machine;
    } cases[] = {
        {zrv_test::fixturesDir() / "vst2-needs-library" / "zrv-vst2-needslib.so", true},
        {zrv_test::vst2Fixture("noentry"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.string());
        const fs::path file = fs::canonical(c.file);
        FakePluginTables tables;
        // The row exists before the check, as for a module an earlier run left unfinished, and the
        // check must reuse it for the id to stay valid below. Its fingerprint starts as "old", so
        // an empty one afterwards was written by the check.
        const std::int32_t id = tables.AddModule(file, kPluginFormatVst2, "d", kScanStateUnfinished, "old");
        const std::int32_t stored = tables.AddPlugin(id, "device:vst:audiofx:1", "Kept", kScanStateScanned);
        FakeScannerAdapter scanner;
        NVst2::TModuleLoadAdapter loader(u"EN");
        zorvant::testing::LogCapture capture;
        NVst2::CheckPlugin(tables, u"d", ourPath(file), {}, loader, scanner);
        const auto &module = tables.mModules.at(id);
        EXPECT_EQ(module.mScanState, kScanStateNotAPlugin);
        // Comparing with the flag tests both directions: empty for the first case, not empty for
        // the second.
        EXPECT_EQ(module.mFingerprint.empty(), c.machine) << module.mFingerprint;
        EXPECT_TRUE(tables.mPlugins.contains(stored));
        EXPECT_EQ(capture.contains("default|3|VST2: the module is loaded again by the next run: this machine kept it "
                                   "from loading"),
                  c.machine)
            << capture.lines();
    }
}
