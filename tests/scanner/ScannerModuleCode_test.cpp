// Whole scans through the scanner executable with modules whose code outlives their check: code in
// libraries of a module's own that a thread of the module runs after the unload, and the address
// space that the kept addresses of unloaded modules take from a scan under a limit.

#include "address_space_limit_scan.h"
#include "crash_record_files.h"
#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

class ScannerModuleCode : public ScannerFolderTest {};

} // namespace

// The module's thread waits in its library's code while the module and its libraries are unloaded;
// it goes on there while the next module loads, perhaps into the same addresses. The crash is the
// module's, not the one being loaded: that one is checked again and kept.
TEST_F(ScannerModuleCode, AFaultInAModulesOwnLibraryAfterItsUnloadIsBlamedOnThatModule) {
    const fs::path a = folderWith("a", {vst2("ownlibrary"), fixturesFolder() / "vst2" / "lib"});
    const fs::path b = folderWith("b", {vst2("sleep")});
    // The sleeping module's entry opens it; the waiting thread goes on then.
    const fs::path signal = T() / "entered";
    ASSERT_EQ(::mkfifo(signal.c_str(), 0600), 0);
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};

    const RunResult first = scan(arguments, {"ZRV_FIXTURE_CRASH_AFTER=" + signal.string(),
                                             "ZRV_FIXTURE_ENTERED=" + signal.string(), "ZRV_FIXTURE_SLEEP_MS=600000"});
    EXPECT_NE(first.mExitCode, 0);
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-ownlibrary.so", 1}, {"zrv-vst2-sleep.so", 0}}));
    EXPECT_TRUE(fs::exists(crashRecord()));

    const RunResult second = scan(arguments, {"ZRV_FIXTURE_SLEEP_MS=0"});
    EXPECT_EQ(second.mExitCode, 0) << second.mErr;
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-ownlibrary.so", 2}, {"zrv-vst2-sleep.so", 1}}));
    EXPECT_FALSE(second.OutHas("zrv-vst2-ownlibrary.so\" [")) << second.mOut;
    EXPECT_EQ(zrv_test::crashRecordsBeside(mDb), "");
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugins AS p JOIN plugin_modules AS m USING (module_id) "
                            "WHERE m.path LIKE '%sleep.so' AND p.scanstate = 1 AND p.enabled = 1"),
              "1");
}

// Each copy of the large module spans 256 MiB, almost all of it zero-filled data, and the limit leaves
// room for the scan, one loaded copy and about two more. Only the code of an unloaded copy is kept, so
// the kept code takes almost none of that room, and every copy is scanned.
TEST_F(ScannerModuleCode, UnderAnAddressSpaceLimitTheKeptCodeOfUnloadedModulesLeavesRoomForTheNextLoad) {
    if (const std::string why = whyNoAddressSpaceLimit(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    constexpr std::uint64_t kSpan = std::uint64_t(256) << 20;
    const fs::path trace = T() / "trace.txt";
    const auto addressSpaces = [&] {
        std::vector<std::string> lines;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        fs::remove(trace);
        return tracedAddressSpaces(lines);
    };

    const RunResult measure = scan({"--vst2", "m=" + folderWith("measure", {vst2("large")}).string()},
                                   {"ZRV_FIXTURE_TRACE=" + trace.string()});
    ASSERT_EQ(measure.mExitCode, 0) << measure.mErr;
    const std::vector<std::uint64_t> alone = addressSpaces();
    ASSERT_EQ(alone.size(), 1u);
    const std::uint64_t limit = alone[0] + kSpan * 5 / 2;

    const fs::path copies = T() / "copies";
    fs::create_directories(copies);
    constexpr int kCopies = 10;
    for (int i = 0; i < kCopies; ++i)
        fs::copy_file(vst2("large"), copies / ("large-" + std::to_string(10 + i) + ".so"));
    const RunResult run = scanUnderAddressSpaceLimit(limit, mDb, {"--vst2", "x=" + copies.string()}, T(),
                                                     {"ZRV_FIXTURE_TRACE=" + trace.string()});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules WHERE path LIKE '%/copies/%' AND scanstate = 1"),
              std::to_string(kCopies))
        << run.mErr;
    EXPECT_FALSE(run.ErrHas("Failed to load plugin")) << run.mErr;
    // The third copy loads into an address space hardly larger than the first did.
    const std::vector<std::uint64_t> sizes = addressSpaces();
    ASSERT_EQ(sizes.size(), std::size_t(kCopies));
    EXPECT_LT(sizes[2], sizes[0] + kSpan / 2);
}

// Four copies of the large module (256 MiB of zero-filled data each), then a module that maps 300 MiB
// in its entry, under a limit that leaves room for the scan, one loaded copy and about 300 MiB more.
// The unloaded copies keep only their code reserved, so their data's room is there for the mapping,
// and the module is scanned instead of being stored as a load error that is never tried again.
TEST_F(ScannerModuleCode, UnderAnAddressSpaceLimitTheDataOfUnloadedModulesLeavesRoomForALaterModule) {
    if (const std::string why = whyNoAddressSpaceLimit(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const zrv_test::FixtureTrace trace;
    const RunResult measure = scan({"--vst2", "m=" + folderWith("measure", {vst2("large")}).string()});
    ASSERT_EQ(measure.mExitCode, 0) << measure.mErr;
    const std::vector<std::uint64_t> alone = tracedAddressSpaces(trace.lines());
    ASSERT_EQ(alone.size(), 1u);
    const std::uint64_t limit = alone[0] + (std::uint64_t(300) << 20);

    mDb = createDatabase(T(), "limited.db");
    const fs::path large = T() / "large";
    fs::create_directories(large);
    for (int i = 1; i <= 4; ++i)
        fs::copy_file(vst2("large"), large / ("large-" + std::to_string(i) + ".so"));
    const fs::path mapping = folderWith("mapping", {vst2("map")});
    const RunResult run = scanUnderAddressSpaceLimit(
        limit, mDb, {"--vst2", "a=" + large.string() + ",b=" + mapping.string()}, T(), {"ZRV_FIXTURE_MAP_MIB=300"});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_FALSE(trace.contains("map refused"));
    EXPECT_EQ(
        moduleStates(mDb),
        (States{{"large-1.so", 1}, {"large-2.so", 1}, {"large-3.so", 1}, {"large-4.so", 1}, {"zrv-vst2-map.so", 1}}))
        << run.mErr;
    EXPECT_FALSE(run.ErrHas("Failed to load plugin")) << run.mErr;
}
