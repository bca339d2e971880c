/*
 * Exercises a byte store made of equally sized blocks, addressed by logical positions. The base is
 * the position of the first kept byte, the end lies one past the last, and the start offset counts
 * the dropped bytes still lying in the first block. The fixed tests work on ten letters in blocks
 * of four, so the expected numbers can be followed by hand. The last test runs random operations
 * on a store and a plain string side by side and compares them after each step.
 */
#include "document/TChunkedMemory.h"

#include "shared/base/TException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The letters are distinct, so a byte from a wrong offset is noticed. In blocks of four they lie
// as ABCD, EFGH and IJ.
const std::string kTenBytes = "ABCDEFGHIJ";

// Reads with the position set for the call and put back afterwards.
std::string ReadAt(TChunkedMemory &store, std::int64_t position, std::int64_t count) {
    const std::int64_t saved = store.Position();
    store.SetPosition(position);
    // The filler shows up in the result if Read reports more bytes than it copied. Only the buffer
    // size is clamped at 0; a negative count still reaches Read unchanged.
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), '?');
    bytes.resize(static_cast<std::size_t>(store.Read(count, bytes.data())));
    store.SetPosition(saved);
    return bytes;
}

// Unlike ReadAt this leaves the position where the write began, because Write itself does not
// advance it.
void WriteAt(TChunkedMemory &store, std::int64_t position, const std::string &bytes) {
    store.SetPosition(position);
    store.Write(static_cast<std::int64_t>(bytes.size()), bytes.data());
}

TChunkedMemory TenBytesInChunksOfFour() {
    TChunkedMemory store(4);
    WriteAt(store, 0, kTenBytes);
    return store;
}

TEST(TChunkedMemory, WritesAcrossBlocksAndReadsBack) {
    TChunkedMemory store(4);
    store.SetPosition(0);
    EXPECT_EQ(store.Write(10, kTenBytes.data()), 10);
    // Ten bytes in blocks of four need three blocks, the last one half full.
    EXPECT_EQ(store.ChunkCount(), 3);
    EXPECT_EQ(store.End(), 10);
    EXPECT_EQ(store.Position(), 0);
    EXPECT_EQ(ReadAt(store, 0, 10), kTenBytes);

    // Overwriting inside leaves the end; writing past it extends it.
    WriteAt(store, 3, "xyz");
    EXPECT_EQ(store.End(), 10);
    // Covers positions 9 to 11: J is overwritten, two bytes are new, and the end moves from 10 to
    // 12.
    WriteAt(store, 9, "klm");
    EXPECT_EQ(store.End(), 12);
    EXPECT_EQ(ReadAt(store, 0, 12), "ABCxyzGHIklm");
}

TEST(TChunkedMemory, DropFrontMovesTheRestDown) {
    TChunkedMemory store = TenBytesInChunksOfFour();
    // The first block goes as a whole, which accounts for four of the five bytes. The fifth, E,
    // stays in its block and is skipped by a start offset of 1.
    store.DropFront(5);
    EXPECT_EQ(store.ChunkCount(), 2);
    EXPECT_EQ(store.StartOffset(), 1);
    EXPECT_EQ(store.Base(), 0);
    // The end comes down with the bytes, so appending at the end leaves no gap.
    EXPECT_EQ(store.End(), 5);
    EXPECT_EQ(ReadAt(store, 0, 5), "FGHIJ");
    WriteAt(store, store.End(), "K");
    EXPECT_EQ(ReadAt(store, 0, 10), "FGHIJK");
}

TEST(TChunkedMemory, RebaseRenumbersFromThePosition) {
    TChunkedMemory store = TenBytesInChunksOfFour();
    store.SetPosition(6);
    // Position 6 becomes 0 and the end 10 - 6 = 4. Block ABCD is released, while E and F remain in
    // front of the data as a start offset of 6 - 4 = 2.
    store.Rebase();
    EXPECT_EQ(store.End(), 4);
    EXPECT_EQ(store.Position(), 0);
    EXPECT_EQ(store.Base(), 0);
    EXPECT_EQ(store.ChunkCount(), 2);
    EXPECT_EQ(store.StartOffset(), 2);
    EXPECT_EQ(ReadAt(store, 0, 4), "GHIJ");
}

