#include "shared/base/AAllocatable.h"

#include "shared/base/FatalExit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The pools live in constant-initialised storage, ready before any static initialiser allocates,
// and are never destroyed: blocks are released until the very end of the process, after static
// destructors have begun. The union keeps the compiler from destroying them.
struct TSmallBlockPoolTable {
    union {
        TSmallBlockPool mPools[AAllocatable::kSmallBlockLimit];
    };
    constexpr TSmallBlockPoolTable() : mPools{} {}
    ~TSmallBlockPoolTable() {}
};

constinit TSmallBlockPoolTable sSmallBlockPools;

// Framework types are never empty, but a request of 0 bytes must not reach a pool of size 0 (its
// block count would divide by zero): it is served as 1 byte, on both sides alike.
constexpr std::size_t SPoolSize(std::size_t size) { return size != 0 ? size : 1; }

constexpr std::u16string_view kMemoryCorrupt = u"Memory corrupt: ";
constexpr std::size_t kFatalMemoryMessageUnits = 512;

} // namespace

void *AAllocatable::operator new(std::size_t size) {
    if (size >= kSmallBlockLimit) {
        void *memory = std::malloc(size);
        if (memory == nullptr)
            SFatalOutOfMemory();
        return memory;
    }
    size = SPoolSize(size);
    return sSmallBlockPools.mPools[size].Allocate(size);
}

void AAllocatable::operator delete(void *pointer, std::size_t size) noexcept {
    if (pointer == nullptr)
        return;
    if (size >= kSmallBlockLimit) {
        std::free(pointer);
        return;
    }
    size = SPoolSize(size);
    sSmallBlockPools.mPools[size].Free(pointer, size);
}

void TNonAllocatable::operator delete(void *) noexcept { std::abort(); }

void SFatalMemoryError(std::u16string_view message) noexcept {
    char16_t text[kFatalMemoryMessageUnits + 1];
    const std::size_t prefixUnits = std::min(kMemoryCorrupt.size(), kFatalMemoryMessageUnits);
    SMoveMemory(kMemoryCorrupt.data(), text, static_cast<std::int32_t>(prefixUnits * sizeof(char16_t)));
    const std::size_t totalUnits = std::min(prefixUnits + message.size(), kFatalMemoryMessageUnits);
    SMoveMemory(message.data(), text + prefixUnits,
                static_cast<std::int32_t>((totalUnits - prefixUnits) * sizeof(char16_t)));
    text[totalUnits] = 0;
    SFatalError(std::u16string_view(text, totalUnits));
}

void SMoveMemory(const void *source, void *destination, std::int32_t byteCount) noexcept {
    if (byteCount > 0)
        std::memmove(destination, source, static_cast<std::size_t>(byteCount));
}

TSmallBlockPool::TStatistics SSmallBlockPoolStatistics(std::size_t size) noexcept {
    if (size == 0 || size >= AAllocatable::kSmallBlockLimit)
        return {};
    return sSmallBlockPools.mPools[size].GetStatistics();
}
