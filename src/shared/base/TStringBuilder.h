#pragma once
// TStringBuilder: UTF-16 units assembled in a growable buffer and handed over as a TString. The buffer
// has the TString header but no terminating unit; its byte size is the capacity, which is 0 or 32
// units doubled as often as needed, so appending stays amortised linear.

#include "shared/base/TSharedBuffer.h"

#include <cstdint>

class TString;

class TStringBuilder {
public:
    TStringBuilder() noexcept = default;
    explicit TStringBuilder(std::int32_t capacity);
    explicit TStringBuilder(const TString &text);
    TStringBuilder(const TStringBuilder &other);
    TStringBuilder(TStringBuilder &&other) noexcept;
    TStringBuilder &operator=(const TStringBuilder &other);
    TStringBuilder &operator=(TStringBuilder &&other) noexcept;
    ~TStringBuilder();

    void Reserve(std::int32_t count);

    // Writes count units at a position (a negative count: up to the first 0 unit of the input) and
    // answers the position behind them. The length is left to the caller.
    std::int32_t WriteAt(std::int32_t position, const char16_t *units, std::int32_t count);
    // Writes a 0-terminated 8-bit text, each byte widened to one unit.
    std::int32_t WriteAt(std::int32_t position, const char *text);

    void Append(const char16_t *units, std::int32_t count) { mLength = WriteAt(mLength, units, count); }
    void Append(const TString &text);
    void Append(const char *text) { mLength = WriteAt(mLength, text); }
    void AppendChar(char16_t unit);
    void AppendNumber(std::int32_t value);
    void Assign(const char16_t *units, std::int32_t count);

    // A new string of the first Length() units, ending at an embedded 0 unit; the builder keeps its
    // contents.
    TString ToString() const;
    bool Equals(const TString &text) const noexcept;

    std::int32_t Length() const noexcept { return mLength; }
    std::int32_t Capacity() const noexcept { return mBuffer == nullptr ? 0 : mBuffer->mByteSize / 2; }
    const char16_t *Data() const noexcept {
        return mLength == 0 ? nullptr : reinterpret_cast<const char16_t *>(mBuffer->Bytes());
    }
    void Clear() noexcept { mLength = 0; }
    void RemoveLast() noexcept { --mLength; }

private:
    char16_t *Units() noexcept { return reinterpret_cast<char16_t *>(mBuffer->Bytes()); }

    TSharedBuffer *mBuffer = nullptr;
    std::int32_t mLength = 0;
};
