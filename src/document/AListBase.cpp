#include "document/AListBase.h"

#include "diagnostics/log_line.h"
#include "document/ABinStream.h"
#include "document/ATextStream.h"
#include "document/AXmlStream.h"
#include "document/LAbstractNode.h"
#include "document/SCheckClassInSchema.h"
#include "document/SThrowDocumentCorrupt.h"
#include "document/SaveRefusals.h"
#include "document/TAListIterationStrategy.h"
#include "document/TClassDescription.h"
#include "document/TDocumentNestingScope.h"
#include "shared/base/SFormat.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_set>

namespace {

bool IsEmptyClassId(const TClassId &id) { return !id.IsValid(); }

// Blanks skipped, an optional sign, then the decimal digits up to the first other character; what
// does not fit wraps rather than overflowing.
std::int32_t IdOfToken(const TString &token) {
    std::u16string_view units = token.View();
    std::size_t at = 0;
    while (at < units.size() && (units[at] == u' ' || units[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < units.size() && (units[at] == u'+' || units[at] == u'-'))
        negative = units[at++] == u'-';
    std::uint32_t value = 0;
    for (; at < units.size() && units[at] >= u'0' && units[at] <= u'9'; ++at)
        value = value * 10u + static_cast<std::uint32_t>(units[at] - u'0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// The ids of the elements a load has met: a repeated id is the corrupt document every load reports,
// and the list's next id must end above all of them, or it would hand out an id already in use.
class TElementIds {
public:
    explicit TElementIds(AStreamDevice *device) : mDevice(device) {}

    void Add(std::int32_t id) {
        if (!mIds.insert(id).second) {
            TString quoted("Id=\"");
            quoted.AppendInt64(id);
            quoted += "\"";
            zorvant::logging::openInfoLine() << "DocumentCorrupt: " << quoted;
            SThrowDocumentCorrupt(mDevice, "Non-unique list ids");
        }
        if (!mLargest || id > *mLargest)
            mLargest = id;
    }

    // The stored next id, raised above the largest element id.
    std::int32_t NextId(std::int32_t stored) const {
        if (!mLargest || *mLargest < stored)
            return stored;
        if (*mLargest == std::numeric_limits<std::int32_t>::max())
            SThrowDocumentCorrupt(mDevice, "List id out of range");
        return *mLargest + 1;
    }

private:
    AStreamDevice *mDevice;
    std::unordered_set<std::int32_t> mIds;
    std::optional<std::int32_t> mLargest;
};

const TString &XmlTagOf(const TClassDescription &description) {
    return description.XmlName().IsEmpty() ? description.ClassId().Name() : description.XmlName();
}

} // namespace

TClassDescription &SElementClassOf(const TClassId &classId, AStreamDevice *device) {
    TClassDescription *description = TClassDescription::Find(classId);
    // An abstract class has no instances to hold the stored element.
    if (description == nullptr || description->Factory() == nullptr)
        SThrowDocumentCorrupt(device, SFormat(TFormatter("Unknown class \"$1\" found").Arg(classId.Name())));
    return *description;
}

std::int32_t AListBase::AllocateId() {
    if (mForcedId == -1)
        return mNextId++;
    const std::int32_t id = mForcedId;
    if (mNextId <= id)
        mNextId = id + 1;
    mForcedId = -1;
    return id;
}

TPtr<AListMember> AListBase::MakeElement(std::int32_t id, TPtr<ACompound> element) {
    return TPtr<AListMember>(new AListMember(*this, id, std::move(element)));
}

void AListBase::Clear() {
    const TAListIterationStrategy &strategy = TAListIterationStrategy::Instance();
    UIterator at(mElements);
    while (!at.IsEnd())
        strategy.RemoveAt(*this, at);
}

AListMember *AListBase::GlueOfId(std::int32_t id) const {
    for (AListMember *member : mElements)
        if (member->Id() == id)
            return member;
    return nullptr;
}

ACompound *AListBase::ElementOfId(std::int32_t id) const {
    const AListMember *member = GlueOfId(id);
    return member ? member->Child() : nullptr;
}

ACompound *AListBase::ElementOfIdText(const TString &text) const { return ElementOfId(text.ToInt()); }

const TComponentIterationStrategy &AListBase::IterationStrategy() const { return TAListIterationStrategy::Instance(); }

std::uint32_t AListBase::DeepSize() const {
    std::uint32_t size = ObjectSize();
    for (const AListMember *member : mElements)
        if (const ACompound *element = member->Child())
            size += element->DeepSize();
    return size;
}

void AListBase::Assign(const ACompound &other, bool allMembers) {
    if (&other == this)
        return;
    const auto &list = static_cast<const AListBase &>(other);
    Clear();
    for (AListMember *otherMember : list.mElements) {
        TClassDescription *description = otherMember->RequiredChild().ClassDescription();
        TPtr<AListMember> node = MakeElement(-1, description->Factory()());
        Append(node);
        node->AssignFrom(*otherMember, allMembers);
    }
    mNextId = list.mNextId;
}

void AListBase::PrepareForSave(AStreamDevice *device) {
    OnPrepareForSave(device);
    for (AListMember *member : mElements)
        if (ACompound *element = member->Child())
            element->PrepareForSave(device);
}

void AListBase::WriteBinary(ABinStream &stream) {
    const TBinarySaveLevel level(stream, *this);
    BeginSave();
    stream.Write(mNextId);
    for (AListMember *member : mElements) {
        stream.Write(member->RequiredChild().ClassDescription()->ClassId());
        stream.Write(member->Id());
        member->WriteBinary(stream);
    }
    stream.Write(TClassId());
    EndSave();
}

void AListBase::ReadBinary(ABinStream &stream, const TDocumentSchema *schema) {
    const TDocumentNestingScope level(stream.Device());
    BeginLoad(stream, schema);
    Clear();
    std::int32_t nextId = 0;
    stream.Read(nextId);
    TElementIds ids(stream.Device());
    TClassId classId;
    stream.ReadClassId(classId);
    while (!IsEmptyClassId(classId)) {
        TClassDescription &description = SElementClassOf(classId, stream.Device());
        std::int32_t id = 0;
        stream.Read(id);
        ids.Add(id);
        TPtr<AListMember> node = MakeElement(id, description.Factory()());
        {
            const TDocumentNestingScope element(stream.Device(), TDocumentNestingScope::kElement);
            node->ReadBinary(stream, schema);
        }
        Append(node);
        stream.ReadClassId(classId);
    }
    mNextId = ids.NextId(nextId);
}

void AListBase::WriteText(ATextStream &stream) {
    BeginSave();
    const bool withIds = stream.WriteIds();
    if (withIds)
        stream.Write(mNextId);
    SRefuseLevelsBeyondReaders(stream.Depth() + 1, *this);
    stream.OpenBlock();
    for (AListMember *member : mElements) {
        stream.WriteIndentedClassId(member->RequiredChild().ClassDescription()->ClassId());
        if (withIds) {
            stream.WriteSeparator();
            stream.Write(member->Id());
        }
        member->WriteText(stream);
    }
    stream.CloseBlock();
    EndSave();
}

void AListBase::ReadText(ATextStream &stream) {
    const TDocumentNestingScope level(stream.Device());
    BeginLoad(stream, nullptr);
    Clear();
    TElementIds ids(stream.Device());
    const bool withIds = !stream.IsOpenBraceNext();
    std::int32_t nextId = 0;
    if (withIds)
        stream.Read(nextId);
    stream.Expect(TString("{"));
    std::int32_t counter = 0;
    while (!stream.ConsumeCloseBrace()) {
        TClassId classId;
        stream.ReadClassId(classId);
        std::int32_t id = counter;
        if (withIds) {
            id = IdOfToken(stream.PeekToken());
            stream.ConsumeToken();
        } else {
            ++counter;
        }
        ids.Add(id);
        TClassDescription &description = SElementClassOf(classId, stream.Device());
        TPtr<AListMember> node = MakeElement(id, description.Factory()());
        node->ReadText(stream);
        Append(node);
    }
    mNextId = ids.NextId(withIds ? nextId : counter);
}

// An XML element names a class of the schema, which holds compounds only: a list (a byte bag refuses
// itself) cannot be told from a compound there, and the reader would refuse it.
void AListBase::WriteXml(AXmlStream &stream) {
    BeginSave();
    for (AListMember *member : mElements) {
        ACompound &element = member->RequiredChild();
        if (element.ModelKind() == NClassKind::kList)
            SThrowSaveRefusal(*this, member->Name(),
                              TString("Lists held directly in lists are not supported in XML streams"));
        // The reader takes only ids of 0 and above; the other forms keep any id.
        if (member->Id() < 0)
            SThrowSaveRefusal(*this, member->Name(), TString("Negative list ids are not supported in XML streams"));
        SRefuseLevelsBeyondReaders(stream.Depth() + 1, *this, member->Name());
        const TClassDescription &description = *element.ClassDescription();
        SCheckClassInSchema(description);
        stream.BeginElement(XmlTagOf(description));
        stream.WriteAttributeStart("Id", '"');
        stream.WriteInt(member->Id());
        stream.EndAttribute('"');
        element.WriteXml(stream);
        stream.EndElement();
    }
    EndSave();
}

void AListBase::LoadFromNode(const LAbstractNode &node, AStream &stream) {
    Clear();
    TElementIds carriedIds(stream.Device());
    std::int32_t counter = 0;
    for (const LAbstractNode::TMember *entry : node.Members()) {
        const LAbstractNode &elementNode = *entry->Node();
        TClassDescription &description = SElementClassOf(elementNode.ClassId(), stream.Device());
        if (!IsLegalElementClass(description))
            SThrowDocumentCorrupt(
                stream.Device(),
                SFormat(TFormatter("Illegal class of list member ($1)").Arg(elementNode.ClassId().Name())));
        std::int32_t id = entry->Id();
        if (id != LAbstractNode::kNewId) {
            carriedIds.Add(id);
        } else {
            id = counter++;
        }
        TPtr<ACompound> element = description.Factory()();
        TPtr<AListMember> member = MakeElement(id, element);
        element->LoadCompoundFromNode(elementNode, stream);
        Append(member);
    }
    mNextId = node.NextId();
}

TClassDescription *AListBase::ClassDescription() const { return &SListBaseDescription(); }

TClassDescription *AListBase::MemberDescription() const { return &SListBaseDescription(); }
