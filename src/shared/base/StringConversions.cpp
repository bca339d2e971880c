/*
 * Converts TString to and from UTF-8, UTF-32, wide text and numbers. Byte input in its several
 * overloads, the 8-bit code page included, ends in the FromUtf8 that takes a byte count, which
 * decodes only what is not plain ASCII. Integers are written with std::to_chars and read by
 * SParseDecimal; floating-point values are formatted under a bound C locale and scanned by
 * functions that take the locale as an argument. Case mapping passes through UTF-32, so a
 * surrogate pair is mapped as one character.
 */
#include "shared/base/StringConversions.h"

#include "platform/c_locale.h"
#include "shared/base/TNarrowString.h"
#include "shared/string/case_mapping.h"
#include "shared/string/utf_conversion.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using zorvant::platform::c_locale;
using zorvant::platform::c_locale_scope;

// vsnprintf with the "C" locale bound to the calling thread for the duration of the call, so a
// German process locale cannot turn the decimal point into a comma.
[[gnu::format(printf, 3, 4)]] std::int32_t SFormatInCLocale(char *buffer, std::size_t size, const char *format,
                                                            ...) noexcept {
    const c_locale_scope inC;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text would need, or a negative value on failure.
    // Clamping gives what is really in the buffer: 2500 characters for a buffer of 2000 become
    // 1999, and a failure becomes an empty text.
    return std::clamp(written, 0, static_cast<int>(size) - 1);
}

TString SFromBytes(const char *bytes, std::int32_t count) { return TString(bytes, count); }

template <typename Integer> TString SFromInteger(Integer value) {
    // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so to_chars
    // cannot run out of room and its error code is not looked at. It writes no terminator; the
    // length comes from the end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return SFromBytes(digits, static_cast<std::int32_t>(end - digits));
}

template <typename Integer> void SAppendInteger(TString &text, Integer value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    char16_t units[24];
    std::copy(digits, end, units);
    text += std::u16string_view(units, static_cast<std::size_t>(end - digits));
}

// The units as bytes for the C library's scanners. Units outside ASCII are never part of a number, so
// they become a byte that no scanner accepts (not 0, which would pass for the end of the text).
std::string SNarrowForScan(const TString &text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.Length()));
    for (const char16_t unit : text.View()) {
        if (unit == 0)
            break;
        bytes.push_back(unit < 0x80 ? static_cast<char>(unit) : '\x01');
    }
    return bytes;
}

// Decimal integers as the framework reads them: blanks, one sign, digits wrapping in the result's
// width, blanks. Valid when a digit follows the sign and only blanks follow the digits.
template <typename Unsigned> Unsigned SParseDecimal(const TString &text, bool *valid, bool applySign) noexcept {
    const char16_t *unit = text.Data();
    const char16_t *end = unit + text.Length();
    while (unit < end && *unit == u' ')
        ++unit;
    bool negative = false;
    if (unit < end && (*unit == u'+' || *unit == u'-')) {
        negative = *unit == u'-';
        ++unit;
    }
    const char16_t *digits = unit;
    Unsigned value = 0;
    while (unit < end && *unit >= u'0' && *unit <= u'9') {
        // Overflow wraps and does not clear valid: in 32 bits, 4294967297 reads as 1.
        value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(*unit - u'0'));
        ++unit;
    }
    const bool hasDigits = unit != digits;
    if (valid != nullptr) {
        // Only spaces may follow: 5 and a tab still yields 5 but is not valid, and a lone sign
        // yields 0 and is not valid.
        while (unit < end && *unit == u' ')
            ++unit;
        *valid = hasDigits && unit == end;
    }
    // Unsigned negation is defined for every value: -5 becomes 4294967291 in 32 bits, which ToInt
    // casts back to -5. Without applySign, as in ToUInt64, the sign is skipped and -5 gives 5.
    if (negative && applySign)
        value = static_cast<Unsigned>(0u - value);
    return value;
}

