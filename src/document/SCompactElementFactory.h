#pragma once
// Arrays whose element class no version step rewrites are kept packed when a document is read into a
// node tree. Packing needs a prototype object of the element class and that class's load from a node;
// both belong to the compounds, which sit above the node tree and install the factory at start-up.

#include "document/LAbstractCompactArray.h"

struct TCompactElementClass {
    // A new object of the element class; none when the class cannot be made.
    TPtr<TForgetable> mPrototype;
    LAbstractCompactArray::TElementLoad mLoad = nullptr;
};

using TCompactElementFactory = TCompactElementClass (*)(const TClassId &elementClassId);

// Installed once during start-up; null removes it.
void SSetCompactElementFactory(TCompactElementFactory factory) noexcept;
// Empty without a factory.
TCompactElementClass SMakeCompactElement(const TClassId &elementClassId);
