/*
 * Checks how a folder gets its file type and how its properties are parsed, moved and read out of
 * metadata. The folder-type tests work on a real directory tree, because a type depends on what
 * lies inside a folder or above it, and they share one globally installed properties parser that
 * the fixture clears afterwards. The other tests need no disk: they hand version texts or metadata
 * values to free functions and compare the results.
 */
#include "shared/oxil-library/FolderProperties.h"

#include "library/metadata_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace ol = zorvant::oxil_library;
namespace fs = zorvant::filesystem;

// Puts equal folder names in different surroundings: "Backup" lies in two projects and in the
// plain folder "Other", "Templates" in a project and in a pack.
class TFolderTypes : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart. Tests of one process
        // share the path, so TearDown has to remove the tree before the next SetUp.
        mRoot = std::filesystem::temp_directory_path() / ("zrv-folders-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mRoot / "Songs" / "Demo Project" / "Zorvant Project Info");
        std::filesystem::create_directories(mRoot / "Songs" / "Demo Project" / "Backup");
        std::filesystem::create_directories(mRoot / "Songs" / "Demo Project" / "Templates");
        std::filesystem::create_directories(mRoot / "Songs" / "Cfg" / "Backup");
        // This project is marked by a file, while "Demo Project" is marked by a folder. The
        // temporary stream closes at the end of the statement, so the file is complete on disk.
        std::ofstream(mRoot / "Songs" / "Cfg" / "Zorvant Project Info.cfg") << "x";
        std::filesystem::create_directories(mRoot / "Pack" / "Zorvant Folder Info");
        std::filesystem::create_directories(mRoot / "Pack" / "Templates");
        std::ofstream(mRoot / "Pack" / "Zorvant Folder Info" / "Properties.cfg") << "x";
        std::ofstream(mRoot / "Pack" / "Zorvant Folder Info" / "Metadata.cfg") << "x";
        std::filesystem::create_directories(mRoot / "Other" / "Backup");
    }
    void TearDown() override {
        // A test may have installed a parser that lived on its own stack; leaving it in place
        // would let later tests call a dead object.
        SSetFolderPropertiesParser(nullptr);
        std::filesystem::remove_all(mRoot);
    }
    // Goes through UTF-16, so the result does not depend on the platform's narrow encoding.
    fs::path At(const std::string &relative) const { return fs::path((mRoot / relative).u16string()); }

    std::filesystem::path mRoot;
};

// "Backup" counts as a project backup only below a project, so "Other/Backup" stays a plain
// folder, while "Templates" is recognised in a project and in a pack alike. "Pack" itself stays
// plain although it has its info files, since nothing parses them.
TEST_F(TFolderTypes, FoldersAreTypedByTheirNamesWithoutAPropertiesParser) {
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"Songs/Demo Project", kProjectFolderFileType},
        {"Songs/Demo Project/Backup", kProjectBackupFolderFileType},
        {"Songs/Demo Project/Templates", kTemplatesFolderFileType},
        {"Songs/Cfg", kProjectFolderFileType},
        {"Songs/Cfg/Backup", kProjectBackupFolderFileType},
        {"Pack/Templates", kTemplatesFolderFileType},
        {"Pack", kFolderFileType},
        {"Other/Backup", kFolderFileType},
        {"Songs", kFolderFileType},
    };
    for (const auto &[folder, type] : cases)
        EXPECT_EQ(SFolderFileType(At(folder)), type) << folder;
}

TEST_F(TFolderTypes, ParsedPropertiesDecideFirst) {
    struct TParser : IFolderPropertiesParser {
        // Answers with a pack id for whatever file it is asked about and remembers the last path.
        bool Parse(const fs::path &file, TFolderProperties &properties) override {
            mFile = file;
            properties.mPackId = TString("pack-1");
            return true;
        }
        fs::path mFile;
    } parser;
    SSetFolderPropertiesParser(&parser);
    // The same folder is a project when no parser is installed; the pack id outranks its project
    // marker.
    EXPECT_EQ(SFolderFileType(At("Songs/Demo Project")), kPackFolderFileType);
    // The tree has no such file, which shows that the parser is handed the path without the file
    // having to exist.
    EXPECT_EQ(parser.mFile, At("Songs/Demo Project/Zorvant Folder Info/Properties.cfg"));
    TFolderProperties device;
    device.mDeviceId = TString("device:zorvant:instr:x");
    // The properties passed in decide here: asking the installed parser would have made "Songs" a
    // pack.
    EXPECT_EQ(SFolderFileTypeOf(At("Songs"), device), kDeviceFolderFileType);
    TFolderProperties templates;
    templates.mIsTemplatesFolder = true;
    EXPECT_EQ(SFolderFileTypeOf(At("Songs"), templates), kTemplatesFolderFileType);
}

