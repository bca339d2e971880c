/*
 * Builds, compares, searches and cuts strings of 16-bit units held in shared buffers. The length
 * is not stored apart but derived from the buffer's byte size, so new text goes into a buffer of
 * exactly 2 * length + 2 bytes, the last unit being the 0 terminator. Appending fills a fresh
 * string and swaps it in, which leaves other holders of the old buffer untouched. Cutting goes
 * through Mid or FromUnits and shares the buffer when nothing is cut off. Joining and replacing
 * collect their pieces in a TStringBuilder.
 */
#include "shared/base/TString.h"

#include "shared/base/TStringBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Constant initialization matters here: a string constructed during the start-up of another source
// file already points at this buffer. Its byte size of 2 is the terminator alone, so Length gives
// 2 / 2 - 1 = 0.
constinit TEmptyStringBuffer sEmptyStringBuffer = {{TSharedBuffer::kImmortalRefCount, 2, {}}, 0};

constinit const TString SEmptyString;

namespace {

// Bytes of 0x80 and above become 0xFF00 plus the byte, as a signed char widens.
constexpr char16_t SWiden(char byte) noexcept {
    // The byte 0xE9 becomes 0xFFE9, not U+00E9, so this does not decode Latin-1.
    return static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(byte)));
}

// Widens a run of bytes as SWiden does, sixteen at a time where the processor allows.
void SWidenBytes(char16_t *target, const char *bytes, std::size_t count) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        // The comparison yields 0xFF for negative bytes and 0 for the others. Interleaving puts
        // each byte in the low half of a unit and its mask in the high half, which is the same
        // sign extension as in SWiden.
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        const __m128i sign = _mm_cmplt_epi8(block, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i *>(target + i), _mm_unpacklo_epi8(block, sign));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(target + i + 8), _mm_unpackhi_epi8(block, sign));
    }
#endif
    for (; i < count; ++i)
        target[i] = SWiden(bytes[i]);
}

// Only these four units are trimmed; other Unicode spaces, such as U+00A0, stay.
constexpr std::u16string_view kTrimSet = u" \n\r\t";

[[noreturn]] void SThrowInvalidPosition() { throw std::out_of_range("invalid string_view position"); }

// The first occurrence of a unit in [units, units + count), or null. The standard traits search one
// unit at a time; file names and paths are searched often enough to take eight at a time.
const char16_t *SFindUnit(const char16_t *units, std::size_t count, char16_t unit) noexcept {
    const char16_t *end = units + count;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    // Only whole blocks inside the range are loaded, so nothing behind the end is read; the plain
    // loop below takes the last units.
    for (; end - units >= 8; units += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted));
        // The mask has two bits per unit, so the lowest set bit is halved: a match in unit 3 sets
        // bits 6 and 7, and 6 / 2 = 3.
        if (mask != 0)
            return units + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    for (; units < end; ++units) {
        if (*units == unit)
            return units;
    }
    return nullptr;
}

