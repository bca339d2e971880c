#pragma once
// AFile: the abstract plain file under the file device LFile: the operations the document layer
// needs beside the stream.

#include "streams/AAbstractFileDevice.h"

#include <array>
#include <cstdint>

class AFile : public AAbstractFileDevice {
public:
    // The process-wide hooks of the two hooked operations. Nothing installs them, so both
    // operations answer 0 (nothing done).
    using THook1 = std::int64_t (*)(std::int64_t a, std::int64_t b, std::int32_t c, AFile *device);
    using THook2 = std::int64_t (*)(std::int64_t a, std::int64_t b, std::int32_t c, std::array<std::uint8_t, 16> d,
                                    AFile *device);
    static void SSetHooks(THook1 hook1, THook2 hook2);

    virtual std::int64_t GetSizeOnDisk() = 0;
    // The file ends at the current position.
    virtual void Truncate() = 0;
    // Takes effect at the next Open; negative means 0 (unbuffered).
    virtual void SetBufferSize(std::int32_t size) = 0;
    virtual std::int64_t HookedOperation1(std::int64_t a, std::int64_t b, std::int32_t c);
    virtual std::int64_t HookedOperation2(std::int64_t a, std::int64_t b, std::int32_t c,
                                          const std::array<std::uint8_t, 16> &d);
    // A one-byte lock at the descriptor's position, without waiting; true when it was taken.
    virtual bool TryLock() = 0;
    virtual void Unlock() = 0;
    // Opens the path for appending and closes it again: true when both work. Creates a missing file.
    virtual bool CanWrite() = 0;
    // The descriptor of the open file, -1 while closed.
    virtual std::int32_t GetFileNo() = 0;
};
