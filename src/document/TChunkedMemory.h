#pragma once
// TChunkedMemory: a growing byte sequence kept in a list of equal-sized blocks (TMemoryChunk), so
// that writing never moves bytes already written and bytes at the front can be let go block by
// block, as a queue or a seekable memory buffer needs.
//
// Positions are logical. Logical position x lies at physical offset x + start offset - base from
// the start of the first block; the data held are the logical positions [base, end). The position
// is the owner's: reading and writing leave it where it is.
//
// The blocks always cover what the data need, so no call reaches outside them: bytes between the
// old end and a write beyond it read as 0, reads stop at the end, and the calls that let go of bytes
// lower the end with them. One thread per store.

#include "shared/base/TArray.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"

#include <cstdint>
#include <vector>

// One block: a counted byte buffer of the chunk size, zero-filled when made.
class TMemoryChunk : public TForgetable {
public:
    explicit TMemoryChunk(std::int32_t size);

    const TArray<std::uint8_t> &Buffer() const { return mBuffer; }
    const std::uint8_t *Bytes() const { return mBuffer.Data(); }
    // Copies the buffer first when someone else shares it.
    std::uint8_t *WritableBytes() { return mBuffer.WritableData(); }

private:
    TArray<std::uint8_t> mBuffer;
};

class TChunkedMemory {
public:
    static constexpr std::int32_t kDefaultChunkSize = 0x10000;

    explicit TChunkedMemory(std::int32_t chunkSize = kDefaultChunkSize);

    // Lets go of every block and starts over with the chunk size; the position stays. A chunk size
    // below 1 throws.
    void Reset(std::int32_t chunkSize);

    void SetPosition(std::int64_t position) { mPosition = position; }
    std::int64_t Position() const { return mPosition; }
    std::int64_t Base() const { return mBase; }
    std::int64_t End() const { return mEnd; }
    std::int32_t ChunkSize() const { return mChunkSize; }
    std::int32_t StartOffset() const { return mStartOffset; }
    std::int32_t ChunkCount() const { return static_cast<std::int32_t>(mChunks.size()); }
    const TPtr<TMemoryChunk> &Chunk(std::int32_t index) const { return mChunks[static_cast<std::size_t>(index)]; }

    std::int64_t PhysicalOffset(std::int64_t position) const { return position + mStartOffset - mBase; }
    std::int64_t ChunkIndex(std::int64_t position) const { return PhysicalOffset(position) / mChunkSize; }
    std::int64_t ChunkOffset(std::int64_t position) const { return PhysicalOffset(position) % mChunkSize; }

    // Copies count bytes in at the position and answers the new end. A position before the base or a
    // negative count throws, since those bytes cannot be kept.
    std::int64_t Write(std::int64_t count, const void *bytes);
    // Copies up to count bytes out from the position and answers how many: none before the base,
    // and never past the end.
    std::int64_t Read(std::int64_t count, void *bytes) const;

    // Lets go of the first count bytes of the data (at most all of them): the bytes behind move down
    // by count, the base stays, the end comes down by count.
    void DropFront(std::int64_t count);
    // Lets go of the blocks before the position's block; the position becomes the base. A position
    // before the base changes nothing.
    void DiscardBeforePosition();
    // DiscardBeforePosition, then the base is renumbered 0: the end comes down by the position, and
    // position and base become 0.
    void Rebase();
    // Lets go of the blocks after the position's block; the end becomes the position (held within
    // the data, so truncating never lengthens them).
    void TruncateAfterPosition();
    // Lets go of the last count bytes of the data (at most all of them) and of the blocks after the
    // one that then holds the end.
    void TruncateTail(std::int64_t count);

private:
    // Appends zero-filled blocks until the physical offsets [0, physicalEnd) are covered.
    void CoverUpTo(std::int64_t physicalEnd);
    // Keeps the blocks up to and including the block of the logical position.
    void KeepBlocksThrough(std::int64_t position);
    // Copies count bytes in from the physical offset on, or zeros when bytes is null; the blocks must
    // cover them.
    void CopyIn(std::int64_t physical, std::int64_t count, const std::uint8_t *bytes);
    std::int64_t DataSize() const { return mEnd > mBase ? mEnd - mBase : 0; }

    std::int64_t mPosition = 0;
    std::vector<TPtr<TMemoryChunk>> mChunks;
    std::int64_t mBase = 0;
    std::int32_t mChunkSize = kDefaultChunkSize;
    std::int64_t mEnd = 0;
    std::int32_t mStartOffset = 0;
};
