/*
 * Ties an element to its list and id: the node names itself by that id and reports the list as the
 * element's owner.
 */
#include "document/AListMember.h"

#include "document/AListBase.h"

AListMember::AListMember(AListBase &list, std::int32_t id, TPtr<ACompound> element)
    : AGlue(std::move(element)), mList(&list), mId(id) {}

TString AListMember::Name() const { return TString::FromInt(mId); }

ACompound *AListMember::Owner() const { return mList; }

void AListMember::AssignFrom(AGlue &other, bool allMembers) {
    // Other kinds of glue carry no id, so this node then keeps its own.
    if (const auto *member = dynamic_cast<const AListMember *>(&other))
        mId = member->mId;
    AGlue::AssignFrom(other, allMembers);
}
