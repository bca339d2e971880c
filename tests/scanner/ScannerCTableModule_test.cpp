// A VST3 module whose interfaces are tables of C functions, without the type information of C++
// objects, as the modules of C frameworks are, scanned beside one built from C++ classes: both are
// read through their richest class records and released to the last reference, in every build (the
// undefined-behaviour checker's object-type check stays away from calls into plug-in objects).

#include "scanner_folder_test.h"

#include <gtest/gtest.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

class ScannerCTableModule : public ScannerFolderTest {};

TEST_F(ScannerCTableModule, IsReadReleasedAndTheScanGoesOn) {
    const fs::path folder = folderWith("vst3", {vst3("ZrvCTable"), vst3("ZrvFactory2")});
    const fs::path trace = T() / "trace.txt";
    const RunResult run = scan({"--vst3", "main=" + folder.string()}, {"ZRV_FIXTURE_TRACE=" + trace.string()});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;

    const Rows rows = query(mDb, "SELECT p.dev_identifier, p.name, p.vendor, p.scanstate, p.enabled "
                                 "FROM plugins AS p ORDER BY p.dev_identifier");
    const Rows expected = {
        {"device:vst3:audiofx:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "Glacier Reverb", "Fjordline Instruments", "1",
         "1"},
        {"device:vst3:audiofx:7d1e3a5b-0c9f-4e21-a6b8-c4d213e5f708", "Tidewater Limiter", "Saltmarsh Audio Works", "1",
         "1"},
    };
    EXPECT_EQ(rows, expected);
    const std::map<std::string, int> states = moduleStates(mDb);
    EXPECT_EQ(states.at("ZrvCTable.vst3"), 1);
    EXPECT_EQ(states.at("ZrvFactory2.vst3"), 1);
    EXPECT_TRUE(run.OutHas("VST3: found: Tidewater Limiter\n   vendor: Saltmarsh Audio Works\n")) << run.mOut;

    // The C module's classes came through its Unicode slot, and every factory handed out was released
    // to its last reference before its module was left.
    const std::string calls = ipctest::readFile(trace);
    EXPECT_EQ(countLines(calls, "getClassInfoUnicode 0\n"), 1) << calls;
    EXPECT_EQ(countLines(calls, "getClassInfoUnicode 1\n"), 1) << calls;
    EXPECT_EQ(countLines(calls, "GetPluginFactory\n"), 2) << calls;
    EXPECT_EQ(countLines(calls, "release 0\n"), 2) << calls;
    EXPECT_EQ(countLines(calls, "ModuleExit\n"), 2) << calls;
}

} // namespace
