/*
 * Checks the table of builtin devices, which is searched by class name or by a full device
 * identifier. Making an identifier takes the type from the table and writes the class name both as
 * the device name and as the "n" value. Lookups return pointers and references into the table
 * itself, so results can be compared by address.
 */
#include "library/builtin_devices.h"

#include "library/device_id.h"

#include <gtest/gtest.h>

namespace {

using zorvant::oxil_library::makeBuiltinDeviceId;

TEST(BuiltinDevices, IdentifiersNameTheClassUnderTheHostsVendor) {
    // The third field comes from the table row of the class. A class without a row still gets an
    // identifier, with "undefined" as its type, rather than an empty text.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"VxDeviceInstrument", "device:zorvant:instr:VxDeviceInstrument?n=VxDeviceInstrument"},
        {"VxDeviceAudioEffect", "device:zorvant:audiofx:VxDeviceAudioEffect?n=VxDeviceAudioEffect"},
        {"VxDeviceMidiEffect", "device:zorvant:midifx:VxDeviceMidiEffect?n=VxDeviceMidiEffect"},
        {"DrumGroupDevice", "device:zorvant:instr:DrumGroupDevice?n=DrumGroupDevice"},
        {"NoSuchDevice", "device:zorvant:undefined:NoSuchDevice?n=NoSuchDevice"},
    };
    for (const auto &[className, expected] : cases) {
        EXPECT_EQ(makeBuiltinDeviceId(TString(className)), expected);
    }
    // Normalised, the Vexa containers are the identifiers that stand for the Vexa device files.
    EXPECT_EQ(zorvant::oxil_library::fileTypeForSpecialDeviceId(
                  zorvant::oxil_library::normalizeDeviceId(makeBuiltinDeviceId(TString("VxDeviceMidiEffect")))),
              0x76785344u);
}

TEST(BuiltinDevices, LookupsByClassName) {
    EXPECT_EQ(SBuiltinDeviceType(TString("DrumGroupDevice")), 1);
    EXPECT_EQ(SBuiltinDeviceType(TString("AudioEffectGroupDevice")), 2);
    // Class names are compared with case, and 0 means that no type is known.
    EXPECT_EQ(SBuiltinDeviceType(TString("drumgroupdevice")), 0);
    EXPECT_EQ(SFindBuiltinDevice(TString("NoSuchDevice")), nullptr);
    // An unknown class is shown under its own name, so a caller always has something to display.
    EXPECT_EQ(SBuiltinDeviceDisplayName(TString("NoSuchDevice")), "NoSuchDevice");
}

TEST(BuiltinDevices, LookupByIdentifierIgnoresTheVendor) {
    const TBuiltinDeviceInfo *row = SFindBuiltinDevice(TString("DrumGroupDevice"));
    // Stops the test on null: the lookups below would otherwise compare equal to a missing row,
    // and the last line reads through the pointer.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(SFindBuiltinDeviceById("device:zorvant:instr:DrumGroupDevice"), row);
    // Only the name decides. The foreign vendor and the query are passed over, and the same row
    // comes back.
    EXPECT_EQ(SFindBuiltinDeviceById("device:vst:instr:DrumGroupDevice?n=x"), row);
    EXPECT_EQ(SFindBuiltinDeviceById("device:zorvant:instr:NoSuchDevice"), nullptr);
    EXPECT_EQ(SFindBuiltinDeviceById("device:zorvant:instr:"), nullptr);
    EXPECT_EQ(SFindBuiltinDeviceById("hello"), nullptr);
    EXPECT_TRUE(SBuiltinDeviceTypeAliases("hello").empty());
    // Equal addresses mean the table's own list is returned. The unknown identifier above gets an
    // empty list instead, so callers need no null check.
    EXPECT_EQ(&SBuiltinDeviceTypeAliases("device:zorvant:instr:DrumGroupDevice"), &row->mTypeAliases);
}

TEST(BuiltinDevices, TypeDisplayNames) {
    EXPECT_EQ(SDeviceTypeDisplayName(1), TString("Instrument"));
    EXPECT_EQ(SDeviceTypeDisplayName(2), TString("Audio Effect"));
    EXPECT_EQ(SDeviceTypeDisplayName(4), TString("Midi Effect"));
    EXPECT_TRUE(SDeviceTypeDisplayName(0).IsEmpty());
    // 3 is the instrument and audio effect bits together, which is no single type and so has no
    // name.
    EXPECT_TRUE(SDeviceTypeDisplayName(3).IsEmpty());
}

} // namespace
