#pragma once
// LAbstractNode: a node of a schema-less document tree with its class id. It makes nodes by kind,
// walks member paths, and gives every operation a node's kind may lack its default, which fails with
// "Using class $1 as if it were a $2". The kinds: 0 base type, 1 compound, 2 list, 3 array (also the
// compact array), 4 byte bag.

#include "document/AAbstractNode.h"
#include "document/TDifference.h"
#include "shared/base/TList.h"

#include <cstdint>
#include <vector>

class ABinStream;
class TDocumentSchema;

namespace NNodeKind {
inline constexpr std::int32_t kBaseType = 0;
inline constexpr std::int32_t kCompound = 1;
inline constexpr std::int32_t kList = 2;
inline constexpr std::int32_t kArray = 3;
inline constexpr std::int32_t kByteBag = 4;
} // namespace NNodeKind

class LAbstractNode : public AAbstractNode {
public:
    using TDifference = ::TDifference;

    // One named member of a compound or one element of a list (no name, its id). It holds one
    // reference to its node; the list it sits in holds one reference to it.
    class TMember final : public TListable {
    public:
        ZRV_NODE_POOL_ALLOCATION

        TMember(TString name, std::int32_t id, LAbstractNode *node) noexcept
            : mName(std::move(name)), mId(id), mNode(node) {}

        const TString &Name() const noexcept { return mName; }
        std::int32_t Id() const noexcept { return mId; }
        LAbstractNode *Node() const noexcept { return mNode.Get(); }

        // Elements of lists and arrays: the ids first ("IntId $1 != $2"), then the nodes.
        bool Equals(const TMember &other, TDifference *difference) const;

    private:
        TString mName;
        std::int32_t mId;
        TPtr<LAbstractNode> mNode;
    };

    using TMemberList = TList<TMember>;

    // The entries of a compound, list or array in order; empty for the other kinds.
    class TMemberRange {
    public:
        TMemberRange() noexcept = default;
        explicit TMemberRange(const TMemberList &list) noexcept : mBegin(list.begin()), mEnd(list.end()) {}
        TMemberList::TConstIterator begin() const noexcept { return mBegin; }
        TMemberList::TConstIterator end() const noexcept { return mEnd; }
        bool IsEmpty() const noexcept { return mBegin == mEnd; }

    private:
        TMemberList::TConstIterator mBegin;
        TMemberList::TConstIterator mEnd;
    };

    // Walks a range the way the version steps do: the node of the current entry, none at the end.
    class TMemberIterator {
    public:
        explicit TMemberIterator(const TMemberRange &range) noexcept : mCurrent(range.begin()), mEnd(range.end()) {}
        LAbstractNode *Node() const noexcept { return IsEnd() ? nullptr : (*mCurrent)->Node(); }
        const TMember *Entry() const noexcept { return IsEnd() ? nullptr : *mCurrent; }
        bool IsEnd() const noexcept { return mCurrent == mEnd; }
        void Next() noexcept { ++mCurrent; }

    private:
        TMemberList::TConstIterator mCurrent;
        TMemberList::TConstIterator mEnd;
    };

    // The id that asks a list for a new element id.
    static constexpr std::int32_t kNewId = INT32_MIN;

    // A new node of the class and kind; no node for a kind outside 0 to 4.
    static TPtr<LAbstractNode> Create(const TClassId &classId, int kind);
    // The class id from the name, its base-type id looked up.
    static TPtr<LAbstractNode> CreateNamed(const TString &className, int kind);
    [[noreturn]] static void ThrowWrongKind(const TClassId &classId, const char *word);
    // Whether target is root or lies below it. On the way back the member names (an element's id as
    // decimal text) are inserted behind the path's first element, so the path reads from the root
    // down to the target.
    static bool FindPath(std::vector<TString> &path, const LAbstractNode *root, const LAbstractNode *target);

    const TClassId &ClassId() const override { return mClassId; }
    void ConvertClass(const char *oldClassName, const char *newClassName) override;
    const LAbstractNode *NodeAtPath(const char *path) const override;
    LAbstractNode *NodeAtPath(const char *path) override;
    const LAbstractNode *Member(const TString &name) const override;
    const LAbstractNode *Member(const char *name) const override;
    LAbstractNode *Member(const TString &name) override;
    LAbstractNode *Member(const char *name) override;
    bool HasMember(const TString &name) const override;
    bool HasMember(const char *name) const override;
    LAbstractNode *AddNewMember(const TString &className, int kind, const char *memberName) override;
    LAbstractNode *AddNewMember(const char *className, int kind, const char *memberName) override;
    LAbstractNode *AddNewCompoundMember(const char *className, const char *memberName) override;
    LAbstractNode *AddBool(const char *memberName, bool value) override;
    LAbstractNode *AddFloat(const char *memberName, float value) override;
    LAbstractNode *AddInt(const char *memberName, std::int32_t value) override;
    void AddMember(LAbstractNode *node, const TString &name) override;
    void AddMember(LAbstractNode *node, const char *name) override;
    void RemoveMember(const char *name) override;
    void RenameMember(const char *oldName, const char *newName) override;
    std::int32_t Count() const override;
    const LAbstractNode *ElementAt(std::int32_t index) const override;
    LAbstractNode *ElementAt(std::int32_t index) override;
    const LAbstractNode *ElementById(std::int32_t id) const override;
    LAbstractNode *ElementById(std::int32_t id) override;
    std::int32_t IdOf(const LAbstractNode *node) const override;
    std::int32_t NextId() const override;
    LAbstractNode *AddNewElement(const TString &className, int kind, std::int32_t position) override;
    LAbstractNode *AddNewElement(const char *className, int kind, std::int32_t position) override;
    void InsertElement(LAbstractNode *node, std::int32_t position, std::int32_t id) override;
    void RemoveElement(std::int32_t position) override;
    TBaseTypeHolder &Holder() override;
    void *CompactData() override;

    virtual TMemberRange Members() const;
    // Deep, in member and element order, up to the first difference, which a given report receives
    // with its path; this node is the left side of every message.
    virtual bool Equals(const LAbstractNode &other, TDifference *difference) const = 0;
    // Fills this new node with one stored value of its class and answers the node that stands for
    // the value: this one, except for an array kept packed. The schema (none: the class registry)
    // says which members a compound value holds.
    virtual TPtr<LAbstractNode> Read(ABinStream &stream, const TDocumentSchema *schema) = 0;

    // The first step of every comparison: equal base-type ids and equal class names.
    bool CompareClass(const LAbstractNode &other, TDifference *difference) const;
    // The comparison reads the other side's value without changing it.
    const TBaseTypeHolder &Holder() const { return const_cast<LAbstractNode *>(this)->Holder(); }

protected:
    explicit LAbstractNode(TClassId classId) noexcept : mClassId(std::move(classId)) {}

    // Appends a copy of every entry, in order, with its name, its id and a clone of its node.
    static void CloneMembers(const TMemberList &from, TMemberList &to);
    [[noreturn]] void ThrowWrongKind(const char *word) const { ThrowWrongKind(mClassId, word); }
    // "List index out of range, class " and the class name.
    [[noreturn]] void ThrowIndexOutOfRange() const;

private:
    TClassId mClassId;
};
