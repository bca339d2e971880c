/*
 * Checks the mapping from a Vexa category name to the identifier of the builtin device that stands
 * for it. The name made from a device type is turned into an identifier, which the device_id
 * readers then take apart again. Names that do not match exactly give an empty text.
 */
#include "library/VexaCategoryDeviceIds.h"

#include "library/LibraryDeviceNames.h"
#include "library/device_id.h"

#include <gtest/gtest.h>

namespace {

namespace ol = zorvant::oxil_library;

TEST(VexaCategoryDeviceIds, EachVexaTagFolderNamesItsBuiltinDevice) {
    struct TCase {
        std::int32_t mDeviceType;
        const char *mClassName;
    };
    const TCase cases[] = {
        {ol::kInstrumentDeviceType, "VxDeviceInstrument"},
        {ol::kAudioEffectDeviceType, "VxDeviceAudioEffect"},
        {ol::kMidiEffectDeviceType, "VxDeviceMidiEffect"},
    };
    for (const TCase &c : cases) {
        // Goes through SVexaCategoryName instead of a literal, so the two functions must agree on
        // the spelling of each name.
        const std::string id = SVexaDeviceIdForCategory(SVexaCategoryName(c.mDeviceType)).ToStdString();
        EXPECT_TRUE(ol::isValidDeviceId(id)) << id;
        EXPECT_EQ(ol::deviceVendorOf(id), ol::kZorvantVendor) << id;
        EXPECT_EQ(ol::deviceTypeOf(id), c.mDeviceType) << id;
        EXPECT_EQ(ol::deviceNameOf(id), c.mClassName) << id;
    }
    // Built once and kept.
    EXPECT_EQ(SVexaDeviceIdForCategory(TString("Vexa Instrument")).Data(),
              SVexaDeviceIdForCategory(TString("Vexa Instrument")).Data());
}

TEST(VexaCategoryDeviceIds, OtherNamesGiveNoIdentifier) {
    // Case matters: "Vexa Midi Effect" fails although the name made for the MIDI effect type
    // succeeds above.
    for (const char *name : {"vexa instrument", "Vexa Midi Effect", "Instrument", ""})
        EXPECT_TRUE(SVexaDeviceIdForCategory(TString(name)).IsEmpty()) << name;
}

} // namespace
