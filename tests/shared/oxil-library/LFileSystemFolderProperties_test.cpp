/*
 * Checks how a folder's properties get into the library and when its info file is read again.
 * ApplyFolderMetadata adds the folder with what the registered reader delivers, and
 * GetCachedFolderProperties then answers from the library until the info file changes. The
 * parser's read count tells the two sources apart. Parser and readers are registered globally, so
 * the fixture sets them up before the front end and puts them back after it.
 */
#include "shared/oxil-library/LFileSystem.h"

#include "front_end_test_support.h"
#include "library/MetadataKeySqlLookup.h"
#include "library/metadata_keys.h"
#include "shared/base/TException.h"
#include "shared/base/TText.h"
#include "shared/oxil-library/TFolderMetadataReader.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

// Counts the info files it reads and hands out the pack id it is given.
class TCountingParser : public IFolderPropertiesParser {
public:
    bool Parse(const fs::path &, TFolderProperties &properties) override {
        ++mReads;
        properties.mPackId = mPackId;
        return true;
    }
    int mReads = 0;
    // Changed in the middle of a test to tell a stored answer from a fresh read.
    TString mPackId = TString("pack-1");
};

class TThrowingReader : public TMetadataReader {
public:
    std::int32_t GetVersion() override { return 1; }
    ol::MetadataChanges ReadMetadata(const fs::path &) override { throw TException(TText("unreadable")); }
};

// A front end on an in-memory library and a real folder "Pack" with its info file; the counting parser
// is installed and no metadata reader is registered.
class TFolderPropertiesTest : public TInMemoryFrontEndTest {
protected:
    void SetUp() override {
        SClearMetadataReaders();
        // The parser that was installed before is kept so that TearDown can put it back.
        mParserBefore = SSetFolderPropertiesParser(&mParser);
        TInMemoryFrontEndTest::SetUp();
        std::filesystem::create_directories(mFolder.file("Pack/Zorvant Folder Info"));
        std::ofstream(InfoFile().u8string()) << "properties";
    }
    // Runs in the reverse order of SetUp: the front end goes down while the parser is still
    // installed, and the parser is uninstalled before the fixture that owns it is destroyed.
    void TearDown() override {
        TInMemoryFrontEndTest::TearDown();
        SSetFolderPropertiesParser(mParserBefore);
        SClearMetadataReaders();
    }

    IFolderProperties &Properties() { return *mFileSystem->GetFolderPropertiesInterface(); }
    fs::path Pack() const { return fs::u8path(mFolder.file("Pack")); }
    // Takes the path from the library's own function, so the file lies where the front end looks
    // for it.
    fs::path InfoFile() const { return SFolderInfoFilePath(Pack()); }

    zorvant::testing::TempFolder mFolder;
    TCountingParser mParser;
    IFolderPropertiesParser *mParserBefore = nullptr;
};

TEST_F(TFolderPropertiesTest, TheFolderIsAddedWithWhatThePlainFolderReaderReads) {
    const struct {
        const char *mCase;
        TPtr<TMetadataReader> mReader;
        bool mAdded;
        // Null when no metadata is expected to be stored.
        const char *mPackId;
    } cases[] = {
        {"no reader", nullptr, true, nullptr},
        {"a reader that throws", TPtr<TMetadataReader>(new TThrowingReader()), false, nullptr},
        {"the folder reader", TPtr<TMetadataReader>(new TFolderMetadataReader()), true, "pack-1"},
    };
    for (const auto &entry : cases) {
        // A new in-memory library for each case; otherwise the folder added by the first case
        // would still be found in the second.
        mFileSystem->OpenInMemoryDatabase();
        SRegisterMetadataReader(entry.mReader.Get(), kFolderFileType);
        // The reader's exception must stay inside this call, and it leaves the folder out of the
        // library altogether. Without a reader the folder is added, but with no metadata.
        EXPECT_NO_THROW(Properties().ApplyFolderMetadata(Pack())) << entry.mCase;
        const std::int32_t fileId = mFileSystem->FindFileIdByPath(Pack());
        EXPECT_EQ(fileId > 0, entry.mAdded) << entry.mCase;
        const std::optional<ol::Metadata> metadata = mFileSystem->ReadMetadata(fileId);
        if (entry.mPackId == nullptr)
            EXPECT_TRUE(!metadata || metadata->mValues.empty()) << entry.mCase;
        else
            EXPECT_EQ(metadata.value_or(ol::Metadata()).stringValues(ol::keyId("PaId")),
                      ol::MetadataStringValues{entry.mPackId})
                << entry.mCase;
    }
}

TEST_F(TFolderPropertiesTest, AFolderReadOnceAnswersFromTheLibraryUntilItsInfoFileChanges) {
    SRegisterFolderMetadataReader();
    Properties().ApplyFolderMetadata(Pack());
    ASSERT_GT(mFileSystem->AddOrUpdateFile(InfoFile(), {}), 0);
    mParser.mPackId = TString("pack-2");
    // Later reads are counted from here, because applying the metadata has already used the
    // parser.
    const int reads = mParser.mReads;

    EXPECT_EQ(Properties().GetCachedFolderProperties(Pack()).mPackId, TString("pack-1"));
    EXPECT_EQ(mParser.mReads, reads);

    // A newer info file is read again.
    const std::filesystem::path file(InfoFile().u8string());
    // The time is moved explicitly, since rewriting the file at once could leave the same
    // timestamp on a file system with coarse times.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(10));
    EXPECT_EQ(Properties().GetCachedFolderProperties(Pack()).mPackId, TString("pack-2"));
    EXPECT_EQ(mParser.mReads, reads + 1);

    // Without a parser nothing is known of the folder.
    SSetFolderPropertiesParser(nullptr);
    // The empty answer comes although the library has stored a pack id for this folder.
    EXPECT_TRUE(Properties().GetCachedFolderProperties(Pack()).mPackId.IsEmpty());
}

} // namespace
