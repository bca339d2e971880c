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

TPtr<LAbstractNode> LAbstractCompound::Clone() const {
    TPtr<LAbstractCompound> clone(new LAbstractCompound(ClassId()));
    CloneMembers(mMembers, clone->mMembers);
    return TPtr<LAbstractNode>(clone.Get());
}

LAbstractNode *LAbstractCompound::Member(const TString &name) {
    TMember *member = Find(name);
    if (member == nullptr)
        ThrowMissing(name);
    return member->Node();
}

bool LAbstractCompound::HasMember(const TString &name) const { return Find(name) != nullptr; }

void LAbstractCompound::AddMember(LAbstractNode *node, const TString &name) {
    if (HasMember(name))
        SThrowDocumentError(SFormat(TFormatter("Class $1 already has member $2").Arg(ClassId().Name()).Arg(name)));
    mMembers.Append(new TMember(name, 0, node));
}

void LAbstractCompound::RemoveMember(const char *name) {
    const TString wanted(name);
    TMember *member = Find(wanted);
    if (member == nullptr)
        ThrowMissing(wanted);
    member->Unlink();
}

void LAbstractCompound::RenameMember(const char *oldName, const char *newName) {
    const TPtr<LAbstractNode> node(Member(TString(oldName)));
    RemoveMember(oldName);
    AddMember(node.Get(), TString(newName));
}
