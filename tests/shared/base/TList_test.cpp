/*
 * Checks an intrusive doubly linked list and the iterators that walk and edit it. The list object
 * is itself a link in the ring of its elements, so an empty list points to itself and an iterator
 * standing on the list is at the end. The list holds one reference to each element, and taking an
 * element out destroys it unless someone else holds it. Destroyed items report their value through
 * sDestroyed to the fixture, where tests check which went and in what order.
 */
#include "shared/base/TList.h"

#include "shared/base/TPtr.h"

#include "FatalHookProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Set only while a test runs; an item destroyed at another time finds null and reports nothing.
std::vector<int> *sDestroyed = nullptr;

class TItem : public TListable {
public:
    explicit TItem(int value) : mValue(value) {}
    ~TItem() override {
        if (sDestroyed != nullptr)
            sDestroyed->push_back(mValue);
    }
    int Value() const { return mValue; }
    // Lets a test send the forward walk astray, to see which way an iterator went.
    void RedirectNext(TListable *next) { mNext = next; }

private:
    int mValue;
};

class TListTest : public ::testing::Test {
protected:
    void SetUp() override { sDestroyed = &mDestroyed; }
    void TearDown() override { sDestroyed = nullptr; }

    static std::vector<int> Values(const TList<TItem> &list) {
        std::vector<int> values;
        for (const TItem *item : list)
            values.push_back(item->Value());
        return values;
    }
    // Gives the items the values 0 to count - 1, so value and index agree. The list owns them: the
    // returned pointers hold no reference and dangle once an item is destroyed.
    static std::vector<TItem *> Fill(TList<TItem> &list, int count) {
        std::vector<TItem *> items;
        for (int i = 0; i < count; ++i) {
            items.push_back(new TItem(i));
            list.Append(items.back());
        }
        return items;
    }

    std::vector<int> mDestroyed;
};

} // namespace

TEST_F(TListTest, EmptyListIsItsOwnSentinel) {
    TList<TItem> list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetNext(), &list);
    EXPECT_EQ(list.GetPrevious(), &list);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_TRUE(UConstIterator(list).IsEnd());
}

TEST_F(TListTest, SetToIndexWalksTheShorterWay) {
    TList<TItem> list;
    const std::vector<TItem *> items = Fill(list, 10);
    // Element 3 now leads a forward walk to element 8; the backward links stay true.
    items[3]->RedirectNext(items[8]);
    UConstIterator iterator(list);

    // With ten elements the way back passes 9, 8 and 7 to reach 6.
    iterator.SetToIndex(6); // 4 steps back from the list: the bad forward link is never followed
    EXPECT_EQ(iterator.Current(), items[6]);
    iterator.SetToIndex(5); // 5 steps forward from the first element, through the redirect
    // From element 0 the five steps lead to 1, 2, 3, 8 and 9. Ending at 9 and not 5 proves that
    // the walk went forward.
    EXPECT_EQ(iterator.Current(), items[9]);
    iterator.SetToIndex(3);
    EXPECT_EQ(iterator.Current(), items[3]);
    // The true link is put back before the list is used further and destroyed.
    items[3]->RedirectNext(items[4]);

    // An index equal to the count or above it gives the end, while a negative one gives the first
    // element.
    iterator.SetToIndex(10);
    EXPECT_TRUE(iterator.IsEnd());
    iterator.SetToIndex(11);
    EXPECT_TRUE(iterator.IsEnd());
    iterator.SetToIndex(-1);
    EXPECT_EQ(iterator.Current(), items[0]);
    iterator.SetToIndex(0);
    EXPECT_EQ(iterator.Current(), items[0]);
    iterator.SetToIndex(9);
    EXPECT_EQ(iterator.Current(), items[9]);
}

