// A real Linux VST2 plug-in, built by others, read through our own definitions: where Debian's
// dragonfly-reverb-vst is installed, its record must read as the plug-in declares itself.

#include "platform/dynamic_module.h"
#include "platform/fp_environment_guard.h"
#include "platform/vst2_abi.h"
#include "platform/vst_checks.h"

#include "plugin_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zorvant;

TEST(InstalledPlugin, DragonflyHallReverbReadsThroughOurRecord) {
    const std::filesystem::path path = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is not installed";
    }
    platform::DynamicModule module;
    ASSERT_TRUE(module.open(path)) << module.error();
    // The current entry name is tried first and the legacy one only when it is absent, so a
    // plug-in that exports both is entered through the current one.
    auto entry = module.function<vst2::EntryProc>(vst2::kEntryName);
    if (entry == nullptr) {
        entry = module.function<vst2::EntryProc>(vst2::kLegacyEntryName);
    }
    ASSERT_NE(entry, nullptr);

    // One guard covers the rest of the test, so the dispatcher is called directly below without a
    // guard for each call.
    platform::FpEnvironmentGuard guard;
    vst2::AEffect *effect = entry(&zrv_test::testHost);
    ASSERT_EQ(platform::check_vst2_effect(effect), platform::Vst2EffectCheck::kOk);
    // Written out as a number, so this check does not lean on a constant from the same headers
    // that are being tried.
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(effect->uniqueID, vst2::fourCharCode('d', 'f', 'r', '1'));
    EXPECT_EQ(effect->dispatcher(effect, vst2::effGetVstVersion, 0, 0, nullptr, 0.0f), vst2::kVstVersion);
    EXPECT_EQ(effect->dispatcher(effect, vst2::effGetPlugCategory, 0, 0, nullptr, 0.0f), vst2::kPlugCategEffect);
    // Comes last: after effClose the record must not be used again.
    effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
}
