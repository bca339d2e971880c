#pragma once
// TCompoundIterationStrategy: walks the members of a compound for generic code. Its nodes are the
// member definitions of the compound's class, in member order; the value of a node is the member's
// place in the object, which for a compound member is its glue (an AGlue). A compound's members are
// fixed by its class, so nothing is inserted or removed.

#include "document/TComponentIterationStrategy.h"

class AGlue;

class TCompoundIterationStrategy final : public TImmutableListIterationStrategy {
public:
    // The one process-wide instance, which ACompound::IterationStrategy answers.
    static const TCompoundIterationStrategy &Instance();

    const UList &Children(const ACompound &container) const override;
    // For a compound member the glue, as an AGlue.
    void *ValueOf(ACompound &object, const TListable &node) const override;
    // Null for a child that no member glue holds.
    const TListable *NodeOfChild(const ACompound &child) const override;
    std::int32_t IdOf(const TListable &node) const override;
    TString NameOf(const TListable &node) const override;
    TClassId TypeOf(const TListable &node) const override;
    bool IsList() const override { return false; }

private:
    TCompoundIterationStrategy() = default;
};

// The place of a member value as the glue it is: only for members of a compound class.
AGlue *SMemberGlueAt(void *place) noexcept;
