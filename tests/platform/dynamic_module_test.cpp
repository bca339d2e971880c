#include "platform/dynamic_module.h"

#include "plugin_fixtures.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

using zorvant::platform::DynamicModule;

TEST(DynamicModule, LoadsAModuleAndFindsItsEntry) {
    DynamicModule module;
    ASSERT_TRUE(module.open(zrv_test::vst2Fixture("synth"))) << module.error();
    EXPECT_TRUE(module.is_open());
    EXPECT_NE(module.handle(), nullptr);
    EXPECT_TRUE(module.error().empty());

    const auto entry = module.function<zorvant::vst2::EntryProc>("main");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(module.symbol("VSTPluginMain"), nullptr);
    EXPECT_NE(module.error().find("VSTPluginMain"), std::string::npos) << module.error();

    EXPECT_TRUE(module.close());
    EXPECT_FALSE(module.is_open());
    EXPECT_EQ(module.symbol("main"), nullptr);
}

TEST(DynamicModule, MissingFileGivesTheLoaderText) {
    DynamicModule module;
    const auto missing = zrv_test::fixturesDir() / "vst2" / "not-there.so";
    EXPECT_FALSE(module.open(missing));
    EXPECT_FALSE(module.is_open());
    EXPECT_NE(module.error().find("not-there.so"), std::string::npos) << module.error();
    EXPECT_NE(module.error().find("No such file"), std::string::npos) << module.error();
}

TEST(DynamicModule, FileThatIsNoLibraryFails) {
    DynamicModule module;
    EXPECT_FALSE(module.open(std::filesystem::path(ZRV_TEST_SOURCE_DIR) / "tests" / "platform" / "CMakeLists.txt"));
    EXPECT_FALSE(module.error().empty());
    EXPECT_FALSE(module.open(""));
    EXPECT_FALSE(module.error().empty());
}

TEST(DynamicModule, RelativeNameIsNotSearchedForInTheSystemFolders) {
    // "libm.so.6" is found by the dynamic loader's search; as a file name here it names ./libm.so.6,
    // which does not exist.
    DynamicModule module;
    EXPECT_FALSE(module.open("libm.so.6"));

    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(zrv_test::fixturesDir() / "vst2");
    const bool opened = module.open("zrv-vst2-synth.so");
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(opened) << module.error();
}

TEST(DynamicModule, ClosingUnloadsTheLibrary) {
    const auto path = zrv_test::vst2Fixture("effect");
    {
        DynamicModule module;
        ASSERT_TRUE(module.open(path)) << module.error();
        void *loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(loaded, nullptr);
        ::dlclose(loaded); // RTLD_NOLOAD took a reference of its own
    }
    EXPECT_EQ(::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(DynamicModule, MovingHandsTheLibraryOver) {
    DynamicModule first;
    ASSERT_TRUE(first.open(zrv_test::vst2Fixture("effect"))) << first.error();
    void *handle = first.handle();

    DynamicModule second(std::move(first));
    EXPECT_FALSE(first.is_open());
    EXPECT_EQ(second.handle(), handle);

    DynamicModule third;
    ASSERT_TRUE(third.open(zrv_test::vst2Fixture("synth")));
    third = std::move(second);
    EXPECT_EQ(third.handle(), handle);
    EXPECT_NE(third.symbol("VSTPluginMain"), nullptr);
}
