/*
 * Maps a window of the inner device onto positions from 0 to the length. No position of its own is
 * stored: the inner device's cursor is the shared state, so moving that device elsewhere moves
 * this one too. Open seeks to the window's start, and reads are then clipped to what is left.
 */
#include "streams/TStreamDeviceSection.h"

#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"

TStreamDeviceSection::TStreamDeviceSection(TPtr<AStreamDevice> inner, std::int64_t start, std::int64_t length)
    : mInner(std::move(inner)), mStart(start), mLength(length) {}

void TStreamDeviceSection::Open(std::int32_t mode) {
    mInner->Open(mode);
    SetPosition(0);
}

void TStreamDeviceSection::Close() {
    EndWriteBufferBeforeClose();
    mInner->Close();
}

void TStreamDeviceSection::SetPosition(std::int64_t position) {
    if (position < 0 || position > mLength)
        throw TException(NTexts::AFile::sErrorSeek, mInner->PathText());
    mInner->SetPosition(mStart + position);
}

bool TStreamDeviceSection::RawRead(void *buffer, std::int32_t length, std::int32_t *count) {
    std::int64_t n = length > 0 ? length : 0;
    const std::int64_t left = mLength - GetPosition();
    // With length 100 and position 90, a request for 20 bytes shrinks to 10 if the caller passed a
    // count; without one it throws, since the caller could not learn of the short read.
    if (n > left) {
        if (count == nullptr)
            throw TException(NTexts::AFile::sErrorRead);
        n = left > 0 ? left : 0;
    }
    return mInner->Read(buffer, static_cast<std::int32_t>(n), count);
}

void TStreamDeviceSection::RawWrite(const void *, std::int32_t) {
    throw TException(NTexts::AFile::sErrorWrite, mInner->PathText());
}
