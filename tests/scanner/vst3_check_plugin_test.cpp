/*
 * Runs NVst3::CheckPlugin on in-memory plug-in tables and checks the rows, table calls, scanner
 * reports and log lines that each outcome leaves behind. The first two tests load fixture bundles
 * through TModuleLoadAdapter; the others use FakeVst3Loader, whose fingerprints and classes are
 * set per path. Each test sets up its tables, loader and scanner adapter and opens the log capture
 * before the call, then reads the results out of those same objects.
 */
#include "scanner/vst3_check_plugin.h"

#include "library/device_id.h"
#include "scanner/module_fingerprint.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"
#include "scan_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fs = std::filesystem;
namespace zfs = zorvant::filesystem;
using zorvant::vst3::ClassInfo;
using zrv_test::FakePluginTables;
using zrv_test::FakeScannerAdapter;
using zrv_test::FakeVst3Loader;
using zrv_test::ourPath;
using zrv_test::text;

namespace {

// Only the first of the four id words varies, so classes made with different words have different
// ids and therefore different device ids. The default category is one that the check accepts;
// passing another gives a class that it has to leave out.
ClassInfo audioClass(std::uint32_t word, const std::string &name, const std::string &subCategories,
                     const std::string &category = "Audio Module Class") {
    return ClassInfo(Steinberg::FUID::fromWords(word, 0, 0, 0), 0x7FFFFFFF, category, name, "Vendor", "1.0", "VST 3.7",
                     subCategories, 0);
}

// The identifier the check stores for a class.
std::string storedDeviceId(const ClassInfo &info, int kind) {
    // makeDeviceId appends the name as "?n=...", while a stored id has no '?', so a row seeded
    // with the unnormalized text would not match the class it stands for.
    return zorvant::oxil_library::normalizeDeviceId(zorvant::vst3::makeDeviceId(info.cid, kind, info.name));
}

} // namespace

TEST(Vst3CheckPlugin, RecordsTheAudioModuleClassesOfTheTestFactory) {
    // The expected log lines contain this path as text, so it is resolved first; links or dots in
    // the fixture path then cannot make the comparison fail.
    const fs::path bundle = fs::canonical(zrv_test::vst3Bundle("ZrvFactory3"));
    FakePluginTables tables;
    FakeScannerAdapter scanner;
    NVst3::TModuleLoadAdapter loader;
    zorvant::testing::LogCapture capture;
    NVst3::CheckPlugin(tables, u"user", ourPath(bundle), loader, scanner);

    // Two of the three classes are audio modules; the controller is left out.
    EXPECT_EQ(scanner.mPluginReports, (std::vector<std::string>{"ZrvFactory3", "ZrvFactory3 [Harbor Compressor]",
                                                                "ZrvFactory3 [Fj\xC3\xB8rd Pad]"}));
    ASSERT_EQ(tables.mModules.size(), 1u);
    const FakePluginTables::Module &module = tables.mModules.begin()->second;
    EXPECT_EQ(module.mScanState, kScanStateScanned);
    EXPECT_EQ(module.mArch, kPluginFormatVst3);
    // at() throws when the domain was not entered, so this line checks the entry for "user" as
    // well as its empty path.
    EXPECT_EQ(module.mDomains.at(u"user"), zfs::path());
    std::error_code ec;
    // Computed a second time on the same bundle. The error code is not looked at, so the next
    // check is needed: two failed computations would also be equal, both empty.
    EXPECT_EQ(module.mFingerprint, NVst3::ModuleFingerprint(ourPath(bundle), ec));
    EXPECT_FALSE(module.mFingerprint.empty());

    const std::vector<TPluginData> plugins = tables.PluginsOf(tables.mModules.begin()->first);
    // The plug-ins come in the order in which the factory lists its classes, which is why they can
    // be checked by position.
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(text(plugins[0].mName), "Harbor Compressor");
    // The type follows from the sub-categories: "Fx|Dynamics" has no part "Instrument" and gives
    // an audio effect, while the second class has that part and gives an instrument.
    EXPECT_EQ(zorvant::oxil_library::deviceTypeOf(text(plugins[0].mDeviceId)),
              zorvant::oxil_library::kAudioEffectDeviceType);
    EXPECT_EQ(text(plugins[1].mName), "Fj\xC3\xB8rd Pad");
    EXPECT_EQ(zorvant::oxil_library::deviceTypeOf(text(plugins[1].mDeviceId)),
              zorvant::oxil_library::kInstrumentDeviceType);
    for (const TPluginData &plugin : plugins) {
        EXPECT_EQ(plugin.mScanState, kScanStateScanned);
        EXPECT_EQ(plugin.mFlags, 1);
        EXPECT_TRUE(plugin.mEnabled);
        EXPECT_TRUE(text(plugin.mDeviceId).starts_with("device:vst3:")) << text(plugin.mDeviceId);
        EXPECT_EQ(text(plugin.mDeviceId).find('?'), std::string::npos); // no "n" for VST3
    }
    EXPECT_EQ(text(plugins[0].mVersion), "1.4.2");
    EXPECT_EQ(text(plugins[0].mSdkVersion), "VST 3.7.14");
    EXPECT_EQ(text(plugins[0].mVendor), "Northwind Audio");

    EXPECT_TRUE(capture.contains("plugscan|2|VST3: check plugin at path: \"" + bundle.string() + "\""));
    // The whole description is one log entry with embedded line breaks. Its id still has the name,
    // with the space written as %20, although the stored id checked above has lost that part.
    EXPECT_TRUE(capture.contains(
        "plugscan|2|VST3: found: Harbor Compressor\n"
        "   vendor: Northwind Audio\n"
        "   url: https://northwind-audio.example/\n"
        "   email: support@northwind-audio.example\n"
        "   device-class-id: device:vst3:audiofx:01234567-89ab-cdef-fedc-ba9876543210?n=Harbor%20Compressor\n"
        "   cardinality: 2147483647\n"
        "   version: 1.4.2\n"
        "   sdkVersion: VST 3.7.14\n"
        "   subCategories: Fx|Dynamics\n"
        "   path: \"" +
        bundle.string() + "\"\n   fp: " + module.mFingerprint + "\n"))
        << capture.lines();
}

