#include "library/TLibraryLocation.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;

constexpr AFileTypes::TFileType kFolderType = 71;

std::vector<std::string> Utf8(const std::vector<TString> &texts) {
    std::vector<std::string> result;
    for (const TString &text : texts)
        result.push_back(text.ToStdString());
    return result;
}

std::string Utf8(const TString &text) { return text.ToStdString(); }

TEST(TLibraryLocation, FromPathSplitsRootComponentsAndLeaf) {
    struct TCase {
        const char16_t *mPath;
        const char *mRoot;
        std::vector<std::string> mComponents;
        const char *mLeaf;
    };
    // None of these exists, so each names a file.
    const std::vector<TCase> cases = {
        {u"/nonexistent-zrv/Samples/Kick.wav", "/", {"nonexistent-zrv", "Samples"}, "Kick.wav"},
        {u"/nonexistent-zrv/A/./B/file", "/", {"nonexistent-zrv", "A", "B"}, "file"},
        {u"/nonexistent-zrv/A/../B", "/", {"nonexistent-zrv", "A", ".."}, "B"},
        {u"//server/share/x.wav", "//server/", {"share"}, "x.wav"},
        // A trailing separator names the element before it.
        {u"/nonexistent-zrv/x.wav/", "/", {"nonexistent-zrv"}, "x.wav"},
        {u"relative/x.wav", "", {"relative"}, "x.wav"},
    };
    for (const TCase &c : cases) {
        const TLibraryLocation location = TLibraryLocation::FromPath(fs::path(c.mPath), 0);
        const std::string text = fs::path(c.mPath).u8string();
        EXPECT_EQ(location.mKind, KPathLocation) << text;
        EXPECT_EQ(Utf8(location.mRoot), c.mRoot) << text;
        EXPECT_EQ(Utf8(location.mComponents), c.mComponents) << text;
        EXPECT_EQ(Utf8(location.mLeaf), c.mLeaf) << text;
        EXPECT_FALSE(location.mIsFolder) << text;
        EXPECT_EQ(location.mModTime, 0) << text;
        EXPECT_EQ(location.mSize, 0) << text;
    }
}

TEST(TLibraryLocation, EmptyPathAndRootAloneGiveNoComponents) {
    const TLibraryLocation empty = TLibraryLocation::FromPath(fs::path(), 1);
    EXPECT_TRUE(empty.mRoot.IsEmpty());
    EXPECT_EQ(empty.mFileType, static_cast<std::int32_t>(KNoFileTypeId));

    const TLibraryLocation root = TLibraryLocation::FromPath(fs::path(u"/"), 1);
    EXPECT_EQ(Utf8(root.mRoot), "/");
    EXPECT_TRUE(root.mComponents.empty());
    EXPECT_TRUE(root.mLeaf.IsEmpty());
    EXPECT_TRUE(root.mIsFolder);
    EXPECT_EQ(root.mFileType, static_cast<std::int32_t>(KNoFileTypeId));
    EXPECT_EQ(Utf8(root.GetName()), "/");
}

TEST(TLibraryLocation, FromPathReadsTheFileFacts) {
    zorvant::testing::TempFolder folder;
    folder.write("Kick.wav", std::string(1234, 'x'));
    const AFileTypes::TFileType waveType = AFileTypes::FileTypeFromPathAllTypes(u"Kick.wav");
    ASSERT_NE(waveType, 0);

    const TLibraryLocation file = TLibraryLocation::FromPath(folder / "Kick.wav", waveType);
    EXPECT_FALSE(file.mIsFolder);
    EXPECT_EQ(Utf8(file.mLeaf), "Kick.wav");
    EXPECT_EQ(Utf8(file.GetName()), "Kick.wav");
    EXPECT_EQ(static_cast<std::uint32_t>(file.mFileType), AFileTypes::GetTypeId(waveType));
    EXPECT_EQ(file.mSize, 1234);
    EXPECT_GT(file.mModTime, 0);

    const fs::path withSeparator(folder.root().native() + u"/");
    const TLibraryLocation directory = TLibraryLocation::FromPath(withSeparator, kFolderType);
    EXPECT_TRUE(directory.mIsFolder);
    EXPECT_TRUE(directory.mLeaf.IsEmpty());
    EXPECT_EQ(directory.mSize, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(directory.mFileType), KFolderTypeId);
    ASSERT_FALSE(directory.mComponents.empty());
    EXPECT_EQ(directory.GetName(), directory.mComponents.back());
    EXPECT_EQ(Utf8(directory.mComponents.back()), Utf8(TString(folder.root().filename().native())));
}

TEST(TLibraryLocation, FolderTypingFallsBackToThePlainFolder) {
    zorvant::testing::TempFolder folder;
    const TFolderFileTypeFunction before = SSetFolderFileTypeFunction(nullptr);
    EXPECT_EQ(SLibraryFileTypeOfPath(folder.root()), kFolderType);
    SSetFolderFileTypeFunction([](const fs::path &) { return 72; });
    EXPECT_EQ(SLibraryFileTypeOfPath(folder.root()), 72);
    EXPECT_EQ(SLibraryFileTypeOfPath(folder / "Kick.wav"), AFileTypes::FileTypeFromPathAllTypes(u"Kick.wav"));
    SSetFolderFileTypeFunction(before);
}

} // namespace
