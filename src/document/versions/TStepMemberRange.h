#pragma once
// The member loop of the version steps: the members of a compound in order, the elements of a list
// or an array of nodes in order, nothing for the other kinds. A step reads the current node, acts on
// it and advances until the current node is null:
//
//     for (TStepMemberRange range = SMemberRange(node); LAbstractNode *member = range.Node(); range.Next())
//
// The range state (end and current position) is one small block of the framework allocator, taken
// per loop and given back when the handle goes; an empty handle is a range that has ended.
//
// The current entry must stay in its list until the range has moved on: removing it (or the node's
// member it stands for) frees the entry under the range, and the next step reads freed memory. A step
// that removes entries while it walks collects them first and removes them after the loop, or stops
// the loop at the removal. Entries added at the end are walked too.

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

class TStepMemberRange {
public:
    TStepMemberRange() noexcept = default;
    explicit TStepMemberRange(const LAbstractNode &node);
    TStepMemberRange(TStepMemberRange &&other) noexcept;
    TStepMemberRange &operator=(TStepMemberRange &&other) noexcept;
    TStepMemberRange(const TStepMemberRange &) = delete;
    TStepMemberRange &operator=(const TStepMemberRange &) = delete;
    ~TStepMemberRange() { Release(); }

    // The node of the current entry; null for an empty handle and at the end.
    LAbstractNode *Node() const noexcept { return mState != nullptr ? mState->Node() : nullptr; }
    // Nothing at the end.
    void Next() noexcept;
    // Gives the state back; the handle is empty afterwards.
    void Release() noexcept;
    bool IsEmpty() const noexcept { return mState == nullptr; }

private:
    using TState = LAbstractNode::TMemberIterator;

    TState *mState = nullptr;
};

// The handle on the node's member range; an empty handle for no node.
TStepMemberRange SMemberRange(const LAbstractNode *node);

} // namespace NDocumentVersions
