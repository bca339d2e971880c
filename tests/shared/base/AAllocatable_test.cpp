/*
 * Checks the allocator behind AAllocatable: requests under 64 bytes are served by a pool for their
 * exact size, larger ones by the heap, and a wrong release ends the process. Pool use is measured
 * with SUsedBlocks before and after each step. The fatal cases run in the child process of
 * EXPECT_EXIT, where the recording hook prints the message to be matched, so a damaged pool stays
 * out of the other tests.
 */
#include "shared/base/AAllocatable.h"

#include "FatalHookProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// These tests share the process-wide pools with everything else in the test program, so they
// compare counts before and after instead of expecting fresh pools.

namespace {

// Blocks in use are all blocks of all chunks minus the free ones: 2 chunks of 100 blocks with 30
// free give 170. Unlike the free count alone, this still rises by exactly one when a request makes
// the pool add a chunk.
std::int32_t SUsedBlocks(std::size_t size) {
    const auto statistics = SSmallBlockPoolStatistics(size);
    return statistics.mChunkCount * statistics.mBlocksPerChunk - statistics.mFreeBlocks;
}

// A size that nothing in this process has asked for yet.
std::size_t SUnusedSize() {
    // Searches from 63 downwards and returns the first size whose pool is not set up. The result 0
    // means that there was none.
    for (std::size_t size = 63; size > 0; --size)
        if (!SSmallBlockPoolStatistics(size).mSetUp)
            return size;
    return 0;
}

// 24 bytes of payload, under the limit of 64, so objects come from a pool.
struct TPayload24 : AAllocatable {
    std::uint64_t mWords[3];
};

// 200 bytes of payload, over the limit, so objects come from the heap.
struct TPayload200 : AAllocatable {
    std::uint64_t mWords[25];
};

} // namespace

TEST(AAllocatable, SmallRequestsComeFromThePoolOfTheirSize) {
    for (std::size_t size : {1, 8, 31, 63}) {
        const std::int32_t used = SUsedBlocks(size);
        void *block = AAllocatable::operator new(size);
        EXPECT_EQ(SUsedBlocks(size), used + 1) << "size " << size;
        // The release has to name the size of the request, because the size selects the pool that
        // takes the block back.
        AAllocatable::operator delete(block, size);
        EXPECT_EQ(SUsedBlocks(size), used) << "size " << size;
    }
}

TEST(AAllocatable, RequestsOf64BytesAndMoreGoToTheHeap) {
    // Pool 63 is watched because it is the nearest one: a limit that was off by one would serve
    // the 64-byte request from there.
    const auto before = SSmallBlockPoolStatistics(63);
    void *block = AAllocatable::operator new(64);
    void *large = AAllocatable::operator new(100000);
    std::memset(large, 0xAB, 100000);
    const auto after = SSmallBlockPoolStatistics(63);
    EXPECT_EQ(after.mFreeBlocks, before.mFreeBlocks);
    EXPECT_EQ(after.mChunkCount, before.mChunkCount);
    EXPECT_EQ(SSmallBlockPoolStatistics(64).mSetUp, false);
    AAllocatable::operator delete(block, 64);
    AAllocatable::operator delete(large, 100000);
}

TEST(AAllocatable, DerivedClassesReleaseWithTheirOwnSize) {
    const std::int32_t used = SUsedBlocks(sizeof(TPayload24));
    auto *small = new TPayload24{};
    auto *large = new TPayload200{};
    // Two objects were created but the count rises by one, since the larger object does not touch
    // this pool.
    EXPECT_EQ(SUsedBlocks(sizeof(TPayload24)), used + 1);
    delete small;
    delete large;
    EXPECT_EQ(SUsedBlocks(sizeof(TPayload24)), used);
}

// Releasing null does nothing for a pool size or for a heap size. A request for zero bytes still
// returns a pointer that is not null, and it does not set up a pool for size 0.
TEST(AAllocatable, NullReleaseAndEmptyRequestAreHarmless) {
    AAllocatable::operator delete(nullptr, 8);
    AAllocatable::operator delete(nullptr, 1000);
    void *empty = AAllocatable::operator new(0);
    EXPECT_NE(empty, nullptr);
    AAllocatable::operator delete(empty, 0);
    EXPECT_FALSE(SSmallBlockPoolStatistics(0).mSetUp);
}

TEST(AAllocatable, ReleaseOneBytePastBlockStartIsFatal) {
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            auto *block = static_cast<char *>(AAllocatable::operator new(32));
            // Through a volatile so the compiler does not warn about the deliberate misuse.
            char *volatile misplaced = block + 1;
            AAllocatable::operator delete(misplaced, 32);
        },
        testing::ExitedWithCode(1), "hook entry 1: \\[Memory corrupt: Misaligned deallocation\\]");
}

TEST(AAllocatable, ReleaseWithUnusedSizeIsFatal) {
    const std::size_t unused = SUnusedSize();
    // With 0 there would be no untouched pool left and the case could not be produced.
    ASSERT_NE(unused, 0u);
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            void *block = AAllocatable::operator new(unused == 63 ? 62 : unused + 1);
            AAllocatable::operator delete(block, unused);
        },
        testing::ExitedWithCode(1), "hook entry 1: \\[Memory corrupt: Size mismatch upon deallocation\\]");
}

TEST(AAllocatable, ReleaseWithWrongUsedSizeIsFatal) {
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            void *other = AAllocatable::operator new(48);
            void *block = AAllocatable::operator new(40);
            AAllocatable::operator delete(block, 48);
            AAllocatable::operator delete(other, 48);
        },
        testing::ExitedWithCode(1), "hook entry 1: \\[Memory corrupt: Invalid deallocation\\]");
}

TEST(AAllocatable, ExhaustedHeapIsFatal) {
    if (probe::kSanitized)
        GTEST_SKIP() << "AddressSanitizer stops a refused request itself";
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            AAllocatable::operator new (std::size_t{1} << 62);
        },
        testing::ExitedWithCode(1), "hook entry 1: \\[Out of memory\\]");
}

// The limit covers the prefix too. "Memory corrupt: " has 16 units, so 600 letters make 616, which
// are cut to 512 and leave 496 letters. An empty message leaves just the 16 units of the prefix.
TEST(AAllocatable, FatalMemoryMessageIsCutTo512Units) {
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            SFatalMemoryError(std::u16string(600, u'z'));
        },
        testing::ExitedWithCode(1), "\\[Memory corrupt: z+\\] \\(512 units\\)");
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            SFatalMemoryError(u"");
        },
        testing::ExitedWithCode(1), "\\[Memory corrupt: \\] \\(16 units\\)");
}

TEST(AAllocatable, MoveMemoryHandlesOverlap) {
    char text[] = "abcdefgh";
    // The source comes first and the target second. Copying "abcd" two places up gives "ababcdgh";
    // a plain copy from front to back would read bytes it had already overwritten and give
    // "abababgh".
    SMoveMemory(text, text + 2, 4);
    EXPECT_STREQ(text, "ababcdgh");
    SMoveMemory(text + 2, text, 4);
    EXPECT_STREQ(text, "abcdcdgh");
    SMoveMemory(text, text + 1, 0);
    EXPECT_STREQ(text, "abcdcdgh");
}
