#pragma once
// The packed form of an array read into a node tree: a new compact array whose prototype is a new
// object of the element class, made through the class registry's factory and loaded from each
// element's node as a compound loads itself.

#include "document/LAbstractCompactArray.h"

// None when the element class is not registered, is abstract, or does not implement
// IRemoteableArrayTranslator; the reader then keeps the elements as nodes.
TPtr<LAbstractCompactArray> SMakeCompactArray(const TClassId &arrayClassId, const TClassId &elementClassId);
