#pragma once
// LAbstractCompactArray: a node of kind 3 whose elements are packed bytes, one fixed-size element per
// object of its element class, instead of nodes. Each inserted node is loaded into a prototype object
// of the element class, whose array translator then packs it; the node itself is not kept, so the
// array answers no element nodes and has no members.

#include "document/IRemoteableArrayTranslator.h"
#include "document/LAbstractNode.h"

#include <cstddef>
#include <vector>

class LAbstractCompactArray final : public LAbstractNode {
public:
    // Loads the node into the prototype, as the element class loads itself from a node.
    using TElementLoad = void (*)(TForgetable &prototype, LAbstractNode &node, ABinStream &stream);

    // The prototype is a new object of the element class (from the class registry's factory); its
    // array translator is found by a checked cast, none when the class does not implement one.
    LAbstractCompactArray(TClassId classId, TClassId elementClassId, TPtr<TForgetable> prototype,
                          TElementLoad load) noexcept;

    // A packed array cannot be copied node by node: no node.
    TPtr<LAbstractNode> Clone() const override { return nullptr; }
    std::int32_t Count() const override { return mCount; }
    using LAbstractNode::ElementAt;
    LAbstractNode *ElementAt(std::int32_t) override { return nullptr; }
    using LAbstractNode::ElementById;
    LAbstractNode *ElementById(std::int32_t) override { return nullptr; }
    // Packs the node as a new last element: position and id play no part. An element class without
    // a translator fails with "Class $1 has no array translator".
    void InsertElement(LAbstractNode *node, std::int32_t position, std::int32_t id) override;
    void RemoveElement(std::int32_t) override {}
    std::int32_t Kind() const override { return NNodeKind::kArray; }
    // The packed elements one after another; none while there is none.
    void *CompactData() override { return mBytes.empty() ? nullptr : mBytes.data(); }
    // The other side is compared by its count and its packed bytes.
    bool Equals(const LAbstractNode &other, TDifference *difference) const override;
    // The array node reads the packed form (ReadElements); made directly, it reads no node.
    TPtr<LAbstractNode> Read(ABinStream &, const TDocumentSchema *) override { return nullptr; }

    // Reads count stored values of the element class and packs each through the prototype, loaded
    // from the value's node with this stream. A count below 1 reads nothing.
    void ReadElements(ABinStream &stream, const TDocumentSchema *schema, std::int32_t count);

    const TClassId &ElementClassId() const noexcept { return mElementClassId; }
    const IRemoteableArrayTranslator *Translator() const noexcept { return mTranslator; }

private:
    TClassId mElementClassId;
    std::int32_t mCount = 0;
    std::vector<std::byte> mBytes;
    TPtr<TForgetable> mPrototype;
    IRemoteableArrayTranslator *mTranslator;
    TElementLoad mLoad;
};
