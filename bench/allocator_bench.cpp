// The small-block allocator against the runtime's malloc for the sizes framework objects and
// short strings use: one block at a time, and a batch held and then released in another order.

#include "shared/base/AAllocatable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct TPoolAllocator {
    static void *Allocate(std::size_t size) { return AAllocatable::operator new(size); }
    static void Free(void *block, std::size_t size) { AAllocatable::operator delete(block, size); }
};

struct TMallocAllocator {
    static void *Allocate(std::size_t size) { return std::malloc(size); }
    static void Free(void *block, std::size_t) { std::free(block); }
};

template <class Allocator> void BM_OneBlock(benchmark::State &state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void *block = Allocator::Allocate(size);
        benchmark::DoNotOptimize(block);
        Allocator::Free(block, size);
    }
    state.SetItemsProcessed(state.iterations());
}

// 10000 blocks span many chunks, so releases in shuffled order exercise the chunk search.
template <class Allocator> void BM_ShuffledBatch(benchmark::State &state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    constexpr std::size_t kBlocks = 10000;
    std::vector<void *> blocks(kBlocks);
    std::vector<std::size_t> order(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (auto _ : state) {
        for (void *&block : blocks)
            block = Allocator::Allocate(size);
        benchmark::ClobberMemory();
        for (std::size_t i : order)
            Allocator::Free(blocks[i], size);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

} // namespace

BENCHMARK_TEMPLATE(BM_OneBlock, TPoolAllocator)->Arg(8)->Arg(24)->Arg(48)->Arg(63);
BENCHMARK_TEMPLATE(BM_OneBlock, TMallocAllocator)->Arg(8)->Arg(24)->Arg(48)->Arg(63);
BENCHMARK_TEMPLATE(BM_ShuffledBatch, TPoolAllocator)->Arg(8)->Arg(24)->Arg(48);
BENCHMARK_TEMPLATE(BM_ShuffledBatch, TMallocAllocator)->Arg(8)->Arg(24)->Arg(48);
