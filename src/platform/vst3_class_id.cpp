/*
 * Converts a class id between the byte order a Linux module stores, the COM order held in mBytes,
 * and two text forms. One self-inverse permutation serves every direction: applied to mBytes it
 * brings back the module's order, so both texts show the bytes as the module stores them.
 */
#include "platform/vst3_class_id.h"

#include "platform/hex_digits.h"

namespace Steinberg {

namespace {

// COM byte i is non-COM byte kSwap[i]; the permutation is its own inverse.
constexpr std::array<std::size_t, 16> kSwap = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

// Byte order in which the GUID reading and the SDK text visit the COM bytes.
constexpr std::array<std::size_t, 16> kTextOrder = kSwap;

void appendHex(std::string &out, std::uint8_t byte, const char *digits) {
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

int hexValue(char c) { return zorvant::platform::hex_digit_value(static_cast<unsigned char>(c)); }

} // namespace

FUID FUID::fromModuleTuid(const char8 *tuid) {
    FUID id;
    // Module bytes 01 02 03 04 are kept as 04 03 02 01; tuid must hold 16 bytes and needs no
    // terminator.
    for (std::size_t i = 0; i < 16; ++i) {
        id.mBytes[i] = static_cast<std::uint8_t>(tuid[kSwap[i]]);
    }
    return id;
}

void FUID::toModuleTuid(char8 *tuid) const {
    for (std::size_t i = 0; i < 16; ++i) {
        tuid[kSwap[i]] = static_cast<char8>(mBytes[i]);
    }
}

std::string FUID::toSdkText() const {
    std::string text;
    text.reserve(32);
    for (std::size_t i : kTextOrder) {
        appendHex(text, mBytes[i], "0123456789ABCDEF");
    }
    return text;
}

std::optional<FUID> FUID::fromSdkText(std::string_view text) {
    if (text.size() != 32) {
        return std::nullopt;
    }
    FUID id;
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        // One bad digit rejects the whole text, so no half-filled id gets out.
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        id.mBytes[kTextOrder[i]] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return id;
}

std::string FUID::toGuidText() const {
    std::string text;
    text.reserve(36);
    for (std::size_t n = 0; n < 16; ++n) {
        // Dashes before these bytes give the 8-4-4-4-12 grouping, 32 digits and 4 dashes in all.
        if (n == 4 || n == 6 || n == 8 || n == 10) {
            text += '-';
        }
        appendHex(text, mBytes[kTextOrder[n]], "0123456789abcdef");
    }
    return text;
}

} // namespace Steinberg
