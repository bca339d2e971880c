#pragma once
// The reversible escape that lets any UTF-16 text pass through XML 1.0, which cannot carry most
// control characters: every unit below 0x20 other than tab, line feed and carriage return, the
// units FFFE and FFFF, and a surrogate without its partner (which UTF-8 cannot carry), become "%#x"
// and four upper-case hex digits; a "%#x" already in the text
// becomes "%%#x" so that decoding can tell the two apart. The XML writers encode every text value
// first; the XML reader decodes Char and String values.

#include "shared/base/TString.h"

// True for the units XML carries unchanged: tab, line feed, carriage return and 0x20 to 0xFFFD.
constexpr bool SIsXmlSafeChar(char16_t unit) {
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit <= 0xFFFD);
}

// A text without anything to escape comes back sharing its buffer.
TString SXmlSafeEncode(const TString &text);
// The inverse. A "%#x" not followed by four hex digits (either case) stays as it stands.
TString SXmlSafeDecode(const TString &text);