// Shortest readable text: enough decimals for the significant digits, trailing zeros cut.
TString SFormatShortest(double value, std::int32_t significantDigits) {
    // With 17 significant digits, 1234.5 has exponent 4 and gets 13 decimals; 0.5 has exponent -1
    // and gets 18. Even the smallest double needs no more than 341 decimals, and the largest has
    // 309 integer digits, so the buffer suffices.
    const std::int32_t decimals = std::max(significantDigits - SDecimalExponent(value), 0);
    char buffer[1000];
    std::int32_t length = SFormatInCLocale(buffer, sizeof buffer, "%.*lf", static_cast<int>(decimals), value);
    // Zeros may go only behind a decimal point: 100.000 loses its zeros and then its point, while
    // 1e20, printed without decimals, keeps all its zeros.
    if (std::memchr(buffer, '.', static_cast<std::size_t>(length)) != nullptr) {
        while (length > 0 && buffer[length - 1] == '0')
            --length;
        if (length > 0 && buffer[length - 1] == '.')
            --length;
    }
    return SFromBytes(buffer, length);
}

// The number of leading bytes from 0x01 to 0x7F.
std::int32_t SAsciiPrefixLength(const char *bytes, std::int32_t count) noexcept {
    std::int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        // Bit n is set when byte n is 0x80 or above (its top bit) or is 0 (the comparison), so the
        // lowest set bit is the offset of the first byte to stop at.
        const int stops = _mm_movemask_epi8(block) | _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128()));
        if (stops != 0)
            return i + __builtin_ctz(static_cast<unsigned>(stops));
    }
#endif
    // One comparison covers both ends: 0 minus 1 wraps to a huge unsigned value and 0x80 minus 1
    // is 0x7F, so both stop. With SSE2 this loop handles only the tail of fewer than 16 bytes.
    while (i < count && static_cast<unsigned char>(bytes[i]) - 1u < 0x7Fu)
        ++i;
    return i;
}

bool SIsContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// The strict test behind SUtf8ToWide: well-formed UTF-8 only (no over-long forms, no surrogates, nothing
// above U+10FFFF, nothing cut short).
bool SIsWellFormedUtf8(const std::string &text) noexcept {
    const auto *byte = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = byte + text.size();
    while (byte < end) {
        const unsigned char lead = *byte;
        std::size_t trailing = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80)
            trailing = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            trailing = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            // The second byte has a narrower range here: E0 9F BF would be an over-long U+07FF,
            // and ED A0 80 the surrogate U+D800.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailing = 3;
            // F0 8F BF BF would be an over-long U+FFFF, and F4 90 80 80 would be U+110000, past
            // the last code point.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else
            return false;
        // The lead byte counts too: two bytes left are one short for a lead with two trailing
        // bytes. This must precede the reads of byte[1] and beyond.
        if (static_cast<std::size_t>(end - byte) <= trailing)
            return false;
        if (trailing > 0 && (byte[1] < low || byte[1] > high))
            return false;
        for (std::size_t i = 2; i <= trailing; ++i) {
            if (!SIsContinuation(byte[i]))
                return false;
        }
        byte += trailing + 1;
    }
    return true;
}

} // namespace

std::int32_t SDecimalExponent(double value) noexcept {
    // The negated form also catches NaN, which would otherwise reach the cast to an integer, where
    // it has no defined result.
    if (!(value < 0.0 || value > 0.0))
        return 1;
    const double exponent = std::log10(std::fabs(value));
    // Rounds away from zero: 250 has log10 of about 2.4 and gives 3; 0.05 has about -1.3 and gives
    // -2.
    const double rounded = exponent >= 0.0 ? std::ceil(exponent) : std::floor(exponent);
    // Infinity has no finite exponent; any value beyond the range of doubles leaves no decimals.
    return static_cast<std::int32_t>(std::clamp(rounded, -400.0, 400.0));
}

std::u16string SUtf8ToWide(const std::string &text) {
    if (!SIsWellFormedUtf8(text))
        throw std::system_error(std::make_error_code(std::errc::illegal_byte_sequence),
                                "boost::filesystem::path codecvt to wstring");
    return zorvant::string::utf8_to_utf16(text);
}

TString SUInt64ToTString(std::uint64_t value) { return SFromInteger(value); }

