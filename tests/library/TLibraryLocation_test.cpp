/*
 * Exercises how a location is built from a disk path, a folder path, a plug-in, a keyword or a
 * pack, and how it is turned back into text or a file system item. The builders share one form: a
 * root, the components below it, a leaf, a kind and a type id. FromPath looks at the disk to tell
 * files from folders, while FromFolderPath takes a path that is not empty as a folder.
 */
#include "library/TLibraryLocation.h"

#include "library/TFileData.h"
#include "library/TPluginEntry.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    // FromPath drops "." but keeps "..", so /nonexistent-zrv/A/../B has the components
    // nonexistent-zrv, A and .. and the leaf B. With nothing on disk the last element becomes the
    // leaf, the folder flag stays false, and time and size stay 0.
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

    // The root exists, so it is a folder, yet with no element below it the type passed in gives
    // way to KNoFileTypeId. GetName has neither leaf nor component to use and gives the root.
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

    // For an existing folder the last element goes into the components and the leaf stays empty,
    // unlike the missing x.wav/ above, whose last element became the leaf. GetName then falls back
    // to the last component.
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
    // The typing function outlives the test, so the previous one is kept and put back at the end;
    // otherwise later tests would get type 72 for folders.
    const TFolderFileTypeFunction before = SSetFolderFileTypeFunction(nullptr);
    EXPECT_EQ(SLibraryFileTypeOfPath(folder.root()), kFolderType);
    SSetFolderFileTypeFunction([](const fs::path &) { return 72; });
    EXPECT_EQ(SLibraryFileTypeOfPath(folder.root()), 72);
    // The file was never written: its type comes from the name, and the installed function, which
    // would give 72, plays no part.
    EXPECT_EQ(SLibraryFileTypeOfPath(folder / "Kick.wav"), AFileTypes::FileTypeFromPathAllTypes(u"Kick.wav"));
    SSetFolderFileTypeFunction(before);
}

} // namespace

