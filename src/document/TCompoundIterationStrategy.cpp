/*
 * Answers generic questions about a compound from its class's member definitions, which serve as
 * the nodes. The nodes hold no values: ValueOf combines a node's offsets with an object, and
 * NodeOfChild goes back from a child through the glue that holds it.
 */
#include "document/TCompoundIterationStrategy.h"

#include "document/AComponentData.h"
#include "document/ACompound.h"
#include "document/AMemberBase.h"
#include "document/BaseTypes.h"
#include "document/TClassDescription.h"

namespace {

const AComponentData &Member(const TListable &node) { return static_cast<const AComponentData &>(node); }

} // namespace

// A void pointer carries no type, so it is cast to AMemberBase first; the return then converts to
// AGlue and adjusts the address if that base does not lie at the start.
AGlue *SMemberGlueAt(void *place) noexcept { return static_cast<AMemberBase *>(place); }

const TCompoundIterationStrategy &TCompoundIterationStrategy::Instance() {
    static const TCompoundIterationStrategy instance;
    return instance;
}

const UList &TCompoundIterationStrategy::Children(const ACompound &container) const {
    return container.MemberDescription()->Members();
}

void *TCompoundIterationStrategy::ValueOf(ACompound &object, const TListable &node) const {
    const AComponentData &member = Member(node);
    void *place = member.Address(static_cast<void *>(&object));
    if (SIsBaseTypeId(member.mClassId.Id()))
        return place;
    return SMemberGlueAt(place);
}

const TListable *TCompoundIterationStrategy::NodeOfChild(const ACompound &child) const {
    // The cast gives null both for a child without a holder and for one held by another kind of
    // glue.
    const auto *glue = dynamic_cast<const AMemberBase *>(child.Holder());
    return glue ? glue->Descriptor() : nullptr;
}

// IndexMembers numbers the members from 0 with the inherited ones in front, so a base class's
// member has the same id in derived classes.
std::int32_t TCompoundIterationStrategy::IdOf(const TListable &node) const { return Member(node).mIndex; }

TString TCompoundIterationStrategy::NameOf(const TListable &node) const { return Member(node).mName; }

TClassId TCompoundIterationStrategy::TypeOf(const TListable &node) const { return Member(node).mClassId; }
