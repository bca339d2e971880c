/*
 * Ends the life of counted objects and keeps the weak references to them correct. An object points
 * at the newest member of a circular ring threaded through the references themselves, so linking
 * and unlinking need no allocation or search. The last release and Delete both go through Forget,
 * which empties that ring before the memory goes; the destructor clears whatever is still linked.
 */
#include "shared/base/TForgetable.h"

TForgetable::~TForgetable() { ClearWeakReferences(); }

void TForgetable::Delete() {
    // Forget is virtual and must run before the destructor starts, while overrides in derived
    // classes can still be reached.
    Forget();
    delete this;
}

void TForgetable::Unlink() {}

void TForgetable::Forget() { ClearWeakReferences(); }

void TForgetable::ReleaseReference() {
    // Tests the count from before the decrement: 2 becomes 1 and the object stays, 1 becomes 0 and
    // it ends.
    if (mRefCount-- == 1) {
        Forget();
        delete this;
    }
}

void TForgetable::ClearWeakReferences() noexcept {
    // The oldest first: the head's previous reference. Each leaves the ring before it is told,
    // so a reference that reacts by resetting itself finds a consistent ring.
    while (mWeakReferences != nullptr) {
        TWeakReference *head = mWeakReferences;
        TWeakReference *oldest = head->mPrev;
        if (oldest == head) {
            mWeakReferences = nullptr;
        } else {
            oldest->mPrev->mNext = oldest->mNext;
            oldest->mNext->mPrev = oldest->mPrev;
        }
        oldest->mPrev = nullptr;
        oldest->mNext = nullptr;
        oldest->Forget();
    }
}

TForgetable::TWeakReference::~TWeakReference() {
    if (mTarget != nullptr)
        Unlink(mTarget);
    mPrev = nullptr;
    mNext = nullptr;
}

void TForgetable::TWeakReference::LinkTo(TForgetable *target) noexcept {
    TWeakReference *head = target->mWeakReferences;
    if (head == nullptr) {
        mPrev = this;
        mNext = this;
    } else {
        mPrev = head->mPrev;
        mNext = head;
        // Must come before the head's previous link changes, since it still reaches the oldest
        // reference through that link.
        head->mPrev->mNext = this;
        head->mPrev = this;
    }
    target->mWeakReferences = this;
}

void TForgetable::TWeakReference::Unlink(TForgetable *target) noexcept {
    if (!IsLinked())
        return;
    if (mNext == this) {
        target->mWeakReferences = nullptr;
    } else {
        mPrev->mNext = mNext;
        mNext->mPrev = mPrev;
        if (target->mWeakReferences == this)
            target->mWeakReferences = mNext;
    }
    mPrev = nullptr;
    mNext = nullptr;
}

void TForgetable::TWeakReference::Reset(TForgetable *target) noexcept {
    if (target == mTarget)
        return;
    if (mTarget != nullptr)
        Unlink(mTarget);
    mTarget = target;
    if (target != nullptr)
        LinkTo(target);
}

// Keeps the position in the ring, and so the forgetting order, which a fresh LinkTo would change.
// This reference must be unlinked beforehand, because its own links are overwritten.
void TForgetable::TWeakReference::TakePlaceOf(TWeakReference &other) noexcept {
    mTarget = other.mTarget;
    other.mTarget = nullptr;
    if (!other.IsLinked())
        return;
    // A lone reference links to itself, so copying its links would leave this one pointing at the
    // other.
    if (other.mNext == &other) {
        mPrev = this;
        mNext = this;
    } else {
        mPrev = other.mPrev;
        mNext = other.mNext;
        mPrev->mNext = this;
        mNext->mPrev = this;
    }
    if (mTarget->mWeakReferences == &other)
        mTarget->mWeakReferences = this;
    other.mPrev = nullptr;
    other.mNext = nullptr;
}

TWeakPtrBase::TWeakPtrBase(TForgetable *target) noexcept {
    mTarget = target;
    if (target != nullptr)
        LinkTo(target);
}

TWeakPtrBase &TWeakPtrBase::operator=(const TWeakPtrBase &other) noexcept {
    Reset(other.mTarget);
    return *this;
}

TWeakPtrBase &TWeakPtrBase::operator=(TWeakPtrBase &&other) noexcept {
    if (this != &other) {
        Reset(nullptr);
        TakePlaceOf(other);
    }
    return *this;
}

TWeakPtrBase::~TWeakPtrBase() = default;
