/*
 * Turns each inserted node into packed bytes by way of one shared prototype: mLoad fills the
 * prototype from the node, then its translator writes the prototype's state to the end of mBytes.
 */
#include "document/LAbstractCompactArray.h"

#include "document/SCurrentDocumentDevice.h"
#include "document/SThrowDocumentError.h"
#include "shared/base/SFormat.h"

// mTranslator points into the object mPrototype owns and is initialised from it, so mPrototype
// must stay declared before it.
LAbstractCompactArray::LAbstractCompactArray(TClassId classId, TClassId elementClassId, TPtr<TForgetable> prototype,
                                             TElementLoad load) noexcept
    : LAbstractNode(std::move(classId)), mElementClassId(std::move(elementClassId)), mPrototype(std::move(prototype)),
      mTranslator(dynamic_cast<IRemoteableArrayTranslator *>(mPrototype.Get())), mLoad(load) {}

void LAbstractCompactArray::InsertElement(LAbstractNode *node, std::int32_t, std::int32_t) {
    if (mTranslator == nullptr || mLoad == nullptr)
        SThrowDocumentError(SFormat(TFormatter("Class $1 has no array translator").Arg(mElementClassId.Name())));
    // The node is loaded before the buffer grows, so a node that fails to load leaves the array as it was.
    mLoad(*mPrototype, *node, SCurrentDocumentStream());
    // With 8-byte elements and three already packed, the buffer grows from 24 to 32 bytes and the
    // new element starts at offset 24. Growth may move the buffer, so pointers from CompactData do
    // not outlast an insertion.
    const auto size = static_cast<std::size_t>(mTranslator->PackedElementSize());
    const std::size_t offset = mBytes.size();
    mBytes.resize(offset + size);
    mTranslator->WritePackedElement(mBytes.data() + offset);
    ++mCount;
}