// Parts that are missing, negative or not numeric become 0 without stopping the parts after them,
// so "-1.5" gives 0, 5, 0. Parts after the third are dropped.
TEST(FolderProperties, VersionTriplesParseAndFormat) {
    const std::vector<std::pair<const char *, TVersionTriple>> cases = {
        {"1.2.3", {1, 2, 3}}, {"1.x", {1, 0, 0}}, {"-1.5", {0, 5, 0}}, {"", {0, 0, 0}}, {"4.5.6.7", {4, 5, 6}}};
    for (const auto &[text, triple] : cases)
        EXPECT_EQ(SParseVersionTriple(TString(text)), triple) << text;
    EXPECT_EQ(SFormatVersionTriple({1, 0, 0}), TString("1.0.0"));
    // Triples compare from the left: 1 equals 1, then 2 < 3 decides, whatever the last parts are.
    EXPECT_LT((TVersionTriple{1, 2, 3}), (TVersionTriple{1, 3, 0}));
}

TEST(FolderProperties, MovingTakesTheTextsAndCopiesTheRest) {
    const TFolderProperties empty;
    EXPECT_FALSE(empty.mIsProtected || empty.mIsHiddenInBrowser || empty.mIsTemplatesFolder || empty.mIsBuiltinContent);
    EXPECT_TRUE(empty.mDeviceId.IsEmpty());
    EXPECT_EQ(empty.mPackVersion, TVersionTriple{});

    TFolderProperties source;
    source.mIsHiddenInBrowser = true;
    source.mPackId = TString("pack-1");
    source.mSourceVendor = TString("Vendor");
    source.mPackVersion = {1, 2, 3};
    const TFolderProperties moved(std::move(source));
    EXPECT_TRUE(moved.mIsHiddenInBrowser);
    EXPECT_EQ(moved.mPackId, TString("pack-1"));
    EXPECT_EQ(moved.mSourceVendor, TString("Vendor"));
    EXPECT_EQ(moved.mPackVersion, (TVersionTriple{1, 2, 3}));
    // The moved-from object is read on purpose: its texts were handed over and are empty, while
    // its flag was merely copied and is still set.
    EXPECT_TRUE(source.mPackId.IsEmpty());
    EXPECT_TRUE(source.mSourceVendor.IsEmpty());
    EXPECT_TRUE(source.mIsHiddenInBrowser);
}

// With several values the smallest decides: 0 and 1 give false, 2 and 5 give true, and no value at
// all gives false.
TEST(FolderProperties, FlagsNeedANonZeroSmallestValue) {
    const std::vector<std::pair<ol::MetadataIntValues, bool>> cases = {
        {{}, false}, {{0}, false}, {{1}, true}, {{0, 1}, false}, {{2, 5}, true}};
    for (const auto &[values, flag] : cases) {
        ol::Metadata metadata;
        for (const std::int64_t value : values)
            metadata.addIntValue(ol::keyId("FoPr"), value);
        EXPECT_EQ(SFolderPropertiesFromMetadata(metadata).mIsProtected, flag) << values.size();
    }
}

TEST(FolderProperties, AnEmptyDeviceIdFallsBackToTheDeviceFolder) {
    ol::Metadata metadata;
    metadata.addStringValue(ol::keyId("DvId"), "");
    metadata.addStringValue(ol::keyId("FoDv"), "device:zorvant:instr:b");
    // The first key is present but empty, which counts the same as missing, so the second key
    // supplies the id.
    EXPECT_EQ(SFolderPropertiesFromMetadata(metadata).mDeviceId, TString("device:zorvant:instr:b"));
    metadata.setStringValue(ol::keyId("DvId"), "device:zorvant:instr:c");
    EXPECT_EQ(SFolderPropertiesFromMetadata(metadata).mDeviceId, TString("device:zorvant:instr:c"));
}

TEST(FolderProperties, FromMetadata) {
    ol::Metadata metadata;
    EXPECT_FALSE(SHasFolderPropertyKeys(metadata));
    metadata.addStringValue(ol::keyId("FoDv"), "device:zorvant:instr:a");
    metadata.addIntValue(ol::keyId("FoPr"), 1);
    metadata.addIntValue(ol::keyId("FoTp"), 0);
    metadata.addStringValue(ol::keyId("PaVr"), "2.1.0");
    metadata.addStringValue(ol::keyId("PaNm"), "B");
    metadata.addStringValue(ol::keyId("PaNm"), "A");
    EXPECT_TRUE(SHasFolderPropertyKeys(metadata));
    const TFolderProperties properties = SFolderPropertiesFromMetadata(metadata);
    EXPECT_EQ(properties.mDeviceId, TString("device:zorvant:instr:a"));
    EXPECT_TRUE(properties.mIsProtected);
    EXPECT_FALSE(properties.mIsTemplatesFolder);
    // "B" was added first, yet "A" is the name taken.
    EXPECT_EQ(properties.mPackName, TString("A"));
    EXPECT_EQ(properties.mPackVersion, (TVersionTriple{2, 1, 0}));
    EXPECT_EQ(SDeviceTypeFromDisplayName(TString("Midi Effect")), 4);
    EXPECT_EQ(SDeviceTypeFromDisplayName(TString("instrument")), 0);
}

} // namespace
