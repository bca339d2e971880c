/*
 * Follows the code of a plug-in module from load to unload: which objects the load brought in,
 * which tag an address inside them gives, and which address ranges stay reserved once they are
 * gone. The tests go through the same order: open, record_loaded_module while the handle is valid,
 * close, then keep_unloaded_module_reserved with the recorded ranges. Reservations are shared by
 * the whole process and outlive the module object, so a test that makes them also releases them.
 * Each test that records a module uses a tag of its own, from 81 to 85, so a name left by another
 * test cannot pass for the right one.
 */
#include "platform/loaded_module_code.h"

#include "platform/dynamic_module.h"
#include "platform/thread_census.h"
#include "platform/thread_id.h"

#include "mapped_pages.h"
#include "plugin_fixtures.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace platform = zorvant::platform;
using platform::DynamicModule;

// The module needs lib/libzrv-own-helper.so.1, which needs lib/libzrv-own-worker.so.1.
std::filesystem::path ownLibrary(const char *name) { return zrv_test::fixturesDir() / "vst2" / "lib" / name; }

// A function of each object: the module's entry, the helper's and the worker's.
const char *const kSpots[] = {"VSTPluginMain", "zrv_own_helper_start", "zrv_own_worker_start"};

// The range is half-open: begin belongs to it, end does not.
bool holds(const platform::code_span &span, const void *address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return at >= span.begin && at < span.end;
}

// Opens the module with its two libraries before each test and collects one address in each of the
// three objects. The order of mSpots is that of kSpots: module, helper, worker.
class LoadedModuleCode : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mModule.open(zrv_test::vst2Fixture("ownlibrary"))) << mModule.error();
        for (const char *name : kSpots) {
            mSpots.push_back(mModule.symbol(name));
            ASSERT_NE(mSpots.back(), nullptr) << name;
        }
    }
    // The tests compare absolute numbers of reserved spans, so what one leaves behind would be
    // counted in the next.
    void TearDown() override { platform::release_oldest_reservations(platform::kModuleCodeRanges); }

    DynamicModule mModule;
    // After the unload these serve only as addresses to look up; there is no function behind them
    // any more.
    std::vector<void *> mSpots;
};

TEST_F(LoadedModuleCode, ALoadBringsInTheLibraryAndTheLibrariesItNeedsAndTheirs) {
    const std::vector<platform::loaded_object> &brought = mModule.objects_brought_in();
    EXPECT_EQ(brought.size(), 3u);
    for (std::size_t i = 0; i < mSpots.size(); ++i) {
        // Exactly one object may claim each address, both in its whole span and in its executable
        // part; overlapping ranges would give 2.
        EXPECT_EQ(std::count_if(brought.begin(), brought.end(),
                                [&](const platform::loaded_object &object) {
                                    return holds(object.span, mSpots[i]) && holds(object.code, mSpots[i]);
                                }),
                  1)
            << kSpots[i];
    }
    // Opened once more, the library is there already and brings nothing in.
    DynamicModule again;
    ASSERT_TRUE(again.open(zrv_test::vst2Fixture("ownlibrary"))) << again.error();
    EXPECT_TRUE(again.objects_brought_in().empty());
    mModule.close();
    EXPECT_TRUE(mModule.objects_brought_in().empty());
}

TEST_F(LoadedModuleCode, EveryObjectALoadBroughtInNamesTheModuleAndIsKeptReservedAfterItsUnload) {
    // Recorded while the module is still open. The result is kept as a value, because the ranges
    // are needed after the close has emptied the module's own list.
    const platform::module_code code =
        platform::record_loaded_module(mModule.handle(), mModule.objects_brought_in(), 81);
    ASSERT_EQ(code.parts.size(), 3u);
    // Only the module's own file is marked own; the two libraries came in because it needs them.
    EXPECT_EQ(std::count_if(code.parts.begin(), code.parts.end(), [](const auto &part) { return part.own; }), 1);
    for (std::size_t i = 0; i < mSpots.size(); ++i) {
        EXPECT_EQ(platform::module_code_tag(mSpots[i]), 81) << kSpots[i];
    }

    ASSERT_TRUE(mModule.close()) << mModule.error();
    for (const auto &part : code.parts) {
        // The pages must be gone at this point, or finding them mapped further down would say
        // nothing about the reservation.
        EXPECT_FALSE(zrv_test::anyPageMapped(part.span));
    }
    platform::keep_unloaded_module_reserved(code);
    for (const auto &part : code.parts) {
        EXPECT_TRUE(zrv_test::anyPageMapped(part.span));
    }
    EXPECT_EQ(platform::reserved_code_spans(), 3u);
    for (std::size_t i = 0; i < mSpots.size(); ++i) {
        // The lookup goes by address alone, so it still answers when the code itself is no longer
        // there.
        EXPECT_EQ(platform::module_code_tag(mSpots[i]), 81) << kSpots[i];
    }
}

