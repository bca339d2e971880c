/*
 * Fills numbered placeholders in texts and offers small string helpers for sizes, hexadecimal
 * checks and narrow encodings. A TFormatter scans its format once on construction and then
 * collects arguments behind it in the same vector, so argument n sits at index n. SFormat walks
 * the recorded placeholders from left to right, copying the text between them and putting in the
 * arguments.
 */
#include "shared/base/SFormat.h"

#include "platform/hex_digits.h"
#include "shared/base/TStringBuilder.h"

#include <cmath>
#include <string>

TFormatter::TFormatter(const TString &format) : mStrings{format} { Scan(); }

TFormatter::TFormatter(const char *asciiFormat) : mStrings{TString(asciiFormat)} { Scan(); }

void TFormatter::Scan() {
    const TString &format = mStrings[0];
    const std::int32_t length = format.Length();
    bool afterDollar = false;
    for (std::int32_t i = 0; i < length; ++i) {
        const char16_t unit = format.At(i);
        if (unit == u'$') {
            // A second "$" closes the pair and clears the flag, so "$$1" yields a literal "$1" and
            // not an argument.
            if (afterDollar)
                mPlaceholders.push_back({i - 1, -1});
            afterDollar = !afterDollar;
        } else if (afterDollar && unit >= u'1' && unit <= u'9') {
            const std::int32_t argument = unit - u'0';
            mPlaceholders.push_back({i - 1, argument});
            // Keeps the highest number, not a count: "$3 $1" gives 3.
            if (argument > mNumPlaceholders)
                mNumPlaceholders = argument;
            afterDollar = false;
        } else {
            afterDollar = false;
        }
    }
}

TFormatter &TFormatter::Arg(const TString &argument) {
    mStrings.push_back(argument);
    return *this;
}

TFormatter &TFormatter::Arg(std::int32_t value) {
    mStrings.push_back(TString::FromInt(value));
    return *this;
}

TFormatter &TFormatter::Arg(const char *asciiArgument) {
    mStrings.push_back(TString(asciiArgument));
    return *this;
}

// A count that does not match the format is a caller's slip that the result already shows (the
// placeholder stays in the text), so it is not reported separately.
TString SFormat(const TFormatter &formatter) {
    const std::vector<TString> &strings = formatter.Strings();
    const TString &format = strings[0];
    const char16_t *units = format.Data();
    const std::int32_t numStrings = static_cast<std::int32_t>(strings.size());

    TStringBuilder builder;
    std::int32_t readPosition = 0;
    for (const TFormatter::TPlaceholder &placeholder : formatter.Placeholders()) {
        // Copies the text since the last placeholder. In "$1::$2" the placeholders are at 0 and 4,
        // so the second pass copies two units from 2.
        builder.Append(units + readPosition, placeholder.mPosition - readPosition);
        if (placeholder.mArgument == -1) {
            builder.AppendChar(u'$');
        } else if (placeholder.mArgument < numStrings) {
            // Inserted text is not scanned again, so a "$1" inside an argument stays as it is.
            builder.Append(strings[placeholder.mArgument]);
        } else {
            builder.AppendChar(u'$');
            builder.AppendNumber(placeholder.mArgument);
        }
        // Both forms, "$$" and "$n", are two units wide.
        readPosition = placeholder.mPosition + 2;
    }
    builder.Append(units + readPosition, format.Length() - readPosition);
    return builder.ToString();
}

TString SFormatQuotient(std::uint64_t a, std::uint64_t b) {
    // b must not be zero. The remainder is rounded to tenths and may reach ten: 1960 / 1000 gives
    // 9.6, then 10, which carries into the integer part and prints "2".
    const double tenth = std::round(10.0 * static_cast<double>(a % b) / static_cast<double>(b));
    std::uint64_t integerPart = a / b;
    if (tenth >= 10.0)
        ++integerPart;
    TString text = TString::FromUInt64(integerPart);
    if (tenth != 0.0 && tenth < 10.0) {
        text.AppendChar(u'.');
        text.AppendChar(static_cast<char16_t>(u'0' + static_cast<int>(tenth)));
    }
    return text;
}

TString SFormatByteSize(std::uint64_t n) {
    constexpr std::uint64_t kTera = 1000000000000ull;
    constexpr std::uint64_t kGiga = 1000000000ull;
    constexpr std::uint64_t kMega = 1000000ull;
    // Strictly greater, so exactly 10^12 bytes prints as "1000 GB".
    if (n > kTera)
        return SFormatQuotient(n, kTera) + " TB";
    if (n >= kGiga)
        return SFormatQuotient(n, kGiga) + " GB";
    if (n >= kMega)
        return SFormatQuotient(n, kMega) + " MB";
    // Whole kilobytes only: 1500 prints as "2 KB". Values here are below a million, so the cast
    // fits.
    if (n >= 1000)
        return TString::FromInt(static_cast<std::int32_t>(std::round(static_cast<double>(n) * 0.001))) + " KB";
    if (n >= 500)
        return SFormatQuotient(n, 1000) + " KB";
    return TString::FromInt(static_cast<std::int32_t>(n)) + " Bytes";
}

TString SUrlEncodeSpaces(const TString &text) { return text.ReplaceAll(u' ', TString("%20")); }

bool SIsAllHexDigits(const TString &text) {
    for (const char16_t unit : text.View()) {
        if (!zorvant::platform::is_hex_digit(unit))
            return false;
    }
    return true;
}

bool SContainsLinkMarker(const TString &text) {
    // Built on the first call and reused afterwards.
    static const TString sLinkMarker("$Link");
    return text.Contains(sLinkMarker);
}

TNarrowString SToNarrowString(const TString &text, std::int32_t encoding) {
    switch (encoding) {
    case 0:
        return text.ToAnsi();
    case 1:
        return text.ToUtf8();
    case 2: {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(text.Length()));
        // Drops the high byte, so U+20AC becomes 0xAC.
        for (const char16_t unit : text.View())
            bytes.push_back(static_cast<char>(unit & 0xff));
        return TNarrowString(bytes);
    }
    default:
        return TNarrowString();
    }
}
