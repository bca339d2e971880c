/*
 * Checks that AComponentData turns an object's address into a member's address and back, both for
 * a member inside the object and for one in a side structure reached through a pointer. The
 * structs give layouts that can be worked out by hand, given 8-byte pointers.
 */
#include "document/AComponentData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

// A member held in a separate structure that points back to its object.
struct TSideData {
    void *mBack;
    std::int64_t mPadding;
    std::int32_t mHeld;
};

struct TObject {
    std::int64_t mPadding;
    TSideData *mSide;
    std::int32_t mDirect;
};

// An owner offset of -1 marks a member in the object itself; otherwise it is where the object
// keeps its side pointer.
AComponentData Member(std::int32_t ownerOffset, std::int32_t backOffset, std::int32_t offset) {
    AComponentData member;
    member.mOwnerOffset = ownerOffset;
    member.mBackOffset = backOffset;
    member.mOffset = offset;
    return member;
}

TEST(AComponentData, AddressAndOwnerOfAMemberInTheObject) {
    TObject object{};
    const AComponentData direct = Member(-1, -1, offsetof(TObject, mDirect));
    ASSERT_EQ(offsetof(TObject, mDirect), 16u);
    EXPECT_EQ(direct.Address(&object), &object.mDirect);
    EXPECT_EQ(direct.Address(static_cast<const void *>(&object)), &object.mDirect);
    EXPECT_EQ(direct.OwnerOf(&object.mDirect), &object);
}

TEST(AComponentData, AddressAndOwnerOfAMemberHeldThroughAPointer) {
    TObject object{};
    TSideData side{&object, 0, 0};
    object.mSide = &side;
    ASSERT_EQ(offsetof(TObject, mSide), 8u);
    ASSERT_EQ(offsetof(TSideData, mHeld), 16u);
    ASSERT_EQ(offsetof(TSideData, mBack), 0u);
    // Address reads the pointer at object + 8 and adds 16. OwnerOf subtracts 16 and reads the back
    // pointer at offset 0.
    const AComponentData indirect = Member(8, 0, 16);
    EXPECT_EQ(indirect.Address(&object), &side.mHeld);
    EXPECT_EQ(indirect.OwnerOf(&side.mHeld), &object);

    // The pointer is read at each call: a moved side structure is followed.
    TSideData moved{&object, 0, 0};
    object.mSide = &moved;
    EXPECT_EQ(indirect.Address(&object), &moved.mHeld);
}

} // namespace
