/*
 * Sends bytes through a recording device, which keeps what reaches it in mBytes and the size of
 * each block in mWrites, and checks what the stream base class made of them. Written bytes collect
 * in a buffer attached by BeginWriteBuffer and move on when a block is full, when the buffer is
 * ended or replaced, or when the device closes. Compressed results are handed to the gzip command,
 * so the format is judged by an independent reader. The last tests cover byte order marks, the
 * position guard and descrambling on read.
 */
#include "streams/AStreamDevice.h"

#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using streams_testing::Pattern;
using streams_testing::Shell;
using streams_testing::TempFolder;
using streams_testing::TRecordingDevice;

namespace {

TPtr<TRecordingDevice> NewDevice() { return TPtr<TRecordingDevice>(new TRecordingDevice()); }

// What a compressed buffer of the given level makes of the bytes.
std::string Compressed(const std::string &bytes, std::int32_t level) {
    TPtr<TRecordingDevice> device = NewDevice();
    device->BeginWriteBuffer(level);
    device->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // The bytes are complete only after this call, which writes out the last block and the end of
    // the gzip data.
    device->EndWriteBuffer();
    return device->mBytes;
}

// gzip -t of the bytes, and what gzip -dc makes of them.
void ExpectValidGzip(const std::string &gzipped, const std::string &expected) {
    TempFolder temp;
    temp.write("out.gz", gzipped);
    // The test mode checks the stored checksum and length, so a cut or damaged member fails here
    // before the contents are compared.
    EXPECT_EQ(Shell("gzip -t '" + temp.file("out.gz") + "'"), 0);
    EXPECT_EQ(Shell("gzip -dc '" + temp.file("out.gz") + "' > '" + temp.file("out") + "'"), 0);
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data.
    EXPECT_TRUE(temp.read("out") == expected);
}

} // namespace

TEST(AStreamDevice, UncompressedBufferHandsOnlyFullBlocksUntilTheEnd) {
    TPtr<TRecordingDevice> device = NewDevice();
    const std::string bytes = Pattern(3000000);
    device->BeginWriteBuffer(0);
    // Pieces of uneven size, so that blocks fill across writes.
    for (std::size_t offset = 0; offset < bytes.size(); offset += 70001) {
        const std::size_t piece = std::min<std::size_t>(70001, bytes.size() - offset);
        device->Write(bytes.data() + offset, static_cast<std::int32_t>(piece));
    }
    // An empty write must neither hand on a block nor disturb the bytes that are waiting.
    device->Write(bytes.data(), 0);
    EXPECT_EQ(device->mWrites, (std::vector<std::int32_t>{1048576, 1048576}));
    device->EndWriteBuffer();
    // The rest is 3000000 - 2 * 1048576 = 902848, and it appears only when the buffer ends.
    EXPECT_EQ(device->mWrites, (std::vector<std::int32_t>{1048576, 1048576, 902848}));
    EXPECT_TRUE(device->mBytes == bytes);
    EXPECT_FALSE(device->HasWriteBuffer());
}

TEST(AStreamDevice, CompressedBufferWritesOneValidGzipMember) {
    const std::string bytes = Pattern(3000000) + std::string(2000000, 'x');
    const std::string gzipped = Compressed(bytes, -1);
    EXPECT_LT(gzipped.size(), bytes.size());
    ExpectValidGzip(gzipped, bytes);
    // Level -1 stands for zlib's default, which is 6. Comparing whole outputs also requires that
    // the header holds nothing that changes between two calls.
    EXPECT_EQ(gzipped, Compressed(bytes, 6));
    ExpectValidGzip(Compressed(bytes, 1), bytes);
}

