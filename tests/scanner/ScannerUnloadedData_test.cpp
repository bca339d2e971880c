// Whole scans through the scanner executable with a module whose thread outlives the module's unload
// and writes where the module's data was (vst2_unloaded_data.cpp): the data stays reserved while the
// thread lives, so that the write faults and names that module rather than changing a module loaded
// later; once the thread has ended, or a load under an address-space limit needs the room, the data
// is given back.

#include "address_space_limit_scan.h"
#include "crash_record_files.h"
#include "plugin_test_support.h"
#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

class ScannerUnloadedData : public ScannerFolderTest {
protected:
    void SetUp() override {
        ScannerFolderTest::SetUp();
        mHandover = T() / "handover";
        fs::create_directories(mHandover);
    }

    std::string handover() const { return "ZRV_FIXTURE_HANDOVER=" + mHandover.string(); }
    // The writing module first, with the library its thread runs in.
    std::string writerFolder() {
        return "a=" + folderWith("a", {vst2("writesdata"), fixturesFolder() / "vst2" / "lib"}).string();
    }

    // The address space of a scan with one large module loaded; the next scan goes to a library of
    // its own.
    std::uint64_t addressSpaceWithALargeModule(const zrv_test::FixtureTrace &trace) {
        const RunResult measure = scan({"--vst2", "m=" + folderWith("measure", {vst2("large")}).string()});
        EXPECT_EQ(measure.mExitCode, 0) << measure.mErr;
        const std::vector<std::uint64_t> sizes = tracedAddressSpaces(trace.lines());
        EXPECT_EQ(sizes.size(), 1u);
        mDb = createDatabase(T(), "limited.db");
        return sizes.empty() ? 0 : sizes.back();
    }

    static constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
    fs::path mHandover;
};

} // namespace

// The writer's thread waits while its module is unloaded; the next module asks for memory at the
// addresses of the unloaded module's data and, once it has its answer, has the thread write there.
// The data is reserved, so the module gets memory elsewhere and the write faults: the crash is the
// writer's, and the module being checked is checked again and kept.
TEST_F(ScannerUnloadedData, AWriteIntoAnUnloadedModulesDataFaultsThereAndIsBlamedOnThatModule) {
    const zrv_test::FixtureTrace trace;
    const std::vector<std::string> arguments{"--vst2",
                                             writerFolder() + ",b=" + folderWith("b", {vst2("mapsthere")}).string()};

    const RunResult first = scan(arguments, {handover()});
    EXPECT_NE(first.mExitCode, 0);
    EXPECT_TRUE(trace.contains("mapped elsewhere")) << first.mErr;
    EXPECT_FALSE(trace.contains("own memory changed"));
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-writesdata.so", 1}, {"zrv-vst2-mapsthere.so", 0}}));
    EXPECT_EQ(zrv_test::crashRecordsBeside(mDb), "1 2 0\n");

    const RunResult second = scan(arguments);
    EXPECT_EQ(second.mExitCode, 0) << second.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-writesdata.so", 2}, {"zrv-vst2-mapsthere.so", 1}}));
    EXPECT_FALSE(second.OutHas("zrv-vst2-writesdata.so\" [")) << second.mOut;
    EXPECT_EQ(zrv_test::crashRecordsBeside(mDb), "");
}

// The writer's data (256 MiB) is reserved while its thread lives, as the next module finds, and that
// module ends the thread without a write. After its unload the data is given back: a third module maps
// 200 MiB under a limit that leaves room for 100 MiB beside a loaded copy of that data.
TEST_F(ScannerUnloadedData, TheDataIsGivenBackOnceTheModulesThreadsHaveEnded) {
    if (const std::string why = whyNoAddressSpaceLimit(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const zrv_test::FixtureTrace trace;
    const std::uint64_t limit = addressSpaceWithALargeModule(trace) + 100 * kMiB;
    const RunResult run =
        scanUnderAddressSpaceLimit(limit, mDb,
                                   {"--vst2", writerFolder() + ",b=" + folderWith("b", {vst2("mapsthere")}).string() +
                                                  ",c=" + folderWith("c", {vst2("map")}).string()},
                                   T(), {handover(), "ZRV_FIXTURE_WRITER=end", "ZRV_FIXTURE_MAP_MIB=200"});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_TRUE(trace.contains("mapped elsewhere"));
    EXPECT_FALSE(trace.contains("map refused"));
    EXPECT_EQ(moduleStates(mDb),
              (States{{"zrv-vst2-writesdata.so", 1}, {"zrv-vst2-mapsthere.so", 1}, {"zrv-vst2-map.so", 1}}))
        << run.mErr;
}

// The writer's thread lives on to the end of the scan, its data reserved. Under a limit that leaves
// room for 100 MiB beside one loaded copy of 256 MiB, each copy of the large module finds no room
// until the oldest reservations, that data among them, are given back: every copy is scanned.
TEST_F(ScannerUnloadedData, UnderAnAddressSpaceLimitTheKeptDataIsGivenBackForTheNextLoad) {
    if (const std::string why = whyNoAddressSpaceLimit(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const zrv_test::FixtureTrace trace;
    const std::uint64_t limit = addressSpaceWithALargeModule(trace) + 100 * kMiB;
    const fs::path large = T() / "large";
    fs::create_directories(large);
    for (int i = 1; i <= 3; ++i)
        fs::copy_file(vst2("large"), large / ("large-" + std::to_string(i) + ".so"));
    const RunResult run =
        scanUnderAddressSpaceLimit(limit, mDb, {"--vst2", writerFolder() + ",b=" + large.string()}, T(), {handover()});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(moduleStates(mDb),
              (States{{"zrv-vst2-writesdata.so", 1}, {"large-1.so", 1}, {"large-2.so", 1}, {"large-3.so", 1}}))
        << run.mErr;
    EXPECT_FALSE(run.ErrHas("Failed to load plugin")) << run.mErr;
}
