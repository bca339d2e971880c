#pragma once
// TString: the framework's reference-counted, copy-on-write string of UTF-16 units. One pointer wide;
// the pointer always refers to a buffer (the process-wide empty one for an empty string), so reading a
// string never tests for null. Copies share the buffer; every writer either builds a new buffer or
// detaches through WritableData first.
//
// Conversions to and from other encodings and numbers are declared here and defined in
// StringConversions.cpp, with every other operation that goes through the Unicode library.

#include "shared/base/TSharedBuffer.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TNarrowString;

// The immortal empty buffer: the header and one 0 unit, in static storage.
struct TEmptyStringBuffer {
    TSharedBuffer mHeader;
    char16_t mTerminator;
};
extern constinit TEmptyStringBuffer sEmptyStringBuffer;

class TString {
public:
    // Stands for "up to the end" wherever an operation takes a unit count.
    static constexpr std::int32_t kToEnd = 0x3fffffff;

    constexpr TString() noexcept : mBuffer(&sEmptyStringBuffer.mHeader) {}
    TString(const TString &other) noexcept : mBuffer(other.mBuffer) { mBuffer->AddRef(); }
    // The source is left as the empty string rather than without a buffer, so a moved-from string
    // stays usable.
    TString(TString &&other) noexcept : mBuffer(other.mBuffer) { other.mBuffer = &sEmptyStringBuffer.mHeader; }
    ~TString() { mBuffer->Release(); }

    TString &operator=(const TString &other) noexcept {
        Assign(other);
        return *this;
    }
    TString &operator=(TString &&other) noexcept {
        MoveAssign(other);
        return *this;
    }
    void Assign(const TString &other) noexcept {
        other.mBuffer->AddRef();
        mBuffer->Release();
        mBuffer = other.mBuffer;
    }
    void MoveAssign(TString &other) noexcept { Swap(other); }
    void Swap(TString &other) noexcept {
        TSharedBuffer *buffer = mBuffer;
        mBuffer = other.mBuffer;
        other.mBuffer = buffer;
    }

    // 8-bit texts are widened byte by byte with sign extension; callers pass 7-bit ASCII.
    TString(const char *text);
    TString(const char *text, std::int32_t byteCount);
    TString(const char16_t *text);
    // At most count units, ending at the first 0 unit.
    TString(const char16_t *text, std::int32_t count);
    TString(std::u16string_view view);
    // Keeps the length of the std::u16string; units behind an embedded 0 unit come out as 0.
    TString(const std::u16string &text);

    std::int32_t Length() const noexcept { return mBuffer->mByteSize / 2 - 1; }
    std::int32_t ByteSize() const noexcept { return mBuffer->mByteSize; }
    bool IsEmpty() const noexcept { return mBuffer->mByteSize <= 2; }
    const char16_t *Data() const noexcept { return reinterpret_cast<const char16_t *>(mBuffer->Bytes()); }
    char16_t At(std::int32_t index) const noexcept { return Data()[index]; }
    std::u16string_view View() const noexcept { return {Data(), static_cast<std::size_t>(Length())}; }

    char16_t *WritableData();
    char16_t *AllocateBuffer(std::int32_t byteSize);
    void Resize(std::int32_t byteSize);
    void CopyBytesFrom(const TString &other, std::int32_t limit);
    std::uint32_t Hash() const noexcept;

    // Concatenation.
    TString &operator+=(std::u16string_view view);
    TString &operator+=(const TString &other) { return *this += other.View(); }
    TString &operator+=(const char16_t *text) { return *this += std::u16string_view(text); }
    TString &operator+=(const char *text);
    void AppendChar(char16_t unit);
    void AppendInt(std::int32_t value);
    void AppendInt64(std::int64_t value);
    void AppendUInt64(std::uint64_t value);
    void AppendDouble(double value);

    // Comparison.
    bool Equals(std::u16string_view view) const noexcept { return View() == view; }
    bool operator==(const TString &other) const noexcept {
        return mBuffer == other.mBuffer || (mBuffer->mByteSize == other.mBuffer->mByteSize &&
                                            std::memcmp(mBuffer->Bytes(), other.mBuffer->Bytes(),
                                                        static_cast<std::size_t>(mBuffer->mByteSize)) == 0);
    }
    bool operator==(const char *text) const noexcept;
    // Code-unit order, a prefix before the longer string.
    bool operator<(const TString &other) const noexcept;
    bool operator>(const TString &other) const noexcept { return other < *this; }
    bool operator<=(const TString &other) const noexcept { return !(other < *this); }
    bool operator>=(const TString &other) const noexcept { return !(*this < other); }
    // Case-insensitive in the "C" locale: only A-Z fold; compares up to the first 0 unit.
    std::int32_t CompareNoCase(const TString &other) const noexcept;
    bool EqualsNoCase(const TString &other) const noexcept { return CompareNoCase(other) == 0; }
    // Natural order: digit runs by value, other code points by their lower-case mapping.
    std::int32_t CompareLogical(const TString &other) const noexcept;
    bool LessLogical(const TString &other) const noexcept { return CompareLogical(other) < 0; }
    bool StartsWith(const TString &prefix) const noexcept { return View().starts_with(prefix.View()); }
    bool StartsWith(const char *prefix) const noexcept;
    bool EndsWith(const TString &suffix) const noexcept { return View().ends_with(suffix.View()); }
    bool EndsWith(std::u16string_view suffix) const noexcept { return View().ends_with(suffix); }
    bool EndsWith(const char16_t *suffix) const noexcept { return View().ends_with(suffix); }

