#pragma once
// IRemoteableArrayTranslator: what a compound class offers so that a list of its objects can be kept
// packed, as the bytes of one fixed-size element each, instead of as a tree of nodes.

#include <cstdint>

class IRemoteableArrayTranslator {
public:
    // The bytes of one packed element.
    virtual std::int32_t PackedElementSize() const = 0;
    // The object's current state as one packed element at the address.
    virtual void WritePackedElement(void *address) const = 0;

protected:
    ~IRemoteableArrayTranslator() = default;
};