// UTF-8.

TString TString::FromUtf8(const char *bytes, std::int32_t byteCount) {
    if (bytes == nullptr || byteCount <= 0)
        return TString();
    // Most texts (SQL, keys, file names) are plain ASCII: widen them straight into the string's buffer
    // instead of decoding into a temporary first. A 0 byte ends the text either way.
    const std::int32_t ascii = SAsciiPrefixLength(bytes, byteCount);
    // bytes[ascii] is read only when the prefix ended early, so it lies inside the input. The
    // bytes a, b, 0, c stop at 2 and give ab.
    if (ascii == byteCount || bytes[ascii] == 0)
        return TString(bytes, ascii);
    const std::u16string units = zorvant::string::utf8_to_utf16(bytes, bytes + byteCount);
    return TString(units.data(), static_cast<std::int32_t>(units.size()));
}

TString TString::FromUtf8(const char *text) {
    return text == nullptr ? TString() : FromUtf8(text, static_cast<std::int32_t>(std::strlen(text)));
}

TString TString::FromUtf8(const std::string &text) {
    return FromUtf8(text.data(), static_cast<std::int32_t>(text.size()));
}

TString TString::FromUtf8(std::string_view text) {
    return FromUtf8(text.data(), static_cast<std::int32_t>(text.size()));
}

std::string TString::ToStdString() const {
    const char16_t *units = Data();
    return zorvant::string::utf16_to_utf8(units, units + Length());
}

TNarrowString TString::ToUtf8() const { return TNarrowString(ToStdString()); }

// UTF-32, case mapping and the natural order.

std::u32string TString::ToUtf32() const {
    const char16_t *units = Data();
    return zorvant::string::utf16_to_utf32(units, units + Length());
}

TString TString::FromUtf32(std::u32string_view text) {
    const std::u16string units = zorvant::string::utf32_to_utf16(text.data(), text.data() + text.size());
    return TString(units.data(), static_cast<std::int32_t>(units.size()));
}

std::u16string TString::ToWString() const {
    const char16_t *units = Data();
    return zorvant::string::utf16_to_wide(units, units + Length());
}

TString TString::ToLower() const {
    std::u32string codePoints = ToUtf32();
    for (char32_t &codePoint : codePoints)
        codePoint = zorvant::string::to_lower(codePoint);
    return FromUtf32(codePoints);
}

TString TString::ToUpper() const {
    // One code point in, one out: a letter whose full upper-case form has several letters, such as
    // U+00DF with SS, cannot grow here.
    std::u32string codePoints = ToUtf32();
    for (char32_t &codePoint : codePoints)
        codePoint = zorvant::string::to_upper(codePoint);
    return FromUtf32(codePoints);
}

std::int32_t TString::CompareLogical(const TString &other) const noexcept {
    return zorvant::string::compare_logical(View(), other.View());
}

// The 8-bit code page, UTF-8 on this platform.

TString TString::FromAnsi(const char *bytes, std::int32_t byteCount) { return FromUtf8(bytes, byteCount); }

TString TString::FromAnsi(const char *text) { return FromUtf8(text); }

TNarrowString TString::ToAnsi() const { return ToUtf8(); }

bool TString::ToAnsiBuffer(char *buffer, std::int32_t byteCount) const {
    if (buffer == nullptr || byteCount <= 0)
        return false;
    const std::string bytes = ToStdString();
    // Strictly less, because the terminator needs a byte too: 4 bytes of text need a buffer of 5.
    const bool fits = bytes.size() < static_cast<std::size_t>(byteCount);
    // A text that does not fit is not cut in the middle of a character: the caller gets nothing.
    if (fits)
        std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    else
        buffer[0] = 0;
    buffer[byteCount - 1] = 0;
    return fits;
}

// Numbers to text.

TString TString::FromFormat(const char *format, std::int32_t value) {
    // The format must consume exactly one 32-bit int; it comes from the caller at run time, so the
    // compiler cannot check it here. Longer results are cut to 1999 characters.
    char buffer[2000];
    return SFromBytes(buffer, SFormatInCLocale(buffer, sizeof buffer, format, value));
}