namespace {

namespace fs = zorvant::filesystem;

std::vector<std::string> Names(const std::vector<TString> &texts) {
    std::vector<std::string> result;
    for (const TString &text : texts)
        result.push_back(text.ToStdString());
    return result;
}

TEST(TLibraryLocation, FromFolderPathUsesTheNormalForm) {
    struct TCase {
        const char16_t *mPath;
        const char *mRoot;
        std::vector<std::string> mComponents;
    };
    // The path is normalised as text before it is split, so .. removes the element before it:
    // /A/../B gives just B. A leading .. has nothing to remove and stays. a/.. leaves neither root
    // nor components but still counts as a folder.
    const std::vector<TCase> cases = {
        {u"/A/../B", "/", {"B"}},
        {u"/A/./B/", "/", {"A", "B"}},
        {u"/A/..", "/", {}},
        {u"/", "/", {}},
        {u"//server/share//x", "//server/", {"share", "x"}},
        {u"a/..", "", {}},
        {u"../x", "", {"..", "x"}},
    };
    for (const TCase &c : cases) {
        const TLibraryLocation location = TLibraryLocation::FromFolderPath(fs::path(c.mPath));
        const std::string text = fs::path(c.mPath).u8string();
        EXPECT_EQ(location.mKind, KPathLocation) << text;
        EXPECT_EQ(location.mRoot.ToStdString(), c.mRoot) << text;
        EXPECT_EQ(Names(location.mComponents), c.mComponents) << text;
        EXPECT_TRUE(location.mLeaf.IsEmpty()) << text;
        EXPECT_TRUE(location.mIsFolder) << text;
        EXPECT_EQ(static_cast<std::uint32_t>(location.mFileType), KFolderTypeId) << text;
    }
    // Unlike a/.., which also ends up without root and components, an empty path is not marked as
    // a folder.
    EXPECT_TRUE(TLibraryLocation::FromFolderPath(fs::path()).mRoot.IsEmpty());
    EXPECT_FALSE(TLibraryLocation::FromFolderPath(fs::path()).mIsFolder);
}

TEST(TLibraryLocation, VirtualLocations) {
    // The plug-in's path is split at ::, so VST3::Vendor gives two components, and its name
    // becomes the leaf. An empty path gives an empty list, not one empty component.
    TPluginEntry plugin{TString("Synth"), TString("VST3::Vendor"), TString("device:vst3:instr:Synth"),
                        TString("Maker")};
    const TLibraryLocation pluginLocation = TLibraryLocation::FromPlugin(plugin);
    EXPECT_EQ(pluginLocation.mKind, KPluginLocation);
    EXPECT_EQ(pluginLocation.mRoot.ToStdString(), "<plugins>");
    EXPECT_EQ(Names(pluginLocation.mComponents), (std::vector<std::string>{"VST3", "Vendor"}));
    EXPECT_EQ(pluginLocation.mLeaf.ToStdString(), "Synth");
    EXPECT_EQ(static_cast<std::uint32_t>(pluginLocation.mFileType), KPluginTypeId);
    plugin.mPath = TString();
    EXPECT_TRUE(TLibraryLocation::FromPlugin(plugin).mComponents.empty());

    // The last part of the keyword path is the leaf, and what comes before it the components. An
    // empty keyword path gives a location of kind KPathLocation, so callers cannot count on the
    // keyword kind.
    const TLibraryLocation keyword = TLibraryLocation::FromKeywordPath(TString("Drums|Kicks"));
    EXPECT_EQ(keyword.mKind, KKeywordLocation);
    EXPECT_EQ(keyword.mRoot.ToStdString(), "<keywords>");
    EXPECT_EQ(Names(keyword.mComponents), std::vector<std::string>{"Drums"});
    EXPECT_EQ(keyword.mLeaf.ToStdString(), "Kicks");
    EXPECT_EQ(keyword.GetName().ToStdString(), "Kicks");
    EXPECT_EQ(static_cast<std::uint32_t>(keyword.mFileType), KKeywordTypeId);
    EXPECT_FALSE(keyword.mIsFolder);
    const TLibraryLocation noKeyword = TLibraryLocation::FromKeywordPath(TString());
    EXPECT_EQ(noKeyword.mKind, KPathLocation);
    EXPECT_TRUE(noKeyword.mRoot.IsEmpty());

    TPackRecord pack;
    pack.mName = TString("Pack One");
    pack.mFileType = 1234;
    const TLibraryLocation packLocation = TLibraryLocation::FromPack(pack);
    EXPECT_EQ(packLocation.mKind, KPackLocation);
    EXPECT_EQ(packLocation.mRoot.ToStdString(), "<packs>");
    EXPECT_TRUE(packLocation.mComponents.empty());
    EXPECT_EQ(packLocation.mLeaf.ToStdString(), "Pack One");
    EXPECT_EQ(packLocation.mFileType, 1234);
    // A pack or a keyword has no path on disk, so the item is empty even without the disk check.
    EXPECT_TRUE(packLocation.ToFileSystemItem(false).IsEmpty());
    EXPECT_TRUE(keyword.ToFileSystemItem(false).IsEmpty());
}

TEST(TLibraryLocation, PathTexts) {
    TLibraryLocation location;
    location.mRoot = TString("/");
    location.mComponents = {TString("Samples"), TString("Drums")};
    location.mLeaf = TString("Kick.wav");
    EXPECT_EQ(location.JoinPath().u8string(), "/Samples/Drums");
    EXPECT_EQ(location.ToPathString().ToStdString(), "/Samples/Drums/Kick.wav");
    // With no components the root's own slash is the separator; a second one would give
    // //Kick.wav, which reads as a server root.
    location.mComponents.clear();
    EXPECT_EQ(location.JoinPath().u8string(), "/");
    EXPECT_EQ(location.ToPathString().ToStdString(), "/Kick.wav");
    EXPECT_EQ(location.ToFileSystemItem(false).mPath.u8string(), "/Kick.wav");
    EXPECT_TRUE(TLibraryLocation().ToFileSystemItem(false).IsEmpty());
}

TEST(TLibraryLocation, FileSystemItemsCheckTheKindOnDisk) {
    zorvant::testing::TempFolder folder;
    folder.write("Kick.wav", "data");
    const AFileTypes::TFileType waveType = AFileTypes::FileTypeFromPathAllTypes(u"Kick.wav");
    const TLibraryLocation file = TLibraryLocation::FromPath(folder / "Kick.wav", waveType);
    // With true the item is filled if the path exists and is of the kind, file or folder, that the
    // location recorded. The size is the 4 bytes of "data", and the type id is turned back into
    // the file type.
    const TFileSystemItem item = file.ToFileSystemItem(true);
    EXPECT_EQ(item.mPath, folder / "Kick.wav");
    EXPECT_EQ(item.mSize, 4);
    EXPECT_EQ(item.mModificationTime, static_cast<std::int32_t>(file.mModTime));
    EXPECT_EQ(item.mFileType, waveType);

    const TLibraryLocation directory = TLibraryLocation::FromFolderPath(folder.root());
    EXPECT_EQ(directory.ToFileSystemItem(true).mPath, folder.root());
    EXPECT_TRUE(SIsPathOfFolderKind(folder.root(), true));
    EXPECT_FALSE(SIsPathOfFolderKind(folder.root(), false));

    // The file was replaced by a folder of the same name.
    std::filesystem::remove(folder.file("Kick.wav"));
    // The location still says file, so the checked call now gives an empty item, while the
    // unchecked one goes by what was recorded.
    std::filesystem::create_directory(folder.file("Kick.wav"));
    EXPECT_TRUE(file.ToFileSystemItem(true).IsEmpty());
    EXPECT_FALSE(file.ToFileSystemItem(false).IsEmpty());
    EXPECT_TRUE(TLibraryLocation::FromPath(folder / "gone.wav", waveType).ToFileSystemItem(true).IsEmpty());
    EXPECT_FALSE(SIsPathOfFolderKind(folder / "gone.wav", false));

    // A location holds a type id, an item a file type; an id that belongs to no file type becomes
    // type 0.
    TLibraryLocation unknownType = file;
    unknownType.mFileType = static_cast<std::int32_t>(AFileTypes::MakeTypeId("zzzz"));
    EXPECT_EQ(unknownType.ToFileSystemItem(false).mFileType, 0);
}

} // namespace
