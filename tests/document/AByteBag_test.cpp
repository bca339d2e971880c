/*
 * Runs AByteBag through its binary, text and node forms with a test bag that keeps its chunks in
 * memory. Writing pulls chunks by index from GetChunk until the bag reports none left. Reading
 * hands them one by one to PutChunk, followed by a call of length 0 and, when ReadBinary or
 * ReadText reads the whole bag, the end-of-load call. The log of these calls lets the tests check
 * order and indexes, while byte and text literals fix the stored forms.
 */
#include "document/AByteBag.h"

#include "LinkedRegistry.h"
#include "compound_testing.h"
#include "document/ABinStream.h"
#include "document/ATextStream.h"
#include "document/LAbstractByteBag.h"
#include "node_testing.h"
#include "support/address_space_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using document_testing::TByteDevice;

using TChunks = std::vector<std::vector<std::uint8_t>>;

// Keeps its chunks as they came; records every PutChunk as "index:length".
class ATestBag final : public AByteBag {
public:
    // Past the last chunk the answer is length 0 and null, which tells a writer that the bag is
    // finished. The pointer leads straight into mChunks, so it holds only until mChunks changes
    // and the buffer argument stays unused. The index must not be negative.
    const unsigned char *GetChunk(std::int32_t &length, TArray<unsigned char> &, std::int32_t index, int) override {
        const bool exists = index < static_cast<std::int32_t>(mChunks.size());
        length = exists ? static_cast<std::int32_t>(mChunks[index].size()) : 0;
        return exists ? mChunks[index].data() : nullptr;
    }
    void PutChunk(std::int32_t length, const unsigned char *bytes, std::int32_t index, int) override {
        mPuts.push_back(std::to_string(index) + ":" + std::to_string(length));
        // The closing call of length 0 is logged but adds no chunk, so mChunks can be compared
        // directly with the chunks that were written.
        if (length > 0)
            mChunks.emplace_back(bytes, bytes + length);
    }
    void OnEndLoadDone() override { mPuts.push_back("end"); }

    TChunks mChunks;
    std::vector<std::string> mPuts;
};

TPtr<ATestBag> Bag(TChunks chunks = {}) {
    TPtr<ATestBag> bag(new ATestBag);
    bag->mChunks = std::move(chunks);
    return bag;
}

std::string TextOf(AByteBag &bag) {
    TPtr<TByteDevice> device = TByteDevice::Make();
    TPtr<ATextStream> stream(new ATextStream);
    // The stream gets a TPtr of its own to the device, so both keep it alive and its text can be
    // read after the write.
    stream->SetDevice(TPtr<AStreamDevice>(device.Get()));
    stream->SetUtf8();
    bag.WriteText(*stream);
    return device->Text();
}

TPtr<ABinStream> BinaryReader(std::vector<std::uint8_t> bytes) {
    // The temporary from Make lives to the end of the full expression, so the stream's TPtr takes
    // hold of the device before the first one lets go.
    return TPtr<ABinStream>(new ABinStream(TPtr<AStreamDevice>(TByteDevice::Make(std::move(bytes)).Get()), 0));
}

class AByteBagTest : public ::testing::Test {
protected:
    void SetUp() override { SLinkRegistryOnce(); }
};

