/*
 * Maps logical positions onto a row of equal blocks and moves bytes piece by piece across the
 * block borders. The owner sets the position first, and the other calls work from it or from the
 * ends of the data. Letting go of front bytes frees whole blocks and keeps the remainder in the
 * start offset, so the surviving bytes never move. Bytes of a kept block beyond the end may be
 * stale; Write clears them before they become part of the data.
 */
#include "document/TChunkedMemory.h"

#include "shared/base/TException.h"
#include "shared/base/TText.h"

#include <algorithm>
#include <cstring>

TMemoryChunk::TMemoryChunk(std::int32_t size) : mBuffer(size) {
    if (size > 0)
        std::memset(mBuffer.WritableData(), 0, static_cast<std::size_t>(size));
}

TChunkedMemory::TChunkedMemory(std::int32_t chunkSize) { Reset(chunkSize); }

void TChunkedMemory::Reset(std::int32_t chunkSize) {
    // Checked before anything changes, so a refused size leaves the store as it was.
    if (chunkSize < 1)
        throw TException(TText("Invalid chunk size $1"), TString::FromInt(chunkSize));
    mChunks.clear();
    mChunkSize = chunkSize;
    mBase = 0;
    mEnd = 0;
    mStartOffset = 0;
}

std::int64_t TChunkedMemory::Write(std::int64_t count, const void *bytes) {
    if (count < 0 || mPosition < mBase)
        throw TException(TText("Invalid chunked memory access at position $1, count $2"), TString::FromInt64(mPosition),
                         TString::FromInt64(count));
    const std::int64_t physical = PhysicalOffset(mPosition);
    CoverUpTo(physical + count);
    // A kept tail block may still hold bytes from before a truncation; the gap reads as 0.
    const std::int64_t dataEnd = PhysicalOffset(std::max(mEnd, mBase));
    // The data end is held at the base or above, because DiscardBeforePosition can put the base
    // past the end. With start offset and base 0 and the end at 5, a write at 25 first zeroes
    // offsets 5 to 24.
    if (physical > dataEnd)
        CopyIn(dataEnd, physical - dataEnd, nullptr);
    CopyIn(physical, count, static_cast<const std::uint8_t *>(bytes));
    // A write of zero bytes beyond the end still lengthens the data, with zeros up to the
    // position.
    mEnd = std::max(mEnd, mPosition + count);
    return mEnd;
}

std::int64_t TChunkedMemory::Read(std::int64_t count, void *bytes) const {
    if (count <= 0 || mPosition < mBase || mPosition >= mEnd)
        return 0;
    count = std::min(count, mEnd - mPosition);
    auto *out = static_cast<std::uint8_t *>(bytes);
    std::int64_t physical = PhysicalOffset(mPosition);
    for (std::int64_t left = count; left > 0;) {
        const std::int64_t offset = physical % mChunkSize;
        // A piece stops at the block border: with blocks of 10, reading 5 bytes from offset 8
        // copies 2 and then 3.
        const std::int64_t piece = std::min(left, mChunkSize - offset);
        std::memcpy(out, mChunks[static_cast<std::size_t>(physical / mChunkSize)]->Bytes() + offset,
                    static_cast<std::size_t>(piece));
        out += piece;
        physical += piece;
        left -= piece;
    }
    return count;
}

void TChunkedMemory::DropFront(std::int64_t count) {
    count = std::clamp<std::int64_t>(count, 0, DataSize());
    // With blocks of 10 and a start offset of 4, dropping 9 gives 13: one block goes and the start
    // offset becomes 3. The position is not adjusted, so afterwards it names a byte 9 further
    // along.
    const std::int64_t total = mStartOffset + count;
    const auto dropped = std::min<std::size_t>(static_cast<std::size_t>(total / mChunkSize), mChunks.size());
    mChunks.erase(mChunks.begin(), mChunks.begin() + static_cast<std::ptrdiff_t>(dropped));
    mStartOffset = static_cast<std::int32_t>(total % mChunkSize);
    mEnd -= count;
}

void TChunkedMemory::DiscardBeforePosition() {
    if (mPosition < mBase)
        return;
    const std::int64_t index = ChunkIndex(mPosition);
    const auto dropped = std::min<std::size_t>(static_cast<std::size_t>(index), mChunks.size());
    mChunks.erase(mChunks.begin(), mChunks.begin() + static_cast<std::ptrdiff_t>(dropped));
    mStartOffset = static_cast<std::int32_t>(ChunkOffset(mPosition));
    // Set last, because ChunkIndex and ChunkOffset above still map through the old base. With
    // blocks of 10 and nothing dropped so far, position 25 frees two blocks and leaves start
    // offset 5.
    mBase = mPosition;
}

void TChunkedMemory::Rebase() {
    DiscardBeforePosition();
    // The base is the position now, or stayed above it.
    mEnd = std::max<std::int64_t>(mEnd - mBase, 0);
    // The start offset stays, so the bytes keep their places: base 25 and end 40 become 0 and 15.
    // A position that was before the base lands on the first kept byte.
    mPosition = 0;
    mBase = 0;
}

void TChunkedMemory::TruncateAfterPosition() {
    // The upper bound is raised to the base because std::clamp needs ordered bounds and the end
    // may lie below the base.
    const std::int64_t cut = std::clamp(mPosition, mBase, std::max(mEnd, mBase));
    KeepBlocksThrough(cut);
    mEnd = cut;
}

void TChunkedMemory::TruncateTail(std::int64_t count) {
    count = std::clamp<std::int64_t>(count, 0, DataSize());
    KeepBlocksThrough(mEnd - count);
    mEnd -= count;
}

void TChunkedMemory::CoverUpTo(std::int64_t physicalEnd) {
    // Rounds up: with blocks of 10, an end of 25 needs 3 blocks and an end of 0 needs none.
    const std::int64_t needed = (physicalEnd + mChunkSize - 1) / mChunkSize;
    while (static_cast<std::int64_t>(mChunks.size()) < needed)
        mChunks.emplace_back(new TMemoryChunk(mChunkSize));
}

void TChunkedMemory::KeepBlocksThrough(std::int64_t position) {
    // A position exactly on a border keeps the block that starts there: offset 20 with blocks of
    // 10 keeps up to 3 blocks.
    const std::int64_t kept = ChunkIndex(std::max(position, mBase)) + 1;
    if (static_cast<std::int64_t>(mChunks.size()) > kept)
        mChunks.resize(static_cast<std::size_t>(kept));
}

void TChunkedMemory::CopyIn(std::int64_t physical, std::int64_t count, const std::uint8_t *bytes) {
    while (count > 0) {
        const std::int64_t offset = physical % mChunkSize;
        const std::int64_t piece = std::min(count, mChunkSize - offset);
        // Asked for again in each block, since a shared buffer is copied at this point and the
        // other holders keep the old bytes.
        std::uint8_t *target = mChunks[static_cast<std::size_t>(physical / mChunkSize)]->WritableBytes() + offset;
        if (bytes != nullptr) {
            std::memcpy(target, bytes, static_cast<std::size_t>(piece));
            bytes += piece;
        } else {
            std::memset(target, 0, static_cast<std::size_t>(piece));
        }
        physical += piece;
        count -= piece;
    }
}
