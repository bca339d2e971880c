#include "platform/vst2_abi.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zorvant::vst2;

TEST(Vst2Abi, MagicSitsInMemoryAsAPlugInWritesIt) {
    // A little-endian plug-in stores 'VstP' as the bytes 50 74 73 56 at offset 0 of its record.
    AEffect effect{};
    effect.magic = kEffectMagic;
    unsigned char bytes[4];
    std::memcpy(bytes, &effect, sizeof bytes);
    EXPECT_EQ(bytes[0], 0x50);
    EXPECT_EQ(bytes[1], 0x74);
    EXPECT_EQ(bytes[2], 0x73);
    EXPECT_EQ(bytes[3], 0x56);
}

TEST(Vst2Abi, FourCharCodesPutTheFirstCharacterHigh) {
    EXPECT_EQ(fourCharCode('d', 'f', 'r', '1'), 0x64667231);
    EXPECT_EQ(fourCharCode('s', 't', 'C', 'a'), 0x73744361);
    // Characters above 0x7F must not sign-extend into the other bytes.
    EXPECT_EQ(static_cast<std::uint32_t>(fourCharCode('\xFF', 0, 0, '\x80')), 0xFF000080u);
}
