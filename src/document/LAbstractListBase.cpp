/*
 * Stores list and array elements as unnamed entries of one sequence and leaves the choice of ids
 * to AllocateId, where the two kinds differ. Public operations check the position before calling
 * At, which checks nothing itself. Cloning copies entries with their ids and bypasses AllocateId,
 * so a list must carry its counter over separately.
 */
#include "document/LAbstractListBase.h"

#include "document/SThrowDocumentError.h"

#include <utility>

LAbstractNode::TMember *LAbstractListBase::At(std::int32_t position) const noexcept {
    UConstIterator walk(mMembers);
    walk.SetToIndex(position);
    return static_cast<TMember *>(walk.Current());
}

LAbstractNode *LAbstractListBase::ElementAt(std::int32_t index) {
    if (index < 0 || index >= Count())
        ThrowIndexOutOfRange();
    return At(index)->Node();
}

// Ids are not checked for duplicates, so the first match wins; in an array, id 0 answers the first
// element and other ids answer none.
LAbstractNode *LAbstractListBase::ElementById(std::int32_t id) {
    for (const TMember *member : mMembers)
        if (member->Id() == id)
            return member->Node();
    return nullptr;
}

void LAbstractListBase::InsertElement(LAbstractNode *node, std::int32_t position, std::int32_t id) {
    // A negative position is refused like one past the end instead of walking off the list.
    if (position < 0 || position > Count())
        ThrowIndexOutOfRange();
    // The id is drawn only after the position has passed, so a refused insertion does not use one
    // up.
    auto *member = new TMember(TString(), AllocateId(id), node);
    if (position == Count())
        mMembers.Append(member);
    else
        mMembers.InsertBefore(member, At(position));
}

void LAbstractListBase::RemoveElement(std::int32_t position) {
    if (position < 0 || position >= Count())
        ThrowIndexOutOfRange();
    At(position)->Unlink();
}

TPtr<LAbstractNode> LAbstractList::Clone() const {
    TPtr<LAbstractList> clone(new LAbstractList(ClassId()));
    CloneMembers(mMembers, clone->mMembers);
    // Without this the clone would start again at 0: after copying ids 0, 1 and 2, its next new
    // element would get id 0 a second time.
    clone->mNextId = mNextId;
    return TPtr<LAbstractNode>(clone.Get());
}

// Compares addresses, so an equal node elsewhere is not found. A null node matches an entry that
// has no node.
std::int32_t LAbstractList::IdOf(const LAbstractNode *node) const {
    for (const TMember *member : mMembers)
        if (member->Node() == node)
            return member->Id();
    TString message("Object not found in list: ");
    if (node != nullptr)
        message += node->ClassId().Name();
    SThrowDocumentError(message);
}

// With the next id at 5, kNewId answers 5 and moves it to 6; a request for 9 then moves it to 10,
// and a request for 3 answers 3 and leaves it at 10. The counter does not move back, so removing
// an element does not free its id.
std::int32_t LAbstractList::AllocateId(std::int32_t requested) {
    // The counter wraps instead of overflowing, as the stored 32-bit counter does.
    const auto after = [](std::int32_t id) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1U); };
    if (requested == kNewId)
        return std::exchange(mNextId, after(mNextId));
    if (requested >= mNextId)
        mNextId = after(requested);
    return requested;
}

TPtr<LAbstractNode> LAbstractArray::Clone() const {
    TPtr<LAbstractArray> clone(new LAbstractArray(ClassId()));
    CloneMembers(mMembers, clone->mMembers);
    return TPtr<LAbstractNode>(clone.Get());
}
