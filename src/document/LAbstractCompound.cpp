/*
 * Keeps a compound's members in one list searched by name from the front. Lookups, additions,
 * removals and renames go through Find first, so a failure is thrown before the list is touched.
 * Cloning appends straight to the new list, which is sound because the source names are already
 * unique.
 */
#include "document/LAbstractCompound.h"

#include "document/SThrowDocumentError.h"
#include "shared/base/SFormat.h"

LAbstractCompound::TMember *LAbstractCompound::Find(const TString &name) const noexcept {
    for (TMember *member : mMembers)
        if (member->Name() == name)
            return member;
    return nullptr;
}

void LAbstractCompound::ThrowMissing(const TString &name) const {
    SThrowDocumentError(SFormat(TFormatter("Member \"$1\" of Class $2 is missing").Arg(name).Arg(ClassId().Name())));
}

// The second pointer takes its own reference to the clone before the local one lets go. A member
// whose clone throws takes the half-built compound with it.
TPtr<LAbstractNode> LAbstractCompound::Clone() const {
    TPtr<LAbstractCompound> clone(new LAbstractCompound(ClassId()));
    CloneMembers(mMembers, clone->mMembers);
    return TPtr<LAbstractNode>(clone.Get());
}

// The pointer is borrowed: the member keeps the reference, so removing the member can end the
// node's life unless the caller holds its own.
LAbstractNode *LAbstractCompound::Member(const TString &name) {
    TMember *member = Find(name);
    if (member == nullptr)
        ThrowMissing(name);
    return member->Node();
}

bool LAbstractCompound::HasMember(const TString &name) const { return Find(name) != nullptr; }

void LAbstractCompound::ThrowTaken(const TString &name) const {
    SThrowDocumentError(SFormat(TFormatter("Class $1 already has member $2").Arg(ClassId().Name()).Arg(name)));
}

void LAbstractCompound::AddMember(LAbstractNode *node, const TString &name) {
    if (HasMember(name))
        ThrowTaken(name);
    mMembers.Append(new TMember(name, 0, node));
}

void LAbstractCompound::RemoveMember(const char *name) {
    const TString wanted(name);
    TMember *member = Find(wanted);
    if (member == nullptr)
        ThrowMissing(wanted);
    member->Unlink();
}

// Both names are checked before anything moves: a rename onto a taken name used to remove the old
// member first and so lost it with its subtree. A member renamed to its own name moves last.
void LAbstractCompound::RenameMember(const char *oldName, const char *newName) {
    const TString from(oldName);
    const TString to(newName);
    TMember *member = Find(from);
    if (member == nullptr)
        ThrowMissing(from);
    // A member renamed to its own name would find itself here, hence the first test. With members
    // a, b, c, renaming b to b gives a, c, b, and renaming a to d gives b, c, d.
    if (to != from && HasMember(to))
        ThrowTaken(to);
    // This reference keeps the node and its subtree alive between unlinking the old member, which
    // may hold the last one, and creating the new member.
    const TPtr<LAbstractNode> node(member->Node());
    member->Unlink();
    mMembers.Append(new TMember(to, 0, node.Get()));
}
