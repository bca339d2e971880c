#pragma once
// AListBase: the registered abstract base of document lists ("ListBase"). A list holds document
// objects of any registered class the concrete list accepts, each under an integer id unique in the
// list; ids come from AllocateId and are never handed out twice, so documents may refer to elements
// by id. The list takes the place of a compound's members in every stored form.

#include "document/ACompound.h"
#include "document/AListMember.h"
#include "shared/base/TList.h"

#include <cstdint>

class AListBase : public ACompound {
public:
    // The next id, raised by 1; or the id chosen in advance, once, with the next id moved past it.
    std::int32_t AllocateId();
    // The node of a new element, not yet in the list.
    TPtr<AListMember> MakeElement(std::int32_t id, TPtr<ACompound> element);
    // Every element, first to last, through the strategy's removal.
    void Clear();
    // Null when no element has the id.
    AListMember *GlueOfId(std::int32_t id) const;
    // The element whose id the text gives, or null.
    ACompound *ElementOfIdText(const TString &text) const;
    virtual ACompound *ElementOfId(std::int32_t id) const;
    // Whether elements of the class may be loaded into the list from nodes.
    virtual bool IsLegalElementClass(const TClassDescription &elementClass) const = 0;

    const TList<AListMember> &Elements() const noexcept { return mElements; }
    TList<AListMember> &Elements() noexcept { return mElements; }
    std::int32_t NextId() const noexcept { return mNextId; }
    void SetNextId(std::int32_t nextId) noexcept { mNextId = nextId; }
    std::int32_t ForcedId() const noexcept { return mForcedId; }
    void SetForcedId(std::int32_t id) noexcept { mForcedId = id; }

    const TComponentIterationStrategy &IterationStrategy() const override;
    std::uint32_t DeepSize() const override;
    // Copies the other list's elements (fresh instances with the other's ids) and its next id.
    void Assign(const ACompound &other, bool allMembers) override;
    void PrepareForSave(AStreamDevice *device) override;
    void WriteBinary(ABinStream &stream) override;
    void ReadBinary(ABinStream &stream, const TDocumentSchema *schema) override;
    // Written right after the " =" of the member line.
    void WriteText(ATextStream &stream) override;
    void ReadText(ATextStream &stream) override;
    void WriteXml(AXmlStream &stream) override;
    void LoadFromNode(const LAbstractNode &node, AStream &stream) override;

    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override;
    std::int32_t ModelKind() const override { return -1; }
    TPtr<ACompound> CreateInstance() const override { return nullptr; }
    std::uint32_t ObjectSize() const override { return sizeof(AListBase); }

protected:
    AListBase() = default;

private:
    void Append(TPtr<AListMember> node) { mElements.Append(node.Get()); }

    TList<AListMember> mElements;
    std::int32_t mNextId = 0;
    std::int32_t mForcedId = -1;
};

// The registered class of a stored element, with a factory; otherwise the document error
// "Unknown class "$1" found" at the device.
TClassDescription &SElementClassOf(const TClassId &classId, AStreamDevice *device);