TEST(TChunkedMemory, DiscardBeforePositionKeepsLogicalPositions) {
    TChunkedMemory store = TenBytesInChunksOfFour();
    store.SetPosition(9);
    // Two whole blocks, 8 bytes, are released, and the ninth byte is skipped by the offset. Unlike
    // Rebase this moves the base to 9 and leaves the end at 10.
    store.DiscardBeforePosition();
    EXPECT_EQ(store.Base(), 9);
    EXPECT_EQ(store.StartOffset(), 1);
    EXPECT_EQ(store.ChunkCount(), 1);
    EXPECT_EQ(store.End(), 10);
    EXPECT_EQ(ReadAt(store, 9, 1), "J");
    // What lies before the base is gone: reads give nothing and writes are refused.
    EXPECT_EQ(ReadAt(store, 8, 2), "");
    // A position before the base can be set without an error; it is the write that refuses it, and
    // the end must stay as it was.
    store.SetPosition(8);
    EXPECT_THROW(store.Write(1, "x"), TException);
    EXPECT_EQ(store.End(), 10);
    // A position before the base changes nothing.
    store.DiscardBeforePosition();
    EXPECT_EQ(store.Base(), 9);
    EXPECT_EQ(store.ChunkCount(), 1);
}

TEST(TChunkedMemory, TruncationsLetGoOfTailBlocks) {
    struct Case {
        const char *name;
        void (*truncate)(TChunkedMemory &);
        std::int64_t end;
        std::int32_t chunks;
    };
    // The expected block counts all equal end / 4 + 1: the block in which the end lies is kept
    // even when it holds no data. An end of 4 therefore leaves two blocks and an end of 0 leaves
    // one.
    const Case cases[] = {
        {"after position 5",
         [](TChunkedMemory &s) {
             s.SetPosition(5);
             s.TruncateAfterPosition();
         },
         5, 2},
        {"after position 4 keeps its empty block",
         [](TChunkedMemory &s) {
             s.SetPosition(4);
             s.TruncateAfterPosition();
         },
         4, 2},
        {"after a position past the end",
         [](TChunkedMemory &s) {
             // Truncating past the end must not lengthen the data, so the end stays at 10.
             s.SetPosition(20);
             s.TruncateAfterPosition();
         },
         10, 3},
        {"tail of 3", [](TChunkedMemory &s) { s.TruncateTail(3); }, 7, 2},
        {"tail of 0", [](TChunkedMemory &s) { s.TruncateTail(0); }, 10, 3},
        {"tail of more than all", [](TChunkedMemory &s) { s.TruncateTail(99); }, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, since the truncations change it.
        TChunkedMemory store = TenBytesInChunksOfFour();
        c.truncate(store);
        EXPECT_EQ(store.End(), c.end);
        EXPECT_EQ(store.ChunkCount(), c.chunks);
        EXPECT_EQ(ReadAt(store, 0, 10), kTenBytes.substr(0, static_cast<std::size_t>(c.end)));
    }
}

TEST(TChunkedMemory, ReadStopsAtTheEnd) {
    TChunkedMemory store = TenBytesInChunksOfFour();
    EXPECT_EQ(ReadAt(store, 7, 10), "HIJ");
    EXPECT_EQ(ReadAt(store, 10, 1), "");
    EXPECT_EQ(ReadAt(store, 3, 0), "");
    // A negative count reads nothing, whereas Write throws for one.
    EXPECT_EQ(ReadAt(store, 3, -1), "");
}

TEST(TChunkedMemory, WritingPastTheEndFillsTheGapWithZeros) {
    TChunkedMemory store = TenBytesInChunksOfFour();
    // The kept block still holds "GH" behind the new end; they must not come back.
    store.SetPosition(6);
    // The cut falls inside EFGH, so the block survives with its old bytes. The write at 9 then has
    // to clear positions 6 to 8 before they become readable again.
    store.TruncateAfterPosition();
    WriteAt(store, 9, "z");
    // The length is given because the text contains zero bytes; without it the string would end
    // after F.
    EXPECT_EQ(ReadAt(store, 0, 10), std::string("ABCDEF\0\0\0z", 10));
}

TEST(TChunkedMemory, WritingCopiesASharedBlockFirst) {
    TChunkedMemory store = TenBytesInChunksOfFour();
    // Holds a second reference to the buffer of the first block, so a write straight into that
    // buffer would show up here.
    const TArray<std::uint8_t> shared = store.Chunk(0)->Buffer();
    WriteAt(store, 0, "a");
    EXPECT_EQ(shared[0], 'A');
    EXPECT_EQ(ReadAt(store, 0, 2), "aB");
}

TEST(TChunkedMemory, ResetStartsOverAndKeepsThePosition) {
    TChunkedMemory store = TenBytesInChunksOfFour();
    store.SetPosition(6);
    // Gives the store a base of 6 and a start offset of 2, so that the zeros checked after the
    // reset are real changes.
    store.DiscardBeforePosition();
    store.Reset(3);
    EXPECT_EQ(store.ChunkCount(), 0);
    EXPECT_EQ(store.ChunkSize(), 3);
    EXPECT_EQ(store.Base(), 0);
    EXPECT_EQ(store.End(), 0);
    EXPECT_EQ(store.StartOffset(), 0);
    EXPECT_EQ(store.Position(), 6);
    EXPECT_THROW(store.Reset(0), TException);
}

TEST(TChunkedMemory, RefusesANegativeCount) {
    TChunkedMemory store(4);
    EXPECT_THROW(store.Write(-1, "x"), TException);
    EXPECT_EQ(store.End(), 0);
    EXPECT_EQ(store.ChunkCount(), 0);
}

// Every operation against a plain string holding the data [base, end), over many random steps and
// chunk sizes, with the blocks checked to cover the data.
TEST(TChunkedMemory, MatchesAPlainBufferOverRandomSteps) {
    // With a size of 1 each byte has its own block, which makes every position a block boundary; 3
    // and 7 keep the arithmetic from relying on powers of two.
    for (const std::int32_t chunkSize : {1, 3, 4, 7}) {
        SCOPED_TRACE(chunkSize);
        TChunkedMemory store(chunkSize);
        std::string data;
        std::int64_t base = 0;
        // A fixed seed for each chunk size, so a failure repeats at the same step.
        std::uint32_t state = 99u + static_cast<std::uint32_t>(chunkSize);
        auto next = [&state](std::int64_t bound) {
            // Unsigned arithmetic wraps without undefined behaviour. The low eight bits are
            // shifted out below because they repeat after short periods in such a generator.
            state = state * 1103515245u + 12345u;
            return bound <= 0 ? 0 : static_cast<std::int64_t>((state >> 8) % static_cast<std::uint32_t>(bound));
        };
        for (int step = 0; step < 2000; ++step) {
            const std::int64_t size = static_cast<std::int64_t>(data.size());
            // The bound of size + 1 lets the position fall on the end itself, so dropping or
            // keeping everything is covered too.
            const std::int64_t inData = base + next(size + 1);
            switch (next(6)) {
            case 0: {
                // Reaches up to 3 past the end, which makes writes that leave a gap.
                const std::int64_t position = base + next(size + 4);
                std::string bytes(static_cast<std::size_t>(next(2 * chunkSize + 2)), '\0');
                for (char &byte : bytes)
                    byte = static_cast<char>('a' + next(26));
                WriteAt(store, position, bytes);
                const auto offset = static_cast<std::size_t>(position - base);
                // The string must grow first, as replace throws for an offset past its end. This
                // also expects a write of no bytes past the end to extend the data with zeros.
                if (data.size() < offset + bytes.size())
                    data.resize(offset + bytes.size(), '\0');
                data.replace(offset, bytes.size(), bytes);
                break;
            }
            case 1: {
                // Can be one more than there is. The string's erase stops at its end, and the
                // store has to do the same.
                const std::int64_t count = next(size + 2);
                store.DropFront(count);
                data.erase(0, static_cast<std::size_t>(count));
                break;
            }
            case 2:
                store.SetPosition(inData);
                store.DiscardBeforePosition();
                data.erase(0, static_cast<std::size_t>(inData - base));
                // Discarding keeps the logical positions, so the base moves along; the rebase case
                // below starts again at 0 instead.
                base = inData;
                break;
            case 3:
                store.SetPosition(inData);
                store.Rebase();
                data.erase(0, static_cast<std::size_t>(inData - base));
                base = 0;
                break;
            case 4:
                store.SetPosition(inData);
                store.TruncateAfterPosition();
                data.resize(static_cast<std::size_t>(inData - base));
                break;
            default: {
                const std::int64_t count = next(size + 2);
                store.TruncateTail(count);
                data.resize(static_cast<std::size_t>(std::max<std::int64_t>(size - count, 0)));
                break;
            }
            }
            ASSERT_EQ(store.Base(), base) << "step " << step;
            ASSERT_EQ(store.End(), base + static_cast<std::int64_t>(data.size())) << "step " << step;
            // Asks for one byte more than there is, so the comparison also shows that reading
            // stops at the end.
            ASSERT_EQ(ReadAt(store, base, static_cast<std::int64_t>(data.size()) + 1), data) << "step " << step;
            // Only a lower bound, because a truncation may leave an empty block behind the data.
            ASSERT_GE(static_cast<std::int64_t>(store.ChunkCount()) * chunkSize,
                      store.StartOffset() + static_cast<std::int64_t>(data.size()))
                << "step " << step;
        }
    }
}

} // namespace
