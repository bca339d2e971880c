#pragma once
// AStreamDevice: the byte source and sink under every reader and writer of the framework (document
// streams, text writers, whole-file functions). Concrete devices (the file device LFile, the memory
// devices, the gzip file device) implement the raw operations; this base adds reading with the
// optional descrambling step, writing through an optional 1 MiB write buffer that can deflate into a
// gzip member, and the byte-order marks.
//
// Devices are framework objects: counted, used on one thread, released through TPtr or TOwnerPtr.
// Failures are TExceptions raised by the concrete devices; the base operations pass them on.

#include "shared/base/TArray.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <zlib.h>

#include <cstdint>
#include <string>

class AStreamDevice;

// The output block between BeginWriteBuffer and EndWriteBuffer. Full blocks go to the device's
// RawWrite; compressed output is deflated straight into the same block.
class TStreamDeviceWriteBuffer : public TForgetable {
public:
    static constexpr std::int32_t kBlockSize = 0x100000;

    // level 0 buffers without compression, 1 to 9 deflate into one gzip member; -1 is level 6. A
    // level zlib refuses throws sErrorCompression.
    TStreamDeviceWriteBuffer(AStreamDevice *device, std::int32_t level);
    ~TStreamDeviceWriteBuffer() override;

    void Write(const void *bytes, std::int32_t length);
    // Ends the gzip member (when compressing) and writes out what the block holds.
    void Finish();
    // RawWrite of the bytes the block holds; no deflate call.
    void WriteOut();

    bool IsCompressing() const { return mCompress; }
    std::int32_t GetFill() const { return mFill; }

private:
    int Deflate(int flush);
    [[noreturn]] void ThrowCompressionError() const;

    std::uint8_t *mBuffer = nullptr;
    std::int32_t mSize = kBlockSize;
    std::int32_t mFill = 0;
    bool mCompress = false;
    z_stream mStream{};
    // Not counted: the device owns the buffer, not the reverse.
    AStreamDevice *mDevice = nullptr;
};

class AStreamDevice : public TForgetable {
public:
    enum : std::int32_t { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2 };
    // What GetSize answers when the size is unknown.
    static constexpr std::int64_t kUnknownSize = -2147483648LL;

    AStreamDevice() = default;
    AStreamDevice(const AStreamDevice &) = delete;
    AStreamDevice &operator=(const AStreamDevice &) = delete;
    ~AStreamDevice() override;

    virtual bool IsReadable() = 0;
    virtual bool IsWritable() = 0;
    virtual std::int64_t GetPosition() = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    virtual bool IsUsable() = 0;
    virtual std::int64_t Tell() { return GetPosition(); }
    virtual bool IsSeekable() { return false; }
    virtual std::int64_t GetSize() { return kUnknownSize; }
    // The bytes between the position and the end, for readers that check a stored count against what
    // can still come; kUnknownSize when the device cannot tell.
    virtual std::int64_t GetBytesLeft();
    virtual void Open(std::int32_t mode) = 0;
    // Every device's Close first ends a write buffer that is still attached (EndWriteBuffer), so that
    // no buffered byte is lost and no file is committed without them.
    virtual void Close() = 0;
    virtual zorvant::filesystem::path GetPath() = 0;
    virtual void Flush() {}
    // Reads up to length bytes. With a count the number read is stored and only hard errors are
    // reported; without one a short read throws.
    virtual bool RawRead(void *buffer, std::int32_t length, std::int32_t *count) = 0;
    // Writes all bytes or throws.
    virtual void RawWrite(const void *bytes, std::int32_t length) = 0;

    // RawRead, then the descrambling step when a key is attached; false from RawRead returns at once.
    bool Read(void *buffer, std::int32_t length, std::int32_t *count = nullptr);
    // Into the write buffer when one is attached, else RawWrite.
    void Write(const void *bytes, std::int32_t length);
    // Attaches a new write buffer. A buffer attached before is ended first (its bytes written out),
    // never dropped.
    void BeginWriteBuffer(std::int32_t level);
    // Finishes and detaches the write buffer; nothing when none is attached. When finishing throws,
    // the buffer stays attached with its state.
    void EndWriteBuffer();
    bool HasWriteBuffer() const { return static_cast<bool>(mWriteBuffer); }
    void WriteUtf8Bom();
    void WriteUtf16Bom(bool bigEndian);
    bool IsOpen() { return IsReadable() || IsWritable(); }

    // The key of the read-side descrambling step; an empty key switches it off.
    void SetDescrambleKey(const TArray<std::uint8_t> &key) { mDescrambleKey = key; }

    // GetPath as a TString, the path argument of device errors.
    TString PathText();

protected:
    // For the Close of concrete devices: ends a write buffer that a writer left attached.
    void EndWriteBufferBeforeClose();

private:
    TArray<std::uint8_t> mDescrambleKey;
    TPtr<TStreamDeviceWriteBuffer> mWriteBuffer;
};

// Saves a device's position and sets it back when the scope ends, also by an exception.
class TStreamPositionGuard {
public:
    explicit TStreamPositionGuard(AStreamDevice *device);
    TStreamPositionGuard(const TStreamPositionGuard &) = delete;
    TStreamPositionGuard &operator=(const TStreamPositionGuard &) = delete;
    ~TStreamPositionGuard();

private:
    AStreamDevice *mDevice;
    std::int64_t mPosition = 0;
};

// -1 becomes 6; anything else is returned unchanged.
std::int32_t SZlibLevel(std::int32_t level);
// True when the first three of the length bytes are EF BB BF.
bool SHasUtf8Bom(const void *bytes, std::int32_t length);
// Descrambles length bytes from source into destination (which may be the same), the first byte
// standing at startPosition of the stream. A byte that is 0 or equals its key byte stays.
void SDescrambleBytes(const TArray<std::uint8_t> &key, const std::uint8_t *source, std::uint8_t *destination,
                      std::int32_t length, std::int64_t startPosition);
// "\r\n", the line end of the text writers.
const std::string &SCrLfString();
