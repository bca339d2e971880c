#pragma once
// AObject: the polymorphic root of framework objects. Its deleting destructor releases the object
// with the size of its most derived class through AAllocatable's sized release.

#include "shared/base/AAllocatable.h"

class AObject : public AAllocatable {
public:
    AObject() noexcept = default;
    AObject(const AObject &) noexcept = default;
    AObject &operator=(const AObject &) noexcept = default;
    virtual ~AObject() = default;

    // Destroys the object; TForgetable makes it forget first.
    virtual void Delete() { delete this; }
};
