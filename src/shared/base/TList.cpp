/*
 * Links and unlinks counted elements in a ring that has the list object itself as its sentinel, so
 * the ends need no special case. LinkBefore takes a count and Unlink gives it back; the iterators
 * and RemoveAll change the list through these two.
 */
#include "shared/base/TList.h"

#include "shared/base/FatalExit.h"

void TListable::Unlink() {
    UList *list = mList;
    if (list == nullptr)
        return;
    --list->mCount;
    mNext->mPrev = mPrev;
    mPrev->mNext = mNext;
    mNext = nullptr;
    mPrev = nullptr;
    mList = nullptr;
    // Last: this may destroy the object.
    ReleaseReference();
}

UList::~UList() { RemoveAll(); }

void UList::RemoveAll() {
    // Each Unlink lowers mCount and brings up a new first element, so both are read afresh every
    // round.
    while (mCount > 0)
        mNext->Unlink();
}

void UList::LinkBefore(TListable *element, TListable *position) {
    // The element must be in no list, as its old links are overwritten without updating former
    // neighbours.
    element->AddReference();
    element->mNext = position;
    element->mPrev = position->mPrev;
    position->mPrev->mNext = element;
    position->mPrev = element;
    element->mList = this;
    ++mCount;
}

void UConstIterator::SetToIndex(std::int32_t index) noexcept {
    const std::int32_t count = mList->mCount;
    // With 5 elements, index 4 takes one step back from the list and index 2 takes two steps
    // forward from the first.
    if (index > count / 2) {
        mCurrent = const_cast<UList *>(mList);
        for (std::int32_t step = index; step < count; ++step)
            mCurrent = mCurrent->mPrev;
    } else {
        mCurrent = mList->mNext;
        for (std::int32_t step = 0; step < index; ++step)
            mCurrent = mCurrent->mNext;
    }
}

void UConstIterator::SetToObject(const TListable *element) noexcept {
    if (element == nullptr || element->mList != mList) {
        // The fatal-error routine of the application environment is reached through the fatal-error
        // hook; before that hook is installed the process ends silently.
        SFatalError(u"UConstIterator::SetToObject");
    }
    mCurrent = const_cast<TListable *>(element);
}

void UIterator::InsertBefore(TListable *element) { MutableList().LinkBefore(element, mCurrent); }

void UIterator::InsertAfter(TListable *element) { MutableList().LinkBefore(element, mCurrent->mNext); }

void UIterator::RemoveCurrent() {
    if (IsEnd())
        return;
    TListable *removed = mCurrent;
    // Read before Unlink, which nulls this link.
    mCurrent = mCurrent->mNext;
    removed->Unlink();
}
