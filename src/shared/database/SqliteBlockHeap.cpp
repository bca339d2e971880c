#include "shared/database/SqliteBlockHeap.h"

#include "platform/proc_info.h"
#include "platform/thread_id.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

namespace {

constexpr std::size_t kHeader = 8;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestSmall = 1024;
// Indexed by size / kGrain; index 0 stays unused.
constexpr std::size_t kClasses = kLargestSmall / kGrain + 1;
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kKeptBytesPerClass = 64 * 1024;

// A free block's first 8 bytes point to the next block of its list.
void *&NextOf(void *block) { return *static_cast<void **>(block); }

// mLast is valid only while the list has blocks: a pop that empties it leaves it as it was.
struct TBlockList {
    void *mFirst = nullptr;
    void *mLast = nullptr;
    std::size_t mCount = 0;
};

void Push(TBlockList &list, void *block) {
    NextOf(block) = list.mFirst;
    if (!list.mFirst)
        list.mLast = block;
    list.mFirst = block;
    ++list.mCount;
}

void *Pop(TBlockList &list) {
    void *block = list.mFirst;
    list.mFirst = NextOf(block);
    --list.mCount;
    return block;
}

// Moves all of `from` to the front of `to`.
void MoveAll(TBlockList &from, TBlockList &to) {
    if (!from.mFirst)
        return;
    NextOf(from.mLast) = to.mFirst;
    if (!to.mFirst)
        to.mLast = from.mLast;
    to.mFirst = from.mFirst;
    to.mCount += from.mCount;
    from = TBlockList{};
}

// The unused rest of a slab; its first bytes hold this record while it waits in the shared pool.
struct TSlabRest {
    TSlabRest *mNext;
    char *mEnd;
};

// Constant-initialised and trivially destructible: SQLite frees blocks from static destructors too
// (a library closed at exit), before and after this file's objects would otherwise be destroyed.
struct TSharedPool {
    std::mutex mMutex;
    TBlockList mFree[kClasses];
    std::atomic<bool> mHasFree[kClasses] = {};
    TSlabRest *mSlabRests = nullptr;
    std::atomic<bool> mHasSlabRest = false;
    std::atomic<std::size_t> mSlabCount = 0;
};
static_assert(std::is_trivially_destructible_v<TSharedPool>);
constinit TSharedPool gShared;

// A thread's blocks go from fresh (zero, before its first block) to in use (its end is armed) to
// ended (its thread-local objects are gone).
enum class EThreadState : unsigned char { kFresh, kInUse, kEnded };

// Plain data, so that a thread needs no set-up before its first block.
struct TThreadBlocks {
    TBlockList mFree[kClasses];
    char *mSlabNext;
    char *mSlabEnd;
    EThreadState mState;
};
// Constant-initialised, so that reaching it needs no guard of a first use.
constinit thread_local TThreadBlocks tBlocks{};

std::size_t RoundedSize(int bytes) {
    const auto size = static_cast<std::size_t>(bytes > 0 ? bytes : 1);
    return size <= kLargestSmall ? (size + kGrain - 1) / kGrain * kGrain : (size + 7) / 8 * 8;
}

char *RawOf(void *block) { return static_cast<char *>(block) - kHeader; }
std::size_t SizeOf(void *block) { return *reinterpret_cast<std::uint64_t *>(RawOf(block)); }

void *Labelled(char *raw, std::size_t size) {
    *reinterpret_cast<std::uint64_t *>(raw) = size;
    return raw + kHeader;
}

void *FromMalloc(std::size_t size) {
    char *raw = static_cast<char *>(std::malloc(size + kHeader));
    return raw ? Labelled(raw, size) : nullptr;
}

void HandOver(TBlockList &list, std::size_t sizeClass) {
    const std::lock_guard<std::mutex> lock(gShared.mMutex);
    MoveAll(list, gShared.mFree[sizeClass]);
    gShared.mHasFree[sizeClass].store(true, std::memory_order_relaxed);
}

// Takes the shared pool's blocks of one size; false when it has none.
bool TakeShared(TBlockList &list, std::size_t sizeClass) {
    if (!gShared.mHasFree[sizeClass].load(std::memory_order_relaxed))
        return false;
    const std::lock_guard<std::mutex> lock(gShared.mMutex);
    MoveAll(gShared.mFree[sizeClass], list);
    gShared.mHasFree[sizeClass].store(false, std::memory_order_relaxed);
    return list.mFirst != nullptr;
}

void HandOverSlabRest(char *next, char *end) {
    if (end - next < static_cast<std::ptrdiff_t>(sizeof(TSlabRest) + kHeader + kGrain))
        return;
    auto *rest = new (next) TSlabRest{nullptr, end};
    const std::lock_guard<std::mutex> lock(gShared.mMutex);
    rest->mNext = gShared.mSlabRests;
    gShared.mSlabRests = rest;
    gShared.mHasSlabRest.store(true, std::memory_order_relaxed);
}

// A slab for the calling thread: a rest that an ended thread left, or a new one.
bool NextSlab(TThreadBlocks &blocks) {
    if (gShared.mHasSlabRest.load(std::memory_order_relaxed)) {
        const std::lock_guard<std::mutex> lock(gShared.mMutex);
        if (TSlabRest *rest = gShared.mSlabRests) {
            gShared.mSlabRests = rest->mNext;
            gShared.mHasSlabRest.store(gShared.mSlabRests != nullptr, std::memory_order_relaxed);
            blocks.mSlabNext = reinterpret_cast<char *>(rest);
            blocks.mSlabEnd = rest->mEnd;
            return true;
        }
    }
    auto *slab = static_cast<char *>(std::malloc(kSlabBytes));
    if (!slab)
        return false;
    gShared.mSlabCount.fetch_add(1, std::memory_order_relaxed);
    // The rest of the slab before is too short for this block; it stays unused.
    blocks.mSlabNext = slab;
    blocks.mSlabEnd = slab + kSlabBytes;
    return true;
}

struct TThreadEnd {
    ~TThreadEnd() {
        for (std::size_t sizeClass = 1; sizeClass < kClasses; ++sizeClass)
            if (tBlocks.mFree[sizeClass].mFirst)
                HandOver(tBlocks.mFree[sizeClass], sizeClass);
        if (tBlocks.mSlabNext)
            HandOverSlabRest(tBlocks.mSlabNext, tBlocks.mSlabEnd);
        tBlocks.mSlabNext = tBlocks.mSlabEnd = nullptr;
        tBlocks.mState = EThreadState::kEnded;
    }
};

// On a thread's first small block. The main thread keeps them to the end of the process: its
// thread-local objects are destroyed at exit before the static ones, which may still use SQLite.
void ArmThreadEnd(TThreadBlocks &blocks) {
    blocks.mState = EThreadState::kInUse;
    if (zorvant::platform::current_thread_id() == zorvant::platform::current_process_id())
        return;
    thread_local TThreadEnd end;
    (void)end;
}

// For a thread past its end: blocks come from and go to the shared pool under its lock.
void *AllocateAfterThreadEnd(std::size_t size) {
    {
        const std::lock_guard<std::mutex> lock(gShared.mMutex);
        TBlockList &list = gShared.mFree[size / kGrain];
        if (list.mFirst) {
            void *block = Pop(list);
            gShared.mHasFree[size / kGrain].store(list.mFirst != nullptr, std::memory_order_relaxed);
            return block;
        }
    }
    return FromMalloc(size);
}

void ReleaseAfterThreadEnd(void *block, std::size_t size) {
    const std::lock_guard<std::mutex> lock(gShared.mMutex);
    Push(gShared.mFree[size / kGrain], block);
    gShared.mHasFree[size / kGrain].store(true, std::memory_order_relaxed);
}

// SQLite calls these two for every block, so their common case stays a few instructions: a block
// of the calling thread's list of its size. Everything else is done out of line.
[[gnu::noinline]] void *AllocateSlowly(int bytes) {
    const std::size_t size = RoundedSize(bytes);
    if (size > kLargestSmall)
        return FromMalloc(size);
    TThreadBlocks &blocks = tBlocks;
    if (blocks.mState == EThreadState::kEnded)
        return AllocateAfterThreadEnd(size);
    if (blocks.mState == EThreadState::kFresh)
        ArmThreadEnd(blocks);
    TBlockList &list = blocks.mFree[size / kGrain];
    if (list.mFirst || TakeShared(list, size / kGrain))
        return Pop(list);
    if (static_cast<std::size_t>(blocks.mSlabEnd - blocks.mSlabNext) < kHeader + size && !NextSlab(blocks))
        return nullptr;
    char *raw = blocks.mSlabNext;
    blocks.mSlabNext += kHeader + size;
    return Labelled(raw, size);
}

void *Allocate(int bytes) {
    if (bytes > 0 && bytes <= static_cast<int>(kLargestSmall)) {
        TThreadBlocks &blocks = tBlocks;
        TBlockList &list = blocks.mFree[(static_cast<std::size_t>(bytes) + kGrain - 1) / kGrain];
        if (blocks.mState == EThreadState::kInUse && list.mFirst)
            return Pop(list);
    }
    return AllocateSlowly(bytes);
}

[[gnu::noinline]] void ReleaseSlowly(void *block, std::size_t size) {
    if (size > kLargestSmall) {
        std::free(RawOf(block));
        return;
    }
    TThreadBlocks &blocks = tBlocks;
    if (blocks.mState == EThreadState::kEnded) {
        ReleaseAfterThreadEnd(block, size);
        return;
    }
    if (blocks.mState == EThreadState::kFresh)
        ArmThreadEnd(blocks);
    TBlockList &list = blocks.mFree[size / kGrain];
    Push(list, block);
    // A thread that only frees what others allocate would otherwise keep it all.
    if (list.mCount * size > kKeptBytesPerClass)
        HandOver(list, size / kGrain);
}

void Release(void *block) {
    const std::size_t size = SizeOf(block);
    if (size <= kLargestSmall) {
        TThreadBlocks &blocks = tBlocks;
        TBlockList &list = blocks.mFree[size / kGrain];
        // Everything read before the block is written: the list's fields are then not read again.
        void *first = list.mFirst;
        const std::size_t count = list.mCount;
        if (blocks.mState == EThreadState::kInUse && first && (count + 1) * size <= kKeptBytesPerClass) {
            NextOf(block) = first;
            list.mFirst = block;
            list.mCount = count + 1;
            return;
        }
    }
    ReleaseSlowly(block, size);
}

void *Reallocate(void *block, int bytes) {
    const std::size_t old = SizeOf(block);
    const std::size_t size = RoundedSize(bytes);
    if (size == old)
        return block;
    if (old > kLargestSmall && size > kLargestSmall) {
        char *raw = static_cast<char *>(std::realloc(RawOf(block), size + kHeader));
        return raw ? Labelled(raw, size) : nullptr;
    }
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

const sqlite3_mem_methods &SSqliteBlockHeapMethods() {
    static const sqlite3_mem_methods methods{&Allocate, &Release, &Reallocate, &Size,
                                             &Roundup,  &Init,    &Shutdown,   nullptr};
    return methods;
}

std::size_t SSqliteBlockHeapSlabCount() { return gShared.mSlabCount.load(std::memory_order_relaxed); }

std::size_t SSqliteBlockHeapKeptBytes() {
    std::size_t bytes = 0;
    for (std::size_t sizeClass = 1; sizeClass < kClasses; ++sizeClass)
        bytes += tBlocks.mFree[sizeClass].mCount * sizeClass * kGrain;
    return bytes;
}
