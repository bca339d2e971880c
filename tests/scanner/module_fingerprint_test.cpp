/*
 * Checks the text that identifies a plug-in file's state: its size and modification time in
 * seconds, both in hexadecimal and joined by a colon. The tests write real files in a temporary
 * folder, set their times explicitly and compare the whole string for the VST2 and VST3 functions.
 * Failures must come back as an empty string with an error code, and some tests also log that code
 * to check its category and number.
 */
#include "scanner/module_fingerprint.h"

#include "diagnostics/log_line.h"
#include "scanner/plugin_error.h"
#include "shared/filesystem/operations.h"

#include "plugin_test_support.h"
#include "scan_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
namespace zfs = zorvant::filesystem;
using zrv_test::ourPath;
using zrv_test::writeFile;

namespace {

// The assertion ends this helper, not the calling test, which goes on with the failure recorded.
void setTime(const fs::path &file, std::int64_t seconds) {
    std::error_code ec;
    zfs::last_write_time(ourPath(file), seconds * zfs::kTicksPerSecond, ec);
    ASSERT_FALSE(ec) << ec.message();
}

} // namespace

TEST(ModuleFingerprint, IsTheSizeAndTheSecondsInLowerCaseHexadecimal) {
    zrv_test::TemporaryFolder folder;
    // Worked through for the second case: 6754 = 1 * 4096 + 10 * 256 + 6 * 16 + 2, hence 1a62.
    const struct {
        std::size_t size;
        std::int64_t seconds;
        const char *fingerprint;
    } cases[] = {
        {0, 16, "0:10"},
        {6754, 1700000000, "1a62:6553f100"},
        // Before 1970: the 64-bit two's complement of the negative seconds.
        {1, -1, "1:ffffffffffffffff"},
    };
    for (const auto &c : cases) {
        const fs::path file = folder.path() / "module.so";
        writeFile(file, std::string(c.size, 'x'));
        // Must follow the write, which sets the modification time to the present.
        setTime(file, c.seconds);
        // Starts with an error so that the check below shows that success clears the code.
        std::error_code ec = std::make_error_code(std::errc::io_error);
        EXPECT_EQ(NVst2::ModuleFingerprint(ourPath(file), ec), c.fingerprint);
        EXPECT_FALSE(ec);
        // A single file standing as a VST3 candidate is its own module.
        EXPECT_EQ(NVst3::ModuleFingerprint(ourPath(file), ec), c.fingerprint);
        EXPECT_FALSE(ec);
    }
}

TEST(ModuleFingerprint, AMissingFileGivesNothingAndTheGenericCodeTwo) {
    zrv_test::TemporaryFolder folder;
    zorvant::testing::LogCapture capture;
    // Both functions have the same signature, so one loop covers them; each logs one line, which
    // makes the two counted below.
    for (auto fingerprint : {&NVst2::ModuleFingerprint, &NVst3::ModuleFingerprint}) {
        std::error_code ec;
        EXPECT_EQ(fingerprint(ourPath(folder.path() / "missing.so"), ec), "");
        EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
        zorvant::logging::openLine(zorvant::logging::kWarn) << "code " << ec;
    }
    EXPECT_EQ(capture.count("code generic:2"), 2);

    // A folder has a time but no size: the same code.
    std::error_code ec;
    EXPECT_EQ(NVst2::ModuleFingerprint(ourPath(folder.path()), ec), "");
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST(ModuleFingerprint, OfABundleIsThatOfItsModuleFile) {
    zrv_test::TemporaryFolder folder;
    const fs::path bundle = folder.path() / "Echo.vst3";
    const fs::path module = bundle / "Contents" / "x86_64-linux" / "Echo.so";
    writeFile(module, "abc");
    // Sets the time of the inner file and not of the bundle folder, so the expected 3:20 (three
    // bytes, 32 seconds) can come from the module file alone.
    setTime(module, 32);
    std::error_code ec;
    EXPECT_EQ(NVst3::ModuleFingerprint(ourPath(bundle), ec), "3:20");
    EXPECT_FALSE(ec);
}

TEST(ModuleFingerprint, ABundleWithoutAUsableModuleFileGivesPluginSix) {
    zrv_test::TemporaryFolder folder;
    // Covers no module file at all, two files of which neither bears the bundle's name, and a
    // single file whose name cannot be converted.
    const struct {
        const char *bundle;
        std::vector<std::string> files; // in Contents/x86_64-linux
    } cases[] = {
        {"Empty.vst3", {}},
        {"Two.vst3", {"A.so", "B.so"}},
        // A name that is not UTF-8 cannot be made a path; the scan must not see an exception.
        {"Bytes.vst3", {"\xff\xfe.so"}},
    };
    for (const auto &c : cases) {
        const fs::path arch = folder.path() / c.bundle / "Contents" / "x86_64-linux";
        fs::create_directories(arch);
        for (const std::string &file : c.files) {
            writeFile(arch / file);
        }
        std::error_code ec;
        // A value other than the expected one, so that the empty string below must come from the
        // call.
        std::string fingerprint = "unset";
        EXPECT_NO_THROW(fingerprint = NVst3::ModuleFingerprint(ourPath(folder.path() / c.bundle), ec)) << c.bundle;
        EXPECT_EQ(fingerprint, "") << c.bundle;
        EXPECT_EQ(ec, zorvant::plugins::PluginError::kBadBundleLayout) << c.bundle;
        // A new capture for each bundle, so a line logged for an earlier one cannot satisfy the
        // check.
        zorvant::testing::LogCapture capture;
        zorvant::logging::openLine(zorvant::logging::kWarn) << ec;
        EXPECT_TRUE(capture.contains("plugin:6")) << c.bundle;
    }
}

// Plug-in code may set a global locale that groups digits (the German one writes "3.ea0"): the
// fingerprint stays as the next run, in whatever locale, compares it.
TEST(ModuleFingerprint, IsWrittenTheSameInEveryLocale) {
    // Declared outside the try block because constructing a named locale throws when the machine
    // lacks it, and the test is then skipped.
    std::locale german;
    try {
        german = std::locale("de_DE.UTF-8");
    } catch (const std::runtime_error &) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    zrv_test::TemporaryFolder folder;
    const fs::path file = folder.path() / "module.so";
    writeFile(file, std::string(6754, 'x'));
    setTime(file, 1700000000);
    // The file is prepared before the switch and the old locale returns before the checks, so the
    // fingerprint call is what runs under German grouping. Grouped digits would read
    // 1.a62:65.53f.100.
    const std::locale saved = std::locale::global(german);
    std::error_code ec;
    const std::string fingerprint = NVst2::ModuleFingerprint(ourPath(file), ec);
    std::locale::global(saved);
    EXPECT_EQ(fingerprint, "1a62:6553f100");
    EXPECT_FALSE(ec);
}