TEST_F(TListTest, InsertingAtTheEndPositionAppendsOrPrepends) {
    TList<TItem> list;
    UIterator iterator(list);
    // The end position lies between the last and the first element. Before it means the tail, so 1
    // and 2 are appended, and after it means the head, so 0 comes first.
    iterator.InsertBefore(new TItem(1));
    iterator.InsertBefore(new TItem(2));
    iterator.InsertAfter(new TItem(0));
    EXPECT_TRUE(iterator.IsEnd());
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));

    iterator.SetToIndex(1);
    iterator.InsertBefore(new TItem(10));
    iterator.InsertAfter(new TItem(11));
    // Inserting on either side does not move the iterator off its element.
    EXPECT_EQ(static_cast<TItem *>(iterator.Current())->Value(), 1);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 10, 1, 11, 2}));
    EXPECT_EQ(list.Count(), 5);
}

TEST_F(TListTest, RemoveCurrentLeavesTheIteratorOnTheFollower) {
    TList<TItem> list;
    const std::vector<TItem *> items = Fill(list, 3);
    UIterator iterator(list);
    iterator.SetToIndex(1);
    // The iterator must take the follower before the element is destroyed, since the links go with
    // it.
    iterator.RemoveCurrent();
    EXPECT_EQ(iterator.Current(), items[2]);
    EXPECT_EQ(mDestroyed, (std::vector<int>{1}));
    iterator.RemoveCurrent();
    EXPECT_TRUE(iterator.IsEnd());
    iterator.RemoveCurrent(); // nothing at the end position
    EXPECT_EQ(Values(list), (std::vector<int>{0}));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(TListTest, UnlinkDestroysUnlessSomeoneElseHoldsTheElement) {
    TList<TItem> list;
    TItem *only = new TItem(1);
    list.Append(only);
    EXPECT_EQ(only->GetReferenceCount(), 1);
    // The list held the only reference, so only dangles from here on.
    only->Unlink();
    EXPECT_EQ(mDestroyed, (std::vector<int>{1}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetNext(), &list);
    EXPECT_EQ(list.GetPrevious(), &list);

    TPtr<TItem> held(new TItem(2));
    list.Append(held.Get());
    EXPECT_EQ(held->GetReferenceCount(), 2);
    // One reference belongs to held and one to the list. Unlink gives back the list's, and the
    // item lives on without list or neighbours.
    held->Unlink();
    EXPECT_EQ(mDestroyed, (std::vector<int>{1}));
    EXPECT_EQ(held->GetList(), nullptr);
    EXPECT_EQ(held->GetNext(), nullptr);
    held->Unlink(); // in no list: nothing happens
    EXPECT_EQ(held->GetReferenceCount(), 1);
}

TEST_F(TListTest, DestroyingAListReleasesTheElementsFirstToLast) {
    TPtr<TItem> survivor;
    {
        TList<TItem> list;
        const std::vector<TItem *> items = Fill(list, 3);
        // This second reference keeps item 1 alive beyond its list, so only 0 and 2 are destroyed.
        // The item must then no longer point to the list that is gone.
        survivor = items[1];
    }
    EXPECT_EQ(mDestroyed, (std::vector<int>{0, 2}));
    EXPECT_EQ(survivor->GetList(), nullptr);
}

TEST_F(TListTest, SetToObjectFindsAnElementOfItsOwnList) {
    TList<TItem> list;
    const std::vector<TItem *> items = Fill(list, 3);
    UConstIterator iterator(list);
    iterator.SetToObject(items[2]);
    EXPECT_EQ(iterator.Current(), items[2]);
    // The position found is a full one: the iterator can walk on from it in either direction.
    iterator.Previous();
    EXPECT_EQ(iterator.Current(), items[1]);
}

TEST_F(TListTest, SetToObjectOfAnotherListEndsTheProcess) {
    // The block runs in a child process, so the hook installed there does not reach other tests.
    // The last argument is a pattern matched against the child's error output, hence the escaped
    // brackets.
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            TList<TItem> list;
            TList<TItem> other;
            other.Append(new TItem(1));
            UConstIterator iterator(list);
            iterator.SetToObject(other.First());
        },
        ::testing::ExitedWithCode(1), "\\[UConstIterator::SetToObject\\]");
}
