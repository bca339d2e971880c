#pragma once
// The framework's intrusive list: a circular doubly linked list of TListable objects, each in at most
// one list at a time. The list is its own sentinel (its next is the first element, its previous the
// last) and holds one count on every element, so an element that leaves its list and has no other
// owner is forgotten and destroyed at once. TList<T> is the typed face of UList.
//
// Plain memory and plain counts: a list and its elements belong to one thread.

#include "shared/base/TForgetable.h"

#include <cstdint>
#include <iterator>

class UList;

class TListable : public TForgetable {
public:
    TListable() noexcept = default;
    // A copy is a new object and sits in no list.
    TListable(const TListable &) noexcept : TForgetable() {}
    TListable &operator=(const TListable &) noexcept { return *this; }
    ~TListable() override = default;

    // Leaves the list and drops the count the list held, which may destroy this object; nothing when
    // the element is in no list.
    void Unlink() override;

    UList *GetList() const noexcept { return mList; }
    TListable *GetNext() const noexcept { return mNext; }
    TListable *GetPrevious() const noexcept { return mPrev; }

protected:
    TListable *mNext = nullptr;
    TListable *mPrev = nullptr;
    UList *mList = nullptr;

    friend class UList;
    friend class UConstIterator;
    friend class UIterator;
};

class UList : public TListable {
public:
    UList() noexcept {
        mNext = this;
        mPrev = this;
    }
    UList(const UList &) = delete;
    UList &operator=(const UList &) = delete;
    // Unlinks every element, first to last; elements nobody else holds are destroyed on the way.
    ~UList() override;

    std::int32_t Count() const noexcept { return mCount; }
    bool IsEmpty() const noexcept { return mCount == 0; }
    // Null when the list is empty.
    TListable *First() const noexcept { return mNext == this ? nullptr : mNext; }
    TListable *Last() const noexcept { return mPrev == this ? nullptr : mPrev; }

    void Append(TListable *element) { LinkBefore(element, this); }
    void Prepend(TListable *element) { LinkBefore(element, mNext); }
    // Links the element in front of another element of this list.
    void InsertBefore(TListable *element, TListable *position) { LinkBefore(element, position); }
    void RemoveAll();

private:
    // The element takes one count and joins the list in front of position (this list: at the end).
    void LinkBefore(TListable *element, TListable *position);

    std::int32_t mCount = 0;

    friend class TListable;
    friend class UConstIterator;
    friend class UIterator;
};

// A position in a list: an element, or the list itself as the end position.
class UConstIterator {
public:
    // At the first element (the end position when the list is empty).
    explicit UConstIterator(const UList &list) noexcept : mList(&list), mCurrent(list.mNext) {}

    bool IsEnd() const noexcept { return mCurrent == mList; }
    // Null at the end position.
    TListable *Current() const noexcept { return IsEnd() ? nullptr : mCurrent; }
    const UList &List() const noexcept { return *mList; }

    void SetToFirst() noexcept { mCurrent = mList->mNext; }
    void SetToLast() noexcept { mCurrent = mList->mPrev; }
    void SetToEnd() noexcept { mCurrent = const_cast<UList *>(mList); }
    // Walks the shorter way: backwards from the list for an index past the middle, forwards from the
    // first element otherwise. A negative index gives the first element, one above the count the end.
    void SetToIndex(std::int32_t index) noexcept;
    // The element must be in this iterator's list; anything else ends the process.
    void SetToObject(const TListable *element) noexcept;
    void Next() noexcept { mCurrent = mCurrent->mNext; }
    void Previous() noexcept { mCurrent = mCurrent->mPrev; }

protected:
    const UList *mList;
    TListable *mCurrent;
};

// A position with the operations that change the list.
class UIterator : public UConstIterator {
public:
    explicit UIterator(UList &list) noexcept : UConstIterator(list) {}

    // In front of the current element; at the end position that appends. The position stays.
    void InsertBefore(TListable *element);
    // Behind the current element; at the end position that prepends. The position stays.
    void InsertAfter(TListable *element);
    // Moves to the follower, then unlinks the element that was current (which may destroy it).
    // Nothing at the end position.
    void RemoveCurrent();

private:
    UList &MutableList() const noexcept { return *const_cast<UList *>(mList); }
};

template <class T> class TList : public UList {
public:
    class TConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T *;
        using difference_type = std::ptrdiff_t;
        using pointer = T *const *;
        using reference = T *;

        TConstIterator() noexcept = default;
        explicit TConstIterator(const TListable *element) noexcept : mElement(element) {}
        T *operator*() const noexcept { return static_cast<T *>(const_cast<TListable *>(mElement)); }
        TConstIterator &operator++() noexcept {
            mElement = mElement->GetNext();
            return *this;
        }
        TConstIterator operator++(int) noexcept {
            TConstIterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const TConstIterator &other) const noexcept { return mElement == other.mElement; }

    private:
        const TListable *mElement = nullptr;
    };

    T *First() const noexcept { return static_cast<T *>(UList::First()); }
    T *Last() const noexcept { return static_cast<T *>(UList::Last()); }
    void Append(T *element) { UList::Append(element); }
    void Prepend(T *element) { UList::Prepend(element); }
    void InsertBefore(T *element, T *position) { UList::InsertBefore(element, position); }

    // Range-for walks from the first element to the list; a loop that unlinks the element it stands on
    // must take the next one first (UIterator::RemoveCurrent does).
    TConstIterator begin() const noexcept { return TConstIterator(GetNext()); }
    TConstIterator end() const noexcept { return TConstIterator(this); }
};
