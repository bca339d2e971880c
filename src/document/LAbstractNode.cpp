/*
 * Connects callers that hold a node of unknown kind to the class that stores its entries. The
 * overloads narrow to one virtual for each operation: const forms cast to the non-const one, C
 * strings become TString, and the adding functions create a node and pass it to AddMember or
 * InsertElement. A kind that supports the operation overrides that virtual; otherwise the throwing
 * default here runs. Node pointers handed out are borrowed, since the entries in the tree hold the
 * references.
 */
#include "document/LAbstractNode.h"

#include "document/BaseTypes.h"
#include "document/LAbstractBaseType.h"
#include "document/LAbstractByteBag.h"
#include "document/LAbstractCompound.h"
#include "document/LAbstractListBase.h"
#include "document/SThrowDocumentError.h"
#include "shared/base/SFormat.h"

#include <algorithm>

// An array kind gives the array of nodes here, not the packed one. A base-type kind throws when
// the class id has no base type, whereas an unknown kind quietly answers no node, so callers that
// pass a kind through must test the result.
TPtr<LAbstractNode> LAbstractNode::Create(const TClassId &classId, int kind) {
    switch (kind) {
    case NNodeKind::kBaseType:
        return TPtr<LAbstractNode>(new LAbstractBaseType(classId));
    case NNodeKind::kCompound:
        return TPtr<LAbstractNode>(new LAbstractCompound(classId));
    case NNodeKind::kList:
        return TPtr<LAbstractNode>(new LAbstractList(classId));
    case NNodeKind::kArray:
        return TPtr<LAbstractNode>(new LAbstractArray(classId));
    case NNodeKind::kByteBag:
        return TPtr<LAbstractNode>(new LAbstractByteBag(classId));
    default:
        return nullptr;
    }
}

TPtr<LAbstractNode> LAbstractNode::CreateNamed(const TString &className, int kind) {
    TClassId classId;
    classId.SetName(className);
    return Create(classId, kind);
}

void LAbstractNode::ThrowWrongKind(const TClassId &classId, const char *word) {
    SThrowDocumentError(SFormat(TFormatter("Using class $1 as if it were a $2").Arg(classId.Name()).Arg(word)));
}

void LAbstractNode::ThrowIndexOutOfRange() const {
    TString message("List index out of range, class ");
    message += mClassId.Name();
    SThrowDocumentError(message);
}

// Searches depth first and compares addresses, not values. The path is changed only on the way
// back from a match, so a failed search leaves it as it was.
bool LAbstractNode::FindPath(std::vector<TString> &path, const LAbstractNode *root, const LAbstractNode *target) {
    if (root == target)
        return true;
    if (root == nullptr)
        return false;
    for (const TMember *member : root->Members()) {
        if (FindPath(path, member->Node(), target)) {
            const TString step = member->Name().IsEmpty() ? TString::FromInt(member->Id()) : member->Name();
            // The deepest step is inserted first and each parent then goes in front of it. This
            // needs a first element supplied by the caller: starting from [doc], a target at a/b/c
            // gives [doc, c], then [doc, b, c], then [doc, a, b, c].
            path.insert(path.begin() + (path.empty() ? 0 : 1), step);
            return true;
        }
    }
    return false;
}

void LAbstractNode::CloneMembers(const TMemberList &from, TMemberList &to) {
    for (const TMember *member : from) {
        // An entry without a node, or whose node answers no clone, as a compact array does, is
        // still copied with its name and id, so positions and counts stay the same.
        const TPtr<LAbstractNode> node = member->Node() != nullptr ? member->Node()->Clone() : nullptr;
        to.Append(new TMember(member->Name(), member->Id(), node.Get()));
    }
}

// Only the class id changes; members, elements and a held value stay. The old name acts as a
// guard, so a conversion applied to the wrong node throws before anything is altered.
void LAbstractNode::ConvertClass(const char *oldClassName, const char *newClassName) {
    if (mClassId.Name() != TString(oldClassName)) {
        TString message("Class mismatch at ");
        message += mClassId.Name();
        SThrowDocumentError(message);
    }
    // Not looked up: the new class is a compound class even when its name is that of a base type.
    mClassId = TClassId(0, TString(newClassName));
}

const LAbstractNode *LAbstractNode::NodeAtPath(const char *path) const {
    return const_cast<LAbstractNode *>(this)->NodeAtPath(path);
}

// Each part is looked up on the node the previous part answered. For "items/3/name" that is
// Member("items"), ElementAt(3), then Member("name"); a failing lookup throws from the node where
// the walk stopped.
LAbstractNode *LAbstractNode::NodeAtPath(const char *path) {
    LAbstractNode *node = this;
    const char *part = path != nullptr ? path : "";
    for (;;) {
        // The first character decides, so a member whose name starts with a digit cannot be
        // reached by path.
        if (*part >= '0' && *part <= '9') {
            // Saturates, so an index too large for an int32 is out of range instead of wrapping.
            std::int64_t index = 0;
            // Clamping after each digit also keeps the 64-bit product small. "4294967296" ends as
            // 2147483647, where a 32-bit wrap would have given element 0.
            for (; *part >= '0' && *part <= '9'; ++part)
                index = std::min<std::int64_t>(index * 10 + (*part - '0'), INT32_MAX);
            node = node->ElementAt(static_cast<std::int32_t>(index));
        } else {
            const char *end = part;
            while (*end != '\0' && *end != '/')
                ++end;
            node = node->Member(TString(part, static_cast<std::int32_t>(end - part)));
            part = end;
        }
        if (*part == '\0')
            return node;
        ++part;
    }
}

