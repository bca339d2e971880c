#pragma once
// TForgetable: a framework object with an intrusive reference count (held by TPtr) and a ring of
// weak references (TWeakPtr) that point at it. On the last release the object first forgets (lets
// go of its resources and clears every weak reference, so each TWeakPtr to it reads null) and only
// then is destroyed.
//
// Counts and rings are plain memory, neither atomic nor locked: a framework object and its
// references belong to the thread that created them.

#include "shared/base/AObject.h"

#include <cstdint>

class TForgetable : public AObject {
public:
    class TWeakReference;

    TForgetable() noexcept = default;
    // A copy is a new object: it starts with no count and no weak references of its own.
    TForgetable(const TForgetable &) noexcept : AObject() {}
    TForgetable &operator=(const TForgetable &) noexcept { return *this; }
    // Clears weak references still linked, for objects their owner destroys without a release
    // (members, stack objects), which would otherwise leave those references dangling.
    ~TForgetable() override;

    // Forget, then the deleting destructor.
    void Delete() override;
    // Nothing here; a listed object leaves its list.
    virtual void Unlink();
    // Clears every weak reference, the oldest first. Classes override it to let go of their
    // resources at the end of their life and then call this one.
    virtual void Forget();

    void AddReference() noexcept { ++mRefCount; }
    // The last release makes the object forget, then deletes it.
    void ReleaseReference();
    std::int32_t GetReferenceCount() const noexcept { return mRefCount; }
    // The newest weak reference; following its next ones runs to the oldest.
    const TWeakReference *GetWeakReferences() const noexcept { return mWeakReferences; }

private:
    void ClearWeakReferences() noexcept;

    std::int32_t mRefCount = 0;
    TWeakReference *mWeakReferences = nullptr;
};

// A reference to a TForgetable that does not keep it alive and is cleared when it forgets. Lives
// in its target's ring: linked references join as the ring's head, so following the next ones
// from the head runs from the newest to the oldest, and the head's previous one is the oldest.
class TForgetable::TWeakReference : public TNonAllocatable {
public:
    TWeakReference() noexcept = default;
    TWeakReference(const TWeakReference &) = delete;
    TWeakReference &operator=(const TWeakReference &) = delete;
    virtual ~TWeakReference();

    // Called when the target forgets, after the reference has left the ring.
    virtual void Forget() { mTarget = nullptr; }

    // Leaves the given target's ring, when linked; the target it names stays as it was.
    void Unlink(TForgetable *target) noexcept;
    // Moves to another target (or to none); nothing when it is the current one.
    void Reset(TForgetable *target) noexcept;

    TForgetable *GetTarget() const noexcept { return mTarget; }
    bool IsLinked() const noexcept { return mNext != nullptr; }
    const TWeakReference *GetNext() const noexcept { return mNext; }
    const TWeakReference *GetPrevious() const noexcept { return mPrev; }

protected:
    // Joins the target's ring as its head; the target must not be null.
    void LinkTo(TForgetable *target) noexcept;
    // Takes the other reference's place in its ring and its target, leaving it unlinked and empty.
    void TakePlaceOf(TWeakReference &other) noexcept;

    TWeakReference *mPrev = nullptr;
    TWeakReference *mNext = nullptr;
    TForgetable *mTarget = nullptr;

    friend class TForgetable;
};

// The weak reference that links itself into its target's ring when it is made.
class TWeakPtrBase : public TForgetable::TWeakReference {
public:
    TWeakPtrBase() noexcept = default;
    explicit TWeakPtrBase(TForgetable *target) noexcept;
    TWeakPtrBase(const TWeakPtrBase &other) noexcept : TWeakPtrBase(other.mTarget) {}
    TWeakPtrBase(TWeakPtrBase &&other) noexcept { TakePlaceOf(other); }
    TWeakPtrBase &operator=(const TWeakPtrBase &other) noexcept;
    TWeakPtrBase &operator=(TWeakPtrBase &&other) noexcept;
    ~TWeakPtrBase() override;
};

// Typed access to a weak reference's target: null once the target has forgotten.
template <class T> class TWeakPtr : public TWeakPtrBase {
public:
    TWeakPtr() noexcept = default;
    TWeakPtr(T *target) noexcept : TWeakPtrBase(target) {}
    TWeakPtr(const TWeakPtr &) noexcept = default;
    TWeakPtr(TWeakPtr &&) noexcept = default;
    TWeakPtr &operator=(const TWeakPtr &) noexcept = default;
    TWeakPtr &operator=(TWeakPtr &&) noexcept = default;
    TWeakPtr &operator=(T *target) noexcept {
        Reset(target);
        return *this;
    }

    T *Get() const noexcept { return static_cast<T *>(mTarget); }
    T *operator->() const noexcept { return Get(); }
    T &operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return mTarget != nullptr; }
};
