#include "library/TFetchUserFolderDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

// User folders (places of kind 2) holding an instrument, an audio effect in a folder of its own, a
// drum kit and a sample; a core library, which is no user folder.
class TFetchUserFolderDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *place : {"Synths", "Effects", "Kits", "Loops"})
            mLibrary.Place(place, kUserFolderPlace);
        mLibrary.Place("Core", kCorePlace);
        const TTestValue instrument{"device-type", {"Instrument"}};
        mLibrary.Entry("Synths/Lead.xpr", SType("xpr-"), {instrument});
        mLibrary.Entry("Effects/Sub/Echo.xpr", SType("xpr-"), {{"device-type", {"Audio Effect"}}});
        mLibrary.Entry("Kits/Kit.xgr", SType("xgr-"), {instrument, {"type", {ZRV_DRUM_KIT_NAME}}});
        mLibrary.Entry("Loops/Beat.wav", SType("wav-"));
        mLibrary.Entry("Core/Arp.xpr", SType("xpr-"), {{"device-type", {"Midi Effect"}}});
    }

    std::vector<std::string> Fetch(const THotSwapFilter &filter) {
        std::vector<std::string> names;
        for (std::int32_t id : mLibrary.Database().GetFetchUserFolderComponent().FetchUserFolders(filter))
            for (const char *place : {"Synths", "Effects", "Kits", "Loops", "Core"})
                if (mLibrary.Id(place) == id)
                    names.push_back(place);
        std::sort(names.begin(), names.end());
        return names;
    }

    TLabelTestLibrary mLibrary;
};

TEST_F(TFetchUserFolderDbComponentTest, UserFoldersForATarget) {
    const std::vector<std::string> all = {"Effects", "Kits", "Loops", "Synths"};
    const struct {
        THotSwapFilter mFilter;
        std::vector<std::string> mFolders;
    } cases[] = {
        {{}, all},
        {{3, 2, 0x4}, all},
        // A device by its "device-type" text; a type outside 1, 2 and 4 has none.
        {{0, 2, 0}, {"Effects"}},
        {{0, 4, 0}, {}},
        {{0, 3, 0}, {}},
        // An instrument, also by the mask.
        {{0, 1, 0}, {"Kits", "Synths"}},
        {{0, 1, 0x4}, {"Kits", "Loops", "Synths"}},
        // A chain in a drum pad takes no drum kit.
        {{1, 1, 0}, {"Synths"}},
        {{1, 1, 0x4}, {"Loops", "Synths"}},
        {{1, 2, 0}, {"Effects"}},
        // The folder bits never count: folders are what every user folder holds.
        {{2, 0, 0x4}, {"Loops"}},
        {{2, 0, 0x300}, {}},
        {{2, 0, 0x304}, {"Loops"}},
        {{2, 0, 0x20}, {"Effects", "Kits", "Synths"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Fetch(c.mFilter), c.mFolders) << SFilterText(c.mFilter);
}

} // namespace
