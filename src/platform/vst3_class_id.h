#pragma once
// The 16-byte VST3 class id as the rest of the program holds it: always in the Windows (COM, GUID)
// byte layout. A Linux module hands its ids out in the non-COM layout, where every published word
// is stored most significant byte first; the Windows build of the same plug-in stores the first
// three fields (32, 16 and 16 bits) least significant byte first. Converting at the boundary, once,
// makes every later step (texts, device ids, the library database) see the bytes the Windows build
// would see, so a class id reads as the same text on both platforms.

#include "platform/vst3_abi.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Steinberg {

class FUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr FUID() = default;

    // From the bytes a Linux module hands out (a TUID in the non-COM layout).
    static FUID fromModuleTuid(const char8 *tuid);
    // The same id in the layout a Linux module expects back (createInstance, comparisons).
    void toModuleTuid(char8 *tuid) const;

    // From bytes already in the COM layout.
    static constexpr FUID fromComBytes(const Bytes &bytes) {
        FUID id;
        id.mBytes = bytes;
        return id;
    }
    // From the four published 32-bit words (l1 l2 l3 l4).
    static constexpr FUID fromWords(std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4) {
        FUID id;
        const auto put = [&id](std::size_t at, std::uint32_t value, int bytes, bool leastFirst) {
            for (int i = 0; i < bytes; ++i) {
                const int shift = leastFirst ? 8 * i : 8 * (bytes - 1 - i);
                id.mBytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((value >> shift) & 0xFF);
            }
        };
        put(0, l1, 4, true);
        put(4, l2 >> 16, 2, true);
        put(6, l2 & 0xFFFF, 2, true);
        put(8, l3, 4, false);
        put(12, l4, 4, false);
        return id;
    }

    // The 32-character text the SDK writes (.vstpreset headers): the Windows rule applied to the COM
    // layout, so the four words in upper-case hexadecimal, 8 digits each.
    std::string toSdkText() const;
    // Parses that text: exactly 32 hex digits of either case; nothing for any other text.
    static std::optional<FUID> fromSdkText(std::string_view text);

    // The bytes read in the Windows GUID layout, lower-case hexadecimal with dashes, 36 characters:
    // b3 b2 b1 b0 - b5 b4 - b7 b6 - b8 b9 - b10 .. b15. The bytes 00 01 .. 0f read
    // "03020100-0504-0706-0809-0a0b0c0d0e0f".
    std::string toGuidText() const;

    constexpr const Bytes &bytes() const { return mBytes; }
    constexpr bool isZero() const {
        for (auto byte : mBytes) {
            if (byte != 0) {
                return false;
            }
        }
        return true;
    }

    friend constexpr bool operator==(const FUID &, const FUID &) = default;

private:
    Bytes mBytes{};
};

static_assert(sizeof(FUID) == 16);

} // namespace Steinberg
