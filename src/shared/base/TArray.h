#pragma once
// TArray: a typed array on the counted buffer of TString (TSharedBuffer), whose byte size counts the
// element bytes and no terminator. A null buffer is the empty array. Copies share the buffer; every
// writer goes through WritableData, which copies a shared buffer first. Elements are trivially
// copyable values (bytes, numbers): the buffer is raw memory.

#include "shared/base/FatalExit.h"
#include "shared/base/TSharedBuffer.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

template <class T> class TArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TArray() noexcept = default;
    // count elements, not initialised.
    explicit TArray(std::int32_t count) { Resize(count); }
    TArray(const T *elements, std::int32_t count) {
        Resize(count);
        if (count > 0)
            std::memcpy(mBuffer->Bytes(), elements, static_cast<std::size_t>(count) * sizeof(T));
    }
    TArray(const TArray &other) noexcept : mBuffer(other.mBuffer) {
        if (mBuffer != nullptr)
            mBuffer->AddRef();
    }
    TArray(TArray &&other) noexcept : mBuffer(std::exchange(other.mBuffer, nullptr)) {}
    ~TArray() { Clear(); }

    TArray &operator=(const TArray &other) noexcept {
        if (other.mBuffer != nullptr)
            other.mBuffer->AddRef();
        Clear();
        mBuffer = other.mBuffer;
        return *this;
    }
    TArray &operator=(TArray &&other) noexcept {
        std::swap(mBuffer, other.mBuffer);
        return *this;
    }

    std::int32_t Size() const noexcept {
        return mBuffer == nullptr ? 0 : mBuffer->mByteSize / static_cast<std::int32_t>(sizeof(T));
    }
    bool IsEmpty() const noexcept { return Size() == 0; }
    const T *Data() const noexcept {
        return mBuffer == nullptr ? nullptr : reinterpret_cast<const T *>(mBuffer->Bytes());
    }
    const T &operator[](std::int32_t index) const noexcept { return Data()[index]; }

    // The elements for writing; a shared buffer is copied first.
    T *WritableData() {
        if (mBuffer == nullptr)
            return nullptr;
        if (mBuffer->IsShared()) {
            TSharedBuffer *copy = TSharedBuffer::Allocate(mBuffer->mByteSize);
            std::memcpy(copy->Bytes(), mBuffer->Bytes(), static_cast<std::size_t>(mBuffer->mByteSize));
            mBuffer->Release();
            mBuffer = copy;
        }
        return reinterpret_cast<T *>(mBuffer->Bytes());
    }

    // Keeps the first min(old, new) elements; new elements are not initialised. 0 (or less) empties.
    void Resize(std::int32_t count) {
        if (count <= 0) {
            Clear();
            return;
        }
        if (count == Size() && !mBuffer->IsShared())
            return;
        // A count whose bytes do not fit the buffer's 32-bit size would wrap to a small buffer that
        // the callers then write past: that is an allocation that cannot be made.
        const std::int64_t wideByteSize = static_cast<std::int64_t>(count) * static_cast<std::int64_t>(sizeof(T));
        if (wideByteSize > INT32_MAX)
            SFatalOutOfMemory();
        const std::int32_t byteSize = static_cast<std::int32_t>(wideByteSize);
        TSharedBuffer *resized = TSharedBuffer::Allocate(byteSize);
        if (mBuffer != nullptr) {
            const std::int32_t kept = mBuffer->mByteSize < byteSize ? mBuffer->mByteSize : byteSize;
            std::memcpy(resized->Bytes(), mBuffer->Bytes(), static_cast<std::size_t>(kept));
            mBuffer->Release();
        }
        mBuffer = resized;
    }

    void Clear() noexcept {
        if (mBuffer != nullptr) {
            mBuffer->Release();
            mBuffer = nullptr;
        }
    }

private:
    TSharedBuffer *mBuffer = nullptr;
};

static_assert(sizeof(TArray<std::uint8_t>) == sizeof(void *));
