/*
 * Exercises reference counting on an object whose destructor raises sDestroyed, so a test can tell
 * when the last reference has gone. SetUp zeroes that counter before each test, because it is
 * shared by the whole file. A new object starts at count 0 and belongs to nobody until a TPtr
 * takes it.
 */
#include "shared/base/TPtr.h"

#include "shared/base/TForgetable.h"

#include <gtest/gtest.h>

namespace {

int sDestroyed = 0;

struct TCounted : TForgetable {
    ~TCounted() override { ++sDestroyed; }
    TPtr<TCounted> mChild;
};

struct TDerived : TCounted {};

struct TPtrTest : testing::Test {
    void SetUp() override { sDestroyed = 0; }
};

} // namespace

TEST_F(TPtrTest, CountsFollowCopiesAndLastReleaseDestroys) {
    auto *object = new TCounted;
    EXPECT_EQ(object->GetReferenceCount(), 0);
    {
        TPtr<TCounted> first(object);
        EXPECT_EQ(object->GetReferenceCount(), 1);
        {
            TPtr<TCounted> copy(first);
            TPtr<TCounted> assigned;
            assigned = first;
            EXPECT_EQ(object->GetReferenceCount(), 3);
            TPtr<TCounted> moved(std::move(copy));
            EXPECT_EQ(copy.Get(), nullptr);
            // first, assigned and moved hold one reference each; the move handed over the
            // reference of copy without counting again.
            EXPECT_EQ(object->GetReferenceCount(), 3);
        }
        EXPECT_EQ(object->GetReferenceCount(), 1);
        EXPECT_EQ(sDestroyed, 0);
    }
    EXPECT_EQ(sDestroyed, 1);
}

TEST_F(TPtrTest, SelfAssignmentKeepsTheObject) {
    TPtr<TCounted> pointer(new TCounted);
    TPtr<TCounted> &alias = pointer;
    pointer = alias;
    EXPECT_EQ(sDestroyed, 0);
    EXPECT_EQ(pointer->GetReferenceCount(), 1);
    pointer = pointer.Get();
    EXPECT_EQ(sDestroyed, 0);
    pointer = std::move(alias);
    EXPECT_EQ(sDestroyed, 0);
    EXPECT_EQ(pointer->GetReferenceCount(), 1);
}

TEST_F(TPtrTest, AssigningWhatOnlyTheOldTargetHoldsIsSafe) {
    TPtr<TCounted> pointer(new TCounted);
    pointer->mChild = new TCounted;
    // The child is held only by the parent that this assignment releases, so it must gain its new
    // reference before the parent dies.
    pointer = pointer->mChild;
    EXPECT_EQ(sDestroyed, 1);
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->GetReferenceCount(), 1);

    pointer->mChild = new TCounted;
    pointer = std::move(pointer->mChild);
    EXPECT_EQ(sDestroyed, 2);
    EXPECT_EQ(pointer->GetReferenceCount(), 1);
}

TEST_F(TPtrTest, NullReleasesNothing) {
    TPtr<TCounted> empty;
    TPtr<TCounted> alsoEmpty(nullptr);
    empty = alsoEmpty;
    empty = nullptr;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty == nullptr);
    EXPECT_EQ(sDestroyed, 0);
}

TEST_F(TPtrTest, ConvertsToBaseAndCompares) {
    TPtr<TDerived> derived(new TDerived);
    TPtr<TCounted> base(derived);
    EXPECT_TRUE(base == derived);
    EXPECT_TRUE(base == derived.Get());
    EXPECT_EQ(base->GetReferenceCount(), 2);
    TPtr<TForgetable> root(std::move(derived));
    EXPECT_FALSE(derived);
    EXPECT_EQ(root->GetReferenceCount(), 2);

    TCounted *detached = base.Detach();
    // Detach gives up the pointer without releasing its reference, so the count stays at 2: root
    // and the raw pointer, which now owes the explicit release below.
    EXPECT_EQ(detached->GetReferenceCount(), 2);
    detached->ReleaseReference();
    root = nullptr;
    EXPECT_EQ(sDestroyed, 1);
}
