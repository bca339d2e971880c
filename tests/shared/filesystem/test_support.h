#pragma once
// Helpers shared by the filesystem tests: a temporary folder per test and a capture of the lines
// the layer logs.

#include "diagnostics/log_line.h"
#include "support/log_capture.h"
#include "shared/filesystem/path.h"

#include <boost/filesystem/operations.hpp>
#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace zorvant::filesystem::testing {

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
                              "/zrv-filesystem-XXXXXX";
        const char *made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        mPath = pattern;
    }
    ~TempFolder() {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &utf8() const { return mPath; }
    path operator/(const char *name) const { return u8path(mPath) / u8path(name); }
    path root() const { return u8path(mPath); }

    // Writes a file below the folder (name relative to it) with the given bytes.
    void write(const std::string &name, const std::string &content) const {
        std::ofstream file(mPath + "/" + name, std::ios::binary);
        file << content;
    }

private:
    std::string mPath;
};

using LogCapture = zorvant::testing::LogCapture;

} // namespace zorvant::filesystem::testing
