#pragma once
// Never-failing conversion between UTF-8, UTF-16 and UTF-32. Every ill-formed piece of input
// becomes U+FFFD in the output encoding and conversion goes on; only running out of memory
// reaches the caller. UTF-16 is char16_t (std::u16string) on every platform: the framework's
// wide text is 16-bit, while wchar_t is 32-bit here. No byte-order mark is added, removed or
// interpreted, and zero units inside a range are converted like any other unit.
//
// Two shapes: growable conversions returning a new string, and fixed-buffer conversions
// ("..._chunk") that fill a small caller buffer without touching the heap and report where the
// next call has to start, so long texts can be converted piece by piece.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvant::string {

// Outcome of one run of a step function.
enum class ConversionResult : int32_t {
    kOk = 0,              // the whole input was converted
    kSourceExhausted = 1, // the input ends inside a sequence
    kTargetExhausted = 2, // the next sequence does not fit; the input cursor stands at its start
    kSourceIllegal = 3,   // the input cursor stands at an ill-formed unit
};

// Result of a fixed-buffer conversion: the number of output units written (without the
// terminating zero unit) and where the next call has to start (the input end once all is done).
template <typename InputUnit> struct ChunkResult {
    uint64_t count;
    const InputUnit *stop;
};

inline constexpr size_t kUtf16ToUtf8ChunkSize = 128;
inline constexpr size_t kUtf8ToUtf32ChunkSize = 3;

// U+FFFD in each encoding; process-wide constants made on first use.
const std::string &replacement_utf8();
const std::u16string &replacement_utf16();
const std::u32string &replacement_utf32();

// Step functions: convert sequence by sequence from [in, inEnd) into [out, outEnd), advancing both
// cursors past what was written, and stop at the first point where they cannot go on. On
// kTargetExhausted and kSourceIllegal the input cursor stands at the first unit of the sequence
// concerned and nothing of that sequence has been written.
ConversionResult utf8_to_utf16_step(const char *&in, const char *inEnd, char16_t *&out, char16_t *outEnd);
ConversionResult utf8_to_utf32_step(const char *&in, const char *inEnd, char32_t *&out, char32_t *outEnd);
ConversionResult utf16_to_utf8_step(const char16_t *&in, const char16_t *inEnd, char *&out, char *outEnd);
ConversionResult utf16_to_utf32_step(const char16_t *&in, const char16_t *inEnd, char32_t *&out, char32_t *outEnd);
ConversionResult utf32_to_utf8_step(const char32_t *&in, const char32_t *inEnd, char *&out, char *outEnd);
ConversionResult utf32_to_utf16_step(const char32_t *&in, const char32_t *inEnd, char16_t *&out, char16_t *outEnd);

// The growable conversion behind every utf*_to_utf* below. The output starts at `estimate` units
// (at least one for a non-empty input) and doubles whenever the step reports it full. A sequence
// cut off by the end of the input ends the conversion with one replacement; each ill-formed unit
// is replaced and skipped on its own.
template <typename OutString, typename InputUnit, typename Step>
OutString convert(const InputUnit *first, const InputUnit *last, size_t estimate, Step step,
                  const OutString &replacement) {
    using OutUnit = typename OutString::value_type;
    OutString output(first == last ? 0 : (estimate == 0 ? 1 : estimate), OutUnit(0));
    size_t written = 0;

    const auto grow = [&output] { output.resize(output.empty() ? 1 : output.size() * 2); };
    const auto appendReplacement = [&] {
        while (output.size() - written < replacement.size() + 1) {
            grow();
        }
        for (const OutUnit unit : replacement) {
            output[written++] = unit;
        }
    };

    const InputUnit *in = first;
    while (in < last) {
        OutUnit *const base = output.data();
        OutUnit *out = base + written;
        const ConversionResult result = step(in, last, out, base + output.size());
        written = static_cast<size_t>(out - base);
        if (result == ConversionResult::kOk) {
            break;
        }
        if (result == ConversionResult::kSourceExhausted) {
            appendReplacement();
            break;
        }
        if (result == ConversionResult::kTargetExhausted) {
            grow();
            continue;
        }
        appendReplacement();
        ++in;
    }
    output.resize(written);
    return output;
}

std::u16string utf8_to_utf16(const char *first, const char *last);
std::u16string utf8_to_utf16(const char *zeroTerminated); // up to the first zero byte
std::u16string utf8_to_utf16(const std::string &text);

std::u32string utf8_to_utf32(const char *first, const char *last);
std::u32string utf8_to_utf32(const std::string &text);

// True when every high surrogate is followed by a low one and no low surrogate stands alone.
bool is_valid_utf16(std::u16string_view text);

std::string utf16_to_utf8(const char16_t *first, const char16_t *last);
std::string utf16_to_utf8(const std::u16string &text);

std::u32string utf16_to_utf32(const char16_t *first, const char16_t *last);
std::u32string utf16_to_utf32(const std::u16string &text);

std::string utf32_to_utf8(const char32_t *first, const char32_t *last);
std::string utf32_to_utf8(const std::u32string &text);

std::u16string utf32_to_utf16(const char32_t *first, const char32_t *last);
std::u16string utf32_to_utf16(const std::u32string &text);

// Fills at most 127 bytes of `buffer` and always stores a zero byte after them. A surrogate pair
// is never split across two calls. Call again from `stop` until it equals `last`.
ChunkResult<char16_t> utf16_to_utf8_chunk(char (&buffer)[kUtf16ToUtf8ChunkSize], const char16_t *first,
                                          const char16_t *last);

// Decodes at most two code points into `buffer` and stores a zero after them; used to look at the
// two code points that start at a byte position.
ChunkResult<char> utf8_to_utf32_chunk(char32_t (&buffer)[kUtf8ToUtf32ChunkSize], const char *first, const char *last);

// One code point decoded from UTF-8 and where the next one starts.
struct DecodedCodePoint {
    const char *next;
    char32_t codePoint;
};

// Decodes the code point that starts at `position`. Trailing bytes are taken as they come, without
// checks, and overlong forms and surrogates are not refused: the natural order of stored texts
// rests on exactly this reading. A sequence cut short by `end`, a byte that cannot start a sequence
// (0x80 to 0xBF, 0xF8 to 0xFF) and a position at or after `end` give U+FFFD and `end`.
DecodedCodePoint decode_utf8_code_point(const char *position, const char *end);

// Unit-for-unit copies between the framework's UTF-16 and the platform-facing wide form, which is
// also char16_t here. The result has the input's length; units after the first zero unit come out
// as zero, as they would through a zero-terminated wide buffer.
std::u16string utf16_to_wide(const char16_t *first, const char16_t *last);
std::u16string wide_to_utf16(const std::u16string &wide);

} // namespace zorvant::string
