#include "streams/LRawMemory.h"

#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "streams/SMakeUnloggedException.h"

#include <cstring>

void AMemoryBase::Open(std::int32_t mode) {
    mOpenMode = mode;
    mOpen = true;
    mPosition = 0;
}

void AMemoryBase::Close() {
    EndWriteBufferBeforeClose();
    mOpen = false;
}

bool AMemoryBase::RawRead(void *buffer, std::int32_t length, std::int32_t *count) {
    std::int64_t n = length > 0 ? length : 0;
    const auto size = static_cast<std::uint64_t>(GetSize());
    // A position before the start is past every end: reading there would read before the data.
    const bool pastEnd = mPosition < 0 || static_cast<std::uint64_t>(mPosition) > size ||
                         static_cast<std::uint64_t>(n) > size - static_cast<std::uint64_t>(mPosition);
    if (pastEnd) {
        if (count == nullptr || mPosition < 0) {
            if (mQuietEndOfData)
                throw SMakeUnloggedException(NTexts::AMemoryBase::sErrorRead);
            throw TException(NTexts::AMemoryBase::sErrorRead);
        }
        // What is left; a position past the end gives a negative count and reads nothing.
        const std::int64_t left = static_cast<std::int64_t>(size) - mPosition;
        n = left < INT32_MIN ? INT32_MIN : left;
    }
    if (n > 0) {
        ReadAt(static_cast<std::int32_t>(n), buffer);
        mPosition += n;
    }
    if (count != nullptr)
        *count = static_cast<std::int32_t>(n);
    return true;
}

void AMemoryBase::RawWrite(const void *bytes, std::int32_t length) {
    if (length > 0) {
        WriteAt(length, bytes);
        mPosition += length;
    }
}

TPtr<LRawMemory> LRawMemory::Create() { return TPtr<LRawMemory>(new LRawMemory()); }

void LRawMemory::SetBufferAndFlag(void *data, std::uint64_t size, bool flag) {
    mData = static_cast<std::uint8_t *>(data);
    mSize = size;
    mBufferFlag = flag;
}

bool LRawMemory::Fits(std::int32_t length) const {
    // Without data nothing fits, whatever the bound says: after Reset the size is unbounded but
    // there is no buffer to read or write.
    if (mData == nullptr || mPosition < 0 || length < 0)
        return false;
    const auto position = static_cast<std::uint64_t>(mPosition);
    return position <= mSize && static_cast<std::uint64_t>(length) <= mSize - position;
}

void LRawMemory::ReadAt(std::int32_t length, void *destination) {
    if (length == 0)
        return;
    if (!Fits(length))
        throw TException(TText("Reading past end-of-data"));
    std::memcpy(destination, mData + mPosition, static_cast<std::size_t>(length));
}

void LRawMemory::WriteAt(std::int32_t length, const void *source) {
    if (length == 0)
        return;
    if (!Fits(length))
        throw TException(TText("Writing past end-of-data"));
    std::memcpy(mData + mPosition, source, static_cast<std::size_t>(length));
}
