#include "diagnostics/outside_text.h"

#include "shared/base/TString.h"
#include "shared/string/utf_conversion.h"

namespace zorvant::logging {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The code point of the bidirectional controls U+202A to U+202E and U+2066 to U+2069 and of the line
// and paragraph separators U+2028 and U+2029 that start at the byte, or 0. They reorder or break
// what a terminal shows as one line as control characters do, so they are escaped alike.
char32_t layoutControlAt(std::string_view utf8, std::size_t i) {
    if (i + 2 >= utf8.size() || static_cast<unsigned char>(utf8[i]) != 0xE2)
        return 0;
    const auto second = static_cast<unsigned char>(utf8[i + 1]);
    const auto third = static_cast<unsigned char>(utf8[i + 2]);
    const char32_t code = 0x2000 + ((second & 0x3Fu) << 6) + (third & 0x3Fu);
    if (second == 0x80 && third >= 0xA8 && third <= 0xAE)
        return code;
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9)
        return code;
    return 0;
}

} // namespace

std::string escapeOutsideText(std::string_view utf8) {
    std::string escaped;
    escaped.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        // C1 controls are the two bytes C2 80 to C2 9F in UTF-8; they are written by their code point.
        const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            if (c1) {
                byte = static_cast<unsigned char>(utf8[++i]);
            }
            escaped += "&x";
            escaped.push_back(kHex[byte >> 4]);
            escaped.push_back(kHex[byte & 0x0F]);
            continue;
        }
        // Four digits under a letter of their own: "&x" always takes two.
        if (const char32_t code = layoutControlAt(utf8, i); code != 0) {
            escaped += "&u";
            for (const int shift : {12, 8, 4, 0})
                escaped.push_back(kHex[(code >> shift) & 0x0F]);
            i += 2;
            continue;
        }
        if (byte == '"' || byte == '&') {
            escaped.push_back('&');
        }
        escaped.push_back(utf8[i]);
    }
    return escaped;
}

OutsideText outsideText(const TString &text) { return OutsideText(text.View()); }

LogLine &operator<<(LogLine &line, const OutsideText &text) {
    if (!line.isActive()) {
        return line;
    }
    if (text.isWide()) {
        const std::string utf8 =
            zorvant::string::utf16_to_utf8(text.units().data(), text.units().data() + text.units().size());
        line.append(escapeOutsideText(utf8));
    } else {
        line.append(escapeOutsideText(text.utf8()));
    }
    return line;
}

} // namespace zorvant::logging
