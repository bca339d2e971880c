// Whole scans through the scanner executable after a module that sets the German locale, for the C++
// program or for the C library alone, as toolkits do at start-up: what the scanner stores and
// compares is written as in any locale, and the loader's texts are read as in any locale.

#include "scanner_folder_test.h"
#include "support/address_space_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <locale>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

class ScannerLocale : public ScannerFolderTest {
protected:
    void SetUp() override {
        ScannerFolderTest::SetUp();
        try {
            std::locale("de_DE.UTF-8");
        } catch (const std::runtime_error &) {
            GTEST_SKIP() << "no German locale on this machine";
        }
    }
};

} // namespace

// The fingerprints of the modules after the one that set a locale grouping digits are stored as in
// the "C" locale; the next run, in which that module is not loaded, finds every module unchanged: it
// loads none, keeps every row and the switch the user turned off.
TEST_F(ScannerLocale, FingerprintsAreWrittenAsInAnyLocaleAndARescanChangesNothing) {
    const zrv_test::FixtureTrace trace;
    const fs::path a = folderWith("a", {vst2("locale")});
    const fs::path b = folderWith("b", {vst2("effect"), vst2("synth")});
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
    const std::vector<std::string> environment{"ZRV_FIXTURE_LOCALE=global"};

    const RunResult first = scan(arguments, environment);
    ASSERT_EQ(first.mExitCode, 0) << first.mErr;
    ASSERT_TRUE(trace.contains("locale set"));
    EXPECT_EQ(moduleStates(mDb),
              (States{{"zrv-vst2-locale.so", 1}, {"zrv-vst2-effect.so", 1}, {"zrv-vst2-synth.so", 1}}));
    const std::regex hexadecimal("[0-9a-f]+:[0-9a-f]+");
    for (const auto &row : query(mDb, "SELECT path, fingerprint FROM plugin_modules"))
        EXPECT_TRUE(std::regex_match(row[1], hexadecimal)) << row[0] << ": " << row[1];

    execute(mDb, "UPDATE plugins SET enabled = 0 WHERE module_id IN "
                 "(SELECT module_id FROM plugin_modules WHERE path LIKE '%effect.so')");
    const std::string kRows = "SELECT m.module_id, m.fingerprint, p.plugin_id, p.enabled FROM plugin_modules AS m "
                              "JOIN plugins AS p USING (module_id) ORDER BY p.plugin_id";
    const Rows before = query(mDb, kRows);
    const RunResult again = scan(arguments, environment);
    EXPECT_EQ(again.mExitCode, 0) << again.mErr;
    EXPECT_FALSE(again.OutHas("check plugin at path")) << again.mOut;
    EXPECT_EQ(query(mDb, kRows), before);
}

// After a module that set the German locale for the C library, a module whose library is missing, and
// one for which the address space has no room, are still the machine's doing: the next run loads
// them again, and does not take them for modules that are no plug-ins.
TEST_F(ScannerLocale, ALoadTheMachineFailedIsKnownAfterAModuleSetTheLocale) {
    const fs::path prlimit = "/usr/bin/prlimit";
    // The limit leaves the scan the room it takes with one small module loaded, and the large
    // module's 256 MiB less 128 MiB.
    std::uint64_t limit = 0;
    if (zorvant::testing::kAddressSpaceLimited && fs::exists(prlimit)) {
        const zrv_test::FixtureTrace trace;
        const RunResult measure = scan({"--vst2", "m=" + folderWith("measure", {vst2("large")}).string()});
        ASSERT_EQ(measure.mExitCode, 0) << measure.mErr;
        for (const std::string &line : trace.lines())
            if (line.rfind("vm ", 0) == 0)
                limit = std::stoull(line.substr(3)) - (std::uint64_t(128) << 20);
        ASSERT_GT(limit, 0u);
    }
    const struct {
        std::string mName;
        fs::path mModule;
        std::string mText;
        bool mLimited;
    } cases[] = {
        {"missing library", fixturesFolder() / "vst2-needs-library" / "zrv-vst2-needslib.so",
         "libzrv-needed.so: cannot open shared object file: No such file or directory", false},
        {"no room", vst2("large"), "failed to map segment from shared object", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        if (c.mLimited && limit == 0) {
            continue; // no limit to run into under the sanitizers, or no prlimit
        }
        mDb = createDatabase(T(), c.mName + ".db");
        const zrv_test::FixtureTrace trace;
        const fs::path a = folderWith("a-" + c.mName, {vst2("locale")});
        const fs::path b = folderWith("b-" + c.mName, {c.mModule});
        const auto run = [&] {
            std::vector<std::string> all{scannerPath(), "--db",   mDb.string(),
                                         "--verbose",   "--vst2", "a=" + a.string() + ",b=" + b.string()};
            if (c.mLimited)
                all.insert(all.begin(), {prlimit.string(), "--as=" + std::to_string(limit), "--"});
            return runProgram(all, T(), std::chrono::seconds(60), {"ZRV_FIXTURE_LOCALE=setlocale"});
        };

        const RunResult first = run();
        EXPECT_EQ(first.mExitCode, 0) << first.mErr;
        EXPECT_TRUE(trace.contains("locale set"));
        EXPECT_TRUE(first.ErrHas(c.mText)) << first.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-locale.so", 1}, {c.mModule.filename().string(), 3}}));

        const RunResult again = run();
        EXPECT_EQ(again.mExitCode, 0) << again.mErr;
        EXPECT_EQ(countLines(again.mOut, "VST2: check plugin at path: "), 1) << again.mOut;
        EXPECT_TRUE(again.OutHas("VST2: check plugin at path: \"" + (b / c.mModule.filename()).string() + "\""))
            << again.mOut;
    }
}