// A library the module brought in that stays loaded after the module's unload is found by the next
// module that needs a library of its name, and may then run in that module's calls: it names nobody.
// The module's own file stays its own.
TEST_F(LoadedModuleCode, ALibraryThatOutlivesTheModulesUnloadNamesNobody) {
    const platform::module_code code =
        platform::record_loaded_module(mModule.handle(), mModule.objects_brought_in(), 82);
    // RTLD_NOLOAD gives a handle only if the library is loaded already. The handle counts as one
    // more use, which keeps the helper, and the worker it needs, loaded past the module's close.
    void *helper = ::dlopen(ownLibrary("libzrv-own-helper.so.1").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(helper, nullptr) << ::dlerror();

    ASSERT_TRUE(mModule.close()) << mModule.error();
    platform::keep_unloaded_module_reserved(code);
    EXPECT_EQ(platform::module_code_tag(mSpots[0]), 82);
    EXPECT_EQ(platform::module_code_tag(mSpots[1]), 0);
    EXPECT_EQ(platform::module_code_tag(mSpots[2]), 0);
    // Of the three parts recorded, only the module's own file is reserved; the other two are still
    // in use by the loader.
    EXPECT_EQ(platform::reserved_code_spans(), 1u);
    ::dlclose(helper);
}

TEST(LoadedModuleCodeBefore, ALibraryLoadedBeforeTheModuleIsNotBroughtIn) {
    // Loaded first, so the module finds the worker in place and brings in only two of the three
    // objects: itself and the helper.
    void *worker = ::dlopen(ownLibrary("libzrv-own-worker.so.1").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(worker, nullptr) << ::dlerror();
    void *spot = ::dlsym(worker, "zrv_own_worker_start");
    ASSERT_NE(spot, nullptr);
    {
        DynamicModule module;
        ASSERT_TRUE(module.open(zrv_test::vst2Fixture("ownlibrary"))) << module.error();
        EXPECT_EQ(module.objects_brought_in().size(), 2u);
        const platform::module_code code =
            platform::record_loaded_module(module.handle(), module.objects_brought_in(), 83);
        EXPECT_EQ(code.parts.size(), 2u);
        // The worker's code does not take this module's tag, although the module uses it. Nothing
        // is kept reserved in this test, so there is nothing to release.
        EXPECT_NE(platform::module_code_tag(spot), 83);
    }
    ::dlclose(worker);
}

// Of the large module (256 MiB of zero-filled data) only its executable code stays reserved after
// the unload, and only that still names the module: its data's addresses are free for whatever is
// mapped later, which is no code of the module's.
TEST(LoadedModuleCodeKept, OnlyTheExecutableCodeOfAnUnloadedModuleStaysReservedAndNamed) {
    DynamicModule module;
    ASSERT_TRUE(module.open(zrv_test::vst2Fixture("large"))) << module.error();
    ASSERT_EQ(module.objects_brought_in().size(), 1u);
    const platform::loaded_object object = module.objects_brought_in().front();
    void *entry = module.symbol("VSTPluginMain");
    ASSERT_TRUE(holds(object.code, entry));
    ASSERT_GE(object.span.end - object.span.begin, std::uintptr_t(256) << 20);
    ASSERT_LT(object.code.end - object.code.begin, std::uintptr_t(1) << 20);
    const std::uintptr_t page = zrv_test::pageSize();
    // The ranges beside the code are cut at whole pages, because a page that holds even a little
    // code stays reserved. With pages of 0x1000 and code from 0x1234 to 0x2345, before ends at
    // 0x1000 and after starts at 0x3000.
    const platform::code_span before{object.span.begin, object.code.begin / page * page};
    const platform::code_span after{(object.code.end + page - 1) / page * page, object.span.end};
    const platform::module_code code = platform::record_loaded_module(module.handle(), module.objects_brought_in(), 84);
    ASSERT_EQ(code.parts.size(), 1u);
    // While the module is loaded its whole span carries the tag, the last byte of its data
    // included. The same address is looked up again after the unload and must then give 0.
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(after.end - 1)), 84);

    ASSERT_TRUE(module.close()) << module.error();
    platform::keep_unloaded_module_reserved(code);
    EXPECT_EQ(platform::reserved_code_spans(), 1u);
    EXPECT_EQ(platform::reserved_data_spans(), 0u);
    EXPECT_TRUE(zrv_test::anyPageMapped(object.code));
    EXPECT_FALSE(zrv_test::anyPageMapped(before));
    EXPECT_FALSE(zrv_test::anyPageMapped(after));
    EXPECT_EQ(platform::module_code_tag(entry), 84);
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(before.begin)), 0);
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(after.end - 1)), 0);
    // No fixture tidies up for this test, so it gives its reservation back itself.
    platform::release_oldest_reservations(platform::kModuleCodeRanges);
}

