#pragma once
// The root of the framework's object model and its small-block allocator. Requests under 64 bytes
// come from a pool per exact request size (TSmallBlockPool), larger ones from the general heap.
// The release is sized: the caller passes the size it requested, and that size alone selects the
// pool. Framework classes get this through their deleting destructors; other owners of framework
// memory (string buffers) call the two functions directly:
//
//     void* buffer = AAllocatable::operator new(bytes);
//     AAllocatable::operator delete(buffer, bytes);
//
// Exhausted memory and a corrupt or mismatched release end the process through SFatalError; no
// exception is thrown. No locks: framework memory belongs to one thread (the main thread).

#include "shared/base/TSmallBlockPool.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class AAllocatable {
public:
    static constexpr std::size_t kSmallBlockLimit = 64;

    // Never returns null.
    static void *operator new(std::size_t size);
    // Null is ignored. The size must be the one requested.
    static void operator delete(void *pointer, std::size_t size) noexcept;

    // Declaring the allocation functions above hides the global placement form; keep it. (No
    // placement delete: it would make a release with a literal 0 size ambiguous.)
    static void *operator new(std::size_t, void *place) noexcept { return place; }
};

// Base of the types that live only as members or on the stack (weak references). They cannot be
// made with new, and asking their deleting destructor to release memory aborts the process.
class TNonAllocatable {
public:
    static void *operator new(std::size_t) = delete;
    static void *operator new[](std::size_t) = delete;
    [[noreturn]] static void operator delete(void *) noexcept;
};

// "Memory corrupt: " followed by the message, cut to 512 units, to SFatalError.
[[noreturn]] void SFatalMemoryError(std::u16string_view message) noexcept;

// Overlap-safe copy; note the source comes first.
void SMoveMemory(const void *source, void *destination, std::int32_t byteCount) noexcept;

// What the process-wide pool of one request size (1 to 63) holds.
TSmallBlockPool::TStatistics SSmallBlockPoolStatistics(std::size_t size) noexcept;
