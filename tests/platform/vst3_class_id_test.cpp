/*
 * Checks the conversions of a 16-byte class id between the COM byte layout, the bytes a Linux
 * module hands out and two text forms. The layouts are compared with values written out by hand.
 * The round trips add that nothing is lost on the way back, which alone would not show a wrong
 * byte order.
 */
#include "platform/vst3_class_id.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg;

namespace {

FUID countingBytes() {
    FUID::Bytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Each byte holds its own index, so the text shows which byte was read where: bytes 3, 2,
        // 1, 0 give 03020100.
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    return FUID::fromComBytes(bytes);
}

} // namespace

TEST(Vst3ClassId, GuidTextReadsTheComLayout) {
    EXPECT_EQ(countingBytes().toGuidText(), "03020100-0504-0706-0809-0a0b0c0d0e0f");
    EXPECT_EQ(FUID().toGuidText(), "00000000-0000-0000-0000-000000000000");
}

TEST(Vst3ClassId, ModuleIdReadsAsItsDeclaredWords) {
    // A Linux module hands out words 01234567 89ABCDEF FEDCBA98 76543210 in the non-COM layout.
    const InterfaceId linuxBytes = makeInterfaceId(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
    const FUID id = FUID::fromModuleTuid(linuxBytes.data());

    // The first word is stored low byte first. The second is swapped within its halves, 89AB to AB
    // 89 and CDEF to EF CD, and the last eight bytes keep their order.
    const FUID::Bytes expectedCom = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                     0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    EXPECT_EQ(id.bytes(), expectedCom);
    EXPECT_EQ(id, FUID::fromWords(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210));
    // The same text the Windows build of the plug-in gives, not "67452301-ab89-efcd-...".
    EXPECT_EQ(id.toGuidText(), "01234567-89ab-cdef-fedc-ba9876543210");
    EXPECT_EQ(id.toSdkText(), "0123456789ABCDEFFEDCBA9876543210");
}

TEST(Vst3ClassId, ConversionBackGivesTheModuleBytes) {
    const InterfaceId linuxBytes = makeInterfaceId(0xFEDCBA98, 0x76543210, 0x01234567, 0x89ABCDEF);
    char back[16];
    FUID::fromModuleTuid(linuxBytes.data()).toModuleTuid(back);
    EXPECT_EQ(std::memcmp(back, linuxBytes.data(), 16), 0);
}

TEST(Vst3ClassId, SdkTextRoundTripsAndAcceptsEitherCase) {
    const FUID id = FUID::fromWords(0x0A1B2C3D, 0x4E5F6071, 0x8293A4B5, 0xC6D7E8F9);
    EXPECT_EQ(FUID::fromSdkText(id.toSdkText()), id);
    EXPECT_EQ(FUID::fromSdkText("0a1b2c3d4e5f60718293a4b5c6d7e8f9"), id);
    EXPECT_EQ(FUID::fromSdkText("0123456789ABCDEFFEDCBA9876543210")->toGuidText(),
              "01234567-89ab-cdef-fedc-ba9876543210");
}

TEST(Vst3ClassId, SdkTextRefusesAnythingButThirtyTwoHexDigits) {
    // The text with G and the one with a space are both 32 characters long, so a check of the
    // length alone would let them through.
    const char *const bad[] = {
        "",
        "0123456789ABCDEFFEDCBA987654321",   // 31
        "0123456789ABCDEFFEDCBA98765432100", // 33
        "0123456789ABCDEFFEDCBA987654321G",
        "01234567-89AB-CDEF-FEDC-BA9876543210",
        "0123456789ABCDEF FEDCBA987654321",
    };
    for (const char *text : bad) {
        EXPECT_FALSE(FUID::fromSdkText(text).has_value()) << '"' << text << '"';
    }
}
