/*
 * Pins down which paths the library accepts and how it spots hidden and info folders. The fixture
 * tests run SIsLibraryPath against a real folder tree, while the others pass plain strings or path
 * elements to the helpers and touch no disk. The helpers take iterator ranges, so the same check
 * serves a path's own elements and a list of strings.
 */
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
        // The process id keeps test processes that run at the same time out of each other's
        // folder, which TearDown deletes whole.
        mRoot = std::filesystem::temp_directory_path() / ("zrv-libpaths-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mRoot / "Music" / "Zorvant Folder Info");
        std::filesystem::create_directories(mRoot / "Music" / ".git");
        std::ofstream(mRoot / "Music" / "x.wav") << "x";
        std::ofstream(mRoot / "Music" / "notes.xyz") << "x";
        std::ofstream(mRoot / "Music" / ".git" / "y.wav") << "x";
        std::ofstream(mRoot / "Music" / "Zorvant Folder Info" / "z.wav") << "x";
        // The link points at a file that is itself accepted, so its rejection can only come from
        // being a link.
        std::filesystem::create_symlink(mRoot / "Music" / "x.wav", mRoot / "Music" / "link.wav");
    }
    void TearDown() override { std::filesystem::remove_all(mRoot); }
    fs::path At(const std::string &relative) const { return fs::path((mRoot / relative).u16string()); }

    std::filesystem::path mRoot;
};

TEST_F(TLibraryPaths, KeepsVisibleFilesOfLibraryTypes) {
    // A path need not exist to be kept: missing.wav passes and missing.xyz fails on the extension
    // alone, and a missing name without an extension passes like a folder. One hidden or info
    // folder anywhere above a file rejects it, even when the file's own type is accepted.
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
    // The folder info name is not matched by this helper, although SIsLibraryPath does reject
    // files below such a folder; the two rules are separate.
    EXPECT_FALSE(SIsHiddenOrInfoElement(TString("Zorvant Folder Info")));
    EXPECT_TRUE(kLibraryFileTypes.Contains(68));
    EXPECT_FALSE(kLibraryFileTypes.Contains(9));
}

TEST(LibraryPaths, HiddenOrInfoFoldersAmongAPathsElements) {
    // Elements are compared as written, with no normalising first, so ".." counts as hidden
    // because of its leading dot. The name match is case-sensitive, the last element is tested
    // like the others, and an empty path has no elements to match.
    const std::vector<std::pair<const char16_t *, bool>> cases = {
        {u"/Music/.cache/x", true},
        {u"/Music/Bass", false},
        // A trailing separator gives an element "." (an empty one in the elements the library lists).
        {u"/Music/Bass/", true},
        {u"/Music/../Bass", true},
        {u"/Music/Zorvant Project Info/a", true},
        {u"/Music/.ZorvantPresetInfo", true},
        {u"/Music/zorvant project info", false},
        {u"/Music/Zorvant Folder Info/a", false},
        {u"", false},
    };
    for (const auto &[text, contains] : cases) {
        const fs::path path(text);
        EXPECT_EQ(SContainsHiddenOrInfoFolder(path.begin(), path.end()), contains) << fs::to_utf8(path);
    }
    // The empty third element is what matches. The range that stops before it holds only "/" and
    // "Music", so the root element does not count as hidden.
    const std::vector<TString> elements = {TString("/"), TString("Music"), TString(""), TString("a")};
    EXPECT_TRUE(SContainsHiddenOrInfoFolder(elements.begin(), elements.end()));
    EXPECT_FALSE(SContainsHiddenOrInfoFolder(elements.begin(), elements.begin() + 2));
}

TEST(LibraryPaths, TheFolderInfoElementIsSearchedFromTheBack) {
    const fs::path twice(u"/Lib/Zorvant Folder Info/x/Zorvant Folder Info");
    // With two matches the one nearest the end wins, which is the first element in reverse order.
    EXPECT_TRUE(SFindFolderInfoElement(twice.rbegin(), twice.rend()) == twice.rbegin());

    const fs::path inside(u"/Lib/Zorvant Folder Info/x");
    auto found = SFindFolderInfoElement(inside.rbegin(), inside.rend());
    ASSERT_FALSE(found == inside.rend());
    // Stepping a reverse iterator forward moves towards the root, so the element after the match
    // is the folder that holds the info folder.
    EXPECT_EQ(*++found, fs::path(u"Lib"));

    const fs::path none(u"/Lib/zorvant folder info/x");
    EXPECT_TRUE(SFindFolderInfoElement(none.rbegin(), none.rend()) == none.rend());
    const fs::path empty;
    EXPECT_TRUE(SFindFolderInfoElement(empty.rbegin(), empty.rend()) == empty.rend());
    EXPECT_TRUE(SHasFolderInfoElement(inside));
    EXPECT_FALSE(SHasFolderInfoElement(none));
}

} // namespace
