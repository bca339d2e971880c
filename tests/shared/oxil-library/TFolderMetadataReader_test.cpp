/*
 * Checks what the folder reader reports for missing paths, files, plain folders, folders with
 * parsed properties and the controller script folder. Results are compared either as lists of
 * changes or after being applied to stored metadata, which shows the keys that are set and those
 * that are cleared. The properties parser, the app environment and the reader registry are shared
 * by the whole process, so each test puts back what it changed.
 */
#include "shared/oxil-library/TFolderMetadataReader.h"

#include "appenv/TPcAppEnv.h"
#include "library/library_test_support.h"
#include "library/metadata_keys.h"
#include "shared/oxil-library/LFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

fs::path PathOf(const std::filesystem::path &p) { return fs::path(p.u16string()); }

// The expected answer for a path that is not a folder: one deletion of the transient keys plus the
// reader's version, 8.
ol::MetadataChanges OnlyTransientKeysDeleted() {
    ol::MetadataChanges changes;
    changes.mChanges.emplace_back(ol::DeleteAllTransientKeys{});
    changes.mMdVersion = 8;
    return changes;
}

TEST(TFolderMetadataReader, WhatIsNoFolderOnlyLosesItsTransientKeys) {
    TTempFolder folder;
    std::ofstream(folder.File("a.wav")) << "x";
    TPtr<TFolderMetadataReader> reader(new TFolderMetadataReader());
    EXPECT_EQ(reader->GetVersion(), 8);
    EXPECT_EQ(reader->ReadMetadata(PathOf(folder.File("missing"))), OnlyTransientKeysDeleted());
    EXPECT_EQ(reader->ReadMetadata(PathOf(folder.File("a.wav"))), OnlyTransientKeysDeleted());
}

TEST(TFolderMetadataReader, AFolderGetsItsPropertiesAsMetadata) {
    // Stands in for a real parser and fills two properties, without looking at the path. Returning
    // true says that the properties are filled.
    struct TParser : IFolderPropertiesParser {
        bool Parse(const fs::path &, TFolderProperties &properties) override {
            properties.mPackId = TString("pack-1");
            properties.mIsProtected = true;
            return true;
        }
    } parser;
    TTempFolder folder;
    std::filesystem::create_directories(folder.File("Plain"));
    const fs::path plain = PathOf(folder.File("Plain"));
    TPtr<TFolderMetadataReader> reader(new TFolderMetadataReader());

    // Without a parser the defaults clear the folder keys; the properties' changes replace the
    // deletion of the transient keys.
    ol::MetadataChanges expected = LFileSystem::Instance()->FolderInfoToMetadataChanges(plain, TFolderProperties());
    // The version belongs to the reader and not to the conversion of the properties, so it is set
    // here before comparing.
    expected.mMdVersion = 8;
    EXPECT_EQ(reader->ReadMetadata(plain), expected);

    SSetFolderPropertiesParser(&parser);
    const ol::MetadataChanges changes = reader->ReadMetadata(plain);
    // Unset right after the read, because the parser is a local object and the global pointer
    // would otherwise outlive it.
    SSetFolderPropertiesParser(nullptr);
    EXPECT_EQ(changes.mMdVersion, 8);
    EXPECT_EQ(changes.mFileType, AFileTypes::GetTypeId(kPackFolderFileType));
    // Applied to empty metadata, the changes show what they set themselves: the pack id and the
    // value 1 for protection, but no FoBt value.
    const ol::Metadata metadata = ol::applyMetadataChanges(ol::Metadata(), changes);
    EXPECT_EQ(metadata.stringValues(ol::keyId("PaId")), ol::MetadataStringValues{"pack-1"});
    EXPECT_EQ(metadata.intValues(ol::keyId("FoPr")), ol::MetadataIntValues{1});
    EXPECT_TRUE(metadata.intValues(ol::keyId("FoBt")).empty());
}

TEST(TFolderMetadataReader, TheControllerScriptFolderIsBuiltinContent) {
    TTempFolder root;
    const std::filesystem::path scripts = root.File("products/oxil/Oxil/AppOxil/Python/controller-scripts");
    std::filesystem::create_directories(scripts);
    NAppEnv::TAppEnvRef before = NAppEnv::SGetAppEnv();
    TPtr<NAppEnv::TPcAppEnv> environment(new NAppEnv::TPcAppEnv);
    // The same expression names the second folder read below, so the development root itself
    // serves as the counterexample that is not builtin.
    environment->SetDevelopmentRoot(PathOf(root.File("")).parent_path());
    NAppEnv::SSetAppEnv(NAppEnv::TAppEnvRef(environment.Get()));

    TPtr<TFolderMetadataReader> reader(new TFolderMetadataReader());
    const ol::MetadataChanges changes = reader->ReadMetadata(PathOf(scripts));
    const ol::MetadataChanges other = reader->ReadMetadata(PathOf(root.File("")).parent_path());
    // Put back before the checks, so a failing one cannot leave the test environment in place.
    NAppEnv::SSetAppEnv(std::move(before));

    EXPECT_EQ(changes.mMdVersion, 8);
    EXPECT_EQ(changes.mFileType, AFileTypes::GetTypeId(kFolderFileType));
    ol::Metadata stored;
    // Old values make both effects visible: the script folder turns FoBt from 0 into 1 and clears
    // PaNm, while the other folder's changes remove FoBt altogether.
    stored.addIntValue(ol::keyId("FoBt"), 0);
    stored.addStringValue(ol::keyId("PaNm"), "old");
    const ol::Metadata metadata = ol::applyMetadataChanges(stored, changes);
    EXPECT_EQ(metadata.intValues(ol::keyId("FoBt")), ol::MetadataIntValues{1});
    EXPECT_TRUE(metadata.stringValues(ol::keyId("PaNm")).empty());
    EXPECT_TRUE(ol::applyMetadataChanges(stored, other).intValues(ol::keyId("FoBt")).empty());
}

TEST(TFolderMetadataReader, OneReaderServesTheSixFolderTypes) {
    SRegisterFolderMetadataReader();
    TMetadataReader *reader = SFindMetadataReader(kFolderFileType);
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(dynamic_cast<TFolderMetadataReader *>(reader), nullptr);
    for (const std::int32_t type : {72, 73, 74, 75, 76})
        EXPECT_EQ(SFindMetadataReader(type), reader) << type;
    EXPECT_EQ(SFindMetadataReader(70), nullptr);
    // One count for each of the six types: kFolderFileType and 72 to 76. The test holds none, so
    // the reader pointer is not to be used after the registry is cleared.
    EXPECT_EQ(reader->GetReferenceCount(), 6);
    EXPECT_EQ(SMetadataReaderVersion(kTemplatesFolderFileType), 8);
    SClearMetadataReaders();
}

} // namespace
