/*
 * Loads fixture bundles through TModuleLoadAdapter and checks that the class data outlives the
 * unloaded module and that a failed load gives an empty optional and a log line.
 */
#include "scanner/vst3_module_load_adapter.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"
#include "scan_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using zrv_test::ourPath;

TEST(Vst3ModuleLoadAdapter, ReadsTheFactoryAndUnloadsTheModule) {
    // Opened before the load so that it records the module's calls up to its exit.
    zrv_test::FixtureTrace trace;
    NVst3::TModuleLoadAdapter loader;
    const std::optional<NVst3::TModuleInfo> info = loader.Load(ourPath(zrv_test::vst3Bundle("ZrvFactory2")));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(zorvant::vst3::factoryUrl(info->mFactoryInfo), "https://fjordline.example/plugins");
    ASSERT_EQ(info->mClasses.size(), 2u);
    EXPECT_EQ(info->mClasses[0].name, "Glacier Reverb");
    // Gone again by the time the classes are handed out.
    EXPECT_TRUE(trace.lines().back().starts_with("ModuleExit")) << trace.lines().back();
}

TEST(Vst3ModuleLoadAdapter, AFailedLoadIsLoggedWithoutFormatName) {
    NVst3::TModuleLoadAdapter loader;
    zorvant::testing::LogCapture capture;
    EXPECT_FALSE(loader.Load(ourPath(zrv_test::vst3Bundle("ZrvNoFactory"))).has_value());
    // The whole captured text is compared, so an additional line would fail the test too.
    EXPECT_EQ(capture.lines(),
              "cerr|4|Failed to load plugin: dll does not export the required 'GetPluginFactory' function\n");
}
