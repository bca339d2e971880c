#pragma once
// Test helpers of every layer, on the standard library alone: the whole content of a file, and a
// fresh folder per test for tests that hold a plain path, inside the test program's own temporary
// folder, which is removed when the program ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace zorvant::testing {

inline std::string TemporaryBase() {
    const char *base = std::getenv("TMPDIR");
    return base && *base ? std::string(base) : std::string("/tmp");
}

// The whole content of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test program's own folder below the temporary folder, made on first use and removed with
// everything in it when the program ends. A death test's child shares it and leaves it alone.
inline const std::filesystem::path &ProgramFolder() {
    struct Owned {
        Owned() {
            std::string pattern = TemporaryBase() + "/zrv-test-XXXXXX";
            if (::mkdtemp(pattern.data()))
                mPath = pattern;
        }
        ~Owned() {
            std::error_code ignored;
            if (!mPath.empty() && ::getpid() == mOwner)
                std::filesystem::remove_all(mPath, ignored);
        }
        std::filesystem::path mPath;
        pid_t mOwner = ::getpid();
    };
    static const Owned folder;
    return folder.mPath;
}

// An empty folder for the running test, named after it (and the suffix) in the program's folder;
// asked again with the same suffix in the same test, it is emptied.
inline std::filesystem::path FreshTestFolder(const std::string &suffix = {}) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        info ? std::string(info->test_suite_name()) + "." + info->name() + suffix : "outside-a-test" + suffix;
    auto folder = ProgramFolder() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace zorvant::testing
