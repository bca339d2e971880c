#include "shared/string/case_mapping.h"

#include "shared/string/unicode_data.h"
#include "shared/string/utf_conversion.h"

#include <algorithm>

namespace zorvant::string {
namespace {

using unicode_data::CaseRange;

char32_t mapCase(std::span<const CaseRange> ranges, char32_t c) {
    // The last range that starts at or before c is the only one that can hold it.
    const auto it =
        std::upper_bound(ranges.begin(), ranges.end(), c, [](char32_t v, const CaseRange &r) { return v < r.first; });
    if (it == ranges.begin()) {
        return c;
    }
    const CaseRange &range = *(it - 1);
    if (c > range.last || (c - range.first) % range.stride != 0) {
        return c;
    }
    return static_cast<char32_t>(static_cast<int64_t>(c) + range.delta);
}

constexpr char32_t kReplacement = 0xFFFD;

bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Decoders of the natural order. They trust their input as the comparison always has (see
// decode_utf8_code_point): a lead byte without enough bytes after it, or a byte that cannot start a
// sequence, reads as one U+FFFD that swallows the rest of the text. Changing this would change the
// stored order of the "cmp_logical" collation.
struct Utf8Reader {
    const char *pos;
    const char *end;

    bool done() const { return pos >= end; }

    char32_t next() {
        const DecodedCodePoint decoded = decode_utf8_code_point(pos, end);
        pos = decoded.next;
        return decoded.codePoint;
    }
};

struct Utf16Reader {
    const char16_t *pos;
    const char16_t *end;

    bool done() const { return pos >= end; }

    char32_t next() {
        const char32_t unit = *pos++;
        if (unit < 0xD800 || unit > 0xDFFF) {
            return unit;
        }
        // A high surrogate takes whatever unit follows it; only a final high surrogate or a lone
        // low one reads as U+FFFD.
        if (unit <= 0xDBFF && pos < end) {
            const char32_t next = *pos++;
            return static_cast<char32_t>((unit - 0xD800) * 0x400 + (next - 0xDC00) + 0x10000);
        }
        return kReplacement;
    }
};

// Reads the rest of a digit run that began with `digit`; leaves the reader at the first
// code point that is not an ASCII digit. Wraps modulo 2^64 like the original arithmetic.
template <typename Reader> uint64_t digitRun(Reader &reader, char32_t digit) {
    uint64_t value = digit - U'0';
    while (!reader.done()) {
        Reader ahead = reader;
        const char32_t c = ahead.next();
        if (!isAsciiDigit(c)) {
            break;
        }
        value = value * 10 + (c - U'0');
        reader = ahead;
    }
    return value;
}

template <typename Reader> int32_t compareLogical(Reader a, Reader b) {
    while (!a.done() && !b.done()) {
        const char32_t ca = a.next();
        const char32_t cb = b.next();
        if (isAsciiDigit(ca) && isAsciiDigit(cb)) {
            const uint64_t va = digitRun(a, ca);
            const uint64_t vb = digitRun(b, cb);
            if (va != vb) {
                return va < vb ? -1 : 1;
            }
            continue;
        }
        const char32_t la = to_lower(ca);
        const char32_t lb = to_lower(cb);
        if (la != lb) {
            return la < lb ? -1 : 1;
        }
    }
    if (a.done()) {
        return b.done() ? 0 : -1;
    }
    return 1;
}

} // namespace

char32_t to_lower(char32_t codePoint) {
    if (codePoint < 0x80) {
        return (codePoint >= U'A' && codePoint <= U'Z') ? codePoint + 0x20 : codePoint;
    }
    return mapCase(unicode_data::lower_case_ranges(), codePoint);
}

char32_t to_upper(char32_t codePoint) {
    if (codePoint < 0x80) {
        return (codePoint >= U'a' && codePoint <= U'z') ? codePoint - 0x20 : codePoint;
    }
    return mapCase(unicode_data::upper_case_ranges(), codePoint);
}

std::u32string to_lower(std::u32string text) {
    std::transform(text.begin(), text.end(), text.begin(), ToLower());
    return text;
}

std::u16string to_lower(const std::u16string &text) {
    return utf32_to_utf16(to_lower(utf16_to_utf32(text.data(), text.data() + text.size())));
}

std::string to_lower_utf8(const std::string &text) {
    return utf32_to_utf8(to_lower(utf8_to_utf32(text.data(), text.data() + text.size())));
}

int32_t compare_logical(std::string_view first, std::string_view second) {
    return compareLogical(Utf8Reader{first.data(), first.data() + first.size()},
                          Utf8Reader{second.data(), second.data() + second.size()});
}

int32_t compare_logical(std::u16string_view first, std::u16string_view second) {
    return compareLogical(Utf16Reader{first.data(), first.data() + first.size()},
                          Utf16Reader{second.data(), second.data() + second.size()});
}

int compare_logical_collation(void *, int firstLength, const void *first, int secondLength, const void *second) {
    const auto view = [](int length, const void *text) {
        return length > 0 ? std::string_view(static_cast<const char *>(text), static_cast<size_t>(length))
                          : std::string_view();
    };
    return compare_logical(view(firstLength, first), view(secondLength, second));
}

} // namespace zorvant::string