TEST_F(AByteBagTest, EmptyBagIsOneZeroLengthInBinaryAndEmptyBracesInText) {
    TPtr<ATestBag> bag = Bag();
    EXPECT_EQ(compound_testing::BinaryOf(*bag), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(TextOf(*bag), "\r\n{\r\n}");
    EXPECT_EQ(bag->ClassDescription()->ClassId().Name(), TString("ByteBag"));
    EXPECT_EQ(bag->ModelKind(), -2);
}

TEST_F(AByteBagTest, BinaryChunksAreCountedAndReadBackInOrder) {
    TPtr<ATestBag> bag = Bag({{1, 2, 3}, {200}});
    const std::vector<std::uint8_t> bytes = compound_testing::BinaryOf(*bag);
    // A chunk is a 32-bit length, low byte first, then its bytes: 3, 0, 0, 0 before 1, 2, 3. A
    // length of 0 ends the bag.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 0, 0, 0, 1, 2, 3, 1, 0, 0, 0, 200, 0, 0, 0, 0}));

    TPtr<ATestBag> read = Bag();
    TPtr<ABinStream> stream = BinaryReader(bytes);
    read->ReadBinary(*stream, nullptr);
    EXPECT_EQ(read->mChunks, bag->mChunks);
    // The closing zero length arrives as a put at the next free index, here 2, before the end of
    // load.
    EXPECT_EQ(read->mPuts, (std::vector<std::string>{"0:3", "1:1", "2:0", "end"}));
}

TEST_F(AByteBagTest, TextHasOneLinePerByteAndReadsBack) {
    TPtr<ATestBag> bag = Bag({{7, 255}});
    const std::string text = TextOf(*bag);
    EXPECT_EQ(text, "\r\n{\r\n  2\r\n  {\r\n    7\r\n    255\r\n  };\r\n}");

    TPtr<ATestBag> read = Bag();
    TPtr<ATextStream> stream(new ATextStream);
    stream->SetDevice(TPtr<AStreamDevice>(TByteDevice::MakeText(text).Get()));
    read->ReadText(*stream);
    EXPECT_EQ(read->mChunks, bag->mChunks);
    // The text holds no closing zero length, yet the reader still makes the "1:0" put when it
    // meets the outer brace.
    EXPECT_EQ(read->mPuts, (std::vector<std::string>{"0:2", "1:0", "end"}));
}

TEST_F(AByteBagTest, ReadBinaryAtStartsAtTheNodesPositionWithoutTheEndOfLoad) {
    std::vector<std::uint8_t> bytes{9, 9, 9};
    for (std::uint8_t byte : compound_testing::BinaryOf(*Bag({{4, 5}})))
        bytes.push_back(byte);
    LAbstractByteBag node{TClassId(TString("ByteBag"))};
    // Position 3 passes over the three 9s, so the first length read is 2, 0, 0, 0. A start at 0
    // would take 9, 9, 9, 2 as the length.
    node.SetPosition(3);
    TPtr<ATestBag> read = Bag();
    TPtr<ABinStream> stream = BinaryReader(bytes);
    read->ReadBinaryAt(node, *stream);
    EXPECT_EQ(read->mChunks, (TChunks{{4, 5}}));
    EXPECT_EQ(read->mPuts, (std::vector<std::string>{"0:2", "1:0"}));
}

// Documents of older versions load from their node tree, in which a byte bag holds only where its
// chunks are.
TEST_F(AByteBagTest, LoadingFromAByteBagNodeReadsTheChunksWhereTheNodeWasReadAndComesBack) {
    std::vector<std::uint8_t> bytes{9, 9, 9};
    for (std::uint8_t byte : compound_testing::BinaryOf(*Bag({{4, 5}, {6}})))
        bytes.push_back(byte);
    LAbstractByteBag node{TClassId(TString("ByteBag"))};
    node.SetPosition(3);
    TPtr<ATestBag> read = Bag();
    TPtr<ABinStream> stream = BinaryReader(bytes);
    // Reading the bag leaves the device at 18, so finding it at 1 afterwards means that the old
    // position was put back.
    stream->Device()->SetPosition(1);
    read->LoadCompoundFromNode(node, *stream);
    EXPECT_EQ(read->mChunks, (TChunks{{4, 5}, {6}}));
    EXPECT_EQ(stream->Device()->GetPosition(), 1);
}

// A chunk length is checked against what the device still holds before the chunk's buffer grows.
TEST_F(AByteBagTest, AChunkLongerThanTheRestOfTheDocumentIsACorruptDocumentWithinTheMemoryBound) {
    const std::string pastEnd = "Encountered array longer than the rest of the document.";
    const std::string binary = zorvant::testing::RunWithLimitedAddressSpace([] {
        // The first four bytes are the length 2147483647, the largest signed 32-bit value, with
        // only three bytes behind it. A buffer grown to that size before the check could run into
        // the memory limit instead of giving the expected message.
        TPtr<TByteDevice> device = TByteDevice::Make({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
        device->mKnownSize = true;
        TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
        TPtr<ATestBag> bag = Bag();
        return node_testing::NodeError([&] { bag->ReadBinary(*stream, nullptr); });
    });
    EXPECT_EQ(binary, pastEnd);
    const std::string text = zorvant::testing::RunWithLimitedAddressSpace([] {
        TPtr<TByteDevice> device = TByteDevice::MakeText("{ 2147483647 { 1 2 3 }; }");
        device->mKnownSize = true;
        TPtr<ATextStream> stream(new ATextStream);
        stream->SetDevice(TPtr<AStreamDevice>(device.Get()));
        TPtr<ATestBag> bag = Bag();
        return node_testing::NodeError([&] { bag->ReadText(*stream); });
    });
    EXPECT_EQ(text, pastEnd);
}

} // namespace
