/*
 * Checks a byte string whose ByteSize counts the closing zero byte while Length leaves it out.
 * Sharing is shown by comparing Data() addresses rather than contents.
 */
#include "shared/base/TNarrowString.h"

#include <gtest/gtest.h>

#include <utility>

TEST(TNarrowString, EmptyHoldsOnlyTheTerminatingByte) {
    const TNarrowString empty;
    EXPECT_EQ(empty.ByteSize(), 1);
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_STREQ(empty.Data(), "");
    EXPECT_EQ(TNarrowString(std::string_view()).Data(), empty.Data());
}

TEST(TNarrowString, CopiesShareAndMovesLeaveTheSourceEmpty) {
    // The zero in the middle shows that the length comes from the view: 3 bytes plus the closing
    // zero give 4.
    const char bytes[] = {'a', 0, 'b'};
    TNarrowString text(std::string_view(bytes, 3));
    EXPECT_EQ(text.ByteSize(), 4);
    EXPECT_EQ(text.View(), std::string_view(bytes, 3));
    EXPECT_EQ(text.Data()[3], 0);

    TNarrowString copy = text;
    EXPECT_EQ(copy.Data(), text.Data());
    TNarrowString moved = std::move(text);
    EXPECT_EQ(moved.Data(), copy.Data());
    EXPECT_EQ(text.ByteSize(), 1); // NOLINT(bugprone-use-after-move): defined to be empty
    copy = TNarrowString(std::string_view("other"));
    EXPECT_STREQ(copy.Data(), "other");
    EXPECT_EQ(moved.View(), std::string_view(bytes, 3));
}
