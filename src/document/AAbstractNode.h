#pragma once
// AAbstractNode: the operations of a node of a schema-less document tree, which the version steps use
// to rewrite an older document before it is loaded into concrete objects. LAbstractNode gives each
// operation its default; the kinds of node (base type, compound, list, array, compact array, byte
// bag) support what their content allows.
//
// Nodes that an operation returns are owned by the tree; Clone and LAbstractNode::Create hand out a
// counted reference of their own.

#include "document/TClassId.h"
#include "document/TNodePools.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>

class LAbstractNode;
class TBaseTypeHolder;

class AAbstractNode : public TForgetable {
public:
    ZRV_NODE_POOL_ALLOCATION

    virtual const TClassId &ClassId() const = 0;
    virtual void ConvertClass(const char *oldClassName, const char *newClassName) = 0;
    virtual TPtr<LAbstractNode> Clone() const = 0;
    virtual const LAbstractNode *NodeAtPath(const char *path) const = 0;
    virtual LAbstractNode *NodeAtPath(const char *path) = 0;
    virtual const LAbstractNode *Member(const TString &name) const = 0;
    virtual const LAbstractNode *Member(const char *name) const = 0;
    virtual LAbstractNode *Member(const TString &name) = 0;
    virtual LAbstractNode *Member(const char *name) = 0;
    virtual bool HasMember(const TString &name) const = 0;
    virtual bool HasMember(const char *name) const = 0;
    virtual LAbstractNode *AddNewMember(const TString &className, int kind, const char *memberName) = 0;
    virtual LAbstractNode *AddNewMember(const char *className, int kind, const char *memberName) = 0;
    virtual LAbstractNode *AddNewCompoundMember(const char *className, const char *memberName) = 0;
    virtual LAbstractNode *AddBool(const char *memberName, bool value) = 0;
    virtual LAbstractNode *AddFloat(const char *memberName, float value) = 0;
    virtual LAbstractNode *AddInt(const char *memberName, std::int32_t value) = 0;
    virtual void AddMember(LAbstractNode *node, const TString &name) = 0;
    virtual void AddMember(LAbstractNode *node, const char *name) = 0;
    virtual void RemoveMember(const char *name) = 0;
    virtual void RenameMember(const char *oldName, const char *newName) = 0;
    virtual std::int32_t Count() const = 0;
    virtual const LAbstractNode *ElementAt(std::int32_t index) const = 0;
    virtual LAbstractNode *ElementAt(std::int32_t index) = 0;
    virtual const LAbstractNode *ElementById(std::int32_t id) const = 0;
    virtual LAbstractNode *ElementById(std::int32_t id) = 0;
    virtual std::int32_t IdOf(const LAbstractNode *node) const = 0;
    virtual std::int32_t NextId() const = 0;
    virtual LAbstractNode *AddNewElement(const TString &className, int kind, std::int32_t position) = 0;
    virtual LAbstractNode *AddNewElement(const char *className, int kind, std::int32_t position) = 0;
    virtual void InsertElement(LAbstractNode *node, std::int32_t position, std::int32_t id) = 0;
    virtual void RemoveElement(std::int32_t position) = 0;
    virtual TBaseTypeHolder &Holder() = 0;
    virtual std::int32_t Kind() const = 0;
    virtual void *CompactData() = 0;
};
