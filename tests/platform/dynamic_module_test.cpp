/*
 * Checks DynamicModule, which owns one library opened through the dynamic loader: opening, symbol
 * lookup, error text, moving, and unloading on close or destruction. A failed open leaves the
 * object closed with a text in error(). The last two tests cover address ranges reserved for the
 * code of unloaded modules: a load that fails for lack of room gives some back and tries again,
 * and other failures leave them alone.
 */
#include "platform/dynamic_module.h"

#include "mapped_pages.h"
#include "plugin_fixtures.h"
#include "support/address_space_limit.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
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
    // A missing symbol gives null and puts its name in error(), but the module stays open.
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
    // glibc's dlopen answers an empty name with the main program, so simply passing the name on
    // would succeed here.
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
    // The working directory belongs to the whole process, so it is restored before the result is
    // checked.
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(opened) << module.error();
}

TEST(DynamicModule, ClosingUnloadsTheLibrary) {
    const auto path = zrv_test::vst2Fixture("effect");
    {
        DynamicModule module;
        ASSERT_TRUE(module.open(path)) << module.error();
        // RTLD_NOLOAD returns a handle only if the library is already loaded, so this probes
        // without loading it.
        void *loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(loaded, nullptr);
        ::dlclose(loaded); // RTLD_NOLOAD took a reference of its own
    }
    // Null shows that the destructor dropped the last reference. A handle to the same fixture
    // still held elsewhere in the process would make this fail.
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
    // The target already holds the synth fixture, which the assignment must replace.
    third = std::move(second);
    EXPECT_EQ(third.handle(), handle);
    // The effect fixture exports this symbol and the synth does not, so finding it proves that
    // lookups go to the library moved in.
    EXPECT_NE(third.symbol("VSTPluginMain"), nullptr);
}

// A load that finds no room in the address space gives back the oldest reservations of unloaded
// modules' code, as many as it takes, and tries again; the newest stay.
TEST(DynamicModule, ALoadWithoutRoomGivesBackTheOldestReservationsAndTriesAgain) {
    if (!zorvant::testing::kAddressSpaceLimited) {
        GTEST_SKIP() << "the sanitizers' shadow memory leaves no address-space limit to run into";
    }
    namespace platform = zorvant::platform;
    // The function reports through its returned text, which names the step that went wrong, and
    // the single comparison at the end checks it.
    const std::string answer = zorvant::testing::RunWithLimitedAddressSpace(
        [] {
            // Fourteen reservations of 32 MiB take 448 of the 512 MiB the child may add; the large
            // module spans 256 MiB.
            const std::vector<platform::code_span> spans = zrv_test::freeSpans(14, std::size_t(32) << 20);
            if (spans.size() != 14) {
                return std::string("no room for the reservations");
            }
            for (const platform::code_span &span : spans) {
                if (platform::reserve_unloaded_code(platform::record_module_code(span, 91)) !=
                    platform::code_reservation::reserved) {
                    return std::string("not reserved");
                }
            }
            // The plain load has to fail first, or the later success would say nothing about
            // reservations being given back. With 448 MiB taken, at most 64 MiB are left for a
            // module of 256 MiB.
            if (void *fits = ::dlopen(zrv_test::vst2Fixture("large").c_str(), RTLD_NOW | RTLD_LOCAL)) {
                ::dlclose(fits);
                return std::string("the module fits beside the reservations");
            }
            DynamicModule module;
            // At least 192 MiB more are needed, which is six reservations of 32 MiB.
            if (!module.open(zrv_test::vst2Fixture("large"))) {
                return "not loaded: " + module.error();
            }
            // The spans were reserved in order, so the front one is the oldest and the back one
            // the newest.
            return std::string("loaded; oldest given back: ") +
                   (zrv_test::anyPageMapped(spans.front()) ? "no" : "yes") +
                   "; newest kept: " + (zrv_test::anyPageMapped(spans.back()) ? "yes" : "no");
        },
        std::size_t(512) << 20);
    EXPECT_EQ(answer, "loaded; oldest given back: yes; newest kept: yes");
}

TEST(DynamicModule, AFailureThatIsNotForRoomGivesNothingBack) {
    namespace platform = zorvant::platform;
    // One page is enough, since the test only asks whether the reservation survives.
    const std::vector<platform::code_span> spans = zrv_test::freeSpans(1, zrv_test::pageSize());
    ASSERT_EQ(spans.size(), 1u);
    ASSERT_EQ(platform::reserve_unloaded_code(platform::record_module_code(spans[0], 92)),
              platform::code_reservation::reserved);
    DynamicModule module;
    EXPECT_FALSE(module.open(std::filesystem::path(ZRV_TEST_SOURCE_DIR) / "tests" / "platform" / "CMakeLists.txt"));
    EXPECT_FALSE(module.open(zrv_test::fixturesDir() / "vst2" / "not-there.so"));
    // The count is exact, so it also relies on no reservation being left over from earlier tests
    // in the same process.
    EXPECT_EQ(platform::reserved_code_spans(), 1u);
    EXPECT_TRUE(zrv_test::anyPageMapped(spans[0]));
    // Gives back this test's own reservation, so that it does not stay for whatever runs next in
    // the process.
    platform::release_oldest_reservations(1);
}
