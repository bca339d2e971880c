// Whole scans through the scanner executable with plug-in modules that take the scanner's own
// descriptors: closed, another file put in their place, or written by a copy of the process that the
// module forks. Nothing of the scanner's reaches the plug-in's files, the library stays sound, and a
// descriptor that cannot be put back ends the run as that module's crash.

#include "plugin_test_support.h"
#include "scanner_folder_test.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/prctl.h>
#include <sys/wait.h>

using namespace scantest;
namespace fs = std::filesystem;

namespace {

using States = std::map<std::string, int>;

constexpr const char *kDescriptorsCrash = "error: Plugins: plugin code of module 1 changed the scanner's descriptors "
                                          "beyond what can be put back; the scan ends here as that module's crash";

class ScannerOwnDescriptors : public ScannerFolderTest {
protected:
    fs::path ownFolder() {
        const fs::path own = T() / "own";
        fs::create_directories(own);
        return own;
    }

    // The files a fixture module opened of its own hold the text it wrote, and nothing else.
    static void expectOnlyThePluginsText(const fs::path &folder, std::size_t files) {
        std::string content;
        while (content.size() < 16384)
            content += "These are the plug-in's own settings, not a database.\n";
        std::size_t seen = 0;
        for (const auto &entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind("own-", 0) != 0)
                continue;
            ++seen;
            EXPECT_EQ(ipctest::readFile(entry.path()), content) << entry.path();
        }
        EXPECT_EQ(seen, files);
    }

    static pid_t forkedCopy(const zrv_test::FixtureTrace &trace) {
        for (const std::string &line : trace.lines())
            if (line.rfind("forked ", 0) == 0)
                return static_cast<pid_t>(std::stoi(line.substr(7)));
        return -1;
    }
};

} // namespace

