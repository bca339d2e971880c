#include "streams/UpdateFromDevice.h"

#include "shared/system/TDigestAlgorithm.h"
#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The recording device with the length of every read it was asked for.
class TCountingDevice : public streams_testing::TRecordingDevice {
public:
    std::vector<std::int32_t> mReads;

    bool RawRead(void *buffer, std::int32_t length, std::int32_t *count) override {
        mReads.push_back(length);
        return TRecordingDevice::RawRead(buffer, length, count);
    }
};

std::string Hex(const TPtr<TDigestAlgorithm> &digest) { return digest->GetHexDigest().ToStdString(); }

class UpdateFromDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < 10000; ++i)
            mDevice->mBytes.push_back(static_cast<char>(i * 7 % 251));
        mDevice->Open(AStreamDevice::kOpenRead);
        mDevice->SetPosition(100);
        mDevice->SetDescrambleKey(TArray<std::uint8_t>(kKey, 3));
    }

    // The digest of the stored bytes [from, from + count) descrambled as they stand in the stream.
    std::string Expected(std::int64_t from, std::int32_t count) {
        std::vector<std::uint8_t> bytes(mDevice->mBytes.begin() + from, mDevice->mBytes.begin() + from + count);
        SDescrambleBytes(TArray<std::uint8_t>(kKey, 3), bytes.data(), bytes.data(), count, from);
        mExpected->Update(bytes.data(), bytes.size());
        return Hex(mExpected);
    }

    static constexpr std::uint8_t kKey[3] = {0x5a, 0x13, 0xc7};
    TPtr<TCountingDevice> mDevice{new TCountingDevice};
    TPtr<TDigestAlgorithm> mDigest = TDigestAlgorithm::Create(TDigestAlgorithm::kMD5);
    TPtr<TDigestAlgorithm> mExpected = TDigestAlgorithm::Create(TDigestAlgorithm::kMD5);
};

TEST_F(UpdateFromDeviceTest, FeedsTheNextCountDescrambledInPiecesOf4096) {
    UpdateFromDevice(*mDigest, *mDevice, 9000);
    EXPECT_EQ(Hex(mDigest), Expected(100, 9000));
    EXPECT_EQ(mDevice->mReads, (std::vector<std::int32_t>{4096, 4096, 808}));
    EXPECT_EQ(mDevice->GetPosition(), 9100);
}

TEST_F(UpdateFromDeviceTest, EndsWhereTheDataEnds) {
    mDevice->SetPosition(9100);
    UpdateFromDevice(*mDigest, *mDevice, 5000);
    EXPECT_EQ(Hex(mDigest), Expected(9100, 900));
    // The read after the last byte gives nothing and ends the feeding.
    EXPECT_EQ(mDevice->mReads, (std::vector<std::int32_t>{4096, 4096}));
    for (const std::int64_t nothing : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{4000}}) {
        UpdateFromDevice(*mDigest, *mDevice, nothing);
        EXPECT_EQ(Hex(mDigest), Hex(mExpected)) << nothing;
    }
}

} // namespace
