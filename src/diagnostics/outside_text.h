#pragma once
// Texts that come from outside the program (file names, paths, what a plug-in answers, what the host
// or the command line hands over) as they enter log lines. A line end or another control character in
// such a text would start a forged line in the log file and on the console, or rewrite the line a
// terminal shows. Each control character (C0, DEL and the C1 controls U+0080 to U+009F) is written as
// "&x" and two upper-case hexadecimal digits of its code, and so is a byte 0x80 to 0x9F that is part
// of no well-formed UTF-8 character, which a terminal reading bytes takes for a C1 control; every
// other byte of ill-formed UTF-8 is kept. The bidirectional controls (U+202A to
// U+202E, U+2066 to U+2069), which make a terminal show a line's text in another order, and the line
// and paragraph separators (U+2028, U+2029) as "&u" and four digits. '&' and '"' get an '&' before
// them, so that the escapes read back unambiguously. Only what is written changes: the texts
// themselves (a plug-in's name in the library) stay as they are. The path inserter writes a path the
// same way, between double quotes.
//
//     line << "VST2: found: " << outsideText(pluginName);

#include "diagnostics/log_line.h"

#include <string>
#include <string_view>

class TString;

namespace zorvant::logging {

// The UTF-8 text with the escapes above.
std::string escapeOutsideText(std::string_view utf8);

// A text to be written escaped; it refers to the text, so it lives only as long as the statement.
class OutsideText {
public:
    explicit OutsideText(std::string_view utf8) : mUtf8(utf8) {}
    explicit OutsideText(std::u16string_view units) : mUnits(units), mWide(true) {}

    std::string_view utf8() const { return mUtf8; }
    std::u16string_view units() const { return mUnits; }
    bool isWide() const { return mWide; }

private:
    std::string_view mUtf8;
    std::u16string_view mUnits;
    bool mWide = false;
};

inline OutsideText outsideText(std::string_view utf8) { return OutsideText(utf8); }
inline OutsideText outsideText(const std::string &utf8) { return OutsideText(std::string_view(utf8)); }
inline OutsideText outsideText(const char *utf8) { return OutsideText(std::string_view(utf8 ? utf8 : "(null)")); }
inline OutsideText outsideText(std::u16string_view units) { return OutsideText(units); }
OutsideText outsideText(const TString &text);

LogLine &operator<<(LogLine &line, const OutsideText &text);

} // namespace zorvant::logging
