/*
 * Checks how device types and plug-in device ids map to category names. Both routes give an empty
 * text for a kind they do not know, so a caller can use emptiness as the sign for no category.
 */
#include "library/LibraryDeviceNames.h"
#include "library/TPluginEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LibraryDeviceNames, CategoriesByDeviceType) {
    struct TCase {
        std::int32_t mType;
        const char *mCategory;
        const char *mVexaCategory;
    };
    // The types look like bits but are matched as whole values: 3, which is 1 and 2 together, has
    // no category.
    const TCase cases[] = {
        {1, "Instrument", "Vexa Instrument"},
        {2, "Audio Effect", "Vexa Audio Effect"},
        {4, "Midi Effect", "Vexa MIDI Effect"},
        {0, "", ""},
        {3, "", ""},
        {8, "", ""},
        {-1, "", ""},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(SDeviceCategoryName(c.mType).ToStdString(), c.mCategory) << c.mType;
        EXPECT_EQ(SVexaCategoryName(c.mType).ToStdString(), c.mVexaCategory) << c.mType;
    }
}

TEST(LibraryDeviceNames, FixedTextsAreSharedBuffers) {
    // Compares buffer addresses, not characters: repeated calls must hand out the same storage,
    // also by way of the device type.
    EXPECT_EQ(SInstrumentCategoryName().Data(), SInstrumentCategoryName().Data());
    EXPECT_EQ(SDeviceCategoryName(1).Data(), SInstrumentCategoryName().Data());
    EXPECT_EQ(SDrumHitsName().ToStdString(), "Drum Hits");
    EXPECT_FALSE(SInstrumentKitName().IsEmpty());
    EXPECT_FALSE(SDrumKitName().IsEmpty());
}

TEST(LibraryDeviceNames, PlugInCategoriesByTheirDeviceId) {
    struct TCase {
        const char *mDeviceId;
        const char *mCategory;
    };
    // The kind after the format decides, so a later "midifx" in the id does not override "instr".
    const TCase cases[] = {
        {"device:vst3:instr:Synth", "Instrument"},
        {"device:au:midifx:Arp", "Midi Effect"},
        {"device:vst:audiofx:Delay", "Audio Effect"},
        {"device:vst3:instr:x:midifx:y", "Instrument"},
        {"device:vst3:undefined:x", ""},
        {"", ""},
    };
    for (const TCase &c : cases) {
        TPluginEntry entry;
        entry.mDeviceId = TString(c.mDeviceId);
        EXPECT_EQ(entry.CategoryName().ToStdString(), c.mCategory) << c.mDeviceId;
    }
}

} // namespace
