#pragma once
// Test helper shared by the layers' tests: a fresh folder below the system's temporary folder,
// removed with everything in it at the end, with small helpers to name, write and read files in it.

#include "shared/filesystem/path.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace zorvant::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = TemporaryBase() + "/zrv-test-XXXXXX";
        const char *made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        mPath = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &utf8() const { return mPath; }
    // The UTF-8 path of a name below the folder.
    std::string file(const std::string &name) const { return mPath + "/" + name; }
    filesystem::path root() const { return filesystem::u8path(mPath); }
    filesystem::path path(const std::string &name) const { return filesystem::u8path(file(name)); }
    filesystem::path operator/(const std::string &name) const { return path(name); }

    void write(const std::string &name, const std::string &content) const {
        std::ofstream out(file(name), std::ios::binary);
        out << content;
    }
    std::string read(const std::string &name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string &name) const { return ::access(file(name).c_str(), F_OK) == 0; }
    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(mPath, ec))
            result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::string mPath;
};

} // namespace zorvant::testing
