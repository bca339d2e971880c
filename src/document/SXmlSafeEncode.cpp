/*
 * Replaces units that cannot stand in XML with the mark %#x and four hex digits, and reads such
 * escapes back. A %#x already in the text is written as %%#x to tell it from an escape. Both
 * directions work on UTF-16 units and return the given text when a first scan finds nothing to do.
 */
#include "document/SXmlSafeEncode.h"

#include "document/AXmlStream.h"
#include "platform/hex_digits.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::u16string_view kEscapeMark = u"%#x";
constexpr std::u16string_view kEscapedMark = u"%%#x";
constexpr std::size_t kEscapeDigits = 4;

bool SIsEscapeAt(std::u16string_view text, std::size_t index) { return text.substr(index).starts_with(kEscapeMark); }

bool SIsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool SIsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether the unit at index passes unchanged. A surrogate without its partner has no UTF-8 form: the
// conversion would write U+FFFD in its place and lose it.
bool SPassesAt(std::u16string_view text, std::size_t index) {
    const char16_t unit = text[index];
    // The halves of a pair are judged separately, each by its neighbour in the source text, so
    // both pass.
    if (SIsHighSurrogate(unit))
        return index + 1 < text.size() && SIsLowSurrogate(text[index + 1]);
    if (SIsLowSurrogate(unit))
        return index > 0 && SIsHighSurrogate(text[index - 1]);
    return SIsXmlSafeChar(unit);
}

int SHexValue(char16_t unit) { return zorvant::platform::hex_digit_value(unit); }

// Keeps every unit, 0 units included, which the view and builder conversions would cut off.
TString SStringOfUnits(const std::u16string &units) {
    TString text;
    // The 2 extra bytes are the terminator that c_str() supplies; 3 units copy 8 bytes.
    if (!units.empty())
        std::memcpy(text.AllocateBuffer(static_cast<std::int32_t>(2 * units.size() + 2)), units.c_str(),
                    2 * units.size() + 2);
    return text;
}

} // namespace

TString SXmlSafeEncode(const TString &text) {
    const std::u16string_view units = text.View();
    std::size_t index = 0;
    while (index < units.size() && SPassesAt(units, index) && !SIsEscapeAt(units, index))
        ++index;
    if (index == units.size())
        return text;

    std::u16string encoded(units.substr(0, index));
    encoded.reserve(units.size() + 16);
    while (index < units.size()) {
        const char16_t unit = units[index];
        // Tested before the single units, which could each pass and leave the mark looking like an
        // escape.
        if (SIsEscapeAt(units, index)) {
            encoded += kEscapedMark;
            index += kEscapeMark.size();
            continue;
        }
        if (SPassesAt(units, index)) {
            encoded += unit;
        } else {
            encoded += kEscapeMark;
            // Highest digit first: a lone 0xD800 gives D, 8, 0, 0.
            for (int shift = 12; shift >= 0; shift -= 4)
                encoded += static_cast<char16_t>(SHexDigit((unit >> shift) & 0xF));
        }
        ++index;
    }
    return SStringOfUnits(encoded);
}

TString SXmlSafeDecode(const TString &text) {
    const std::u16string_view units = text.View();
    // The doubled mark contains the plain one, so one search finds both.
    if (units.find(kEscapeMark) == std::u16string_view::npos)
        return text;

    std::u16string decoded;
    decoded.reserve(units.size());
    std::size_t index = 0;
    while (index < units.size()) {
        const std::u16string_view rest = units.substr(index);
        // Taking the doubled mark whole keeps its inner %#x from matching as an escape one unit
        // later.
        if (rest.starts_with(kEscapedMark)) {
            decoded += kEscapeMark;
            index += kEscapedMark.size();
            continue;
        }
        if (rest.starts_with(kEscapeMark) && rest.size() >= kEscapeMark.size() + kEscapeDigits) {
            int value = 0;
            bool digits = true;
            for (std::size_t i = 0; i < kEscapeDigits && digits; ++i) {
                const int digit = SHexValue(rest[kEscapeMark.size() + i]);
                digits = digit >= 0;
                // Digits 0, 0, 4, 1 build 0, 0, 4, 65, the letter A. After a bad digit the value
                // is not used.
                value = value * 16 + digit;
            }
            if (digits) {
                decoded += static_cast<char16_t>(value);
                index += kEscapeMark.size() + kEscapeDigits;
                continue;
            }
        }
        // An escape that is cut short or has a bad digit stays as ordinary text, copied unit by
        // unit.
        decoded += rest[0];
        ++index;
    }
    return SStringOfUnits(decoded);
}
