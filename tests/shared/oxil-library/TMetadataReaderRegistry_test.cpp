/*
 * Checks the process-wide table that maps file types to metadata readers, and the reading of a
 * file through it. The registry holds a count on its readers, so replacing or clearing an entry
 * can destroy one; a counting reader makes that visible. A folder on disk is read by the reader
 * for folders whatever its name, and other paths by the type their name gives.
 */
#include "shared/oxil-library/TMetadataReaderRegistry.h"

#include "shared/oxil-library/FolderProperties.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using zorvant::oxil_library::MetadataChanges;

class TCountedReader : public TMetadataReader {
public:
    TCountedReader(std::int32_t version, int *forgotten) : mVersion(version), mForgotten(forgotten) {}
    std::int32_t GetVersion() override { return mVersion; }
    MetadataChanges ReadMetadata(const zorvant::filesystem::path &) override {
        MetadataChanges changes;
        changes.mMdVersion = mVersion;
        return changes;
    }
    // Called when the last count goes, not at each release, so the number equals the readers
    // destroyed.
    void Forget() override {
        ++*mForgotten;
        TMetadataReader::Forget();
    }

private:
    std::int32_t mVersion;
    int *mForgotten;
};

// Each test leaves the process-wide registry empty again.
class TMetadataReaderRegistryTest : public ::testing::Test {
protected:
    void TearDown() override { SClearMetadataReaders(); }
};

TEST_F(TMetadataReaderRegistryTest, ReplacingAReaderReleasesTheFirstAndReRegisteringKeepsIt) {
    int forgotten = 0;
    auto *first = new TCountedReader(3, &forgotten);
    SRegisterMetadataReader(first, 68);
    // The registry's count is the sole one, so this plain pointer stops being valid once the
    // reader is replaced.
    EXPECT_EQ(first->GetReferenceCount(), 1);
    // The new count must be taken before the old one is given up, or the reader would be destroyed
    // while being registered again.
    SRegisterMetadataReader(first, 68);
    EXPECT_EQ(forgotten, 0);
    EXPECT_EQ(SFindMetadataReader(68), first);
    EXPECT_EQ(SMetadataReaderVersion(68), 3);

    auto *second = new TCountedReader(5, &forgotten);
    SRegisterMetadataReader(second, 68);
    EXPECT_EQ(forgotten, 1);
    EXPECT_EQ(SMetadataReaderVersion(68), 5);
    EXPECT_EQ(SFindMetadataReader(68)->ReadMetadata({}).mMdVersion, 5);

    SClearMetadataReaders();
    EXPECT_EQ(forgotten, 2);
    EXPECT_EQ(SFindMetadataReader(68), nullptr);
}

TEST_F(TMetadataReaderRegistryTest, TypesWithoutReaderOrWithANullOneHaveVersionZero) {
    EXPECT_EQ(SMetadataReaderVersion(71), 0);
    // A null reader is accepted and behaves like a type that was never registered.
    SRegisterMetadataReader(nullptr, 71);
    EXPECT_EQ(SFindMetadataReader(71), nullptr);
    EXPECT_EQ(SMetadataReaderVersion(71), 0);
    EXPECT_EQ(&TMetadataReaderRegistry::Instance(), &TMetadataReaderRegistry::Instance());
}

TEST_F(TMetadataReaderRegistryTest, TheProcessWideSlotHoldsTheOneCount) {
    TMetadataReaderRegistry &registry = TMetadataReaderRegistry::Instance();
    EXPECT_EQ(registry.GetReferenceCount(), 1);
    // Nothing has taken a weak pointer to the registry.
    EXPECT_EQ(registry.GetWeakReferences(), nullptr);
}

TEST_F(TMetadataReaderRegistryTest, FilesAreReadByTheReaderOfTheirTypeFoldersByTheirFolderType) {
    int forgotten = 0;
    SRegisterMetadataReader(new TCountedReader(3, &forgotten), 68);
    SRegisterMetadataReader(new TCountedReader(7, &forgotten), kFolderFileType);
    // The process id keeps test runs that happen side by side out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zrv-md-" + std::to_string(::getpid()));
    // Named like a preset, but a folder: the folder reader reads it.
    std::filesystem::create_directories(folder / "odd.vstpreset");
    const auto read = [&](const std::string &name) {
        return SReadMetadataForFile(zorvant::filesystem::path((folder / name).u16string()));
    };
    EXPECT_EQ(read("odd.vstpreset").mMdVersion, 7);
    // Nothing exists at this path, so it is not a folder and its extension leads to the reader of
    // type 68.
    EXPECT_EQ(read("missing.vstpreset").mMdVersion, 3);
    // No reader is registered for this name's type, and the result is an empty set of changes.
    EXPECT_TRUE(read("notes.txt").empty());
    std::filesystem::remove_all(folder);
}

} // namespace
