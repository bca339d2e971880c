/*
 * Reads and writes copy between the caller and mBytes at mPosition, which neither call moves; a
 * write enlarges the vector first.
 */
#include "document/LGrowingMemory.h"

#include "shared/base/TException.h"

#include <cstring>

void LGrowingMemory::ReadAt(std::int32_t length, void *destination) {
    if (length <= 0)
        return;
    // The sign is tested first because the cast would turn a negative position into a huge one.
    // With 10 bytes held, position 8 allows length 2 but not 3.
    if (mPosition < 0 || static_cast<std::uint64_t>(mPosition) + static_cast<std::uint64_t>(length) > mBytes.size())
        throw TException(TText("Reading past end-of-data"));
    std::memcpy(destination, mBytes.data() + mPosition, static_cast<std::size_t>(length));
}

void LGrowingMemory::WriteAt(std::int32_t length, const void *source) {
    if (length <= 0)
        return;
    if (mPosition < 0)
        throw TException(TText("Writing past end-of-data"));
    const std::size_t end = static_cast<std::size_t>(mPosition) + static_cast<std::size_t>(length);
    if (end > mBytes.size())
        mBytes.resize(end);
    std::memcpy(mBytes.data() + mPosition, source, static_cast<std::size_t>(length));
}