    // Search. A start above the length throws std::out_of_range ("invalid string_view position").
    std::int32_t FindChar(char16_t unit, std::int32_t start = 0) const;
    std::int32_t FindChar(char16_t unit, bool forward, std::int32_t start) const;
    // The start comes after the direction; this catches the swapped order, which would otherwise
    // convert silently.
    std::int32_t FindChar(char16_t unit, std::int32_t start, bool forward) const = delete;
    std::int32_t Find(std::u16string_view text, std::int32_t start = 0) const;
    std::int32_t Find(const TString &text, std::int32_t start = 0) const { return Find(text.View(), start); }
    std::int32_t Find(const char16_t *text, std::int32_t start = 0) const {
        return Find(std::u16string_view(text), start);
    }
    bool Contains(const TString &text) const { return Find(text.View(), 0) != -1; }
    bool Contains(const char *text) const;

    // Parts of a string.
    TString Mid(std::int32_t start, std::int32_t count = kToEnd) const;
    // The units [begin, end); a negative end counts from the length.
    TString SubString(std::int32_t begin, std::int32_t end) const;
    TString SplitOff(char16_t unit);
    std::vector<TString> Split(const TString &separator) const;
    static std::int32_t JoinLength(std::span<const TString> items, const TString &separator) noexcept;
    static TString Join(std::span<const TString> items, const TString &separator);
    static TString Join(std::span<const TString> items) { return Join(items, TString()); }
    TString Trim() const;
    TString TrimRight(std::u16string_view set) const;
    TString Replace(char16_t unit, const TString &replacement) const { return ReplaceAll(unit, replacement); }
    TString ReplaceAll(char16_t unit, const TString &replacement) const;
    // Every occurrence of the text, left to right; the replacement is not searched again.
    TString ReplaceAll(const TString &text, const TString &replacement) const;
    TString ToLower() const;
    TString ToUpper() const;

    // UTF-8. Decoding never fails: ill-formed input becomes U+FFFD; the result ends at the first
    // decoded 0 unit.
    static TString FromUtf8(const char *bytes, std::int32_t byteCount);
    static TString FromUtf8(const char *text);
    static TString FromUtf8(const std::string &text);
    static TString FromUtf8(std::string_view text);
    std::string ToStdString() const;
    TNarrowString ToUtf8() const;

    // UTF-32 and the same-length UTF-16 copy.
    std::u32string ToUtf32() const;
    static TString FromUtf32(std::u32string_view text);
    std::u16string ToWString() const;

    // The 8-bit code page of the system, which is UTF-8 on this platform.
    static TString FromAnsi(const char *bytes, std::int32_t byteCount);
    static TString FromAnsi(const char *text);
    TNarrowString ToAnsi() const;
    bool ToAnsiBuffer(char *buffer, std::int32_t byteCount) const;

    // Numbers to text, always in the "C" locale.
    static TString FromFormat(const char *format, std::int32_t value);
    static TString FromInt(std::int32_t value);
    static TString FromHexDigits(std::uint32_t value);
    static TString FromInt64(std::int64_t value);
    static TString FromUInt64(std::uint64_t value);
    static TString FromDoubleG(double value);
    static TString FromFloatG(float value);
    static TString FromHex(std::uint32_t value);
    static TString FromInt4(std::int32_t value);
    // The shortest readable text of the value: 17 significant decimals, trailing zeros cut.
    static TString FromDouble(double value);
    static TString FromFloat(float value);
    static TString HexOfBytes(std::span<const std::uint8_t> bytes);

    // Text to numbers. The flag, when asked for, tells whether the whole text was a number.
    std::int32_t ToInt(bool *valid = nullptr) const noexcept;
    std::int64_t ToInt64(bool *valid = nullptr) const noexcept;
    std::uint64_t ToUInt64() const noexcept;
    // The largest double when nothing could be read.
    double ToDouble(bool *valid = nullptr) const noexcept;
    float ToFloat() const noexcept;

private:
    explicit TString(TSharedBuffer *buffer) noexcept : mBuffer(buffer) {}
    static TString FromUnits(const char16_t *units, std::int32_t count);
    static TString FromAsciiBytes(const char *bytes, std::size_t count);

    TSharedBuffer *mBuffer;

    friend class TStringBuilder;
};

static_assert(sizeof(TString) == sizeof(void *));

TString operator+(const TString &left, const TString &right);
TString operator+(const TString &left, const char *right);

// The process-wide empty string, for text arguments that are not needed.
extern const TString SEmptyString;

template <> struct std::hash<TString> {
    std::size_t operator()(const TString &text) const noexcept { return text.Hash(); }
};
