#include "shared/base/TArray.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(TArray, ANullBufferIsTheEmptyArray) {
    TArray<std::int32_t> empty;
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.WritableData(), nullptr);
    TArray<std::int32_t> cleared(3);
    cleared.Resize(0);
    EXPECT_EQ(cleared.Data(), nullptr);
}

TEST(TArray, CopiesShareTheBufferUntilOneWrites) {
    const std::int32_t values[] = {1, 2, 3};
    TArray<std::int32_t> original(values, 3);
    TArray<std::int32_t> copy = original;
    EXPECT_EQ(copy.Data(), original.Data());

    copy.WritableData()[0] = 10;
    EXPECT_NE(copy.Data(), original.Data());
    EXPECT_EQ(original[0], 1);
    EXPECT_EQ(copy[0], 10);
    EXPECT_EQ(copy[2], 3);

    // Sole owner: writing keeps the buffer.
    const std::int32_t *before = copy.Data();
    copy.WritableData()[1] = 20;
    EXPECT_EQ(copy.Data(), before);

    TArray<std::int32_t> moved = std::move(copy);
    EXPECT_EQ(moved.Data(), before);
    EXPECT_EQ(moved.Size(), 3);
}

TEST(TArray, ResizeKeepsTheLeadingElementsAndLeavesSharersAlone) {
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    TArray<std::uint8_t> array(bytes, 4);
    TArray<std::uint8_t> sharer = array;
    array.Resize(2);
    EXPECT_EQ(array.Size(), 2);
    EXPECT_EQ(array[1], 2);
    EXPECT_EQ(sharer.Size(), 4);
    EXPECT_EQ(sharer[3], 4);

    array.Resize(6);
    EXPECT_EQ(array.Size(), 6);
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(array[1], 2);

    // Resizing a shared buffer to its own size still unshares it.
    TArray<std::uint8_t> again = sharer;
    again.Resize(4);
    EXPECT_NE(again.Data(), sharer.Data());
    EXPECT_EQ(again[3], 4);
}

// 0x20000000 four-byte elements are 2 GiB: their byte size does not fit the buffer's 32-bit size,
// which must end the process as out of memory rather than wrap to a small buffer.
TEST(TArray, ResizeBeyondThe32BitByteSizeIsFatal) {
    EXPECT_EXIT(
        {
            TArray<std::uint32_t> array;
            array.Resize(0x20000000);
        },
        testing::ExitedWithCode(1), "");
}