TEST(AStreamDevice, EmptyCompressedBufferIsAValidEmptyGzipMember) {
    const std::string gzipped = Compressed("", 9);
    // A gzip header takes at least 10 bytes and the trailer 8, so even empty input gives 18 or
    // more.
    ASSERT_GE(gzipped.size(), 18u); // header and trailer
    EXPECT_EQ(static_cast<unsigned char>(gzipped[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(gzipped[1]), 0x8b);
    ExpectValidGzip(gzipped, "");
}

TEST(AStreamDevice, SecondBeginWriteBufferWritesOutTheFirst) {
    TPtr<TRecordingDevice> device = NewDevice();
    device->BeginWriteBuffer(0);
    device->Write("first", 5);
    device->BeginWriteBuffer(0);
    // The first buffer is written out by the second call itself, before any EndWriteBuffer.
    EXPECT_EQ(device->mBytes, "first");
    device->Write("second", 6);
    device->EndWriteBuffer();
    EXPECT_EQ(device->mBytes, "firstsecond");

    // Two compressed buffers in a row make two members, which gzip reads as one stream.
    TPtr<TRecordingDevice> zipped = NewDevice();
    zipped->BeginWriteBuffer(6);
    zipped->Write("first", 5);
    zipped->BeginWriteBuffer(6);
    zipped->Write("second", 6);
    zipped->EndWriteBuffer();
    ExpectValidGzip(zipped->mBytes, "firstsecond");
}

TEST(AStreamDevice, CloseWritesOutAnAttachedBuffer) {
    TPtr<TRecordingDevice> device = NewDevice();
    device->Open(AStreamDevice::kOpenWrite);
    device->BeginWriteBuffer(6);
    device->Write("kept", 4);
    // Without an EndWriteBuffer, Close has to finish the compressed data too, or gzip would report
    // an unexpected end.
    device->Close();
    EXPECT_FALSE(device->HasWriteBuffer());
    ExpectValidGzip(device->mBytes, "kept");
}

TEST(AStreamDevice, FailedBlockWriteKeepsTheBufferForARetry) {
    TPtr<TRecordingDevice> device = NewDevice();
    // The device takes 10 bytes but the buffer holds 13, so writing the block out throws.
    device->mCapacity = 10;
    device->BeginWriteBuffer(0);
    device->Write("0123456789abc", 13);
    EXPECT_THROW(device->EndWriteBuffer(), std::runtime_error);
    EXPECT_TRUE(device->HasWriteBuffer());
    device->mCapacity = std::string::npos;
    device->EndWriteBuffer();
    // The text appears exactly once, so the failed attempt left no part of it in the device and
    // the retry sent the whole block.
    EXPECT_EQ(device->mBytes, "0123456789abc");
}

TEST(AStreamDevice, LevelZlibRefusesIsACompressionError) {
    TPtr<TRecordingDevice> device = NewDevice();
    try {
        // zlib knows levels -1 to 9. The refusal comes here and not at the first write, and no
        // buffer stays attached.
        device->BeginWriteBuffer(12);
        FAIL() << "no exception";
    } catch (const TException &exception) {
        EXPECT_EQ(exception.GetKey(), TString("sErrorCompression"));
    }
    EXPECT_FALSE(device->HasWriteBuffer());
}

TEST(AStreamDevice, ByteOrderMarksAndDefaults) {
    TPtr<TRecordingDevice> device = NewDevice();
    device->WriteUtf16Bom(false);
    device->WriteUtf16Bom(true);
    device->WriteUtf8Bom();
    EXPECT_EQ(device->mBytes, std::string("\xFF\xFE\xFE\xFF\xEF\xBB\xBF"));
    // Offset 4 skips the two UTF-16 marks of 2 bytes each. With only 2 of its 3 bytes the UTF-8
    // mark is not recognized.
    EXPECT_TRUE(SHasUtf8Bom(device->mBytes.data() + 4, 3));
    EXPECT_FALSE(SHasUtf8Bom(device->mBytes.data() + 4, 2));
    // This is the lowest 32-bit value carried in a 64-bit result, so a caller must not take it for
    // a length.
    EXPECT_EQ(device->GetSize(), -2147483648LL);
    EXPECT_EQ(SZlibLevel(-1), 6);
    EXPECT_EQ(SZlibLevel(3), 3);
    EXPECT_EQ(SCrLfString(), "\r\n");
}

TEST(AStreamDevice, PositionGuardRestoresAlsoOnException) {
    TPtr<TRecordingDevice> device = NewDevice();
    device->mReadPosition = 7;
    try {
        TStreamPositionGuard guard(device.Get());
        // The guard has stored 7 by now. Its destructor runs while the exception unwinds the block
        // and undoes this move.
        device->SetPosition(100);
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(device->GetPosition(), 7);
    // A null device is allowed, both when the guard is made and when it is destroyed.
    TStreamPositionGuard nothing(nullptr);
}

TEST(AStreamDevice, ReadDescramblesOnlyWithAKey) {
    TPtr<TRecordingDevice> device = NewDevice();
    // The explicit length is needed because the first byte is zero, which would end a plain C
    // string.
    device->mBytes = std::string("\x00\x05\x07\x10", 4);
    char plain[4];
    std::int32_t count = 0;
    EXPECT_TRUE(device->Read(plain, 4, &count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(plain, 4), device->mBytes);

    // The key repeats over the data. The bytes 00 05 07 10 meet 05 01 05 01: the 0 stays, 05 xor
    // 01 gives 04, 07 xor 05 gives 02 and 10 xor 01 gives 11.
    const std::uint8_t key[] = {0x05, 0x01};
    device->SetDescrambleKey(TArray<std::uint8_t>(key, 2));
    device->mReadPosition = 0;
    char scrambled[4];
    device->Read(scrambled, 4);
    // 0 stays, a byte equal to its key byte stays, the others are combined with their key byte.
    EXPECT_EQ(std::string(scrambled, 4), std::string("\x00\x04\x02\x11", 4));
}
