#pragma once
// What the module loading tests share: a temporary folder, the trace of the calls the test plug-in
// modules receive, and the test that a crashing module ended the process.

#include "support/temp_folder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zrv_test {

// The shared temporary folder, seen as a std::filesystem path.
class TemporaryFolder {
public:
    const std::filesystem::path &path() const { return mPath; }

private:
    zorvant::testing::TempFolder mFolder;
    std::filesystem::path mPath{mFolder.utf8()};
};

// While a FixtureTrace lives, ZRV_FIXTURE_TRACE names a file of its own in a temporary folder, to which
// the modules append one line per call.
class FixtureTrace {
public:
    FixtureTrace() : mFile(mFolder.path() / "trace.txt") { ::setenv("ZRV_FIXTURE_TRACE", mFile.c_str(), 1); }
    ~FixtureTrace() { ::unsetenv("ZRV_FIXTURE_TRACE"); }

    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::ifstream in(mFile);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

    bool contains(const std::string &line) const {
        for (const std::string &l : lines()) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

    // The lines that begin with the prefix, such as those of zrv-vst2-probeprocess ("probe ").
    std::vector<std::string> linesStartingWith(const std::string &prefix) const {
        std::vector<std::string> result;
        for (const std::string &line : lines()) {
            if (line.rfind(prefix, 0) == 0) {
                result.push_back(line);
            }
        }
        return result;
    }

private:
    TemporaryFolder mFolder;
    std::filesystem::path mFile;
};

// Killed by the invalid access, or, under AddressSanitizer, ended by its report with a failure code.
inline bool endedByTheFault(int status) {
#if defined(__SANITIZE_ADDRESS__)
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return true;
    }
#endif
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
}

} // namespace zrv_test
