/*
 * Converts text between UTF-8, UTF-16 and UTF-32 by pairing a decoder with an encoder: runStep
 * turns one sequence into a code point, encodes it, and moves the cursors only when both halves
 * succeed. The six public step functions are the pairings of differing encodings. Two drivers sit
 * on top of them, convert for strings that grow and convertChunk for small caller buffers; they
 * decide what a stop means, such as writing a replacement and skipping one unit after ill-formed
 * input. decode_utf8_code_point stands apart with its own lenient reading. The only state that
 * outlives a call is the three constant replacement strings.
 */
#include "shared/string/utf_conversion.h"

#include <algorithm>
#include <cstring>

namespace zorvant::string {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kHighSurrogateLast = 0xDBFF;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;

// Trailing bytes by lead byte: 00..BF 0, C0..DF 1, E0..EF 2, F0..F7 3, F8..FB 4, FC..FF 5.
constexpr uint32_t trailingBytes(uint8_t lead) {
    if (lead < 0xC0) {
        return 0;
    }
    if (lead < 0xE0) {
        return 1;
    }
    if (lead < 0xF0) {
        return 2;
    }
    if (lead < 0xF8) {
        return 3;
    }
    return lead < 0xFC ? 4 : 5;
}

// Indexed by the number of trailing bytes: the sum of the marker bits that decodeUtf8 shifts in
// along with the payload. For one trailing byte that is (0xC0 << 6) + 0x80 = 0x3080.
constexpr char32_t kUtf8Offsets[4] = {0x00000000, 0x00003080, 0x000E2080, 0x03C82080};

bool isContinuation(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// The sequence of `length` bytes at `s` (all inside the input) is well-formed UTF-8.
bool isLegalUtf8(const uint8_t *s, uint32_t length) {
    // Lead bytes F8 to FF announce five or six bytes, which UTF-8 does not have. Refusing them
    // here also keeps the index into kUtf8Offsets at 3 or less.
    if (length > 4) {
        return false;
    }
    const uint8_t lead = s[0];
    // The bytes are tested from the last to the second, each behind a length test, so nothing past
    // the sequence is read.
    if (length >= 4 && !isContinuation(s[3])) {
        return false;
    }
    if (length >= 3 && !isContinuation(s[2])) {
        return false;
    }
    if (length >= 2) {
        const uint8_t second = s[1];
        // The second byte must always be a continuation byte; the narrower bounds after E0, ED,
        // F0 and F4 exclude over-long forms, encoded surrogates and values above U+10FFFF.
        // Checking only the upper bound after ED and F4 would let ED 41 41 through as U+C001.
        if (!isContinuation(second)) {
            return false;
        }
        // One step outside each bound: E0 9F BF would give U+07FF, which has a two-byte form, ED
        // A0 80 the surrogate U+D800, F0 8F BF BF U+FFFF, which fits three bytes, and F4 90 80 80
        // U+110000.
        switch (lead) {
        case 0xE0:
            if (second < 0xA0) {
                return false;
            }
            break;
        case 0xED:
            if (second > 0x9F) {
                return false;
            }
            break;
        case 0xF0:
            if (second < 0x90) {
                return false;
            }
            break;
        case 0xF4:
            if (second > 0x8F) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    // 80 to BF are continuation bytes and cannot lead; C0 and C1 could only spell values below
    // 0x80 in two bytes.
    if (lead >= 0x80 && lead <= 0xC1) {
        return false;
    }
    // F5 to F7 count as four-byte leads in trailingBytes but start above U+10FFFF.
    return lead <= 0xF4;
}

// Decodes the UTF-8 sequence at `in`. On kOk, `codePoint` and `length` describe it; the cursor is
// not moved.
ConversionResult decodeUtf8(const char *in, const char *inEnd, char32_t &codePoint, uint32_t &length) {
    // char may be signed, so the bytes are read as uint8_t to make the comparisons with 0x80 and
    // above hold.
    const auto *s = reinterpret_cast<const uint8_t *>(in);
    const uint32_t trailing = trailingBytes(s[0]);
    // The end test comes first: a lead byte close to the end exhausts the input whatever follows.
    if (static_cast<size_t>(inEnd - in) <= trailing) {
        return ConversionResult::kSourceExhausted;
    }
    // May read trailing + 1 bytes only because the end test has passed.
    if (!isLegalUtf8(s, trailing + 1)) {
        return ConversionResult::kSourceIllegal;
    }
    // Adds whole bytes, markers included, and takes the markers off in one subtraction. E2 82 AC:
    // 0xE2, then 0x3880 + 0x82 = 0x3902, then 0xE4080 + 0xAC = 0xE412C; minus 0xE2080 leaves
    // U+20AC.
    char32_t c = 0;
    for (uint32_t i = 0; i <= trailing; ++i) {
        c = (c << 6) + s[i];
    }
    codePoint = c - kUtf8Offsets[trailing];
    length = trailing + 1;
    return ConversionResult::kOk;
}

// Decodes the UTF-16 code point at `in`; the cursor is not moved.
ConversionResult decodeUtf16(const char16_t *in, const char16_t *inEnd, char32_t &codePoint, uint32_t &length) {
    const char32_t unit = in[0];
    if (unit < kSurrogateFirst || unit > kSurrogateLast) {
        codePoint = unit;
        length = 1;
        return ConversionResult::kOk;
    }
    // A low surrogate with no high one before it; a well-formed pair is consumed whole, so its low
    // half never arrives here.
    if (unit > kHighSurrogateLast) {
        return ConversionResult::kSourceIllegal;
    }
    // Must precede the read of in[1]. A high surrogate as the last unit counts as cut off, not as
    // ill-formed.
    if (in + 1 == inEnd) {
        return ConversionResult::kSourceExhausted;
    }
    const char32_t low = in[1];
    // Only the high surrogate is at fault: the drivers skip one unit, so the unit after it is
    // decoded on its own.
    if (low < kLowSurrogateFirst || low > kSurrogateLast) {
        return ConversionResult::kSourceIllegal;
    }
    // Ten payload bits from each half. D83D DE00: (0x3D << 10) + 0x200 = 0xF600, plus 0x10000
    // gives U+1F600.
    codePoint = ((unit - kSurrogateFirst) << 10) + (low - kLowSurrogateFirst) + 0x10000;
    length = 2;
    return ConversionResult::kOk;
}

// The unused end parameter keeps the signature runStep calls. One unit is a whole code point, so
// kSourceExhausted cannot occur.
ConversionResult decodeUtf32(const char32_t *in, const char32_t *, char32_t &codePoint, uint32_t &length) {
    const char32_t c = in[0];
    if ((c >= kSurrogateFirst && c <= kSurrogateLast) || c > kMaxCodePoint) {
        return ConversionResult::kSourceIllegal;
    }
    codePoint = c;
    length = 1;
    return ConversionResult::kOk;
}

// Encoders answer false, writing nothing, when the code point does not fit before outEnd.
bool encodeUtf8(char32_t c, char *&out, char *outEnd) {
    // Room is tested for the whole sequence before its first byte is stored, so a refused code
    // point leaves no partial output and can be retried in a larger or emptied buffer.
    const size_t room = static_cast<size_t>(outEnd - out);
    if (c < 0x80) {
        if (room < 1) {
            return false;
        }
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        if (room < 2) {
            return false;
        }
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        if (room < 3) {
            return false;
        }
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        if (room < 4) {
            return false;
        }
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
}

// Does not look for surrogate values itself; it relies on the decoders having refused them.
bool encodeUtf16(char32_t c, char16_t *&out, char16_t *outEnd) {
    const size_t room = static_cast<size_t>(outEnd - out);
    if (c < 0x10000) {
        if (room < 1) {
            return false;
        }
        *out++ = static_cast<char16_t>(c);
        return true;
    }
    if (room < 2) {
        return false;
    }
    // Less than 2^20 for a valid code point, so each half carries ten bits: U+1F600 gives 0xF600,
    // split into 0x3D and 0x200, hence D83D DE00.
    const char32_t v = c - 0x10000;
    *out++ = static_cast<char16_t>(kSurrogateFirst + (v >> 10));
    *out++ = static_cast<char16_t>(kLowSurrogateFirst + (v & 0x3FF));
    return true;
}

bool encodeUtf32(char32_t c, char32_t *&out, char32_t *outEnd) {
    if (out == outEnd) {
        return false;
    }
    *out++ = c;
    return true;
}

// Widening a signed char directly would extend the sign; through uint8_t the byte E2 becomes 226.
constexpr uint32_t unitValue(char unit) { return static_cast<uint8_t>(unit); }
constexpr uint32_t unitValue(char16_t unit) { return unit; }
constexpr uint32_t unitValue(char32_t unit) { return unit; }

// Shared loop of the step functions. Empty input gives kOk, and every early return leaves `in` at
// the start of the sequence that stopped it, which is what the drivers resume from.
template <typename InUnit, typename OutUnit, typename Decode, typename Encode>
ConversionResult runStep(const InUnit *&in, const InUnit *inEnd, OutUnit *&out, OutUnit *outEnd, Decode decode,
                         Encode encode) {
    while (in < inEnd) {
        // ASCII is one unit in every encoding; most text the system converts is mostly ASCII.
        const uint32_t unit = unitValue(*in);
        // With a full output an ASCII unit falls through to the general path, where the encoder
        // refuses it and kTargetExhausted is reported.
        if (unit < 0x80 && out < outEnd) {
            *out++ = static_cast<OutUnit>(unit);
            ++in;
            continue;
        }
        char32_t c = 0;
        uint32_t length = 0;
        // Decoding runs before the room is checked, so ill-formed input is reported as such even
        // when the output is full.
        const ConversionResult decoded = decode(in, inEnd, c, length);
        if (decoded != ConversionResult::kOk) {
            return decoded;
        }
        // `in` moves only after this succeeds; advancing earlier would lose the code point when
        // the caller retries.
        if (!encode(c, out, outEnd)) {
            return ConversionResult::kTargetExhausted;
        }
        in += length;
    }
    return ConversionResult::kOk;
}

// The fixed-buffer driver shared by both chunk conversions: `room` units of `buffer`, then a zero.
template <typename InUnit, typename OutUnit, typename Step>
ChunkResult<InUnit> convertChunk(OutUnit *buffer, size_t room, const InUnit *first, const InUnit *last, Step step,
                                 const std::basic_string<OutUnit> &replacement) {
    OutUnit *out = buffer;
    // The buffer must hold room + 1 units: the final zero goes to *out, and out can be equal to
    // outEnd.
    OutUnit *const outEnd = buffer + room;
    const InUnit *in = first;
    const InUnit *stop = last;
    const auto appendReplacement = [&] {
        // All or nothing. In UTF-8 the replacement takes three bytes, so it can fail to fit while
        // one or two are still free.
        if (static_cast<size_t>(outEnd - out) < replacement.size()) {
            return false;
        }
        out = std::copy(replacement.begin(), replacement.end(), out);
        return true;
    };
    for (;;) {
        const ConversionResult result = step(in, last, out, outEnd);
        if (result == ConversionResult::kOk) {
            stop = last;
            break;
        }
        if (result == ConversionResult::kTargetExhausted) {
            // The step left `in` at the sequence that did not fit. With 127 bytes and three-byte
            // characters, 42 of them fill 126 and the next call starts at the 43rd.
            stop = in;
            break;
        }
        if (result == ConversionResult::kSourceExhausted) {
            appendReplacement();
            stop = last;
            break;
        }
        // Without room the ill-formed unit is not consumed, so the next call meets it again and
        // writes the replacement then.
        if (!appendReplacement()) {
            stop = in;
            break;
        }
        // Skips a single unit, not the announced sequence: in E2 41 42 only E2 is replaced, and 41
        // and 42 are converted.
        ++in;
        if (in == last) {
            stop = last;
            break;
        }
    }
    *out = OutUnit(0);
    return {static_cast<uint64_t>(out - buffer), stop};
}

} // namespace

// Function-local statics are initialised once, even with concurrent first calls, and exist before
// any static initialiser elsewhere that calls this.
const std::string &replacement_utf8() {
    static const std::string replacement("\xEF\xBF\xBD");
    return replacement;
}

const std::u16string &replacement_utf16() {
    static const std::u16string replacement(1, char16_t(kReplacement));
    return replacement;
}

const std::u32string &replacement_utf32() {
    static const std::u32string replacement(1, kReplacement);
    return replacement;
}

ConversionResult utf8_to_utf16_step(const char *&in, const char *inEnd, char16_t *&out, char16_t *outEnd) {
    return runStep(in, inEnd, out, outEnd, decodeUtf8, encodeUtf16);
}

ConversionResult utf8_to_utf32_step(const char *&in, const char *inEnd, char32_t *&out, char32_t *outEnd) {
    return runStep(in, inEnd, out, outEnd, decodeUtf8, encodeUtf32);
}

ConversionResult utf16_to_utf8_step(const char16_t *&in, const char16_t *inEnd, char *&out, char *outEnd) {
    return runStep(in, inEnd, out, outEnd, decodeUtf16, encodeUtf8);
}

ConversionResult utf16_to_utf32_step(const char16_t *&in, const char16_t *inEnd, char32_t *&out, char32_t *outEnd) {
    return runStep(in, inEnd, out, outEnd, decodeUtf16, encodeUtf32);
}

ConversionResult utf32_to_utf8_step(const char32_t *&in, const char32_t *inEnd, char *&out, char *outEnd) {
    return runStep(in, inEnd, out, outEnd, decodeUtf32, encodeUtf8);
}

ConversionResult utf32_to_utf16_step(const char32_t *&in, const char32_t *inEnd, char16_t *&out, char16_t *outEnd) {
    return runStep(in, inEnd, out, outEnd, decodeUtf32, encodeUtf16);
}

std::u16string utf8_to_utf16(const char *first, const char *last) {
    const size_t n = static_cast<size_t>(last - first);
    // Output never has more units than the input has bytes. The estimate suits text of two or more
    // bytes per character; ASCII needs one doubling, as with 10 bytes: 6 units, then 12.
    return convert(first, last, n / 2 + 1, utf8_to_utf16_step, replacement_utf16());
}

std::u16string utf8_to_utf16(const char *zeroTerminated) {
    // strlen on a null pointer is undefined, so null is turned into an empty string first.
    if (zeroTerminated == nullptr) {
        return {};
    }
    return utf8_to_utf16(zeroTerminated, zeroTerminated + std::strlen(zeroTerminated));
}

// Goes by size(), so zero bytes inside the text are converted, whereas the pointer overload stops
// at the first.
std::u16string utf8_to_utf16(const std::string &text) { return utf8_to_utf16(text.data(), text.data() + text.size()); }

std::u32string utf8_to_utf32(const char *first, const char *last) {
    const size_t n = static_cast<size_t>(last - first);
    // Each code point takes at least one byte, so here too a single doubling covers the worst
    // case, plain ASCII.
    return convert(first, last, n / 2 + 1, utf8_to_utf32_step, replacement_utf32());
}

std::u32string utf8_to_utf32(const std::string &text) { return utf8_to_utf32(text.data(), text.data() + text.size()); }

std::string utf16_to_utf8(const char16_t *first, const char16_t *last) {
    const size_t n = static_cast<size_t>(last - first);
    // A surrogate pair gives four bytes for two units, but one unit from U+0800 up gives three;
    // text full of those makes the string double once, to 4 * n.
    return convert(first, last, 2 * n, utf16_to_utf8_step, replacement_utf8());
}

std::string utf16_to_utf8(const std::u16string &text) { return utf16_to_utf8(text.data(), text.data() + text.size()); }

std::u32string utf16_to_utf32(const char16_t *first, const char16_t *last) {
    const size_t n = static_cast<size_t>(last - first);
    // Never more units out than in. The string still grows when the last unit is replaced, because
    // convert wants one spare unit behind a replacement.
    return convert(first, last, n, utf16_to_utf32_step, replacement_utf32());
}

std::u32string utf16_to_utf32(const std::u16string &text) {
    return utf16_to_utf32(text.data(), text.data() + text.size());
}

std::string utf32_to_utf8(const char32_t *first, const char32_t *last) {
    const size_t n = static_cast<size_t>(last - first);
    // Enough for everything up to U+FFFF; code points above it take four bytes and can cause one
    // doubling.
    return convert(first, last, 3 * n, utf32_to_utf8_step, replacement_utf8());
}

std::string utf32_to_utf8(const std::u32string &text) { return utf32_to_utf8(text.data(), text.data() + text.size()); }

std::u16string utf32_to_utf16(const char32_t *first, const char32_t *last) {
    const size_t n = static_cast<size_t>(last - first);
    // Exact up to U+FFFF; a higher code point takes two units, so 2 * n is the upper limit.
    return convert(first, last, n, utf32_to_utf16_step, replacement_utf16());
}

std::u16string utf32_to_utf16(const std::u32string &text) {
    return utf32_to_utf16(text.data(), text.data() + text.size());
}

ChunkResult<char16_t> utf16_to_utf8_chunk(char (&buffer)[kUtf16ToUtf8ChunkSize], const char16_t *first,
                                          const char16_t *last) {
    // One unit is held back for the terminating zero that convertChunk stores.
    return convertChunk(buffer, kUtf16ToUtf8ChunkSize - 1, first, last, utf16_to_utf8_step, replacement_utf8());
}

ChunkResult<char> utf8_to_utf32_chunk(char32_t (&buffer)[kUtf8ToUtf32ChunkSize], const char *first, const char *last) {
    return convertChunk(buffer, kUtf8ToUtf32ChunkSize - 1, first, last, utf8_to_utf32_step, replacement_utf32());
}

std::u16string utf16_to_wide(const char16_t *first, const char16_t *last) {
    // Starts out all zero, so copying only up to the first zero unit leaves the rest cleared: 'a',
    // 0, 'b' becomes 'a', 0, 0.
    std::u16string wide(static_cast<size_t>(last - first), u'\0');
    const char16_t *zero = std::find(first, last, u'\0');
    std::copy(first, zero, wide.begin());
    return wide;
}

std::u16string wide_to_utf16(const std::u16string &wide) {
    return utf16_to_wide(wide.data(), wide.data() + wide.size());
}

// Shares nothing with decodeUtf8, which would refuse some of what is read here: C3 41 gives (3 <<
// 6) | 1 = U+00C1, and F7 BF BF BF gives 0x1FFFFF, so callers can receive values above U+10FFFF.
DecodedCodePoint decode_utf8_code_point(const char *position, const char *end) {
    constexpr char32_t kReplacementCodePoint = 0xFFFD;
    if (position >= end) {
        return {end, kReplacementCodePoint};
    }
    const auto *p = reinterpret_cast<const uint8_t *>(position);
    const uint8_t b = p[0];
    // Bytes after the lead byte; position < end is already established, so this cannot wrap.
    const size_t left = static_cast<size_t>(end - position) - 1;
    if (b < 0x80) {
        return {position + 1, b};
    }
    if (b >= 0xC0 && b <= 0xDF && left >= 1) {
        return {position + 2, (char32_t(b & 0x1F) << 6) | (p[1] & 0x3F)};
    }
    if (b >= 0xE0 && b <= 0xEF && left >= 2) {
        return {position + 3, (char32_t(b & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F)};
    }
    if (b >= 0xF0 && b <= 0xF7 && left >= 3) {
        return {position + 4, (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                                  (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F)};
    }
    // Returning `end` rather than the next byte means a caller looping over a text stops at the
    // first unusable lead byte and does not see the remainder.
    return {end, kReplacementCodePoint};
}

bool is_valid_utf16(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The size test comes first so that text[i + 1] is read only when it exists.
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            // Steps over the low half, which the next round would otherwise take for a lone one.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace zorvant::string