TString TString::FromInt(std::int32_t value) { return SFromInteger(value); }

TString TString::FromHexDigits(std::uint32_t value) {
    char buffer[16];
    return SFromBytes(buffer, SFormatInCLocale(buffer, sizeof buffer, "%X", value));
}

TString TString::FromInt64(std::int64_t value) { return SFromInteger(value); }

TString TString::FromUInt64(std::uint64_t value) { return SFromInteger(value); }

TString TString::FromDoubleG(double value) {
    // %g keeps six significant digits: 1234567 becomes 1.23457e+06. FromDouble writes the fuller
    // form.
    char buffer[2000];
    return SFromBytes(buffer, SFormatInCLocale(buffer, sizeof buffer, "%g", value));
}

TString TString::FromFloatG(float value) { return FromDoubleG(static_cast<double>(value)); }

TString TString::FromHex(std::uint32_t value) {
    char buffer[100];
    return SFromBytes(buffer, SFormatInCLocale(buffer, sizeof buffer, "0x%X", value));
}

TString TString::FromInt4(std::int32_t value) {
    char buffer[100];
    // Width and precision are both 4: 7 gives 0007, -7 gives -0007, and 12345 stays whole.
    return SFromBytes(buffer, SFormatInCLocale(buffer, sizeof buffer, "%*.*d", 4, 4, value));
}

TString TString::FromDouble(double value) { return SFormatShortest(value, 17); }

TString TString::FromFloat(float value) { return SFormatShortest(static_cast<double>(value), 9); }

TString TString::HexOfBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    if (bytes.empty())
        return TString();
    TString result;
    const auto length = static_cast<std::int32_t>(bytes.size() * 2);
    // Three input bytes give 6 digits, and 2 * 6 + 2 = 14 is the size in bytes of six UTF-16 units
    // and the closing zero.
    char16_t *units = result.AllocateBuffer(2 * length + 2);
    for (const std::uint8_t byte : bytes) {
        *units++ = static_cast<char16_t>(kDigits[byte >> 4]);
        *units++ = static_cast<char16_t>(kDigits[byte & 0xF]);
    }
    *units = 0;
    return result;
}

void TString::AppendInt(std::int32_t value) { SAppendInteger(*this, value); }

void TString::AppendInt64(std::int64_t value) { SAppendInteger(*this, value); }

void TString::AppendUInt64(std::uint64_t value) { SAppendInteger(*this, value); }

void TString::AppendDouble(double value) { *this += FromDoubleG(value); }

// Text to numbers.

std::int32_t TString::ToInt(bool *valid) const noexcept {
    return static_cast<std::int32_t>(SParseDecimal<std::uint32_t>(*this, valid, true));
}

std::int64_t TString::ToInt64(bool *valid) const noexcept {
    return static_cast<std::int64_t>(SParseDecimal<std::uint64_t>(*this, valid, true));
}

std::uint64_t TString::ToUInt64() const noexcept { return SParseDecimal<std::uint64_t>(*this, nullptr, false); }

double TString::ToDouble(bool *valid) const noexcept {
    constexpr double kNothingRead = std::numeric_limits<double>::max();
    const std::string bytes = SNarrowForScan(*this);
    char *end = nullptr;
    double value = strtod_l(bytes.c_str(), &end, c_locale());
    // strtod_l leaves end at the start when there is no number; the largest double then stands for
    // that, where ToFloat returns 0.
    if (end == bytes.c_str())
        value = kNothingRead;
    // An infinity, a NaN or an overflow such as 1e999 is returned as scanned but is not valid. 1,5
    // gives 1 and is not valid, since the scan stops at the comma.
    if (valid != nullptr) {
        while (*end == ' ')
            ++end;
        *valid = value != kNothingRead && std::isfinite(value) && *end == 0;
    }
    return value;
}

float TString::ToFloat() const noexcept {
    const std::string bytes = SNarrowForScan(*this);
    char *end = nullptr;
    const float value = strtof_l(bytes.c_str(), &end, c_locale());
    return end == bytes.c_str() ? 0.0f : value;
}
