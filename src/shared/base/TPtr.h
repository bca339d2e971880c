#pragma once
// TPtr: the counted pointer of framework objects (TForgetable and its descendants). It owns one
// count of its target; the last release makes the target forget and then deletes it. Plain
// counts: a framework object and its pointers belong to one thread.

#include <cstddef>
#include <type_traits>
#include <utility>

template <class T> class TPtr {
public:
    using element_type = T;

    constexpr TPtr() noexcept = default;
    constexpr TPtr(std::nullptr_t) noexcept {}
    TPtr(T *target) noexcept : mTarget(target) { AddTo(mTarget); }
    TPtr(const TPtr &other) noexcept : TPtr(other.mTarget) {}
    TPtr(TPtr &&other) noexcept : mTarget(std::exchange(other.mTarget, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    TPtr(const TPtr<U> &other) noexcept : TPtr(other.Get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    TPtr(TPtr<U> &&other) noexcept : mTarget(other.Detach()) {}
    ~TPtr() { ReleaseFrom(mTarget); }

    // The new target gains its count before the old one loses its own, so assigning a pointer to
    // itself, or to something only the old target keeps alive, is safe.
    TPtr &operator=(T *target) {
        AddTo(target);
        ReleaseFrom(mTarget);
        mTarget = target;
        return *this;
    }
    TPtr &operator=(const TPtr &other) { return *this = other.mTarget; }
    TPtr &operator=(TPtr &&other) {
        if (this != &other) {
            T *target = other.Detach();
            ReleaseFrom(mTarget);
            mTarget = target;
        }
        return *this;
    }
    TPtr &operator=(std::nullptr_t) { return *this = static_cast<T *>(nullptr); }

    T *Get() const noexcept { return mTarget; }
    T *operator->() const noexcept { return mTarget; }
    T &operator*() const noexcept { return *mTarget; }
    explicit operator bool() const noexcept { return mTarget != nullptr; }

    // Hands the count over to the caller; the pointer is left null.
    T *Detach() noexcept { return std::exchange(mTarget, nullptr); }
    void Swap(TPtr &other) noexcept { std::swap(mTarget, other.mTarget); }

    template <class U> bool operator==(const TPtr<U> &other) const noexcept { return mTarget == other.Get(); }
    bool operator==(const T *other) const noexcept { return mTarget == other; }
    bool operator==(std::nullptr_t) const noexcept { return mTarget == nullptr; }

private:
    static void AddTo(T *target) noexcept {
        if (target != nullptr)
            target->AddReference();
    }
    static void ReleaseFrom(T *target) {
        if (target != nullptr)
            target->ReleaseReference();
    }

    T *mTarget = nullptr;
};
