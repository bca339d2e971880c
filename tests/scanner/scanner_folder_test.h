#pragma once
// The base of the whole-scan tests: a temporary folder with a fresh library database, folders of
// copied test modules in it, and runs of the scanner executable on them.

#include "scanner_run_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace scantest {

class ScannerFolderTest : public ::testing::Test {
protected:
    zrv_test::TemporaryFolder mFolder;
    std::filesystem::path mDb;

    void SetUp() override { mDb = createDatabase(T()); }
    const std::filesystem::path &T() const { return mFolder.path(); }

    // A folder of the test with copies of fixture modules (VST2 files or VST3 bundles).
    std::filesystem::path folderWith(const std::string &name, const std::vector<std::filesystem::path> &modules) {
        const std::filesystem::path folder = T() / name;
        std::filesystem::create_directories(folder);
        for (const std::filesystem::path &module : modules)
            std::filesystem::copy(module, folder / module.filename(), std::filesystem::copy_options::recursive);
        return folder;
    }
    // The crash record the scanner keeps beside the test's library.
    std::filesystem::path crashRecord() const { return mDb.string() + "-plugin-crash.txt"; }
    static std::filesystem::path vst2(const std::string &name) {
        return fixturesFolder() / "vst2" / ("zrv-vst2-" + name + ".so");
    }
    static std::filesystem::path vst3(const std::string &name) { return fixturesFolder() / "vst3" / (name + ".vst3"); }

    // A verbose run on the test's library, with extra environment entries ("NAME=value").
    RunResult scan(const std::vector<std::string> &arguments, const std::vector<std::string> &environment = {}) {
        std::vector<std::string> all{scannerPath(), "--db", mDb.string(), "--verbose"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(all, T(), std::chrono::seconds(60), environment);
    }
};

} // namespace scantest
