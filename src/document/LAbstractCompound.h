#pragma once
// LAbstractCompound: a node of kind 1, the named members of a compound class in their stored order.
// Names are unique; the version steps add, remove and rename members.

#include "document/LAbstractNode.h"

class LAbstractCompound final : public LAbstractNode {
public:
    explicit LAbstractCompound(TClassId classId) noexcept : LAbstractNode(std::move(classId)) {}

    TPtr<LAbstractNode> Clone() const override;
    using LAbstractNode::Member;
    // Fails with "Member "$1" of Class $2 is missing".
    LAbstractNode *Member(const TString &name) override;
    using LAbstractNode::HasMember;
    bool HasMember(const TString &name) const override;
    using LAbstractNode::AddMember;
    // Appends; fails with "Class $1 already has member $2" when the name is taken.
    void AddMember(LAbstractNode *node, const TString &name) override;
    void RemoveMember(const char *name) override;
    // The member under its new name comes last; a missing old name or a taken new one fails and
    // changes nothing.
    void RenameMember(const char *oldName, const char *newName) override;
    std::int32_t Kind() const override { return NNodeKind::kCompound; }
    TMemberRange Members() const override { return TMemberRange(mMembers); }
    bool Equals(const LAbstractNode &other, TDifference *difference) const override;
    // The values of the class's member definitions in their order, each a member of that name.
    TPtr<LAbstractNode> Read(ABinStream &stream, const TDocumentSchema *schema) override;

    // Members are matched by name, so their order does not matter.
    bool CompareMembers(const LAbstractNode &other, TDifference *difference) const;

private:
    TMember *Find(const TString &name) const noexcept;
    [[noreturn]] void ThrowMissing(const TString &name) const;
    [[noreturn]] void ThrowTaken(const TString &name) const;

    TMemberList mMembers;
};
