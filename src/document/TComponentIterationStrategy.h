#pragma once
// TComponentIterationStrategy: how generic code walks the children of a document container without
// knowing whether it is a compound (its nodes are the member descriptors of its class) or a list (its
// nodes are the list-element glues). Strategies are stateless; each kind of container has one
// process-wide instance, which the container's IterationStrategy answers.
//
// A node is an element of the list that Children answers. Instances are never destroyed through this
// interface, so it has no virtual destructor.

#include "document/TClassId.h"
#include "shared/base/TList.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>

class ACompound;

class TComponentIterationStrategy {
public:
    TComponentIterationStrategy(const TComponentIterationStrategy &) = delete;
    TComponentIterationStrategy &operator=(const TComponentIterationStrategy &) = delete;

    // The nodes of the container, in order.
    virtual const UList &Children(const ACompound &container) const = 0;
    // A new element in front of, or behind, the node at the position; containers of a fixed shape
    // ignore these.
    virtual void InsertBefore(ACompound &container, TListable *position, const TPtr<ACompound> &element) const = 0;
    virtual void InsertAfter(ACompound &container, TListable *position, const TPtr<ACompound> &element) const = 0;
    virtual void Remove(ACompound &container, TListable *position) const = 0;
    // Where the node's value lives in the object: a base value, or the glue holding a child.
    virtual void *ValueOf(ACompound &object, const TListable &node) const = 0;
    // The node under which the child is held.
    virtual const TListable *NodeOfChild(const ACompound &child) const = 0;
    virtual std::int32_t IdOf(const TListable &node) const = 0;
    virtual TString NameOf(const TListable &node) const = 0;
    virtual TClassId TypeOf(const TListable &node) const = 0;
    virtual bool IsList() const = 0;

protected:
    TComponentIterationStrategy() = default;
    ~TComponentIterationStrategy() = default;
};

// The strategies whose containers cannot be reshaped from outside start from here: inserting and
// removing do nothing. A list strategy that can reshape its list overrides them.
class TImmutableListIterationStrategy : public TComponentIterationStrategy {
public:
    void InsertBefore(ACompound &, TListable *, const TPtr<ACompound> &) const override {}
    void InsertAfter(ACompound &, TListable *, const TPtr<ACompound> &) const override {}
    void Remove(ACompound &, TListable *) const override {}

protected:
    TImmutableListIterationStrategy() = default;
    ~TImmutableListIterationStrategy() = default;
};
