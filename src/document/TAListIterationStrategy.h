#pragma once
// TAListIterationStrategy: walks and reshapes the elements of a list for generic code. Its nodes are
// the list's element nodes (AListMember), the value of a node is the node itself as the glue of the
// element, and a node's id is the element id. Insertions and removals are told to the document root.

#include "document/TComponentIterationStrategy.h"

class TAListIterationStrategy final : public TComponentIterationStrategy {
public:
    // The one process-wide instance, which AListBase::IterationStrategy answers.
    static const TAListIterationStrategy &Instance();

    const UList &Children(const ACompound &container) const override;
    // A null position stands for the end of the list: InsertBefore appends, InsertAfter prepends.
    void InsertBefore(ACompound &container, TListable *position, const TPtr<ACompound> &element) const override;
    void InsertAfter(ACompound &container, TListable *position, const TPtr<ACompound> &element) const override;
    // Nothing for a null position.
    void Remove(ACompound &container, TListable *position) const override;
    void *ValueOf(ACompound &object, const TListable &node) const override;
    // Null for a child that no list holds.
    const TListable *NodeOfChild(const ACompound &child) const override;
    std::int32_t IdOf(const TListable &node) const override;
    TString NameOf(const TListable &node) const override;
    // The element's class.
    TClassId TypeOf(const TListable &node) const override;
    bool IsList() const override { return true; }

    // Remove for the node that the iterator stands on; the iterator moves to the next node first.
    void RemoveAt(ACompound &container, UIterator &position) const;

private:
    TAListIterationStrategy() = default;

    void Insert(ACompound &container, TListable *position, const TPtr<ACompound> &element, bool before) const;
};