// The two bundles fail at different stages: one does not export the factory function, the other
// fails in its entry function. Both must end the same way, with a module row that records the
// result and no plug-in rows.
TEST(Vst3CheckPlugin, AModuleThatCannotBeLoadedIsNotAPlugin) {
    for (const char *bundle : {"ZrvNoFactory", "ZrvEntryFails"}) {
        FakePluginTables tables;
        FakeScannerAdapter scanner;
        NVst3::TModuleLoadAdapter loader;
        zorvant::testing::LogCapture capture;
        NVst3::CheckPlugin(tables, u"d", ourPath(fs::canonical(zrv_test::vst3Bundle(bundle))), loader, scanner);
        EXPECT_EQ(tables.mModules.begin()->second.mScanState, kScanStateNotAPlugin) << bundle;
        EXPECT_TRUE(tables.mPlugins.empty());
        EXPECT_TRUE(capture.contains("cerr|4|Failed to load plugin: ")) << bundle;
        EXPECT_TRUE(capture.contains("plugscan|2|VST3: not a plugin")) << bundle;
        // The module is reported before its classes are known, so a failed load leaves the bare
        // name without any "[class]" entry.
        EXPECT_EQ(scanner.mPluginReports, std::vector<std::string>{bundle});
    }
}

TEST(Vst3CheckPlugin, AVanishedCandidateLeavesNoTrace) {
    zrv_test::TemporaryFolder folder;
    FakePluginTables tables;
    FakeScannerAdapter scanner;
    FakeVst3Loader loader;
    zorvant::testing::LogCapture capture;
    // The folder exists but the candidate in it was never created. The check has to stop before
    // its first table call, or a file deleted during a scan would leave a module row.
    NVst3::CheckPlugin(tables, u"d", ourPath(folder.path() / "Gone.vst3"), loader, scanner);
    EXPECT_TRUE(tables.mCalls.empty());
    EXPECT_TRUE(loader.mLoads.empty());
    EXPECT_EQ(capture.lines(), "");
}

