/*
 * Makes a prototype through the registry and builds the compact array around it, giving up with
 * null when either step falls short.
 */
#include "document/SMakeCompactArray.h"

#include "document/ABinStream.h"
#include "document/ACompound.h"
#include "document/SCreateObject.h"

namespace {

// The downcast holds because SMakeCompactArray pairs this loader with a prototype that
// SCreateObject made as an ACompound.
void SLoadElement(TForgetable &prototype, LAbstractNode &node, ABinStream &stream) {
    static_cast<ACompound &>(prototype).LoadCompoundFromNode(node, stream);
}

} // namespace

TPtr<LAbstractCompactArray> SMakeCompactArray(const TClassId &arrayClassId, const TClassId &elementClassId) {
    TPtr<ACompound> prototype;
    SCreateObject(prototype, elementClassId);
    if (prototype == nullptr)
        return nullptr;
    TPtr<LAbstractCompactArray> array(
        new LAbstractCompactArray(arrayClassId, elementClassId, TPtr<TForgetable>(prototype.Get()), &SLoadElement));
    if (array->Translator() == nullptr)
        return nullptr;
    return array;
}