// A module whose entry closes every descriptor from 3 up, then opens files of its own (which take the
// numbers of the library's and the log's) or none: the run ends as its crash right after the call,
// with nothing of the scanner's written into the plug-in's files and the library sound. The next run
// retries the module, and the one after that fails it.
TEST_F(ScannerOwnDescriptors, ClosingTheScannersDescriptorsEndsTheRunAsTheModulesCrash) {
    for (const bool opensFiles : {true, false}) {
        SCOPED_TRACE(opensFiles ? "opens files of its own" : "opens nothing");
        mDb = createDatabase(T(), opensFiles ? "files.db" : "nothing.db");
        const std::string tag = opensFiles ? "-files" : "-nothing";
        const fs::path a = folderWith("a" + tag, {vst2("closefds")});
        const fs::path b = folderWith("b" + tag, {vst2("effect")});
        const fs::path own = T() / ("own" + tag);
        fs::create_directories(own);
        const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
        const std::vector<std::string> environment{opensFiles ? "ZRV_FIXTURE_OWN_FOLDER=" + own.string()
                                                              : std::string("ZRV_FIXTURE_OWN_FOLDER")};

        const RunResult first = scan(arguments, environment);
        EXPECT_EQ(first.mExitCode, 1) << first.mErr;
        EXPECT_TRUE(first.ErrHas(kDescriptorsCrash)) << first.mErr;
        EXPECT_FALSE(first.ErrHas("protocol")) << first.mErr;
        EXPECT_EQ(ipctest::readFile(crashRecord()), "1 1 0\n");
        expectOnlyThePluginsText(own, opensFiles ? 32 : 0);
        EXPECT_EQ(queryOne(mDb, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-closefds.so", 0}}));

        const RunResult retry = scan(arguments, environment);
        EXPECT_EQ(retry.mExitCode, 1) << retry.mErr;
        EXPECT_TRUE(retry.OutHas("VST2: plugin already scanned. Retry")) << retry.mOut;
        EXPECT_TRUE(retry.ErrHas(kDescriptorsCrash)) << retry.mErr;

        const RunResult third = scan(arguments, environment);
        EXPECT_EQ(third.mExitCode, 0) << third.mErr;
        EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-closefds.so", 2}, {"zrv-vst2-effect.so", 1}}));
        EXPECT_EQ(queryOne(mDb, "PRAGMA integrity_check"), "ok");
    }
}

// A plug-in's file put with dup2 onto the descriptors of the library's write-ahead log: the run ends as
// the module's crash before a frame is written into it.
TEST_F(ScannerOwnDescriptors, AFilePutInPlaceOfTheLibrarysLogEndsTheRunAsTheModulesCrash) {
    const zrv_test::FixtureTrace trace;
    const fs::path a = folderWith("a", {vst2("takeover")});
    const fs::path b = folderWith("b", {vst2("effect"), vst2("synth")});
    const fs::path own = ownFolder();
    const std::vector<std::string> arguments{"--vst2", "a=" + a.string() + ",b=" + b.string()};
    const std::vector<std::string> environment{"ZRV_FIXTURE_OWN_FOLDER=" + own.string(),
                                               "ZRV_FIXTURE_TAKE_OVER=" + mDb.string() + "-wal"};

    const RunResult first = scan(arguments, environment);
    EXPECT_EQ(first.mExitCode, 1) << first.mErr;
    EXPECT_TRUE(first.ErrHas(kDescriptorsCrash)) << first.mErr;
    std::size_t takenOver = 0;
    for (const std::string &line : trace.lines())
        takenOver += line.rfind("took over ", 0) == 0 ? 1 : 0;
    // The log is open once the library is: nothing but SQLite's own descriptor names it.
    EXPECT_EQ(takenOver, 1u);
    EXPECT_EQ(fs::file_size(own / "taken.txt"), 0u);
    EXPECT_EQ(queryOne(mDb, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(moduleStates(mDb), (States{{"zrv-vst2-takeover.so", 0}}));

    const RunResult retry = scan(arguments, environment);
    EXPECT_EQ(retry.mExitCode, 1) << retry.mErr;
    EXPECT_TRUE(retry.OutHas("VST2: plugin already scanned. Retry")) << retry.mOut;
    EXPECT_EQ(fs::file_size(own / "taken.txt"), 0u);
}

// Standard output and error closed, and files of the plug-in's own opened in their place: both are put
// back after the call, the console lines go on into the run's outputs and none into the plug-in's
// files, and the scan goes on.
TEST_F(ScannerOwnDescriptors, StandardOutputAndErrorArePutBackAndTheScanGoesOn) {
    const fs::path a = folderWith("a", {vst2("takeover")});
    const fs::path b = folderWith("b", {vst2("effect"), vst2("synth")});
    const fs::path own = ownFolder();
    const RunResult run = scan({"--vst2", "a=" + a.string() + ",b=" + b.string()},
                               {"ZRV_FIXTURE_OWN_FOLDER=" + own.string(), "ZRV_FIXTURE_TAKE_OVER=standard"});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;
    EXPECT_EQ(moduleStates(mDb),
              (States{{"zrv-vst2-takeover.so", 1}, {"zrv-vst2-effect.so", 1}, {"zrv-vst2-synth.so", 1}}));
    EXPECT_EQ(countLines(run.mOut, "VST2: check plugin at path: "), 3) << run.mOut;
    EXPECT_TRUE(run.OutHas("zrv-vst2-synth.so")) << run.mOut;
    expectOnlyThePluginsText(own, 32);
}

// A module whose entry forks: the copy sleeps while the scan goes on, writes 4 KiB into every
// descriptor from 3 up, writes a file of its own with fprintf and calls exit(0). The copy had none of
// the scanner's descriptors, so the library stays sound and the run is a scan that ran; the copy's
// file holds its text, and no line of the scanner's comes twice.
TEST_F(ScannerOwnDescriptors, ACopyThatAPluginForksWritesNoneOfTheScannersFiles) {
    // The copy, orphaned when the scanner ends, becomes this process's child to wait for.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const zrv_test::FixtureTrace trace;
    const fs::path a = folderWith("a", {vst2("forkwrite")});
    const fs::path b = folderWith("b", {vst2("effect"), vst2("synth")});
    const fs::path text = T() / "copy.txt";
    const RunResult run = scan({"--vst2", "a=" + a.string() + ",b=" + b.string()},
                               {"ZRV_FIXTURE_SLEEP_MS=300", "ZRV_FIXTURE_FORK_TEXT=" + text.string()});
    EXPECT_EQ(run.mExitCode, 0) << run.mErr;

    const pid_t copy = forkedCopy(trace);
    ASSERT_GT(copy, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(ipctest::readFile(text), "written by the copy\n");
    EXPECT_EQ(queryOne(mDb, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(moduleStates(mDb),
              (States{{"zrv-vst2-forkwrite.so", 1}, {"zrv-vst2-effect.so", 1}, {"zrv-vst2-synth.so", 1}}));
    // Read again now that the copy has ended too: what it wrote to the outputs came after the run. The
    // folder holds the outputs of the tool that made the library as well.
    ASSERT_FALSE(run.mOut.empty());
    int scannerOutputs = 0;
    for (const auto &entry : fs::directory_iterator(T())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("run-", 0) != 0)
            continue;
        const std::string output = ipctest::readFile(entry.path());
        EXPECT_EQ(output.find('\xA5'), std::string::npos) << name;
        if (entry.path().extension() == ".out" && output.rfind(run.mOut, 0) == 0) {
            ++scannerOutputs;
            EXPECT_EQ(countLines(output, "VST2: check plugin at path: "), 3) << output;
            EXPECT_EQ(countLines(output, "VST2: start scanning plugins"), 1) << output;
        }
    }
    EXPECT_EQ(scannerOutputs, 1);
    const std::string log = ipctest::readFile(logFileBelow(T() / "home"));
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find('\xA5'), std::string::npos);
}
