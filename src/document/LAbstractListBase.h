#pragma once
// The element sequences of a document tree: LAbstractList (kind 2), whose elements carry ids that the
// list hands out and documents refer to, and LAbstractArray (kind 3), whose elements all carry id 0.
// Positions count from 0; a position is reached from the nearer end of the sequence.

#include "document/LAbstractNode.h"

class LAbstractListBase : public LAbstractNode {
public:
    std::int32_t Count() const override { return mMembers.Count(); }
    using LAbstractNode::ElementAt;
    // Fails with "List index out of range, class " and the class name outside 0 to Count - 1.
    LAbstractNode *ElementAt(std::int32_t index) override;
    using LAbstractNode::ElementById;
    // The first element with that id; none, without an error, when there is none.
    LAbstractNode *ElementById(std::int32_t id) override;
    // In front of the element at the position; the position Count appends. The element's id is
    // AllocateId (id).
    void InsertElement(LAbstractNode *node, std::int32_t position, std::int32_t id) override;
    void RemoveElement(std::int32_t position) override;
    TMemberRange Members() const override { return TMemberRange(mMembers); }
    bool Equals(const LAbstractNode &other, TDifference *difference) const override;

    // The counts, then the elements in pairs by position.
    bool CompareElements(const LAbstractNode &other, TDifference *difference) const;

    // The id an element inserted with the requested id gets.
    virtual std::int32_t AllocateId(std::int32_t requested) = 0;

protected:
    using LAbstractNode::LAbstractNode;

    // The element at a position already checked; from the last one backwards past the middle.
    TMember *At(std::int32_t position) const noexcept;

    TMemberList mMembers;
};

class LAbstractList final : public LAbstractListBase {
public:
    explicit LAbstractList(TClassId classId) noexcept : LAbstractListBase(std::move(classId)) {}

    TPtr<LAbstractNode> Clone() const override;
    // The id of the first element that is this very node; fails with "Object not found in list: " and
    // the node's class name.
    std::int32_t IdOf(const LAbstractNode *node) const override;
    std::int32_t NextId() const override { return mNextId; }
    std::int32_t Kind() const override { return NNodeKind::kList; }
    // kNewId asks for the next id; any other id is kept, and the next id moves past it.
    std::int32_t AllocateId(std::int32_t requested) override;
    // The stored next id, then each element's class id, id and value up to the empty class id.
    TPtr<LAbstractNode> Read(ABinStream &stream, const TDocumentSchema *schema) override;

    // The document's stored counter, which the binary reader restores.
    void SetNextId(std::int32_t nextId) noexcept { mNextId = nextId; }

private:
    std::int32_t mNextId = 0;
};

class LAbstractArray final : public LAbstractListBase {
public:
    explicit LAbstractArray(TClassId classId) noexcept : LAbstractListBase(std::move(classId)) {}

    TPtr<LAbstractNode> Clone() const override;
    std::int32_t Kind() const override { return NNodeKind::kArray; }
    // An array has no packed form of its own.
    void *CompactData() override { return nullptr; }
    std::int32_t AllocateId(std::int32_t) override { return 0; }
    // The count and the element class id, then the values. Elements of a class that a version step
    // may rewrite become nodes; the others are packed into a new compact array, which is the result.
    TPtr<LAbstractNode> Read(ABinStream &stream, const TDocumentSchema *schema) override;
};
