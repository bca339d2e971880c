/*
 * Serves SQLite's allocations from per-thread stacks of freed blocks, and turns to malloc when the
 * stack of the wanted size is empty or the block is over 1 KiB. SQLite enters through the function
 * table built at the end: Release puts a block on the stack from which Allocate later takes it,
 * and Reallocate uses both. The stacks are thread-local, so no lock is needed, and a block freed
 * on another thread joins that thread's stack.
 */
#include "shared/database/SqliteBlockCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kHeader = 8;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestKept = 1024;
constexpr std::size_t kClasses = kLargestKept / kGrain;
constexpr std::size_t kKeptBytesPerThread = 1024 * 1024;

// Plain data, so that a thread needs no set-up before its first block; SQLite may free blocks while
// the thread's objects are destroyed, also after the thread's end has given the kept ones back.
struct TKeptBlocks {
    // Indexed by size / kGrain: 16 bytes is slot 1, 1024 bytes slot 64. Slot 0 stays empty,
    // because RoundedSize gives at least 16. A kept block's first bytes point to the next one.
    void *mFirst[kClasses + 1];
    std::size_t mBytes;
    bool mThreadEndArmed;
    bool mThreadEnded;
};
thread_local TKeptBlocks tKept;

// 1 and 16 give 16, 17 gives 32, 1025 gives 1032; zero or less counts as 1.
std::size_t RoundedSize(int bytes) {
    const auto size = static_cast<std::size_t>(bytes > 0 ? bytes : 1);
    return size <= kLargestKept ? (size + kGrain - 1) / kGrain * kGrain : (size + 7) / 8 * 8;
}

char *RawOf(void *block) { return static_cast<char *>(block) - kHeader; }
std::size_t SizeOf(void *block) { return *reinterpret_cast<std::uint64_t *>(RawOf(block)); }

void *Labelled(char *raw, std::size_t size) {
    *reinterpret_cast<std::uint64_t *>(raw) = size;
    return raw + kHeader;
}

void GiveBack() {
    for (void *&first : tKept.mFirst) {
        while (first) {
            void *block = first;
            first = *static_cast<void **>(block);
            std::free(RawOf(block));
        }
    }
    tKept.mBytes = 0;
}

struct TThreadEnd {
    ~TThreadEnd() {
        GiveBack();
        // From here on Release frees directly, as nothing would empty the stacks a second time.
        tKept.mThreadEnded = true;
    }
};

// Made on a thread's first kept block, so that a thread that never keeps one has nothing to end.
void ArmThreadEnd() {
    thread_local TThreadEnd end;
    (void)end;
    tKept.mThreadEndArmed = true;
}

void *Allocate(int bytes) {
    const std::size_t size = RoundedSize(bytes);
    if (size <= kLargestKept) {
        void *&first = tKept.mFirst[size / kGrain];
        if (void *block = first) {
            first = *static_cast<void **>(block);
            tKept.mBytes -= size;
            // The size in front of the block was left alone while it was kept, so it needs no new
            // label.
            return block;
        }
    }
    char *raw = static_cast<char *>(std::malloc(size + kHeader));
    return raw ? Labelled(raw, size) : nullptr;
}

void Release(void *block) {
    const std::size_t size = SizeOf(block);
    if (size > kLargestKept || tKept.mThreadEnded || tKept.mBytes + size > kKeptBytesPerThread) {
        std::free(RawOf(block));
        return;
    }
    if (!tKept.mThreadEndArmed)
        ArmThreadEnd();
    void *&first = tKept.mFirst[size / kGrain];
    *static_cast<void **>(block) = first;
    first = block;
    tKept.mBytes += size;
}

void *Reallocate(void *block, int bytes) {
    const std::size_t old = SizeOf(block);
    const std::size_t size = RoundedSize(bytes);
    // Growing from 100 to 110 bytes stays in place, as both round to 112.
    if (size == old)
        return block;
    if (old > kLargestKept && size > kLargestKept) {
        char *raw = static_cast<char *>(std::realloc(RawOf(block), size + kHeader));
        return raw ? Labelled(raw, size) : nullptr;
    }
    // At least one of the sizes is small, so the content moves. If Allocate fails, the old block
    // stays valid, as SQLite expects of a failed reallocation.
    void *moved = Allocate(bytes);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, old < size ? old : size);
    Release(block);
    return moved;
}

int Size(void *block) { return block ? static_cast<int>(SizeOf(block)) : 0; }
int Roundup(int bytes) { return static_cast<int>(RoundedSize(bytes)); }
int Init(void *) { return SQLITE_OK; }
void Shutdown(void *) {}

} // namespace

const sqlite3_mem_methods &SSqliteBlockCacheMethods() {
    static const sqlite3_mem_methods methods{&Allocate, &Release, &Reallocate, &Size,
                                             &Roundup,  &Init,    &Shutdown,   nullptr};
    return methods;
}

std::size_t SSqliteBlockCacheKeptBytes() { return tKept.mBytes; }
