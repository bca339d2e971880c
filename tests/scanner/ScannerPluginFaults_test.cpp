// Whole scans through the scanner executable with a plug-in module that takes over the scanner's
// file descriptors: the library is left as it is and the scan stops.

#include "scanner_folder_test.h"

#include <gtest/gtest.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

class ScannerPluginFaults : public ScannerFolderTest {};

} // namespace

// A plug-in that closes the scanner's file descriptors and opens files of its own leaves the
// library's connection reading those files. The library file is sound: it gets no corruption marker,
// keeps what it held, and the scan stops with exit code 1.
TEST_F(ScannerPluginFaults, APluginThatTakesOverTheLibrarysDescriptorsStopsTheScanAndLeavesTheLibrarySound) {
    // More module rows than the connection's page cache holds, so that the next look-up after the
    // plug-in's load reads the file again.
    execute(mDb, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                 "INSERT INTO plugin_modules (path, arch, processor, scanstate, fingerprint) "
                 "SELECT printf('/elsewhere/%0200d.so', i), 2, 1, 1, '1:1' FROM n;"
                 "INSERT INTO plugin_domains (id, module_id, relpath, enabled) "
                 "SELECT 'elsewhere', module_id, '', 1 FROM plugin_modules;");
    ASSERT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules"), "20000");
    const fs::path a = folderWith("a", {vst2("closefds")});
    const fs::path b = folderWith("b", {vst2("effect")});
    const fs::path own = T() / "own";
    fs::create_directories(own);

    const RunResult run =
        scan({"--vst2", "a=" + a.string() + ",b=" + b.string()}, {"ZRV_FIXTURE_OWN_FOLDER=" + own.string()});
    EXPECT_EQ(run.mExitCode, 1) << run.mErr;
    EXPECT_TRUE(run.ErrHas("error: The scan stops: the library database can no longer be read through its "
                           "connection; the file is left as it is"))
        << run.mErr;
    EXPECT_FALSE(fs::exists(mDb.string() + "-corrupted.txt"));
    EXPECT_EQ(queryOne(mDb, "PRAGMA quick_check"), "ok");
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_domains WHERE id = 'elsewhere'"), "20000");
    // The module row written before the take-over is kept.
    EXPECT_EQ(queryOne(mDb, "SELECT count(*) FROM plugin_modules WHERE path LIKE '%closefds.so'"), "1");
}