TEST(Vst3CheckPlugin, RetryKeepsTheStoredPluginsAndRescanReplacesThem) {
    zrv_test::TemporaryFolder folder;
    fs::create_directories(folder.path() / "Mod.vst3");
    // The same text is the key of the stored module and of both loader maps, so it has to be the
    // canonical path in all three.
    const std::string path = fs::canonical(folder.path() / "Mod.vst3").string();
    const ClassInfo settled = audioClass(1, "Settled", "Fx");
    const ClassInfo unfinished = audioClass(2, "Unfinished", "Instrument|Synth");
    const ClassInfo added = audioClass(3, "Added", "Fx");
    const ClassInfo other = audioClass(4, "Controller", "Fx", "Component Controller Class");

    // Tables, loader and adapter are built anew for each starting state, so no row or recorded
    // call carries over from the state before.
    for (const std::int32_t moduleState : {0, 4, 1, 2, 3}) {
        FakePluginTables tables;
        const std::int32_t module = tables.AddModule(path, kPluginFormatVst3, "d", moduleState, "old");
        // Kinds 2 and 1 agree with the sub-categories "Fx" and "Instrument|Synth", so the seeded
        // ids equal those the check derives. With the kinds swapped, a retry would recognize
        // neither plug-in. The last argument is the plug-in's state: 1 is settled, 0 is still to
        // be scanned.
        const std::int32_t settledId = tables.AddPlugin(module, storedDeviceId(settled, 2), "Settled", 1);
        const std::int32_t unfinishedId = tables.AddPlugin(module, storedDeviceId(unfinished, 1), "Unfinished", 0);
        FakeVst3Loader loader;
        loader.mFingerprints[path] = "new";
        loader.mModules[path].mClasses = {settled, unfinished, added, other};
        FakeScannerAdapter scanner;
        zorvant::testing::LogCapture capture;
        NVst3::CheckPlugin(tables, u"d", ourPath(path), loader, scanner);

        const bool retry = moduleState == 0 || moduleState == 4;
        EXPECT_TRUE(
            capture.contains(std::string("plugscan|2|VST3: plugin already scanned. ") + (retry ? "Retry" : "Rescan")))
            << moduleState;
        // The second load reads the stored plug-ins again inside the transaction that writes them.
        const std::string load = "LoadModulePlugins(" + std::to_string(module) + ",new,";
        // The last argument is 1 only in the first load of a rescan. For a module with id 7 a
        // rescan gives (7,new,1) and then (7,new,0), while a retry gives (7,new,0) twice.
        EXPECT_EQ(tables.CallsOf("LoadModulePlugins"),
                  (std::vector<std::string>{load + (retry ? "0" : "1") + ")", load + "0)"}));
        EXPECT_EQ(tables.mModules.at(module).mScanState, kScanStateScanned);
        EXPECT_EQ(tables.mModules.at(module).mFingerprint, "new");
        // A module marked for retry is loaded in state 4, so that a crash in the retry fails it.
        EXPECT_EQ(tables.CallsOf("SetModuleScanState("),
                  moduleState == 4 ? std::vector<std::string>{"SetModuleScanState(" + std::to_string(module) + ",4)"}
                                   : std::vector<std::string>{})
            << moduleState;
        if (retry) {
            // The settled class is neither reported nor written; the unfinished one keeps its row.
            EXPECT_EQ(scanner.mPluginReports, (std::vector<std::string>{"Mod", "Mod [Unfinished]", "Mod [Added]"}));
            EXPECT_EQ(tables.CallsOf("AddPluginCandidate"),
                      std::vector<std::string>{"AddPluginCandidate(" + std::to_string(module) + ",Added)"});
            EXPECT_EQ(tables.mPlugins.at(unfinishedId).mScanState, kScanStateScanned);
            EXPECT_TRUE(tables.mPlugins.at(unfinishedId).mEnabled);
            // The seeded row is still disabled, which shows that the retry did not write it; the
            // unfinished row was enabled by the same run.
            EXPECT_FALSE(tables.mPlugins.at(settledId).mEnabled);
            EXPECT_TRUE(capture.contains("plugscan|2|VST3: found [retry]: Unfinished\n"));
            EXPECT_TRUE(capture.contains("plugscan|2|VST3: found: Added\n"));
        } else {
            EXPECT_EQ(scanner.mPluginReports,
                      (std::vector<std::string>{"Mod", "Mod [Settled]", "Mod [Unfinished]", "Mod [Added]"}));
            // All three audio classes are added as new rows, even the two that were stored before,
            // and the old row id is gone.
            EXPECT_EQ(tables.CallsOf("AddPluginCandidate").size(), 3u);
            EXPECT_FALSE(tables.mPlugins.contains(settledId));
        }
        // Both ways end with three rows: a retry keeps two and adds one, a rescan starts from none
        // and adds three. The controller class is in neither sum.
        EXPECT_EQ(tables.PluginsOf(module).size(), 3u);
    }
}

TEST(Vst3CheckPlugin, AModuleWithoutAudioModuleClassesIsScannedWithoutPlugins) {
    zrv_test::TemporaryFolder folder;
    // The file has to exist, since a missing candidate would end the check before the loader is
    // asked.
    zrv_test::writeFile(folder.path() / "Only.vst3");
    const std::string path = fs::canonical(folder.path() / "Only.vst3").string();
    FakePluginTables tables;
    FakeVst3Loader loader;
    // The category ends in a space, so it differs from the accepted one by a single character; the
    // comparison has to be exact. No fingerprint is set for this path.
    loader.mModules[path].mClasses = {audioClass(1, "Near Miss", "Fx", "Audio Module Class ")};
    FakeScannerAdapter scanner;
    zorvant::testing::LogCapture capture;
    NVst3::CheckPlugin(tables, u"d", ourPath(path), loader, scanner);
    EXPECT_EQ(tables.mModules.begin()->second.mScanState, kScanStateScanned);
    EXPECT_TRUE(tables.mPlugins.empty());
    // A fingerprint that cannot be computed is logged and stored empty.
    EXPECT_TRUE(capture.contains("default|3|VST3: couldn't determine plugin's fingerprint: generic:2"));
    EXPECT_EQ(tables.mCalls.front(), "FindOrAddModule(" + path + ",3,d,,)");
}
