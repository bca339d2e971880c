#pragma once
// Numbered-placeholder formatting: a format names its arguments "$1" to "$9", and "$$" stands for a
// dollar sign. The arguments are collected in a TFormatter, given one by one in a chain:
//     SFormat(TFormatter("$1::$2").Arg(className).Arg(key))
// A missing argument leaves its placeholder as it stands; surplus arguments are ignored.
//
// Also the small text utilities of the foundation: byte counts, quotients, blank encoding, and the
// narrow form of a string by encoding number.

#include "shared/base/TNarrowString.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <vector>

class TFormatter {
public:
    struct TPlaceholder {
        std::int32_t mPosition; // unit index of the "$" that opens it
        std::int32_t mArgument; // 1 to 9, or -1 for "$$"
    };

    explicit TFormatter(const TString &format);
    explicit TFormatter(const char *asciiFormat);

    // The strings are copy-on-write, so the argument shares the caller's buffer until either writes.
    TFormatter &Arg(const TString &argument);
    TFormatter &Arg(std::int32_t value);
    TFormatter &Arg(const char *asciiArgument);

    const TString &Format() const { return mStrings[0]; }
    const std::vector<TString> &Strings() const { return mStrings; }
    const std::vector<TPlaceholder> &Placeholders() const { return mPlaceholders; }
    std::int32_t NumArguments() const { return static_cast<std::int32_t>(mStrings.size()) - 1; }
    // The highest argument number in the format (0 when none), not the number of occurrences.
    std::int32_t NumPlaceholders() const { return mNumPlaceholders; }

private:
    void Scan();

    std::vector<TString> mStrings; // element 0 the format, then the arguments in order
    std::vector<TPlaceholder> mPlaceholders;
    std::int32_t mNumPlaceholders = 0;
};

TString SFormat(const TFormatter &formatter);

// "499 Bytes", "0.5 KB", "2 KB", "1.5 MB", "1000 GB", "1 TB": fixed English units.
TString SFormatByteSize(std::uint64_t byteCount);
// a / b with at most one decimal, the tenth rounded half away from zero ("1.1" for 1050 / 1000).
TString SFormatQuotient(std::uint64_t a, std::uint64_t b);

// Every blank replaced by "%20"; nothing else is encoded.
TString SUrlEncodeSpaces(const TString &text);
// True when every unit is an ASCII hexadecimal digit; true for the empty string.
bool SIsAllHexDigits(const TString &text);
// True when the text contains "$Link".
bool SContainsLinkMarker(const TString &text);

// The narrow form of a string by encoding number: 0 the system's 8-bit code page, 1 UTF-8, 2 the low
// byte of each unit; any other number gives the empty narrow string.
TNarrowString SToNarrowString(const TString &text, std::int32_t encoding);
