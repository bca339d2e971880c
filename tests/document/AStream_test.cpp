/*
 * Checks the value layer of the document streams by writing into a device held in memory,
 * rewinding it and reading back. A helper does this round trip for each base type, choosing the
 * reader and writer through the type's class id. Further tests fix the exact bytes of rectangles
 * and empty arrays, the errors for ids without a base type, and that reading into an array never
 * changes another array that shared its buffer.
 */
#include "document/AStream.h"

#include "document/ABinStream.h"
#include "document/BaseTypes.h"
#include "document_stream_device.h"
#include "shared/base/TException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using document_testing::TByteDevice;

namespace {

TPtr<ABinStream> MakeStream(const TPtr<TByteDevice> &device) {
    // A second owner is made from the raw pointer and moved into the stream, so the caller's
    // pointer stays valid for looking at the bytes.
    TPtr<AStreamDevice> held(device.Get());
    return TPtr<ABinStream>(new ABinStream(std::move(held), 0));
}

// Arrays are compared byte by byte, which suits the plain element types used here. The size test
// comes first so that memcmp is not called with the pointers of empty arrays.
template <class E> bool operator==(const TArray<E> &left, const TArray<E> &right) {
    return left.Size() == right.Size() &&
           (left.Size() == 0 || std::memcmp(left.Data(), right.Data(), left.Size() * sizeof(E)) == 0);
}

template <class T> void ExpectRoundTrip(const T &value) {
    const TClassId type = SBaseTypeClassId<T>();
    TPtr<TByteDevice> device = TByteDevice::Make();
    TPtr<ABinStream> stream = MakeStream(device);
    // Class ids are written in the layout of format 4 on.
    stream->SetVersion(5);
    stream->WriteValue(&value, type);
    EXPECT_FALSE(device->mBytes.empty()) << type.Name().ToStdString();
    device->mPosition = 0;
    T read{};
    stream->ReadValue(&read, type);
    EXPECT_TRUE(read == value) << type.Name().ToStdString();
    // Equal values are not enough: a reader that consumed too few or too many bytes would put
    // every later value in a document out of step.
    EXPECT_EQ(device->mPosition, static_cast<std::int64_t>(device->mBytes.size())) << type.Name().ToStdString();
}

template <class E> TArray<E> ArrayOf(std::initializer_list<E> elements) {
    return TArray<E>(elements.begin(), static_cast<std::int32_t>(elements.size()));
}

TEST(AStream, ConstructionGivesTheSharedFieldsTheirInitialValues) {
    TPtr<TByteDevice> device = TByteDevice::Make();
    TPtr<AStreamDevice> held(device.Get());
    TPtr<ABinStream> stream(new ABinStream(std::move(held), 1));
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(stream->Device(), device.Get());
    // One reference belongs to the test and one to the stream; the pointer that was passed in has
    // been emptied by the move.
    EXPECT_EQ(device->GetReferenceCount(), 2);
    EXPECT_EQ(stream->GetSwap(), 1);
    EXPECT_EQ(stream->Depth(), 0);
    EXPECT_EQ(stream->Version(), -1);
    EXPECT_TRUE(stream->NotifyAfterLoad());

    // Setting a null device releases the stream's reference and leaves the test as the sole owner.
    stream->SetDevice(nullptr);
    EXPECT_EQ(device->GetReferenceCount(), 1);
}

TEST(AStream, ReadValueAndWriteValueDispatchEveryBaseType) {
    ExpectRoundTrip(true);
    ExpectRoundTrip(-7);
    ExpectRoundTrip(2.5f);
    ExpectRoundTrip(u'\u20AC');
    ExpectRoundTrip(TString(u"Kick \u00E9"));
    ExpectRoundTrip(TBasicPoint<int>{3, -4});
    ExpectRoundTrip(TBasicRect<int>{1, 2, 3, 4});
    ExpectRoundTrip(-0.125);
    // This value needs more than 32 bits, so cutting it to an int on either side would show.
    ExpectRoundTrip(-(1LL << 40));
    ExpectRoundTrip(TClassId(0, TString("FileRef")));
    ExpectRoundTrip(ArrayOf<signed char>({-1, 2}));
    ExpectRoundTrip(ArrayOf<unsigned char>({255, 0}));
    ExpectRoundTrip(ArrayOf<short>({-300, 7}));
    ExpectRoundTrip(ArrayOf<unsigned short>({65535}));
    ExpectRoundTrip(ArrayOf<int>({1, -2, 3}));
    ExpectRoundTrip(ArrayOf<unsigned int>({4000000000u}));
    ExpectRoundTrip(ArrayOf<float>({0.5f, -1.0f}));
    ExpectRoundTrip(ArrayOf<bool>({true, false, true}));
}

TEST(AStream, AnIdWithoutABaseTypeWritesNothingAndFailsToRead) {
    // Four bytes are present, enough for an int, so the failure below comes from the type id and
    // not from missing data.
    TPtr<TByteDevice> device = TByteDevice::Make({1, 2, 3, 4});
    TPtr<ABinStream> stream = MakeStream(device);
    const int value = 5;
    // Writing an unknown type is silently skipped, while reading one throws, and the target keeps
    // its value.
    stream->WriteValue(&value, TClassId(52, TString()));
    EXPECT_EQ(device->mBytes.size(), 4u);
    EXPECT_EQ(device->mPosition, 0);

    int target = 9;
    try {
        stream->ReadValue(&target, TClassId(52, TString()));
        FAIL();
    } catch (const TException &error) {
        // The id is reported in hexadecimal: 52 is 0x34.
        EXPECT_EQ(error.GetMessage().ToStdString(), "The document Song.doc is corrupt: unknown base type id 0x34");
    }
    EXPECT_EQ(target, 9);

    device->mPath.clear();
    try {
        stream->ReadValue(&target, TClassId(0, TString("Compound")));
        FAIL();
    } catch (const TException &error) {
        EXPECT_EQ(error.GetMessage().ToStdString(), "The document ??? is corrupt: unknown base type id 0x0");
    }
}

// A stored array without elements empties the target, in both forms; a negative count, which no
// writer writes, reads as no elements too.
TEST(AStream, AStoredArrayWithoutElementsEmptiesTheTarget) {
    TPtr<TByteDevice> device = TByteDevice::Make();
    TPtr<ABinStream> stream = MakeStream(device);
    stream->Write(TArray<int>());
    EXPECT_EQ(device->mBytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));

