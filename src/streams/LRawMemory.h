#pragma once
// The memory devices: AMemoryBase, a stream over bytes addressed by position, ARawMemory and the
// concrete LRawMemory over a caller's fixed buffer (a preset file's bytes held in memory while its
// metadata is read). The buffer never grows and is never freed by the device.

#include "streams/AStreamDevice.h"

#include <cstdint>

class AMemoryBase : public AStreamDevice {
public:
    bool IsReadable() override { return mOpen && (mOpenMode == kOpenRead || mOpenMode == kOpenReadWrite); }
    bool IsWritable() override { return mOpen && (mOpenMode == kOpenWrite || mOpenMode == kOpenReadWrite); }
    std::int64_t GetPosition() override { return mPosition; }
    // No bounds check here; reads and writes check where they land.
    void SetPosition(std::int64_t position) override { mPosition = position; }
    bool IsUsable() override { return IsReadable() || IsWritable(); }
    bool IsSeekable() override { return true; }
    void Open(std::int32_t mode) override;
    // The position stays.
    void Close() override;
    zorvant::filesystem::path GetPath() override { return {}; }
    bool RawRead(void *buffer, std::int32_t length, std::int32_t *count) override;
    void RawWrite(const void *bytes, std::int32_t length) override;

    // length bytes at the position; "Reading past end-of-data" / "Writing past end-of-data" when they
    // do not lie within the data.
    virtual void ReadAt(std::int32_t length, void *destination) = 0;
    virtual void WriteAt(std::int32_t length, const void *source) = 0;

    // Reading past the end then throws without logging.
    void SetQuietEndOfData(bool quiet) { mQuietEndOfData = quiet; }

protected:
    std::int32_t mOpenMode = -1;
    bool mOpen = false;
    std::int64_t mPosition = 0;
    bool mQuietEndOfData = false;
};

class ARawMemory : public AMemoryBase {
public:
    virtual void SetBuffer(void *data, std::uint64_t size) = 0;
    virtual void SetExternalBuffer(void *data, std::uint64_t size) = 0;
    // No data and no bound; a buffer must be set before the next read or write.
    virtual void Reset() = 0;
};

class LRawMemory : public ARawMemory {
public:
    static TPtr<LRawMemory> Create();

    // The size as a signed number: after Reset (no bound) that is -1.
    std::int64_t GetSize() override { return static_cast<std::int64_t>(mSize); }

    void ReadAt(std::int32_t length, void *destination) override;
    void WriteAt(std::int32_t length, const void *source) override;
    void SetBuffer(void *data, std::uint64_t size) override { SetBufferAndFlag(data, size, true); }
    void SetExternalBuffer(void *data, std::uint64_t size) override { SetBufferAndFlag(data, size, false); }
    void Reset() override { SetBufferAndFlag(nullptr, ~std::uint64_t(0), true); }
    void SetBufferAndFlag(void *data, std::uint64_t size, bool flag);

    const void *GetData() const { return mData; }

private:
    // The bytes [position, position + length) lie within the data.
    bool Fits(std::int32_t length) const;

    std::uint8_t *mData = nullptr;
    std::uint64_t mSize = 0;
    bool mBufferFlag = true;
};
