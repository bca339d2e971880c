/*
 * Assembles UTF-16 text in one buffer that grows by doubling. The appending methods go through
 * WriteAt or AppendChar, which call Reserve, write behind the current end and then move mLength
 * forward. Reserve is where buffers are allocated and replaced, so a pointer into the builder has
 * to be fetched again after a call that may grow it. mBuffer stays null until units are reserved,
 * and several methods test for that.
 */
#include "shared/base/TStringBuilder.h"

#include "shared/base/FatalExit.h"
#include "shared/base/TString.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

TStringBuilder::TStringBuilder(std::int32_t capacity) { Reserve(capacity); }

TStringBuilder::TStringBuilder(const TString &text) {
    const std::int32_t length = text.Length();
    Reserve(std::max(length, 0));
    Append(text.Data(), length);
}

TStringBuilder::TStringBuilder(const TStringBuilder &other) {
    if (other.mBuffer != nullptr) {
        Reserve(other.Capacity());
        std::memcpy(Units(), other.mBuffer->Bytes(), static_cast<std::size_t>(other.mLength) * 2);
    }
    mLength = other.mLength;
}

TStringBuilder::TStringBuilder(TStringBuilder &&other) noexcept : mBuffer(other.mBuffer), mLength(other.mLength) {
    other.mBuffer = nullptr;
    other.mLength = 0;
}

TStringBuilder &TStringBuilder::operator=(const TStringBuilder &other) {
    if (this != &other) {
        TStringBuilder copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Swapping hands this builder's old buffer to the other one, whose destructor releases it. The
// copy assignment above relies on that: its temporary leaves with the old contents.
TStringBuilder &TStringBuilder::operator=(TStringBuilder &&other) noexcept {
    std::swap(mBuffer, other.mBuffer);
    std::swap(mLength, other.mLength);
    return *this;
}

TStringBuilder::~TStringBuilder() {
    if (mBuffer != nullptr)
        mBuffer->Release();
}

void TStringBuilder::Reserve(std::int32_t count) {
    const std::int32_t capacity = Capacity();
    if (capacity >= count)
        return;
    // 64 bits keep the doubling from overflowing. A first request for 40 units goes from 32 to 64;
    // a later request for 65 gives 128.
    std::int64_t grown = capacity == 0 ? 32 : capacity;
    while (grown < count)
        grown *= 2;
    // The byte size is an int32: a text that large cannot be held, which is what exhausted memory means here.
    if (grown * 2 > 0x7fffffff - TSharedBuffer::kHeaderSize)
        SFatalOutOfMemory();
    const auto byteSize = static_cast<std::int32_t>(grown * 2);
    TSharedBuffer *buffer = TSharedBuffer::Allocate(byteSize);
    // The whole old capacity is copied, not just mLength units, because WriteAt can have put units
    // behind mLength that the caller has yet to count.
    if (mBuffer != nullptr) {
        std::memcpy(buffer->Bytes(), mBuffer->Bytes(),
                    static_cast<std::size_t>(std::min({0x7ffffffe, mBuffer->mByteSize, byteSize})));
        mBuffer->Release();
    }
    mBuffer = buffer;
}

std::int32_t TStringBuilder::WriteAt(std::int32_t position, const char16_t *units, std::int32_t count) {
    if (count < 0)
        count = static_cast<std::int32_t>(std::char_traits<char16_t>::length(units));
    if (count <= 0)
        return position + count;
    // Units taken from this builder itself must survive the growth of its buffer.
    TSharedBuffer *source = nullptr;
    if (mBuffer != nullptr && units >= Units() && units < Units() + Capacity()) {
        source = mBuffer;
        source->AddRef();
    }
    Reserve(position + count);
    std::memmove(Units() + position, units, static_cast<std::size_t>(count) * 2);
    if (source != nullptr)
        source->Release();
    return position + count;
}

std::int32_t TStringBuilder::WriteAt(std::int32_t position, const char *text) {
    const auto count = static_cast<std::int32_t>(std::strlen(text));
    if (count == 0)
        return position;
    Reserve(position + count);
    char16_t *target = Units() + position;
    for (std::int32_t i = 0; i < count; ++i)
        target[i] = static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(text[i])));
    return position + count;
}

void TStringBuilder::Append(const TString &text) { mLength = WriteAt(mLength, text.Data(), text.Length()); }

void TStringBuilder::AppendChar(char16_t unit) {
    Reserve(mLength + 1);
    Units()[mLength] = unit;
    ++mLength;
}

void TStringBuilder::AppendNumber(std::int32_t value) {
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room in
    // 16. It writes no terminating 0, hence the explicit count below.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    char16_t units[16];
    const auto count = static_cast<std::int32_t>(end - digits);
    std::copy(digits, end, units);
    Append(units, count);
}

void TStringBuilder::Assign(const char16_t *units, std::int32_t count) {
    if (count <= 0 && mBuffer == nullptr)
        return;
    // A count within the capacity leaves the buffer in place, so units may point into this builder
    // and memmove copes with the overlap. A negative count empties the builder here, whereas
    // WriteAt would measure the input.
    Reserve(std::max(count, Capacity()));
    if (count > 0)
        std::memmove(Units(), units, static_cast<std::size_t>(count) * 2);
    mLength = std::max(count, 0);
}

TString TStringBuilder::ToString() const {
    if (mBuffer == nullptr || Capacity() <= 0)
        return TString();
    return TString(reinterpret_cast<const char16_t *>(mBuffer->Bytes()), mLength);
}

bool TStringBuilder::Equals(const TString &text) const noexcept {
    if (text.Length() != mLength)
        return false;
    // A length of 0 is settled first, since mBuffer may be null then.
    return mLength == 0 || std::memcmp(mBuffer->Bytes(), text.Data(), static_cast<std::size_t>(mLength) * 2) == 0;
}