    // The second input is -3 as a 32-bit number with its low byte first. In both cases just the
    // four bytes of the count are consumed.
    for (const std::vector<std::uint8_t> &bytes :
         {std::vector<std::uint8_t>{0, 0, 0, 0}, std::vector<std::uint8_t>{0xFD, 0xFF, 0xFF, 0xFF}}) {
        device->mBytes = bytes;
        device->mPosition = 0;
        TArray<int> target = ArrayOf<int>({7, 8});
        // This copy shares the target's buffer until the read, so it shows whether emptying the
        // target reaches other holders.
        const TArray<int> shared = target;
        stream->Read(target);
        EXPECT_EQ(target.Size(), 0);
        EXPECT_EQ(shared.Size(), 2);
        EXPECT_EQ(device->mPosition, 4);
    }
}

// Whether or not the device tells its size, a long array comes back whole; without a size it is read
// in growing steps.
TEST(AStream, ALongArrayReadsTheSameWhetherTheDeviceKnowsItsSizeOrNot) {
    // The array takes 1,200,000 bytes, long enough to need several steps when the device cannot
    // tell its size.
    std::vector<int> values(300000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>(i * 7);
    const TArray<int> written(values.data(), static_cast<std::int32_t>(values.size()));
    for (const bool knownSize : {false, true}) {
        TPtr<TByteDevice> device = TByteDevice::Make();
        device->mKnownSize = knownSize;
        TPtr<ABinStream> stream = MakeStream(device);
        stream->Write(written);
        device->mPosition = 0;
        TArray<int> read;
        stream->Read(read);
        EXPECT_TRUE(read == written) << knownSize;
    }
}

TEST(AStream, ReadingAnArrayGivesTheTargetAPrivateBuffer) {
    TPtr<TByteDevice> device = TByteDevice::Make();
    TPtr<ABinStream> stream = MakeStream(device);
    stream->Write(ArrayOf<short>({1, 2, 3}));
    device->mPosition = 0;
    TArray<short> target = ArrayOf<short>({9});
    // The read must give the target a buffer of its own; writing into the shared one would change
    // this copy's 9.
    const TArray<short> shared = target;
    stream->Read(target);
    EXPECT_EQ(target.Size(), 3);
    EXPECT_EQ(target[2], 3);
    EXPECT_EQ(shared.Size(), 1);
    EXPECT_EQ(shared[0], 9);
}

TEST(AStream, ARectTravelsTopLeftBottomRight) {
    TPtr<TByteDevice> device = TByteDevice::Make();
    TPtr<ABinStream> stream = MakeStream(device);
    stream->Write(TBasicRect<int>{1, 2, 3, 4});
    // Each coordinate takes four bytes, low byte first, with no count or type mark in front, 16
    // bytes in all.
    EXPECT_EQ(device->mBytes, (std::vector<std::uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
}

} // namespace
