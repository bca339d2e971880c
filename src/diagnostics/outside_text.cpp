#include "diagnostics/outside_text.h"

#include "shared/base/TString.h"
#include "shared/string/utf_conversion.h"

namespace zorvant::logging {

std::string escapeOutsideText(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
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