// The number of leading units two runs have in common, compared eight bytes at a time.
std::size_t SCommonPrefix(const char16_t *a, const char16_t *b, std::size_t count) noexcept {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint64_t left;
        std::uint64_t right;
        std::memcpy(&left, a + i, sizeof left);
        std::memcpy(&right, b + i, sizeof right);
        // A difference only shows that one of these four units differs; the loop below finds
        // which. For "abcdex" and "abcdey" the first block is equal and the loop goes on from 4 to
        // answer 5.
        if (left != right)
            break;
    }
    while (i < count && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

// Copies exactly count units, embedded 0 units included; callers that want to stop at a 0 must
// shorten the count first.
TString TString::FromUnits(const char16_t *units, std::int32_t count) {
    if (count <= 0)
        return TString();
    TString result;
    char16_t *data = result.AllocateBuffer(2 * count + 2);
    std::memcpy(data, units, static_cast<std::size_t>(count) * 2);
    data[count] = 0;
    return result;
}

TString TString::FromAsciiBytes(const char *bytes, std::size_t count) {
    TString result;
    const auto length = static_cast<std::int32_t>(count);
    char16_t *data = result.AllocateBuffer(2 * length + 2);
    SWidenBytes(data, bytes, count);
    data[length] = 0;
    return result;
}

// Delegating to the default constructor gives the string a valid buffer first. The move assignment
// is a swap, so the temporary leaves with the empty buffer.
TString::TString(const char *text) : TString() {
    if (text != nullptr && *text != 0)
        *this = FromAsciiBytes(text, std::strlen(text));
}

// Does not stop at a 0 byte: it becomes a 0 unit that counts in the length, unlike in the UTF-16
// constructor with a count.
TString::TString(const char *text, std::int32_t byteCount) : TString() {
    if (byteCount > 0)
        *this = FromAsciiBytes(text, static_cast<std::size_t>(byteCount));
}

TString::TString(const char16_t *text) : TString() {
    if (text != nullptr)
        *this = FromUnits(text, static_cast<std::int32_t>(std::char_traits<char16_t>::length(text)));
}

TString::TString(const char16_t *text, std::int32_t count) : TString() {
    if (text == nullptr || count <= 0)
        return;
    const auto *end = std::find(text, text + count, u'\0');
    *this = FromUnits(text, static_cast<std::int32_t>(end - text));
}

// A view with an embedded 0 unit is cut there, because the constructor it calls looks for one;
// appending the same view with += keeps all its units.
TString::TString(std::u16string_view view) : TString(view.data(), static_cast<std::int32_t>(view.size())) {}

TString::TString(const std::u16string &text) : TString() {
    const auto length = static_cast<std::int32_t>(text.size());
    if (length == 0)
        return;
    char16_t *data = AllocateBuffer(2 * length + 2);
    const auto zero = text.find(u'\0');
    const std::size_t kept = zero == std::u16string::npos ? text.size() : zero;
    std::memcpy(data, text.data(), kept * 2);
    // The range runs one unit past the length, so it also writes the terminator. With "ab", a 0
    // and "cd", the length stays 5 and the units are a, b and three zeros.
    std::fill(data + kept, data + length + 1, u'\0');
}

// The pointer must not be written through once the string has been copied, since the copy shares
// these bytes, nor used after the string has taken another buffer.
char16_t *TString::WritableData() {
    if (mBuffer->IsShared()) {
        const std::int32_t byteSize = mBuffer->mByteSize;
        TSharedBuffer *copy = TSharedBuffer::Allocate(byteSize);
        std::memcpy(copy->Bytes(), mBuffer->Bytes(), static_cast<std::size_t>(std::min(kToEnd, byteSize)));
        mBuffer->Release();
        mBuffer = copy;
    }
    return reinterpret_cast<char16_t *>(mBuffer->Bytes());
}

// Gives a buffer to fill, not the old text: the content is lost when the size differs or the
// buffer is shared. An unshared buffer of the right size is reused. The size is in bytes and
// includes the terminator, which the caller writes.
char16_t *TString::AllocateBuffer(std::int32_t byteSize) {
    if (mBuffer->IsShared() || mBuffer->mByteSize != byteSize) {
        TSharedBuffer *buffer = TSharedBuffer::Allocate(byteSize);
        mBuffer->Release();
        mBuffer = buffer;
    }
    return byteSize == 0 ? nullptr : reinterpret_cast<char16_t *>(mBuffer->Bytes());
}

// Keeps the leading bytes that fit and writes no terminator. Shrinking "abc" from 8 to 6 bytes
// keeps the three letters and drops the 0 behind them.
void TString::Resize(std::int32_t byteSize) {
    if (mBuffer->mByteSize == byteSize)
        return;
    TSharedBuffer *buffer = TSharedBuffer::Allocate(byteSize);
    std::memcpy(buffer->Bytes(), mBuffer->Bytes(), static_cast<std::size_t>(std::min(byteSize, mBuffer->mByteSize)));
    mBuffer->Release();
    mBuffer = buffer;
}

// The limit is in bytes, not units, and this string keeps its size: copying "abc" into a buffer of
// 12 bytes replaces the first 8, terminator included.
void TString::CopyBytesFrom(const TString &other, std::int32_t limit) {
    const std::int32_t count = std::min({limit, other.mBuffer->mByteSize, mBuffer->mByteSize});
    if (count <= 0)
        return;
    // Take the source bytes before detaching: other may be this string.
    const TString source = other;
    // When other is this string, the reference held by source makes the buffer shared, so
    // WritableData moves to a new one and the two ranges cannot overlap.
    std::memcpy(WritableData(), source.Data(), static_cast<std::size_t>(count));
}

// Stops at the first 0 unit, while == compares the whole buffer. Equal strings still hash equally,
// as a hash table needs. For "ab": 97, then 194 ^ 98 = 160.
std::uint32_t TString::Hash() const noexcept {
    std::uint32_t hash = 0;
    for (const char16_t *unit = Data(); *unit != 0; ++unit)
        hash = (hash * 2) ^ *unit;
    return hash;
}

TString &TString::operator+=(std::u16string_view view) {
    if (view.empty())
        return *this;
    const std::int32_t length = Length();
    const auto added = static_cast<std::int32_t>(view.size());
    TString result;
    char16_t *data = result.AllocateBuffer(2 * (length + added) + 2);
    std::memcpy(data, Data(), static_cast<std::size_t>(length) * 2);
    std::memcpy(data + length, view.data(), view.size() * 2);
    data[length + added] = 0;
    // Swapping last lets the view point into this string's own buffer, which lives until result is
    // destroyed.
    Swap(result);
    return *this;
}

TString &TString::operator+=(const char *text) {
    if (text == nullptr || *text == 0)
        return *this;
    const std::int32_t length = Length();
    const auto added = static_cast<std::int32_t>(std::strlen(text));
    TString result;
    char16_t *data = result.AllocateBuffer(2 * (length + added) + 2);
    std::memcpy(data, Data(), static_cast<std::size_t>(length) * 2);
    SWidenBytes(data + length, text, static_cast<std::size_t>(added));
    data[length + added] = 0;
    Swap(result);
    return *this;
}

// A 0 unit is ignored, as it would otherwise lengthen the string by an embedded terminator.
void TString::AppendChar(char16_t unit) {
    if (unit != 0)
        *this += std::u16string_view(&unit, 1);
}

TString operator+(const TString &left, const TString &right) {
    TString result = left;
    result += right;
    return result;
}

TString operator+(const TString &left, const char *right) {
    TString result = left;
    result += right;
    return result;
}

bool TString::operator==(const char *text) const noexcept {
    if (text == nullptr)
        return IsEmpty();
    const char16_t *units = Data();
    const std::int32_t length = Length();
    for (std::int32_t i = 0; i < length; ++i) {
        // The test for 0 keeps the loop from running past the end of a shorter text, even where
        // this string has an embedded 0 unit.
        if (text[i] == 0 || units[i] != SWiden(text[i]))
            return false;
    }
    // Rejects a longer text: "abc" against "abcd" passes the loop and fails here.
    return text[length] == 0;
}

bool TString::operator<(const TString &other) const noexcept {
    const std::int32_t length = Length();
    const std::int32_t otherLength = other.Length();
    const auto shorter = static_cast<std::size_t>(std::min(length, otherLength));
    const std::size_t common = SCommonPrefix(Data(), other.Data(), shorter);
    if (common < shorter)
        return Data()[common] < other.Data()[common];
    return length < otherLength;
}

std::int32_t TString::CompareNoCase(const TString &other) const noexcept {
    // What the runtime library's wide comparison does in the "C" locale: fold A-Z only, stop at the
    // first 0 unit, answer the difference of the folded units.
    const auto fold = [](char16_t unit) -> std::int32_t {
        return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
    };
    const char16_t *a = Data();
    const char16_t *b = other.Data();
    std::int32_t difference = 0;
    do {
        difference = fold(*a) - fold(*b);
    } while (difference == 0 && *a++ != 0 && *b++ != 0);
    // With no difference and *a at 0, both strings have ended. The sign gives the order: "Ab"
    // against "aC" answers -1.
    return difference;
}

bool TString::StartsWith(const char *prefix) const noexcept {
    if (prefix == nullptr)
        return true;
    const char16_t *units = Data();
    const std::int32_t length = Length();
    for (std::int32_t i = 0; prefix[i] != 0; ++i) {
        // The length test comes first, so a prefix longer than the string fails without reading
        // behind its end.
        if (i >= length || units[i] != SWiden(prefix[i]))
            return false;
    }
    return true;
}

std::int32_t TString::FindChar(char16_t unit, std::int32_t start) const { return FindChar(unit, true, start); }

// Start is the lowest index considered in both directions; a backward search begins at the end of
// the string. In "abcab", searching backward for a with start 1 gives 3, and with start 4 gives
// -1.
std::int32_t TString::FindChar(char16_t unit, bool forward, std::int32_t start) const {
    const std::int32_t length = Length();
    if (start < 0 || start > length)
        SThrowInvalidPosition();
    const char16_t *units = Data();
    if (forward) {
        const char16_t *found = SFindUnit(units + start, static_cast<std::size_t>(length - start), unit);
        return found == nullptr ? -1 : static_cast<std::int32_t>(found - units);
    }
    for (std::int32_t i = length - 1; i >= start; --i) {
        if (units[i] == unit)
            return i;
    }
    return -1;
}

std::int32_t TString::Find(std::u16string_view text, std::int32_t start) const {
    const std::int32_t length = Length();
    if (start < 0 || start > length)
        SThrowInvalidPosition();
    if (text.empty())
        return start;
    const char16_t *units = Data();
    // The last place where the whole text still fits. Limiting the search for the first unit to it
    // keeps the memcmp below inside the string.
    const char16_t *last = units + length - static_cast<std::ptrdiff_t>(text.size());
    const std::size_t restBytes = (text.size() - 1) * 2;
    for (const char16_t *candidate = units + start; candidate <= last; ++candidate) {
        candidate = SFindUnit(candidate, static_cast<std::size_t>(last - candidate + 1), text.front());
        if (candidate == nullptr)
            return -1;
        // After a mismatch the search moves on by one unit only, so overlapping beginnings are
        // tried: "aab" is found in "aaab" at 1.
        if (std::memcmp(candidate + 1, text.data() + 1, restBytes) == 0)
            return static_cast<std::int32_t>(candidate - units);
    }
    return -1;
}

// A null text becomes the empty string, which is found at 0, so the answer is true.
bool TString::Contains(const char *text) const { return Contains(TString(text)); }

// Out-of-range arguments are clamped instead of throwing. A negative start becomes 0 without
// shortening the count, so Mid(-2, 3) gives the first three units.
TString TString::Mid(std::int32_t start, std::int32_t count) const {
    const std::int32_t length = Length();
    if (start < 0)
        start = 0;
    if (start >= length)
        return TString();
    count = std::clamp(count, 0, length - start);
    if (start == 0 && count == length)
        return *this;
    return FromUnits(Data() + start, count);
}

TString TString::SubString(std::int32_t begin, std::int32_t end) const {
    if (end < 0)
        end += Length();
    if (begin == end)
        return SEmptyString;
    // An end before begin makes the count negative, which Mid turns into an empty string. For
    // "abcde", SubString(1, -1) has end 4 and gives "bcd".
    return Mid(begin, end - begin);
}

// Removes and returns the part before the first such unit and drops the unit itself: "a,b,c"
// returns "a" and leaves "b,c". Without the unit the whole text is returned and this string
// becomes empty, so repeated calls use it up.
TString TString::SplitOff(char16_t unit) {
    const std::int32_t found = FindChar(unit, 0);
    if (found < 0) {
        TString whole;
        Swap(whole);
        return whole;
    }
    TString before = Mid(0, found);
    *this = Mid(found + 1);
    return before;
}

// Neighbouring separators give empty pieces, and so does one at the end: "a,,b," splits into "a",
// "", "b" and "". An empty separator gives the whole string as one piece.
std::vector<TString> TString::Split(const TString &separator) const {
    std::vector<TString> pieces;
    const std::int32_t length = Length();
    // The empty string has no pieces at all, not one empty piece.
    if (length == 0 || separator.IsEmpty())
        return length == 0 ? pieces : std::vector<TString>{*this};
    const std::int32_t separatorLength = separator.Length();
    std::int32_t position = 0;
    for (;;) {
        const std::int32_t found = Find(separator.View(), position);
        if (found < 0) {
            pieces.push_back(Mid(position));
            return pieces;
        }
        pieces.push_back(Mid(position, found - position));
        position = found + separatorLength;
        if (position >= length) {
            pieces.emplace_back();
            return pieces;
        }
    }
}

// Counts a separator for each item, one more than Join writes: "a" and "b" with ", " count 6
// units, though the joined text has 4.
std::int32_t TString::JoinLength(std::span<const TString> items, const TString &separator) noexcept {
    std::int32_t total = 0;
    for (const TString &item : items)
        total += item.Length() + separator.Length();
    return total;
}

TString TString::Join(std::span<const TString> items, const TString &separator) {
    if (items.empty())
        return TString();
    TStringBuilder builder(JoinLength(items, separator));
    builder.Append(items.front());
    for (std::size_t i = 1; i < items.size(); ++i) {
        builder.Append(separator);
        builder.Append(items[i]);
    }
    return builder.ToString();
}

TString TString::Trim() const {
    const std::u16string_view view = View();
    const auto first = view.find_first_not_of(kTrimSet);
    if (first == std::u16string_view::npos)
        return TString();
    // Cannot fail, since a unit outside the set was found above. For " ab " first is 1 and last is
    // 2, so two units are kept.
    const auto last = view.find_last_not_of(kTrimSet);
    if (first == 0 && last + 1 == view.size())
        return *this;
    return FromUnits(view.data() + first, static_cast<std::int32_t>(last + 1 - first));
}

TString TString::TrimRight(std::u16string_view set) const {
    const std::u16string_view view = View();
    const auto last = view.find_last_not_of(set);
    if (last == std::u16string_view::npos)
        return TString();
    if (last + 1 == view.size())
        return *this;
    return FromUnits(view.data(), static_cast<std::int32_t>(last + 1));
}

TString TString::ReplaceAll(char16_t unit, const TString &replacement) const {
    std::int32_t found = FindChar(unit, 0);
    if (found < 0)
        return *this;
    const std::int32_t length = Length();
    TStringBuilder builder(length + replacement.Length());
    std::int32_t position = 0;
    while (found >= 0) {
        builder.Append(Data() + position, found - position);
        builder.Append(replacement);
        position = found + 1;
        found = position < length ? FindChar(unit, position) : -1;
    }
    builder.Append(Data() + position, length - position);
    return builder.ToString();
}

TString TString::ReplaceAll(const TString &text, const TString &replacement) const {
    // Find reports an empty text at the position it starts from, so the loop below would never
    // advance.
    if (text.IsEmpty())
        return *this;
    std::int32_t found = Find(text.View(), 0);
    if (found < 0)
        return *this;
    const std::int32_t length = Length();
    const std::int32_t textLength = text.Length();
    TStringBuilder builder(length + replacement.Length());
    std::int32_t position = 0;
    while (found >= 0) {
        builder.Append(Data() + position, found - position);
        builder.Append(replacement);
        // Goes on behind the match, so overlapping occurrences are not replaced: "aaa" with "aa"
        // replaced by "b" gives "ba". The position is at most the length, which Find accepts.
        position = found + textLength;
        found = Find(text.View(), position);
    }
    builder.Append(Data() + position, length - position);
    return builder.ToString();
}
