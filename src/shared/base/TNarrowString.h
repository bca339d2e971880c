#pragma once
// TNarrowString: the 8-bit counterpart of TString, with the same counted buffer; the byte size counts
// the terminating 0 byte, so Data() is always a 0-terminated byte string. It carries UTF-8 (and the
// system's 8-bit code page, which is UTF-8 here) out of the framework.

#include "shared/base/TSharedBuffer.h"

#include <cstdint>
#include <string_view>

struct TEmptyNarrowStringBuffer {
    TSharedBuffer mHeader;
    char mTerminator;
};
extern constinit TEmptyNarrowStringBuffer sEmptyNarrowStringBuffer;

class TNarrowString {
public:
    constexpr TNarrowString() noexcept : mBuffer(&sEmptyNarrowStringBuffer.mHeader) {}
    // A copy of the bytes with a 0 byte behind them.
    explicit TNarrowString(std::string_view bytes);
    TNarrowString(const TNarrowString &other) noexcept : mBuffer(other.mBuffer) { mBuffer->AddRef(); }
    TNarrowString(TNarrowString &&other) noexcept : mBuffer(other.mBuffer) {
        other.mBuffer = &sEmptyNarrowStringBuffer.mHeader;
    }
    ~TNarrowString() { mBuffer->Release(); }
    TNarrowString &operator=(const TNarrowString &other) noexcept {
        other.mBuffer->AddRef();
        mBuffer->Release();
        mBuffer = other.mBuffer;
        return *this;
    }
    TNarrowString &operator=(TNarrowString &&other) noexcept {
        TSharedBuffer *buffer = mBuffer;
        mBuffer = other.mBuffer;
        other.mBuffer = buffer;
        return *this;
    }

    const char *Data() const noexcept { return reinterpret_cast<const char *>(mBuffer->Bytes()); }
    std::int32_t ByteSize() const noexcept { return mBuffer->mByteSize; }
    std::int32_t Length() const noexcept { return mBuffer->mByteSize - 1; }
    std::string_view View() const noexcept { return {Data(), static_cast<std::size_t>(Length())}; }

private:
    TSharedBuffer *mBuffer;
};

static_assert(sizeof(TNarrowString) == sizeof(void *));