// While a thread of the module's tag lives on after the unload, the large module's data stays
// reserved with its code (the pages between them stay free); once the thread has ended, the data is
// given back and the code stays.
TEST(LoadedModuleCodeKept, TheDataOfAnUnloadedModuleStaysReservedWhileAThreadOfItsLives) {
    constexpr std::int64_t kTag = 85;
    std::atomic<std::uint32_t> threadId{0};
    std::atomic<bool> end{false};
    std::thread thread([&] {
        // The thread is noted under the tag before its id is published, so once the main thread
        // sees an id other than 0 the note is already made.
        platform::note_started_thread(platform::current_thread_id(), kTag, false);
        threadId.store(platform::current_thread_id());
        zorvant::testing::WaitUntil([&] { return end.load(); });
    });
    ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return threadId.load() != 0; }));

    DynamicModule module;
    ASSERT_TRUE(module.open(zrv_test::vst2Fixture("large"))) << module.error();
    ASSERT_EQ(module.objects_brought_in().size(), 1u);
    const platform::loaded_object object = module.objects_brought_in().front();
    ASSERT_GE(object.data.end - object.data.begin, std::uintptr_t(256) << 20);
    ASSERT_GE(object.data.begin, object.code.end);
    const platform::module_code code =
        platform::record_loaded_module(module.handle(), module.objects_brought_in(), kTag);
    ASSERT_TRUE(module.close()) << module.error();
    platform::keep_unloaded_module_reserved(code);
    EXPECT_EQ(platform::reserved_code_spans(), 1u);
    EXPECT_EQ(platform::reserved_data_spans(), 1u);
    EXPECT_TRUE(zrv_test::anyPageMapped(object.code));
    // The first and the last byte are looked at separately: asked about the whole range,
    // anyPageMapped would be content with a single page.
    EXPECT_TRUE(zrv_test::anyPageMapped({object.data.begin, object.data.begin + 1}));
    EXPECT_TRUE(zrv_test::anyPageMapped({object.data.end - 1, object.data.end}));

    end.store(true);
    thread.join();
    const std::string task = "/proc/self/task/" + std::to_string(threadId.load());
    // join can return shortly before the kernel has taken the thread off its list, so the test
    // waits until the task's entry in /proc is gone. Only then is the thread surely seen as ended
    // by the release below.
    ASSERT_TRUE(zorvant::testing::WaitUntil([&] {
        struct stat status {};
        return ::stat(task.c_str(), &status) != 0;
    }));
    // The data is given back by this call; the end of the thread alone only makes it possible.
    platform::release_data_of_ended_threads();
    EXPECT_EQ(platform::reserved_data_spans(), 0u);
    EXPECT_EQ(platform::reserved_code_spans(), 1u);
    // Here the whole range is the right question, since not one page of the data may be left.
    EXPECT_FALSE(zrv_test::anyPageMapped(object.data));
    EXPECT_TRUE(zrv_test::anyPageMapped(object.code));
    platform::release_oldest_reservations(platform::kModuleCodeRanges);
}

} // namespace
