#include "library/TTemplatesLabelDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

// Templates folders ('tmpl') holding host sets ('xos-'), in a place and outside every place.
class TTemplatesLabelDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary.Place("Core", kCorePlace);
        mLibrary.Place("Mine", kUserFolderPlace);
        mLibrary.Entry("Core/Templates", SType("tmpl"));
        mLibrary.Entry("Core/Templates/Song.xos", SType("xos-"));
        mLibrary.Entry("Core/Templates/Deep/Deep Song.xos", SType("xos-"));
        mLibrary.Entry("Core/Templates/Beat.wav", SType("wav-"));
        mLibrary.Entry("Core/Sets/Plain Song.xos", SType("xos-"));
        mLibrary.Entry("Mine/Templates", SType("tmpl"));
        mLibrary.Entry("Mine/Templates/Own Song.xos", SType("xos-"));
        mLibrary.Entry("Loose/Templates", SType("tmpl"));
        mLibrary.Entry("Loose/Templates/Lost Song.xos", SType("xos-"));
    }

    TTemplatesLabelDbComponent &Templates() { return mLibrary.Database().GetTemplatesLabelComponent(); }

    TLabelTestLibrary mLibrary;
};

// The templates folder is found by its type id: a host set anywhere below one in a place is listed.
TEST_F(TTemplatesLabelDbComponentTest, HostSetsBelowTemplatesFoldersInPlaces) {
    const struct {
        std::string mPattern;
        std::vector<std::string> mSets;
    } cases[] = {
        {"", {"Deep Song.xos", "Own Song.xos", "Song.xos"}},
        {"So", {"Deep Song.xos", "Own Song.xos", "Song.xos"}},
        {"Deep", {"Deep Song.xos"}},
        {"Plain", {}},
        {"Lost", {}},
        {"Beat", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SSortedNames(Templates().AllSongsFromProjectTemplates(c.mPattern)), c.mSets) << c.mPattern;
}

} // namespace
