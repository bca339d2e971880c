/*
 * Carries out the generic component operations on an AListBase and its AListMember nodes. It keeps
 * no state of its own, so one constant instance serves every list. Both insertions meet in Insert
 * and both removals in RemoveAt, which notify the outermost compound at a moment when the list
 * holds the element: after linking, and before unlinking.
 */
#include "document/TAListIterationStrategy.h"

#include "document/AListBase.h"
#include "document/AListMember.h"
#include "document/TClassDescription.h"

namespace {

// The cast is unchecked: callers must pass a container that really is an AListBase.
AListBase &ListOf(ACompound &container) { return static_cast<AListBase &>(container); }

const AListMember &Member(const TListable &node) { return static_cast<const AListMember &>(node); }

} // namespace

const TAListIterationStrategy &TAListIterationStrategy::Instance() {
    static const TAListIterationStrategy instance;
    return instance;
}

const UList &TAListIterationStrategy::Children(const ACompound &container) const {
    return static_cast<const AListBase &>(container).Elements();
}

void TAListIterationStrategy::Insert(ACompound &container, TListable *position, const TPtr<ACompound> &element,
                                     bool before) const {
    AListBase &list = ListOf(container);
    TPtr<AListMember> node = list.MakeElement(list.AllocateId(), element);
    UIterator at(list.Elements());
    // The end position borders both the last and the first node. In a list A, B, inserting X
    // before it gives A, B, X, and inserting X after it gives X, A, B.
    if (position != nullptr)
        at.SetToObject(position);
    else
        at.SetToEnd();
    if (before)
        at.InsertBefore(node.Get());
    else
        at.InsertAfter(node.Get());
    element->OutermostCompound()->ChildAdded(*element);
}

void TAListIterationStrategy::InsertBefore(ACompound &container, TListable *position,
                                           const TPtr<ACompound> &element) const {
    Insert(container, position, element, true);
}

void TAListIterationStrategy::InsertAfter(ACompound &container, TListable *position,
                                          const TPtr<ACompound> &element) const {
    Insert(container, position, element, false);
}

void TAListIterationStrategy::Remove(ACompound &container, TListable *position) const {
    if (position == nullptr)
        return;
    UIterator at(ListOf(container).Elements());
    at.SetToObject(position);
    RemoveAt(container, at);
}

void TAListIterationStrategy::RemoveAt(ACompound &container, UIterator &position) const {
    // An iterator standing on no node, as at the end, leaves the list unchanged and sends no
    // notice.
    TListable *node = position.Current();
    if (node == nullptr)
        return;
    // The root hears of the element while it is still in the list.
    if (ACompound *element = Member(*node).Child())
        container.OutermostCompound()->ChildRemoved(*element);
    position.RemoveCurrent();
}

void *TAListIterationStrategy::ValueOf(ACompound &, const TListable &node) const {
    // The step through AGlue fixes the address that goes into the void pointer. A caller casting
    // it back to AGlue would get a wrong pointer if the node's own address were passed and the
    // AGlue part lay elsewhere in the object.
    return static_cast<AGlue *>(const_cast<AListMember *>(&Member(node)));
}

const TListable *TAListIterationStrategy::NodeOfChild(const ACompound &child) const {
    // The dynamic cast gives null both for a child without a holder and for one held by something
    // other than a list node.
    return dynamic_cast<const AListMember *>(child.Holder());
}

std::int32_t TAListIterationStrategy::IdOf(const TListable &node) const { return Member(node).Id(); }

TString TAListIterationStrategy::NameOf(const TListable &node) const { return Member(node).Name(); }

TClassId TAListIterationStrategy::TypeOf(const TListable &node) const {
    // A node without an element answers a default TClassId.
    const ACompound *element = Member(node).Child();
    return element ? element->ClassDescription()->ClassId() : TClassId();
}
