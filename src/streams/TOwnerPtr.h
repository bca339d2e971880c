#pragma once
// TOwnerPtr: the counted pointer that holds a framework object for the length of one job, a device
// reading or writing one file. It is a TPtr whose release first unlinks the target (takes it out of
// whatever list holds it; stream devices are in none) and then gives up its count.

#include <cstddef>
#include <type_traits>
#include <utility>

template <class T> class TOwnerPtr {
public:
    using element_type = T;

    constexpr TOwnerPtr() noexcept = default;
    constexpr TOwnerPtr(std::nullptr_t) noexcept {}
    explicit TOwnerPtr(T *target) noexcept : mTarget(target) {
        if (mTarget != nullptr)
            mTarget->AddReference();
    }
    TOwnerPtr(const TOwnerPtr &) = delete;
    TOwnerPtr &operator=(const TOwnerPtr &) = delete;
    TOwnerPtr(TOwnerPtr &&other) noexcept : mTarget(std::exchange(other.mTarget, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    TOwnerPtr(TOwnerPtr<U> &&other) noexcept : mTarget(other.Detach()) {}
    ~TOwnerPtr() { ReleaseFrom(mTarget); }

    TOwnerPtr &operator=(TOwnerPtr &&other) {
        if (this != &other)
            Reset(other.Detach(), false);
        return *this;
    }
    TOwnerPtr &operator=(std::nullptr_t) {
        Reset(nullptr, false);
        return *this;
    }
    // Takes a new target (gaining its count) after releasing the old one.
    void Reset(T *target) { Reset(target, true); }

    T *Get() const noexcept { return mTarget; }
    T *operator->() const noexcept { return mTarget; }
    T &operator*() const noexcept { return *mTarget; }
    explicit operator bool() const noexcept { return mTarget != nullptr; }

    // Hands the count over to the caller; the pointer is left null and nothing is unlinked.
    T *Detach() noexcept { return std::exchange(mTarget, nullptr); }

private:
    void Reset(T *target, bool addCount) {
        if (addCount && target != nullptr)
            target->AddReference();
        T *old = std::exchange(mTarget, target);
        ReleaseFrom(old);
    }
    static void ReleaseFrom(T *target) {
        if (target != nullptr) {
            target->Unlink();
            target->ReleaseReference();
        }
    }

    T *mTarget = nullptr;
};
