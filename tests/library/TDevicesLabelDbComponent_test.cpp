#include "library/TDevicesLabelDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

// A target for another device type than the list's answers at once; kind 3 is no target.
TEST(TDevicesLabelDbComponent, ZorvantDevicesOfAnotherTypeThanTheTargetAnswerWithoutAQuery) {
    TPtr<TFileDatabase> unopened(new TFileDatabase(KDbOptionMayCreate));
    const struct {
        std::int32_t mDeviceType;
        THotSwapFilter mFilter;
        bool mRuns;
    } cases[] = {
        {2, {0, 1, 0}, false},   {1, {0, 1, 0}, true}, {1, {1, 2, 0}, false}, {1, {1, 1, 0}, true},
        {1, {3, 2, 0x20}, true}, {4, {2, 4, 0}, true}, {4, {2, 1, 0}, false}, {2, {}, true},
    };
    for (const auto &c : cases)
        for (const std::string pattern : {"", "abc"})
            EXPECT_EQ(SRunsAQuery([&] {
                          EXPECT_TRUE(unopened->GetDevicesLabelComponent()
                                          .ZorvantDevices(3, c.mDeviceType, pattern, c.mFilter)
                                          .empty());
                      }),
                      c.mRuns)
                << c.mDeviceType << " " << SFilterText(c.mFilter) << " " << pattern;
}

TEST(TDevicesLabelDbComponent, NoDeviceFolderHasNoDeviceId) {
    TPtr<TFileDatabase> unopened(new TFileDatabase(KDbOptionMayCreate));
    for (std::int32_t folder : {0, -3})
        EXPECT_FALSE(SRunsAQuery(
            [&] { EXPECT_TRUE(unopened->GetDevicesLabelComponent().DeviceIdForDeviceFolder(folder).IsEmpty()); }));
}

} // namespace
