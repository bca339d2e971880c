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

// The length of the well-formed UTF-8 sequence that starts at the byte, or 0: no overlong form, no
// surrogate, nothing above U+10FFFF, so that only bytes of real characters pass unescaped.
std::size_t sequenceLengthAt(std::string_view utf8, std::size_t i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (utf8.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(utf8[i + k]);
        if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

void appendByteEscape(std::string &escaped, unsigned char byte) {
    escaped += "&x";
    escaped.push_back(kHex[byte >> 4]);
    escaped.push_back(kHex[byte & 0x0F]);
}

} // namespace

std::string escapeOutsideText(std::string_view utf8) {
    std::string escaped;
    escaped.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            appendByteEscape(escaped, byte);
            ++i;
            continue;
        }
        if (byte < 0x80) {
            if (byte == '"' || byte == '&') {
                escaped.push_back('&');
            }
            escaped.push_back(utf8[i++]);
            continue;
        }
        const std::size_t length = sequenceLengthAt(utf8, i);
        if (length == 0) {
            // A byte of no character is kept, except 0x80 to 0x9F: a terminal that reads bytes rather
            // than UTF-8 takes it for a C1 control (0x9B starts a control sequence, as ESC [ does).
            if (byte <= 0x9F) {
                appendByteEscape(escaped, byte);
            } else {
                escaped.push_back(utf8[i]);
            }
            ++i;
            continue;
        }
        // C1 controls are the two bytes C2 80 to C2 9F in UTF-8; they are written by their code point.
        const auto second = static_cast<unsigned char>(utf8[i + 1]);
        if (length == 2 && byte == 0xC2 && second <= 0x9F) {
            appendByteEscape(escaped, second);
        } else if (const char32_t code = length == 3 ? layoutControlAt(utf8, i) : 0; code != 0) {
            // Four digits under a letter of their own: "&x" always takes two.
            escaped += "&u";
            for (const int shift : {12, 8, 4, 0})
                escaped.push_back(kHex[(code >> shift) & 0x0F]);
        } else {
            escaped.append(utf8.substr(i, length));
        }
        i += length;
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
