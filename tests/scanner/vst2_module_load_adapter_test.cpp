/*
 * Loads real fixture modules through the adapter and checks what a caller gets back: a module that
 * can be read, or null with one logged reason. After a null, the adapter can also be asked whether
 * the machine or the module was at fault. That answer belongs to the latest load, so it has to be
 * read before the next one.
 */
#include "scanner/vst2_module_load_adapter.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"
#include "scan_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using zrv_test::ourPath;

TEST(Vst2ModuleLoadAdapter, LoadsAModuleAndKeepsItLoaded) {
    NVst2::TModuleLoadAdapter loader(u"DE");
    zrv_test::FixtureTrace trace;
    const std::unique_ptr<zorvant::vst2::IModule> module = loader.Load(ourPath(zrv_test::vst2Fixture("synth")));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Name(), "zrv-vst2-synth");
    EXPECT_EQ(module->Plugins().size(), 1u);
}

TEST(Vst2ModuleLoadAdapter, AFailedLoadIsLoggedWithItsReason) {
    zrv_test::TemporaryFolder folder;
    zrv_test::writeFile(folder.path() / "x.so", "random bytes, not a module");
    const struct {
        fs::path file;
        // Compared as a prefix, so a case can stop where text from the system's loader begins.
        std::string line;
    } cases[] = {
        {zrv_test::vst2Fixture("noentry"), "cerr|4|VST2: Failed to load plugin: Plugin doesn't have a main function\n"},
        {zrv_test::vst2Fixture("nulleffect"),
         "cerr|4|VST2: Failed to load plugin: the plugin main function didn't return an AEffect\n"},
        // The loader's own words say why the library did not open.
        {folder.path() / "x.so",
         "cerr|4|VST2: Failed to load plugin: couldn't load plugin (" + (folder.path() / "x.so").string() + ": "},
    };
    NVst2::TModuleLoadAdapter loader(u"EN");
    for (const auto &c : cases) {
        // A new capture for each case keeps the count below to the lines of one load.
        zorvant::testing::LogCapture capture;
        EXPECT_EQ(loader.Load(ourPath(c.file)), nullptr) << c.file;
        EXPECT_TRUE(capture.lines().starts_with(c.line)) << capture.lines();
        EXPECT_EQ(capture.lineList().size(), 1u);
    }
}

// Only a library that could not be opened for a reason of the machine counts as the machine's: not
// one without an entry, one that is no library, or one whose plug-in code threw.
TEST(Vst2ModuleLoadAdapter, TellsAFailureOfTheMachineFromOneOfTheModule) {
    zrv_test::TemporaryFolder folder;
    zrv_test::writeFile(folder.path() / "x.so", "random bytes, not a module");
    const struct {
        fs::path file;
        bool machine;
    } cases[] = {
        {zrv_test::fixturesDir() / "vst2-needs-library" / "zrv-vst2-needslib.so", true},
        {folder.path() / "missing.so", true},
        {zrv_test::vst2Fixture("noentry"), false},
        {zrv_test::vst2Fixture("throw"), false},
        {folder.path() / "x.so", false},
    };
    // One loader serves all the cases, so the answer must be set anew by each load: it is true
    // after missing.so and has to be false after the next file, noentry.
    NVst2::TModuleLoadAdapter loader(u"EN");
    const zorvant::testing::LogCapture capture;
    for (const auto &c : cases) {
        EXPECT_EQ(loader.Load(ourPath(c.file)), nullptr) << c.file;
        EXPECT_EQ(loader.LastLoadFailureCameFromTheMachine(), c.machine) << c.file;
    }
    // A load that succeeds leaves no machine failure to report, even on a loader that has seen
    // some.
    EXPECT_NE(loader.Load(ourPath(zrv_test::vst2Fixture("effect"))), nullptr);
    EXPECT_FALSE(loader.LastLoadFailureCameFromTheMachine());
}