// The cast call is virtual, so a kind class needs to override only the non-const TString form to
// serve all four overloads.
const LAbstractNode *LAbstractNode::Member(const TString &name) const {
    return const_cast<LAbstractNode *>(this)->Member(name);
}

const LAbstractNode *LAbstractNode::Member(const char *name) const {
    return const_cast<LAbstractNode *>(this)->Member(name);
}

LAbstractNode *LAbstractNode::Member(const TString &) { ThrowWrongKind("compound"); }

LAbstractNode *LAbstractNode::Member(const char *name) { return Member(TString(name)); }

bool LAbstractNode::HasMember(const TString &) const { ThrowWrongKind("compound"); }

bool LAbstractNode::HasMember(const char *name) const { return HasMember(TString(name)); }

// An unknown kind adds nothing and answers null. If AddMember throws, because the name is taken or
// this is no compound, the local pointer frees the new node.
LAbstractNode *LAbstractNode::AddNewMember(const TString &className, int kind, const char *memberName) {
    TPtr<LAbstractNode> node = CreateNamed(className, kind);
    if (!node)
        return nullptr;
    AddMember(node.Get(), memberName);
    return node.Get();
}

LAbstractNode *LAbstractNode::AddNewMember(const char *className, int kind, const char *memberName) {
    return AddNewMember(TString(className), kind, memberName);
}

LAbstractNode *LAbstractNode::AddNewCompoundMember(const char *className, const char *memberName) {
    return AddNewMember(className, NNodeKind::kCompound, memberName);
}

// The result needs no null test because the base-type kind yields a node or throws, and that kind
// also makes the cast valid. SetValue takes its type from the argument, so the class name and the
// C++ parameter type must agree; the member is already in place when that check runs.
LAbstractNode *LAbstractNode::AddBool(const char *memberName, bool value) {
    LAbstractNode *node = AddNewMember("Bool", NNodeKind::kBaseType, memberName);
    static_cast<LAbstractBaseType *>(node)->SetValue(value);
    return node;
}

LAbstractNode *LAbstractNode::AddFloat(const char *memberName, float value) {
    LAbstractNode *node = AddNewMember("Float", NNodeKind::kBaseType, memberName);
    static_cast<LAbstractBaseType *>(node)->SetValue(value);
    return node;
}

LAbstractNode *LAbstractNode::AddInt(const char *memberName, std::int32_t value) {
    LAbstractNode *node = AddNewMember("Int", NNodeKind::kBaseType, memberName);
    static_cast<LAbstractBaseType *>(node)->SetValue(value);
    return node;
}

void LAbstractNode::AddMember(LAbstractNode *, const TString &) { ThrowWrongKind("compound"); }

void LAbstractNode::AddMember(LAbstractNode *node, const char *name) { AddMember(node, TString(name)); }

void LAbstractNode::RemoveMember(const char *) { ThrowWrongKind("compound"); }

void LAbstractNode::RenameMember(const char *, const char *) { ThrowWrongKind("compound"); }

std::int32_t LAbstractNode::Count() const { ThrowWrongKind("list"); }

const LAbstractNode *LAbstractNode::ElementAt(std::int32_t index) const {
    return const_cast<LAbstractNode *>(this)->ElementAt(index);
}

LAbstractNode *LAbstractNode::ElementAt(std::int32_t) { ThrowWrongKind("list"); }

const LAbstractNode *LAbstractNode::ElementById(std::int32_t id) const {
    return const_cast<LAbstractNode *>(this)->ElementById(id);
}

LAbstractNode *LAbstractNode::ElementById(std::int32_t) { ThrowWrongKind("list"); }

// Arrays do not override this or NextId, so both fail on them as well: with every element at id 0
// there is nothing to tell apart.
std::int32_t LAbstractNode::IdOf(const LAbstractNode *) const { ThrowWrongKind("list"); }

std::int32_t LAbstractNode::NextId() const { ThrowWrongKind("list"); }

LAbstractNode *LAbstractNode::AddNewElement(const TString &className, int kind, std::int32_t position) {
    TPtr<LAbstractNode> node = CreateNamed(className, kind);
    if (!node)
        return nullptr;
    // A list or array entry takes a second reference beside the local one, making the count 2.
    // After a compact array has packed the node the count is still 1, and the node dies on return,
    // so its pointer must not escape.
    InsertElement(node.Get(), position, kNewId);
    // A compact array keeps only the packed bytes of what it was given; there is no node to hand out.
    return node->GetReferenceCount() > 1 ? node.Get() : nullptr;
}

LAbstractNode *LAbstractNode::AddNewElement(const char *className, int kind, std::int32_t position) {
    return AddNewElement(TString(className), kind, position);
}

void LAbstractNode::InsertElement(LAbstractNode *, std::int32_t, std::int32_t) { ThrowWrongKind("list"); }

void LAbstractNode::RemoveElement(std::int32_t) { ThrowWrongKind("list"); }

TBaseTypeHolder &LAbstractNode::Holder() { ThrowWrongKind("base type"); }

void *LAbstractNode::CompactData() { ThrowWrongKind("array"); }

// Empty instead of throwing, so a walk such as FindPath can visit a node of any kind and treats
// base types, byte bags and compact arrays as leaves.
LAbstractNode::TMemberRange LAbstractNode::Members() const { return TMemberRange(); }
