#include "library/TByFileTypeLabelDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

// A core library with a pack library folder inside it, so that what lies in the pack lies below two
// library roots; a hidden file and files outside every library root.
class TByFileTypeLabelDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary.Place("Core", kCorePlace);
        mLibrary.Place("Core/Pack", kPackPlace);
        mLibrary.Place("Folder", kUserFolderPlace);
        mLibrary.Entry("Core/Pack/Beat.wav", SType("wav-"));
        mLibrary.Entry("Core/Loop.wav", SType("wav-"));
        mLibrary.Entry("Core/Lead.xpr", SType("xpr-"), {{"device-type", {"Instrument"}}});
        mLibrary.Entry("Core/Hidden Beat.wav", SType("wav-"));
        mLibrary.Hide("Core/Hidden Beat.wav");
        mLibrary.Entry("Folder/Apart Beat.wav", SType("wav-"));
        mLibrary.Entry("Loose/Loose Beat.wav", SType("wav-"));
    }

    TByFileTypeLabelDbComponent &ByFileType() { return mLibrary.Database().GetByFileTypeLabelComponent(); }

    TLabelTestLibrary mLibrary;
};

TEST_F(TByFileTypeLabelDbComponentTest, FilesAndFoldersOfAMask) {
    const struct {
        std::string mPattern;
        std::int32_t mMask;
        std::vector<std::string> mFiles;
    } cases[] = {
        {"", 0x4, {"Beat.wav", "Loop.wav"}},
        {"ab", 0x4, {"Beat.wav", "Loop.wav"}},
        {"", 0x4 | 0x20, {"Beat.wav", "Lead.xpr", "Loop.wav"}},
        {"", 0x20, {"Lead.xpr"}},
        {"", 0x200, {"Pack"}},
        {"", 0, {}},
        {"Loop", 0x4, {"Loop.wav"}},
        {"Loop", 0, {}},
        {"Lead", 0x4, {}},
        // The search joins the roots: an entry below two library roots comes twice.
        {"Beat", 0x4, {"Beat.wav", "Beat.wav"}},
        {"Pack", 0x200, {"Pack"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SSortedNames(ByFileType().AllFilesOrFoldersForMask(c.mPattern, c.mMask)), c.mFiles)
            << c.mPattern << " " << c.mMask;
}

} // namespace
