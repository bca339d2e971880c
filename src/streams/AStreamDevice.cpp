#include "streams/AStreamDevice.h"

#include "shared/base/AAllocatable.h"
#include "shared/base/FatalExit.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 9;

} // namespace

// ---------------------------------------------------------------------------------------------------
// Write buffer

TStreamDeviceWriteBuffer::TStreamDeviceWriteBuffer(AStreamDevice *device, std::int32_t level)
    : mCompress(level != 0), mDevice(device) {
    level = SZlibLevel(level);
    if (mCompress) {
        // zlib's own allocator: the stream's internal blocks are no framework memory.
        const int result = deflateInit2(&mStream, level, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
        if (result == Z_MEM_ERROR)
            SFatalOutOfMemory();
        if (result != Z_OK) {
            // No stream to end: the destructor must not call deflateEnd.
            mCompress = false;
            ThrowCompressionError();
        }
    }
    mBuffer = static_cast<std::uint8_t *>(AAllocatable::operator new(static_cast<std::size_t>(mSize)));
}

TStreamDeviceWriteBuffer::~TStreamDeviceWriteBuffer() {
    AAllocatable::operator delete(mBuffer, static_cast<std::size_t>(mSize));
    if (mCompress)
        deflateEnd(&mStream);
}

void TStreamDeviceWriteBuffer::ThrowCompressionError() const {
    throw TException(NTexts::AFile::sErrorCompression, mDevice != nullptr ? mDevice->PathText() : TString());
}

void TStreamDeviceWriteBuffer::Write(const void *bytes, std::int32_t length) {
    if (length <= 0)
        return;
    if (!mCompress) {
        const auto *source = static_cast<const std::uint8_t *>(bytes);
        while (length > 0) {
            const std::int32_t piece = std::min(length, mSize - mFill);
            std::memcpy(mBuffer + mFill, source, static_cast<std::size_t>(piece));
            mFill += piece;
            source += piece;
            length -= piece;
            if (mFill == mSize) {
                mDevice->RawWrite(mBuffer, mSize);
                mFill = 0;
            }
        }
        return;
    }
    // zlib does not write through next_in; the cast only meets its interface.
    mStream.next_in = static_cast<Bytef *>(const_cast<void *>(bytes));
    mStream.avail_in = static_cast<uInt>(length);
    while (mStream.avail_in > 0)
        Deflate(Z_NO_FLUSH);
}

// One deflate call into the free part of the block; a full block goes to the device.
int TStreamDeviceWriteBuffer::Deflate(int flush) {
    mStream.next_out = mBuffer + mFill;
    mStream.avail_out = static_cast<uInt>(mSize - mFill);
    const int result = deflate(&mStream, flush);
    mFill = mSize - static_cast<std::int32_t>(mStream.avail_out);
    // Z_BUF_ERROR only says that no progress was possible, which the loops of the callers rule out
    // for anything but a full block; every other result than these means the output is broken.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        ThrowCompressionError();
    if (mFill == mSize) {
        mDevice->RawWrite(mBuffer, mSize);
        mFill = 0;
    }
    return result;
}

void TStreamDeviceWriteBuffer::Finish() {
    if (mCompress) {
        mStream.next_in = nullptr;
        mStream.avail_in = 0;
        // Until the gzip trailer is out; a block that fills up meanwhile goes to the device.
        while (Deflate(Z_FINISH) != Z_STREAM_END) {
        }
    }
    WriteOut();
}

void TStreamDeviceWriteBuffer::WriteOut() {
    if (mFill > 0) {
        mDevice->RawWrite(mBuffer, mFill);
        mFill = 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// Device

AStreamDevice::~AStreamDevice() = default;

std::int64_t AStreamDevice::GetBytesLeft() {
    const std::int64_t size = GetSize();
    const std::int64_t position = GetPosition();
    // A file whose size the system cannot give answers -1.
    if (size < 0 || position < 0)
        return kUnknownSize;
    return size > position ? size - position : 0;
}

bool AStreamDevice::Read(void *buffer, std::int32_t length, std::int32_t *count) {
    if (!RawRead(buffer, length, count))
        return false;
    if (!mDescrambleKey.IsEmpty()) {
        const std::int32_t n = count != nullptr ? *count : length;
        if (n > 0) {
            auto *bytes = static_cast<std::uint8_t *>(buffer);
            SDescrambleBytes(mDescrambleKey, bytes, bytes, n, Tell() - n);
        }
    }
    return true;
}

void AStreamDevice::Write(const void *bytes, std::int32_t length) {
    if (mWriteBuffer)
        mWriteBuffer->Write(bytes, length);
    else
        RawWrite(bytes, length);
}

void AStreamDevice::BeginWriteBuffer(std::int32_t level) {
    EndWriteBuffer();
    mWriteBuffer = TPtr<TStreamDeviceWriteBuffer>(new TStreamDeviceWriteBuffer(this, level));
}

void AStreamDevice::EndWriteBuffer() {
    if (!mWriteBuffer)
        return;
    mWriteBuffer->Finish();
    mWriteBuffer = nullptr;
}

void AStreamDevice::EndWriteBufferBeforeClose() { EndWriteBuffer(); }

void AStreamDevice::WriteUtf8Bom() {
    static constexpr std::uint8_t kBom[] = {0xEF, 0xBB, 0xBF};
    Write(kBom, 3);
}

void AStreamDevice::WriteUtf16Bom(bool bigEndian) {
    static constexpr std::uint8_t kLittle[] = {0xFF, 0xFE};
    static constexpr std::uint8_t kBig[] = {0xFE, 0xFF};
    Write(bigEndian ? kBig : kLittle, 2);
}

TString AStreamDevice::PathText() { return TString::FromUtf8(zorvant::filesystem::to_display_utf8(GetPath())); }

// ---------------------------------------------------------------------------------------------------
// Helpers

TStreamPositionGuard::TStreamPositionGuard(AStreamDevice *device) : mDevice(device) {
    if (mDevice != nullptr)
        mPosition = mDevice->GetPosition();
}

TStreamPositionGuard::~TStreamPositionGuard() {
    if (mDevice != nullptr) {
        // A destructor that throws while an exception unwinds ends the process; a failed restore
        // during unwinding is dropped in favour of the exception already on its way.
        try {
            mDevice->SetPosition(mPosition);
        } catch (...) {
        }
    }
}

std::int32_t SZlibLevel(std::int32_t level) { return level == -1 ? 6 : level; }

bool SHasUtf8Bom(const void *bytes, std::int32_t length) {
    const auto *b = static_cast<const std::uint8_t *>(bytes);
    return length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
}

void SDescrambleBytes(const TArray<std::uint8_t> &key, const std::uint8_t *source, std::uint8_t *destination,
                      std::int32_t length, std::int64_t startPosition) {
    const std::int32_t keySize = key.Size();
    for (std::int32_t i = 0; i < length; ++i) {
        const std::uint8_t byte = source[i];
        if (keySize == 0) {
            destination[i] = byte;
            continue;
        }
        // The key repeats along the stream, so a byte's key depends on its place alone.
        const std::int64_t position = startPosition + i;
        const std::uint8_t keyByte = key[static_cast<std::int32_t>(((position % keySize) + keySize) % keySize)];
        destination[i] = (byte == 0 || byte == keyByte) ? byte : static_cast<std::uint8_t>(byte ^ keyByte);
    }
}

const std::string &SCrLfString() {
    static const std::string crLf = "\r\n";
    return crLf;
}
