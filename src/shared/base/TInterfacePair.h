#pragma once
// A counted (object, interface) pair: a counted reference to the object that owns an interface and
// a plain pointer to that interface part of the same object. While the pair is held, the object is
// not destroyed, so the interface pointer stays valid.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"

template <class TInterface> struct TInterfacePair {
    TPtr<TForgetable> mOwner;
    TInterface *mInterface = nullptr;

    TInterfacePair() = default;
    TInterfacePair(TForgetable *owner, TInterface *anInterface) : mOwner(owner), mInterface(anInterface) {}

    TInterface *Get() const noexcept { return mInterface; }
    TInterface *operator->() const noexcept { return mInterface; }
    TInterface &operator*() const noexcept { return *mInterface; }
    explicit operator bool() const noexcept { return mInterface != nullptr; }
};
