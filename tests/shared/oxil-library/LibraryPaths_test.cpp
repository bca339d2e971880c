#include "shared/oxil-library/LibraryPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = zorvant::filesystem;

class TLibraryPaths : public ::testing::Test {
protected:
    void SetUp() override {
        mRoot = std::filesystem::temp_directory_path() / ("zrv-libpaths-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mRoot / "Music" / "Zorvant Folder Info");
        std::filesystem::create_directories(mRoot / "Music" / ".git");
        std::ofstream(mRoot / "Music" / "x.wav") << "x";
        std::ofstream(mRoot / "Music" / "notes.xyz") << "x";
        std::ofstream(mRoot / "Music" / ".git" / "y.wav") << "x";
        std::ofstream(mRoot / "Music" / "Zorvant Folder Info" / "z.wav") << "x";
        std::filesystem::create_symlink(mRoot / "Music" / "x.wav", mRoot / "Music" / "link.wav");
    }
    void TearDown() override { std::filesystem::remove_all(mRoot); }
    fs::path At(const std::string &relative) const { return fs::path((mRoot / relative).u16string()); }

    std::filesystem::path mRoot;
};

TEST_F(TLibraryPaths, KeepsVisibleFilesOfLibraryTypes) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Music", true},
        {"Music/x.wav", true},
        {"Music/notes.xyz", false},
        {"Music/.git/y.wav", false},
        {"Music/Zorvant Folder Info/z.wav", false},
        {"Music/link.wav", false},
        {"Music/Not There", true},
        {"Music/.hidden/a.wav", false},
        {"Music/missing.wav", true},
        {"Music/missing.xyz", false},
    };
    for (const auto &[relative, kept] : cases)
        EXPECT_EQ(SIsLibraryPath(At(relative)), kept) << relative;
}

TEST(LibraryPaths, HiddenAndInfoElements) {
    for (const char *element : {"", ".git", ".ZorvantPresetInfo", "Zorvant Project Info"})
        EXPECT_TRUE(SIsHiddenOrInfoElement(TString(element))) << element;
    EXPECT_FALSE(SIsHiddenOrInfoElement(TString("Zorvant Folder Info")));
    EXPECT_TRUE(kLibraryFileTypes.Contains(68));
    EXPECT_FALSE(kLibraryFileTypes.Contains(9));
}

} // namespace
