#pragma once
// LGrowingMemory: a memory stream device over bytes of its own that grow as they are written, for
// data collected piece by piece and read back afterwards (the character data of an XML element).

#include "streams/LRawMemory.h"

#include <cstdint>
#include <vector>

class LGrowingMemory final : public AMemoryBase {
public:
    static TPtr<LGrowingMemory> Create() { return TPtr<LGrowingMemory>(new LGrowingMemory); }

    std::int64_t GetSize() override { return static_cast<std::int64_t>(mBytes.size()); }
    // "Reading past end-of-data" when the bytes do not lie within the data.
    void ReadAt(std::int32_t length, void *destination) override;
    // Bytes between the end and a write beyond it read as 0.
    void WriteAt(std::int32_t length, const void *source) override;

    const std::vector<std::uint8_t> &Bytes() const noexcept { return mBytes; }
    void Clear() noexcept {
        mBytes.clear();
        mPosition = 0;
    }

private:
    LGrowingMemory() = default;

    std::vector<std::uint8_t> mBytes;
};
